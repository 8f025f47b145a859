/*
 * Builds portable or standard installations of the launcher under a temporary root, runs their
 * uninstall command as a player would, and drives the temporary uninstaller copy with real clicks,
 * reading its result list across processes. The installed launcher's log names the copy, so a
 * Make*Installation call must come before UninstallAsPlayer. The constructor records which product
 * registry keys and Programs groups already exist, so the destructor deletes only what the run
 * made. Every shortcut path goes into created_ through Forget, and the destructor deletes each of
 * them. TMP and TEMP are process-wide and point at temp_, set again after each assistant run.
 */
#include "e2e/uninstall_fixture.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <functional>

#include "assistant/assistant_run.h"
#include "shell/shell_fixture.h"
#include "shell/shortcuts.h"
#include "core/assistant_protocol.h"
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
#include "update/checker/app_list.h"

namespace e2e {


namespace {

// Prefix of the uninstall entries; each entry is this plus "<kFullName> <slot>", as used by the
// destructor and UninstallString.
const wchar_t kUninstallKeys[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const wchar_t kEditorExec[] = L"data\\edit.exe";
// A server address where nothing answers.
const wchar_t kSilentServer[] = L"SERVER_URL=http://127.0.0.1:9/";
// The log text up to and including the opening quote; the copy's path follows up to the next
// quote.
const char kCopyLine[] = "Command line to run temporary uninstaller: \"";
// Capacity in wchar_t of the text buffer for one list item, both in the other process and locally.
const size_t kListTextChars = 512;

// Only opens the key, so it creates nothing and only reports whether the key was already there.
bool KeyExists(HKEY root, const std::wstring& path) {
  core::CRegKey key;
  return key.Open(root, path);
}

// The product's key's parent: "Software\Talvex".
std::wstring ProductParent() { return core::FolderOf(kRegPath); }

// Controls of pages that are not shown are hidden, so a control is found only once its page is
// visible; the first visible match across the process's dialogs wins.
HWND VisibleChild(DWORD processId, int controlId) {
  for (HWND dialog : test::ProcessDialogs(processId, true)) {
    HWND control = ::GetDlgItem(dialog, controlId);
    if (control && ::IsWindowVisible(control)) return control;
  }
  return nullptr;
}

}  // namespace

// Both key flags are read in the initializer list, before anything installs, so they describe the
// machine as the test found it.
UninstallRun::UninstallRun()
    : root_(true),
      base_(root_.Path()),
      install_(base_ + L"\\Talvex Game"),
      temp_(base_ + L"\\temp"),
      hadProductKey_(KeyExists(HKEY_LOCAL_MACHINE, ProductParent())),
      hadUserKey_(KeyExists(HKEY_CURRENT_USER, ProductParent())) {
  ::CreateDirectoryW(temp_.c_str(), nullptr);
  // Only groups that do not exist yet are recorded, and an empty folder path is skipped; the
  // destructor removes each recorded group as one this run created.
  for (int programs : {CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
    const std::wstring group = shell::ShortcutFolder(programs, kFullName);
    if (!group.empty() && !core::PathExists(group)) newGroups_.push_back(group);
  }
  // Set before any launcher starts, so each child inherits temp_.
  UseTestTemp();
}

// The launchers started by the test take their temporary folder from it.
void UninstallRun::UseTestTemp() {
  ::SetEnvironmentVariableW(L"TMP", temp_.c_str());
  ::SetEnvironmentVariableW(L"TEMP", temp_.c_str());
}

// Deletes the recorded shortcuts, any shortcut to the installed launcher, new groups, uninstall
// entries and product keys absent before the test, then clears the pending operations under base_
// and deletes TMP and TEMP from the process environment.
UninstallRun::~UninstallRun() {
  const std::wstring launcher = install_ + L"\\Launcher.exe";
  for (const std::wstring& path : created_) ::DeleteFileW(path.c_str());
  shell::DeleteAllShortcuts(launcher, kFullName);
  for (const std::wstring& group : newGroups_) test::RemoveTree(group);
  // Slots 0 to 9, the range SlotOf searches; deleting an absent key does no harm to the rest of
  // the cleanup.
  for (int slot = 0; slot < 10; ++slot)
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE,
                   (kUninstallKeys + std::wstring(kFullName) + L" " + std::to_wstring(slot)).c_str());
  if (!hadProductKey_) ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, ProductParent().c_str());
  if (!hadUserKey_) ::SHDeleteKeyW(HKEY_CURRENT_USER, ProductParent().c_str());
  test::ForgetOperationsUnder(base_);
  ::SetEnvironmentVariableW(L"TMP", nullptr);
  ::SetEnvironmentVariableW(L"TEMP", nullptr);
}

// Unbranded is a plain file copy; branded runs the brand tool with "set" and the silent server,
// writing to path, and prints the tool's output when its exit code is not 0.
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

// The program is the text between the first quote and the next; everything after the closing quote
// is passed as arguments, e.g. "\"C:\\a b\\L.exe\" /uninstall \"x\"" gives C:\a b\L.exe and `
// /uninstall "x"`.
long UninstallRun::RunCommand(const std::wstring& commandLine, const std::wstring& folder) {
  // "<program>" arguments
  const size_t close = commandLine.find(L'"', 1);
  if (commandLine.empty() || commandLine[0] != L'"' || close == std::wstring::npos) return -1;
  const std::wstring program = commandLine.substr(1, close - 1);
  test::ChildProcess child;
  if (!child.Start(program, commandLine.substr(close + 1), folder)) return -1;
  return child.Wait(test::kLauncherHangGuardMs);
}

// On success the copy holds its path, the last id ProcessesRunning returned for that path, and a
// handle with SYNCHRONIZE only, which is what CloseCopy's wait needs; when the log line is
// missing, id stays 0.
TemporaryUninstaller UninstallRun::FindCopy(const std::wstring& folder) {
  TemporaryUninstaller copy;
  const std::string log = test::LauncherLogs(folder);
  const size_t at = log.find(kCopyLine);
  EXPECT_NE(at, std::string::npos) << log;
  if (at == std::string::npos) return copy;
  // sizeof counts the terminating zero of kCopyLine, so subtracting one puts start on the path's
  // first character.
  const size_t start = at + sizeof kCopyLine - 1;
  // The log is UTF-8, so the path is converted back to wide.
  copy.path = core::Utf8ToWide(log.substr(start, log.find('"', start) - start));
  for (DWORD id : logic::ProcessesRunning(copy.path, false)) copy.id = id;
  EXPECT_NE(copy.id, 0u) << core::WideToUtf8(copy.path);
  copy.process.Reset(::OpenProcess(SYNCHRONIZE, FALSE, copy.id));
  return copy;
}

// The lambda stores each attempt in control, so the value left after WaitUntil returns is the
// found control or null.
HWND WaitForControl(DWORD id, int controlId) {
  HWND control = nullptr;
  test::WaitUntil([&] { return (control = VisibleChild(id, controlId)) != nullptr; });
  return control;
}

// Fails the test on a null control instead of clicking. For a screen rectangle 100,200 to 300,240
// the click goes to 200,220.
void Click(HWND control) {
  ASSERT_TRUE(control);
  RECT rect = {};
  ASSERT_TRUE(::GetWindowRect(control, &rect));
  const POINT middle = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  // Another window over the button would take the click instead.
  ASSERT_EQ(::WindowFromPoint(middle), control);
  test::ClickAt(middle);
}

// One block is allocated in the list's process: an LVITEMW followed by the text buffer. For each
// item the struct is written there, LVM_GETITEMTEXTW makes the list fill the buffer, and the text
// is read back. Returns no lines when the process cannot be opened or the block cannot be
// allocated.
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
  // The count is read once, so items added during the loop are not read.
  const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  for (int index = 0; index < count; ++index) {
    LVITEMW item = {};
    item.iSubItem = 0;
    item.cchTextMax = static_cast<int>(kListTextChars);
    // An address in the list's process, where the buffer follows the struct; it means nothing in
    // this process.
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(LVITEMW));
    ::WriteProcessMemory(process.Get(), remote, &item, sizeof item, nullptr);
    ::SendMessageW(list, LVM_GETITEMTEXTW, index, reinterpret_cast<LPARAM>(remote));
    // Zeroed, and the read below leaves out the last element, so the text stays terminated even
    // when the list fills the whole buffer.
    wchar_t text[kListTextChars] = L"";
    ::ReadProcessMemory(process.Get(), remote + sizeof(LVITEMW), text, sizeof text - sizeof(wchar_t),
                        nullptr);
    lines.push_back(text);
  }
  ::VirtualFreeEx(process.Get(), remote, 0, MEM_RELEASE);
  return lines;
}

