#include "e2e/uninstall_fixture.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <functional>

#include "shell/shortcuts.h"
#include "core/file.h"
#include "core/registry.h"
#include "core/text.h"
#include "logic/client_launch.h"
#include "skin/form/control_ids.h"
#include "support/child_process.h"
#include "support/input.h"
#include "support/launcher_run.h"
#include "support/pending_operations.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace e2e {

const wchar_t kFullName[] = L"Talvex Online";
const wchar_t kRegPath[] = L"Software\\Talvex\\Launcher";

namespace {

// A server address where nothing answers.
const wchar_t kSilentServer[] = L"SERVER_URL=http://127.0.0.1:9/";
const char kCopyLine[] = "Command line to run temporary uninstaller: \"";
const size_t kListTextChars = 512;

bool KeyExists(HKEY root, const std::wstring& path) {
  core::CRegKey key;
  return key.Open(root, path);
}

// The product's key's parent: "Software\Talvex".
std::wstring ProductParent() { return core::FolderOf(kRegPath); }

HWND VisibleChild(DWORD processId, int controlId) {
  for (HWND dialog : test::ProcessDialogs(processId, true)) {
    HWND control = ::GetDlgItem(dialog, controlId);
    if (control && ::IsWindowVisible(control)) return control;
  }
  return nullptr;
}

}  // namespace

UninstallRun::UninstallRun()
    : root_(true),
      base_(root_.Path()),
      install_(base_ + L"\\Talvex Game"),
      temp_(base_ + L"\\temp"),
      hadProductKey_(KeyExists(HKEY_LOCAL_MACHINE, ProductParent())),
      hadUserKey_(KeyExists(HKEY_CURRENT_USER, ProductParent())) {
  ::CreateDirectoryW(temp_.c_str(), nullptr);
  for (int programs : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
    const std::wstring group = shell::ShortcutFolder(programs, kFullName);
    if (!group.empty() && !core::PathExists(group)) newGroups_.push_back(group);
  }
  UseTestTemp();
}

// The launchers started by the test take their temporary folder from it.
void UninstallRun::UseTestTemp() {
  ::SetEnvironmentVariableW(L"TMP", temp_.c_str());
  ::SetEnvironmentVariableW(L"TEMP", temp_.c_str());
}

UninstallRun::~UninstallRun() {
  const std::wstring launcher = install_ + L"\\Launcher.exe";
  for (const std::wstring& path : created_) ::DeleteFileW(path.c_str());
  shell::DeleteAllShortcuts(launcher, kFullName);
  for (const std::wstring& group : newGroups_) test::RemoveTree(group);
  for (int slot = 0; slot < 10; ++slot)
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE,
                   (L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                    std::wstring(kFullName) + L" " + std::to_wstring(slot))
                       .c_str());
  if (!hadProductKey_) ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, ProductParent().c_str());
  if (!hadUserKey_) ::SHDeleteKeyW(HKEY_CURRENT_USER, ProductParent().c_str());
  test::ForgetOperationsUnder(base_);
  ::SetEnvironmentVariableW(L"TMP", nullptr);
  ::SetEnvironmentVariableW(L"TEMP", nullptr);
}

void UninstallRun::CopyLauncher(const std::wstring& path, bool branded) {
  if (!branded) {
    ASSERT_TRUE(test::CopyFileTo(LAUNCHER_EXE_PATH, path));
    return;
  }
  std::string output;
  ASSERT_EQ(test::RunProcessOutput(BRAND_EXE_PATH,
                                   L"\"" + std::wstring(LAUNCHER_EXE_PATH) + L"\" set \"" +
                                       kSilentServer + L"\" --out \"" + path + L"\"",
                                   base_, &output),
            0)
      << output;
}

long UninstallRun::RunCommand(const std::wstring& commandLine, const std::wstring& folder) {
  // "<program>" arguments
  const size_t close = commandLine.find(L'"', 1);
  if (commandLine.empty() || commandLine[0] != L'"' || close == std::wstring::npos) return -1;
  const std::wstring program = commandLine.substr(1, close - 1);
  test::ChildProcess child;
  if (!child.Start(program, commandLine.substr(close + 1), folder)) return -1;
  return child.Wait(test::kLauncherHangGuardMs);
}

TemporaryUninstaller UninstallRun::FindCopy(const std::wstring& folder) {
  TemporaryUninstaller copy;
  const std::string log = test::LauncherLogs(folder);
  const size_t at = log.find(kCopyLine);
  EXPECT_NE(at, std::string::npos) << log;
  if (at == std::string::npos) return copy;
  const size_t start = at + sizeof kCopyLine - 1;
  copy.path = core::Utf8ToWide(log.substr(start, log.find('"', start) - start));
  for (DWORD id : logic::ProcessesRunning(copy.path, false)) copy.id = id;
  EXPECT_NE(copy.id, 0u) << core::WideToUtf8(copy.path);
  copy.process.Reset(::OpenProcess(SYNCHRONIZE, FALSE, copy.id));
  return copy;
}

HWND WaitForControl(DWORD id, int controlId) {
  HWND control = nullptr;
  test::WaitUntil([&] { return (control = VisibleChild(id, controlId)) != nullptr; });
  return control;
}

void Click(HWND control) {
  ASSERT_TRUE(control);
  RECT rect = {};
  ASSERT_TRUE(::GetWindowRect(control, &rect));
  const POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  // Another window over the button would take the click instead.
  ASSERT_EQ(::WindowFromPoint(middle), control);
  test::ClickAt(middle);
}

std::vector<std::wstring> ListLines(HWND list, DWORD processId) {
  std::vector<std::wstring> lines;
  core::CScopedHandle process(
      ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
  if (!process.IsValid()) return lines;
  // The list writes the text into memory of its own process.
  const size_t size = sizeof(LVITEMW) + kListTextChars * sizeof(wchar_t);
  auto* remote = static_cast<char*>(
      ::VirtualAllocEx(process.Get(), nullptr, size, MEM_COMMIT, PAGE_READWRITE));
  if (!remote) return lines;
  const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    LVITEMW item = {};
    item.iSubItem = 0;
    item.cchTextMax = static_cast<int>(kListTextChars);
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    ::WriteProcessMemory(process.Get(), remote, &item, sizeof item, nullptr);
    ::SendMessageW(list, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(remote));
    wchar_t text[kListTextChars] = L"";
    ::ReadProcessMemory(process.Get(), remote + sizeof(LVITEMW), text, sizeof text - sizeof(wchar_t),
                        nullptr);
    lines.push_back(text);
  }
  ::VirtualFreeEx(process.Get(), remote, 0, MEM_RELEASE);
  return lines;
}

void UninstallRun::CloseCopy(TemporaryUninstaller& copy) {
  Click(WaitForControl(copy.id, skin::kCtlCloseUninstall));
  ASSERT_EQ(::WaitForSingleObject(copy.process.Get(), test::kLauncherHangGuardMs), WAIT_OBJECT_0);
  const std::wstring stem = copy.path.substr(0, copy.path.rfind(L'.'));
  EXPECT_FALSE(core::PathExists(stem + L".tmp"));
  bool registered = false;
  const std::vector<std::wstring> pending = test::PendingOperations();
  for (size_t i = 0; i + 1 < pending.size(); i += 2)
    if (pending[i] == L"\\??\\" + copy.path && pending[i + 1].empty()) registered = true;
  EXPECT_TRUE(registered) << core::WideToUtf8(copy.path);
}

}  // namespace e2e
