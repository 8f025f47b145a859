#include "shell/shell_fixture.h"

#include <windows.h>

#include <atomic>

#include "shell/shell_link.h"
#include "shell/special_folders.h"
#include "core/file.h"
#include "core/handle.h"

namespace test {

ShortcutContent ReadShortcut(const std::wstring& path) {
  ShortcutContent content;
  core::CScopedComInit com;
  shell::ShellLink object;
  if (!com.IsReady() || !shell::MakeShellLink(&object) ||
      FAILED(object.file.Get()->Load(path.c_str(), STGM_READ)))
    return content;
  IShellLinkW* link = object.link.Get();
  wchar_t text[1024] = {};
  link->GetPath(text, 1024, nullptr, 0);
  content.target = text;
  text[0] = 0;
  link->GetArguments(text, 1024);
  content.arguments = text;
  text[0] = 0;
  link->GetWorkingDirectory(text, 1024);
  content.workingFolder = text;
  text[0] = 0;
  link->GetIconLocation(text, 1024, &content.iconIndex);
  content.iconFile = text;
  content.loaded = true;
  return content;
}

std::wstring SpecialFolder(int csidl) {
  std::wstring path;
  EXPECT_TRUE(shell::GetSpecialFolder(csidl, &path)) << csidl;
  return path;
}

ShellFolders::ShellFolders() {
  static std::atomic<int> counter{0};
  tag_ = L" \u00e9\u00df " + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(counter++);
  wchar_t base[MAX_PATH] = {};
  ::GetTempPathW(MAX_PATH, base);
  folder_ = base + Unique(L"Game Folder");
  MakeFolder(folder_);
  target_ = folder_ + L"\\game.exe";
  WriteFileBytes(target_, "MZ");
}

ShellFolders::~ShellFolders() {
  RemoveTree(folder_);
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
    if (core::FileExists(*it)) {
      ::SetFileAttributesW(it->c_str(), FILE_ATTRIBUTE_NORMAL);
      ::DeleteFileW(it->c_str());
    } else if (core::PathExists(*it)) {
      ::SetFileAttributesW(it->c_str(), FILE_ATTRIBUTE_NORMAL);
      RemoveTree(*it);
    }
  }
}

std::wstring ShellFolders::Unique(const std::wstring& what) const {
  return L"Launcher test " + what + tag_;
}

shell::ShortcutSpec ShellFolders::Shortcut(int csidl, const std::wstring& subfolder,
                                           const std::wstring& name) {
  shell::ShortcutSpec shortcut{target_, name, csidl, subfolder};
  const std::wstring folder = SpecialFolder(csidl);
  if (!subfolder.empty()) Forget(folder + L"\\" + subfolder);
  Forget(folder + L"\\" + (subfolder.empty() ? name : subfolder + L"\\" + name) + L".lnk");
  return shortcut;
}

}  // namespace test