// Waits for the errors list, then asks for its lines up to 100 times 50 ms apart; returns empty
// when the list never appears or stays empty.
std::vector<std::string> ResultLines(const TemporaryUninstaller& copy) {
  HWND list = WaitForControl(copy.id, skin::kCtlErrors);
  std::vector<std::string> lines;
  if (!list) return lines;
  for (int wait = 0; wait < 100 && lines.empty(); ++wait) {
    for (const std::wstring& line : ListLines(list, copy.id)) lines.push_back(core::WideToUtf8(line));
    if (lines.empty()) ::Sleep(50);
  }
  return lines;
}

// Clicks close and waits for the exit. No .tmp may remain beside the copy: ...\UNS3.exe has stem
// ...\UNS3 and is checked as ...\UNS3.tmp. The copy must also appear in the pending operations
// with an empty target, which means deletion at the next start.
void UninstallRun::CloseCopy(TemporaryUninstaller& copy) {
  Click(WaitForControl(copy.id, skin::kCtlCloseUninstall));
  ASSERT_EQ(::WaitForSingleObject(copy.process.Get(), test::kLauncherHangGuardMs), WAIT_OBJECT_0);
  const std::wstring stem = copy.path.substr(0, copy.path.rfind(L'.'));
  EXPECT_FALSE(core::PathExists(stem + L".tmp"));
  bool registered = false;
  const std::vector<std::wstring> pending = test::PendingOperations();
  // Pending entries come in source and target pairs; i + 1 < size stops before a trailing unpaired
  // entry.
  for (size_t i = 0; i + 1 < pending.size(); i += 2)
    if (pending[i] == L"\\??\\" + copy.path && pending[i + 1].empty()) registered = true;
  EXPECT_TRUE(registered) << core::WideToUtf8(copy.path);
}

