/*
 * Helpers for the shell tests: reading a .lnk file back through the ShellLink COM object, looking
 * up special folders, and ShellFolders, which creates a game executable to aim shortcuts at and
 * deletes, in reverse order, the paths recorded through Forget. Shortcut builds a spec and records
 * the shortcut file and its subfolder beforehand, so they are removed even if the test fails.
 */
#include "assistant/shell/shell_fixture.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <atomic>

#include "assistant/shell/special_folders.h"
#include "core/file.h"
#include "core/handle.h"

namespace test {

ShortcutContent ReadShortcut(const std::wstring& path) {
  ShortcutContent content;
  core::CScopedComInit com;
  IShellLinkW* rawLink = nullptr;
  // Any COM or load failure returns the content with loaded false and empty texts.
  if (!com.IsReady() ||
      FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&rawLink))))
    return content;
  core::CScopedComPtr<IShellLinkW> link(rawLink);
  IPersistFile* rawFile = nullptr;
  if (FAILED(link.Get()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&rawFile))))
    return content;
  core::CScopedComPtr<IPersistFile> file(rawFile);
  if (FAILED(file.Get()->Load(path.c_str(), STGM_READ))) return content;
  wchar_t text[1024] = {};
  link.Get()->GetPath(text, 1024, nullptr, 0);
  content.target = text;
  // Cleared before each getter, so a getter that writes nothing leaves an empty text rather than
  // the previous one.
  text[0] = 0;
  link.Get()->GetArguments(text, 1024);
  content.arguments = text;
  text[0] = 0;
  link.Get()->GetWorkingDirectory(text, 1024);
  content.workingFolder = text;
  text[0] = 0;
  link.Get()->GetIconLocation(text, 1024, &content.iconIndex);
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
  // The non-ASCII characters exercise wide paths; the process id and per-process counter keep
  // names apart, for example " éß 4242-0" then " éß 4242-1".
  tag_ = L" \u00e9\u00df " + std::to_wstring(::GetCurrentProcessId()) + L"-" +
         std::to_wstring(counter++);
  MakeFolder(temp_ / L"Game Folder");
  target_ = temp_ / L"Game Folder\\game.exe";
  WriteFileBytes(target_, "MZ");
}

ShellFolders::~ShellFolders() {
  // Reverse order removes a shortcut before the subfolder recorded ahead of it.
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
  shell::ShortcutSpec spec{target_, name, csidl, subfolder};
  const std::wstring folder = SpecialFolder(csidl);
  if (!subfolder.empty()) Forget(folder + L"\\" + subfolder);
  Forget(folder + L"\\" + (subfolder.empty() ? name : subfolder + L"\\" + name) + L".lnk");
  return spec;
}

}  // namespace test