// Forget comes before the creation, so the path is deleted at the end even when creation fails;
// into keeps the installation's and other programs' shortcuts apart.
std::wstring UninstallRun::AddShortcut(const shell::ShortcutSpec& shortcut,
                                      const std::wstring& arguments, bool folderIcon,
                                      std::vector<std::wstring>* into) {
  const std::wstring path = shell::GetShortcutPath(shortcut);
  Forget(path);
  if (into) into->push_back(path);
  EXPECT_TRUE(shell::CreateShortcut(shortcut, arguments, 0, folderIcon)) << core::WideToUtf8(path);
  return path;
}

// Twenty one-byte files in data, the editor with placeholder content, and applist.dat holding one
// record.
void UninstallRun::MakeClientFiles() {
  ASSERT_TRUE(test::MakeFolder(install_ + L"\\data"));
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(test::WriteFileBytes(install_ + L"\\data\\file " + std::to_wstring(i), "x"));
  ASSERT_TRUE(test::WriteFileBytes(install_ + L"\\" + kEditorExec, "editor"));
  update::AppListRecord app = update::MakeAppListRecord(L"Editor", kEditorExec);
  // The record is written byte for byte, so the file's layout is the struct's layout in memory.
  ASSERT_TRUE(test::WriteFileBytes(install_ + L"\\applist.dat",
                                   std::string(reinterpret_cast<const char*>(&app), sizeof app)));
}

// As the portable installer lays them out: the launcher under the product's
// name and the application under its own, on the desktop and in the
// Programs menu or its group, and the uninstall shortcut beside them with
// the path of the launcher's desktop shortcut, chosen or not.
std::wstring UninstallRun::MakePortableInstallation(const ShortcutChoices& choices) {
  EXPECT_TRUE(test::MakeFolder(install_));
  CopyLauncher(Launcher());
  EXPECT_TRUE(test::WriteFileBytes(install_ + L"\\guest.dat", ""));
  MakeClientFiles();
  // An empty group puts the Programs shortcuts directly in the Programs menu.
  const std::wstring group = choices.group ? kFullName : L"";
  const std::pair<std::wstring, std::wstring> apps[] = {
      {Launcher(), kFullName}, {install_ + L"\\" + kEditorExec, L"Editor"}};
  for (const auto& app : apps) {
    if (choices.desktop)
      AddShortcut({app.first, app.second, CSIDL_DESKTOPDIRECTORY, L""}, L"", false, &shortcuts_);
    // Only the launcher's shortcut in the product's group gets the folder icon.
    if (choices.programs)
      AddShortcut({app.first, app.second, CSIDL_PROGRAMS, group}, L"",
                  choices.group && app.second == kFullName, &shortcuts_);
  }
  const std::wstring desktop =
      shell::GetShortcutPath({Launcher(), kFullName, CSIDL_DESKTOPDIRECTORY, L""});
  const std::wstring uninstall =
      AddShortcut({Launcher(), L"Uninstall " + std::wstring(kFullName), CSIDL_PROGRAMS, group},
                  L"/uninstall \"" + desktop + L"\"", false, &shortcuts_);
  // The command is rebuilt from what the shortcut file stores, quoted target then arguments, so
  // the test runs what the shortcut runs.
  const test::ShortcutContent command = test::ReadShortcut(uninstall);
  EXPECT_TRUE(command.loaded) << core::WideToUtf8(uninstall);
  return L"\"" + command.target + L"\" " + command.arguments;
}

// Other installations hold the first slots: existing folders with files.
void UninstallRun::TakeSlots(int count) {
  core::CRegKey slots;
  ASSERT_TRUE(slots.Create(HKEY_LOCAL_MACHINE, std::wstring(kRegPath) + L"\\Install"));
  for (int slot = 0; slot < count; ++slot) {
    const std::wstring folder = base_ + L"\\Other installation " + std::to_wstring(slot);
    ASSERT_TRUE(test::MakeFolder(folder));
    ASSERT_TRUE(test::WriteFileBytes(folder + L"\\Launcher.exe", "MZ"));
    const std::wstring name = slot ? L"Directory" + std::to_wstring(slot) : L"Directory";
    ASSERT_TRUE(slots.WriteString(name.c_str(), folder));
  }
}

// The assistant makes the Programs shortcuts under the slot's shown names;
// the launcher adds the applications' desktop shortcuts under their plain
// names, and the launcher's under the name the uninstall entry gives it.
std::wstring UninstallRun::MakeStandardInstallation(const ShortcutChoices& choices) {
  // Slots are taken before the assistant runs, so the installation lands in slot choices.others.
  TakeSlots(choices.others);
  InstallThroughAssistant(choices);
  CopyLauncher(Launcher());
  MakeClientFiles();
  const std::wstring editor = install_ + L"\\" + kEditorExec;
  const int slot = SlotOf(install_);
  EXPECT_EQ(slot, choices.others);
  // Slot 0 gets no suffix; slot 2 gets " (3)".
  const std::wstring shown = slot > 0 ? L" (" + std::to_wstring(slot + 1) + L")" : L"";
  // The assistant made these; here they are only recorded for deletion and checked to exist
  // exactly when Programs shortcuts were chosen.
  for (const auto& made : {std::make_pair(Launcher(), std::wstring(kFullName)),
                           std::make_pair(editor, std::wstring(L"Editor"))}) {
    const std::wstring path = shell::GetShortcutPath(
        {made.first, made.second + shown, CSIDL_COMMON_PROGRAMS, kFullName});
    Forget(path);
    shortcuts_.push_back(path);
    EXPECT_EQ(core::FileExists(path), choices.programs) << core::WideToUtf8(path);
  }
  const std::wstring command = UninstallString(slot);
  if (choices.desktop) {
    const std::wstring desktop = AddShortcut(
        {Launcher(), kFullName + shown, CSIDL_DESKTOPDIRECTORY, L""}, L"", false, &shortcuts_);
    // The uninstall entry must carry the quoted path of this desktop shortcut.
    EXPECT_NE(command.find(L"\"" + desktop + L"\""), std::wstring::npos) << core::WideToUtf8(command);
    // The editor's desktop shortcut keeps its plain name, without the slot suffix.
    AddShortcut({editor, L"Editor", CSIDL_DESKTOPDIRECTORY, L""}, L"", false, &shortcuts_);
  }
  return command;
}

// The real assistant's Install command with the choices, the launcher's
// own shortcut and one application, as for a first installation.
void UninstallRun::InstallThroughAssistant(const ShortcutChoices& choices) {
  {
    // The block ends the run, and its destruction, before the temporary folder variables are set
    // again below.
    test::CAssistantRun run(temp_);
    logic::AssistantInputs& in = run.inputs;
    in.installFolder = install_;
    in.serverUrl = L"http://127.0.0.1/";
    in.shortName = L"Talvex";
    in.fullName = kFullName;
    in.iconName = kFullName;
    in.regPath = kRegPath;
    in.clientProcess = L"GameClient.exe";
    in.helpLink = L"http://127.0.0.1/";
    in.iconCreatePrograms = choices.programs;
    in.iconCreateProgramsFolder = choices.group;
    in.installOrRename = true;  // the launcher's own shortcut, as a first installation
    in.intAppChanges = {{L"Editor", kEditorExec, true}};
    EXPECT_TRUE(run.Run(core::eLauncherCmd_Install)) << run.AssistantLog();
    EXPECT_EQ(run.Error(), 0u) << run.AssistantLog();
  }
  UseTestTemp();  // the assistant's run gave the process its own back
  // The test's own assistant copy and its log: only the uninstaller's count.
  for (const wchar_t* file : {L"\\LauncherAssistant.exe", L"\\LauncherAssistant.exe.log"})
    ::DeleteFileW((temp_ + file).c_str());
}

// Another program's, and one into a folder whose name begins as the
// installation's does.
void UninstallRun::MakeOtherShortcuts() {
  // The sibling's folder is the installation's name plus " old"; since ShortcutsInto matches the
  // folder followed by a backslash, these shortcuts must not count as the installation's.
  const std::wstring other = base_ + L"\\Another game\\game.exe";
  const std::wstring sibling = install_ + L" old\\Launcher.exe";
  for (const std::wstring& target : {other, sibling}) {
    ASSERT_TRUE(test::MakeFolder(core::FolderOf(target)));
    ASSERT_TRUE(test::WriteFileBytes(target, "MZ"));
  }
  // The process id keeps the names distinct between test processes.
  const std::wstring name = L"Launcher e2e other " + std::to_wstring(::GetCurrentProcessId());
  for (int place : {CSIDL_DESKTOPDIRECTORY, CSIDL_STARTMENU, CSIDL_PROGRAMS, CSIDL_COMMON_PROGRAMS}) {
    AddShortcut({other, name, place, L""}, L"", false, &others_);
    AddShortcut({sibling, name + L" old", place, L""}, L"", false, &others_);
  }
}

// Returns empty when no copy was found; the copy is looked up in install_'s logs, whatever folder
// the command ran in.
std::vector<std::string> UninstallRun::UninstallAsPlayer(const std::wstring& command,
                                                         const std::wstring& folder) {
  EXPECT_EQ(RunCommand(command, folder), 0) << core::WideToUtf8(command);
  TemporaryUninstaller copy = FindCopy(install_);
  if (copy.id == 0) return {};
  Click(WaitForControl(copy.id, skin::kCtlUninstall));
  const std::vector<std::string> lines = ResultLines(copy);
  CloseCopy(copy);
  return lines;
}

namespace {

// Every shortcut in folder and below it whose target lies in target's
// folder tree (compared ignoring case), added to *found.
void FindShortcutsInto(const std::wstring& folder, const std::wstring& target,
                       std::vector<std::string>* found) {
  // Directories that are reparse points are not entered, so links cannot make the walk loop.
  WIN32_FIND_DATAW data;
  core::CScopedFindHandle find(::FindFirstFileW((folder + L"\\*").c_str(), &data));
  if (!find.IsValid()) return;
  do {
    const std::wstring name = data.cFileName;
    const std::wstring path = folder + L"\\" + name;
    if (name == L"." || name == L"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        FindShortcutsInto(path, target, found);
      continue;
    }
    const std::wstring stored = test::ReadShortcut(path).target;
    // For target C:\r\Talvex Game, a stored target C:\r\Talvex Game\Launcher.exe matches on
    // C:\r\Talvex Game\, while C:\r\Talvex Game old\Launcher.exe does not.
    if (stored.size() > target.size() &&
        core::SameTextIgnoringCase(stored.substr(0, target.size() + 1), target + L"\\"))
      found->push_back(core::WideToUtf8(path));
  } while (::FindNextFileW(find.Get(), &data));
}

}  // namespace

// Searches the desktops and Start menus of the user and of all users, returning the shortcut paths
// as UTF-8.
std::vector<std::string> ShortcutsInto(const std::wstring& folder) {
  std::vector<std::string> found;
  for (int place : {CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_STARTMENU,
                    CSIDL_COMMON_STARTMENU})
    FindShortcutsInto(test::SpecialFolder(place), folder, &found);
  return found;
}

// Returns -1 when the Install key cannot be opened or no slot 0 to 9 holds folder; names follow
// TakeSlots and compare ignoring case.
int SlotOf(const std::wstring& folder) {
  core::CRegKey key;
  if (!key.Open(HKEY_LOCAL_MACHINE, std::wstring(kRegPath) + L"\\Install")) return -1;
  for (int slot = 0; slot < 10; ++slot) {
    std::wstring value;
    const std::wstring name = slot ? L"Directory" + std::to_wstring(slot) : L"Directory";
    if (key.ReadString(name.c_str(), &value) && core::SameTextIgnoringCase(value, folder))
      return slot;
  }
  return -1;
}

// Empty when the entry for slot cannot be opened or has no readable UninstallString.
std::wstring UninstallRun::UninstallString(int slot) {
  core::CRegKey key;
  std::wstring value;
  if (key.Open(HKEY_LOCAL_MACHINE,
               kUninstallKeys + std::wstring(kFullName) + L" " + std::to_wstring(slot)))
    key.ReadString(L"UninstallString", &value);
  return value;
}

}  // namespace e2e
