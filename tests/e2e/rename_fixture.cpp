/*
 * Builds installations for the renaming tests and inspects what they leave behind. SetUp points
 * TMP and TEMP at temp_, a folder inside games_, so the launchers, renaming copies and assistants
 * the tests start run and log there. TearDown ends those programs, removes the shortcuts of every
 * full name involved and the older identity's registry entries and Programs groups, then restores
 * the variables. InstallAt writes an installation and, unless it is portable, registers it through
 * a real assistant run. The remaining helpers poll processes, windows, the registry and shortcuts.
 */
#include "e2e/rename_fixture.h"

#include <shlobj.h>

#include "assistant/assistant_run.h"
#include "core/file.h"
#include "core/install_slot_names.h"
#include "core/registry.h"
#include "core/text.h"
#include "e2e/uninstall_fixture.h"
#include "shell/shell_fixture.h"
#include "shell/shortcuts.h"
#include "skin/form/control_ids.h"
#include "support/launcher_run.h"
#include "support/pending_operations.h"
#include "support/process.h"
#include "support/remote_list.h"
#include "support/resource_variant.h"
#include "test_paths.h"

namespace e2e {

const wchar_t kOldFullName[] = L"Talvex Game";
const wchar_t kOldShortName[] = L"TalvexOld";
const wchar_t kOldRegPath[] = L"Software\\Talvex\\Old Launcher";
const wchar_t kOldIconName[] = L"Play Talvex Game";
const core::FileVersionParts kClientVersion = {1, 2, 4, 0};

namespace {

// Machine-wide uninstall entries; RemoveOldIdentity and EntriesFor both work on keys under it.
const wchar_t kUninstallKeys[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
// Both are overridden because Windows' temporary-path lookup reads TMP before TEMP; the indexes
// match savedTemp_.
const wchar_t* const kTempNames[] = {L"TMP", L"TEMP"};
// RenamingCopies uses this file-name prefix to tell a renaming copy from other programs in temp_.
const wchar_t kRenamingCopyPrefix[] = L"RNM";
const wchar_t kClientName[] = L"GameClient.exe";
// Full names an installation of these tests may have been registered
// under, besides the product's own.
const wchar_t* const kOlderFullNames[] = {kOldFullName, L"Talvex online"};
// Slots 0 to 9 are searched and cleared; an uninstall key is named after the full name and the
// slot, e.g. "Talvex Game 3".
const int kSlotCount = 10;
const char kIgnoreStart[] = "\"ignore\": [";
// The trailing ", " separates these from the list's first original entry; each doubled backslash
// is a JSON escape for a folder's trailing backslash.
const char kPlayerFiles[] =
    "\"marker.txt\", \"a.txt\", \"new\\\\\", \"old\\\\\", \"Talvex\\\\\", "
    "\"TalvexOld\\\\\", ";
const DWORD kKeyNameChars = 256;

// Returns empty when the variable is unset, empty, or too long to fit in MAX_PATH characters.
std::wstring Variable(const wchar_t* name) {
  wchar_t value[MAX_PATH] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, value, MAX_PATH);
  return length && length < MAX_PATH ? value : L"";
}

// An empty value deletes the variable, so a variable that Variable found unset is unset again on
// restore.
void SetVariable(const wchar_t* name, const std::wstring& value) {
  ::SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
}

}  // namespace

// temp_ lies inside games_ so that ending processes in TearDown and AllLogs also cover it. The
// variables are saved before UseTestTemp overrides them, and RemoveOldIdentity clears whatever an
// earlier run left.
void RenameTest::SetUp() {
  InstallTest::SetUp();
  temp_ = games_ / L"temp";
  ASSERT_TRUE(test::MakeFolder(temp_));
  for (int i = 0; i < 2; ++i) savedTemp_[i] = Variable(kTempNames[i]);
  UseTestTemp();
  RemoveOldIdentity();
}

// Processes are ended first, because a running launcher or client could still hold the files,
// shortcuts or keys being removed.
void RenameTest::TearDown() {
  test::EndProcessesIn(games_.Path());
  for (const wchar_t* name : {kOldFullName, L"Talvex online", static_cast<const wchar_t*>(kFullName)})
    shell::DeleteInstallationShortcuts(games_.Path(), name, L"");
  RemoveOldIdentity();
  test::ForgetOperationsUnder(games_.Path());
  for (int i = 0; i < 2; ++i) SetVariable(kTempNames[i], savedTemp_[i]);
  InstallTest::TearDown();
}

// The launchers the test starts take their temporary folder from it.
void RenameTest::UseTestTemp() const {
  for (const wchar_t* name : kTempNames) SetVariable(name, temp_);
}

// Deletes the older registry path, each older full name's uninstall keys for slots 0 to 9, and
// that name's Programs group in both the all-users and the player's Start menu. Failures, such as
// missing keys, are ignored.
void RenameTest::RemoveOldIdentity() const {
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, kOldRegPath);
  for (const wchar_t* name : kOlderFullNames) {
    for (int slot = 0; slot < kSlotCount; ++slot)
      ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(kUninstallKeys) + L"\\" + name + L" " +
                                            std::to_wstring(slot)).c_str());
    for (int programs : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS})
      test::RemoveTree(test::SpecialFolder(programs) + L"\\" + name);
  }
}

std::vector<test::TreeFile> RenameTest::VersionedClient() {
  if (!versionedClient_.empty()) return versionedClient_;
  const std::wstring client = root_ / kClientName;
  EXPECT_TRUE(test::CopyFileTo(GAME_CLIENT_EXE_PATH, client));
  EXPECT_TRUE(test::StampFileVersion(client, LAUNCHER_EXE_PATH, kClientVersion));
  versionedClient_ = ClientFiles();
  for (test::TreeFile& file : versionedClient_)
    if (file.path == kClientName) file.bytes = test::ReadFileBytes(client);
  return versionedClient_;
}

void RenameTest::BuildReleaseKeepingPlayerFiles(const std::vector<test::TreeFile>& client) {
  std::string description = Description("r1");
  const size_t ignore = description.find(kIgnoreStart);
  ASSERT_NE(std::string::npos, ignore);
  // sizeof counts the terminator: it gives 12 for the 11 characters, so the insertion lands just
  // past the list's opening bracket.
  description.insert(ignore + sizeof kIgnoreStart - 1, kPlayerFiles);
  BuildReleaseFrom(client, description);
}

std::wstring RenameTest::LauncherWith(const std::string& common) {
  // The counter runs across the whole process, so each launcher and its configuration folder get
  // fresh names, e.g. "Launcher 3.exe" and "config 3".
  static int made = 0;
  const std::wstring number = std::to_wstring(++made);
  const std::wstring launcher = BrandLauncher(root_ / (L"Launcher " + number + L".exe"));
  std::string log;
  EXPECT_TRUE(test::EditEmbeddedConfig(
      launcher, root_ / (L"config " + number),
      [&](std::string* config) { return test::AddToCommon(config, common); }, &log))
      << log;
  return launcher;
}

void RenameTest::InstallAt(const std::wstring& folder, const std::wstring& launcher,
                           const std::vector<test::TreeFile>& client,
                           Registration registration) {
  install_ = folder;
  ASSERT_TRUE(test::MakeFolder(folder));
  ASSERT_TRUE(test::CopyFileTo(launcher, folder + L"\\Launcher.exe"));
  ASSERT_TRUE(test::WriteTree(folder, client));
  // Copying the served manifest makes the installation look as if it had already applied the built
  // release.
  ASSERT_TRUE(test::WriteFileBytes(folder + L"\\update.xml",
                                   test::ReadFileBytes(release_ + L"\\update.xml")));
  // A portable installation is marked only by an empty guest.dat and gets no registration.
  if (registration == Registration::kPortable) {
    ASSERT_TRUE(test::WriteFileBytes(folder + L"\\guest.dat", ""));
    return;
  }
  RegisterAsOlderRelease(registration);
}

// The older release named its installation folder after its full name;
// its assistant registered the folder (slot, uninstall entry, the
// all-users shortcut in the product's Programs group) and its launcher made
// the player's desktop shortcut under the slot's shown name.
void RenameTest::RegisterAsOlderRelease(Registration registration) {
  const std::wstring fullName = core::FileNameOf(install_);
  const std::wstring iconName = L"Play " + fullName;
  // kSameRegistryPath registers under the product's current path while the folder keeps the older
  // full name.
  const std::wstring regPath =
      registration == Registration::kOldRegistryPath ? kOldRegPath : kRegPath;
  {
    // The block ends run's lifetime before the test's variables are set again below.
    test::CAssistantRun run(temp_);
    logic::AssistantInputs& in = run.inputs;
    in.installFolder = install_;
    in.serverUrl = L"http://127.0.0.1/";
    in.shortName = kOldShortName;
    in.fullName = fullName;
    in.iconName = iconName;
    in.regPath = regPath;
    in.clientProcess = kClientName;
    in.helpLink = L"http://127.0.0.1/";
    in.iconCreatePrograms = true;
    in.iconCreateProgramsFolder = true;
    in.installOrRename = true;  // the launcher's own shortcut
    ASSERT_TRUE(run.Run(core::eLauncherCmd_Install)) << run.AssistantLog();
    ASSERT_EQ(run.Error(), 0u) << run.AssistantLog();
  }
  UseTestTemp();  // the assistant's run took the test's variables away
  // Only the renaming's assistant is to be found there.
  for (const wchar_t* file : {L"\\LauncherAssistant.exe", L"\\LauncherAssistant.exe.log"})
    ::DeleteFileW((temp_ + file).c_str());
  // Finds the slot the assistant gave install_ by comparing each slot value without regard to
  // case, e.g. slot 0 for a first registration; the desktop shortcut's shown name depends on it.
  int slot = -1;
  for (int s = 0; s < kSlotCount && slot < 0; ++s)
    if (core::SameTextIgnoringCase(SlotValue(regPath, s), install_)) slot = s;
  ASSERT_GE(slot, 0);
  ASSERT_TRUE(shell::CreateShortcut({install_ + L"\\Launcher.exe", core::ShownName(iconName, slot),
                                     CSIDL_DESKTOPDIRECTORY, L""},
                                    L"", 0, false));
}

// An older portable installer's: the desktop and Programs shortcuts of the
// launcher and its uninstall shortcut, without a group.
void RenameTest::MakeOldShortcuts(Registration registration) {
  // Standard installations already got their shortcuts from the assistant in
  // RegisterAsOlderRelease.
  if (registration != Registration::kPortable) return;
  const std::wstring fullName = core::FileNameOf(install_);
  const std::wstring launcher = install_ + L"\\Launcher.exe";
  const shell::ShortcutSpec desktop = {launcher, L"Play " + fullName, CSIDL_DESKTOPDIRECTORY, L""};
  ASSERT_TRUE(shell::CreateShortcut(desktop, L"", 0, false));
  ASSERT_TRUE(shell::CreateShortcut({launcher, L"Play " + fullName, CSIDL_PROGRAMS, L""}, L"", 0,
                                    false));
  // The uninstall shortcut's argument is the desktop shortcut's quoted path.
  ASSERT_TRUE(shell::CreateShortcut({launcher, L"Uninstall " + fullName, CSIDL_PROGRAMS, L""},
                                    L"/uninstall \"" + shell::GetShortcutPath(desktop) + L"\"", 0,
                                    false));
}

void RenameTest::SetRecord(const std::wstring& folder, const update::ChangesRecord& record) {
  // An empty record removes changes.dat rather than writing an empty file.
  if (record.empty()) {
    ::DeleteFileW((folder + L"\\" + update::kChangesFileName).c_str());
    return;
  }
  ASSERT_TRUE(update::WriteChangesFile(folder, record));
}

update::ChangesRecord RenameTest::Record(const std::wstring& folder) {
  return update::ParseChangesRecord(
      test::ReadFileBytes(folder + L"\\" + update::kChangesFileName));
}

std::vector<DWORD> RenameTest::RenamingCopies() const {
  std::vector<DWORD> copies;
  for (const test::RunningProcess& process : test::ProcessesIn(temp_))
    if (core::FileNameOf(process.path).rfind(kRenamingCopyPrefix, 0) == 0)
      copies.push_back(process.id);
  return copies;
}

bool RenameTest::WaitForClientStartedFrom(const std::wstring& folder) const {
  const std::wstring launcher = folder + L"\\Launcher.exe";
  // True only once the client has written its command-line file and no process runs from this
  // folder's Launcher.exe; false once WaitFor gives up.
  return WaitFor([&] {
    if (!core::FileExists(folder + L"\\GameClient.cmdline.txt")) return false;
    for (const test::RunningProcess& process : test::ProcessesIn(folder))
      if (core::SameTextIgnoringCase(process.path, launcher)) return false;
    return true;
  });
}

std::vector<std::string> RenameTest::ProgramsLeftRunning() const {
  std::vector<test::RunningProcess> running;
  // WaitFor's result is not needed: running keeps the last poll, which is empty on success and
  // holds the leftovers after the guard.
  WaitFor([&] { return (running = test::ProcessesIn(games_.Path())).empty(); });
  std::vector<std::string> paths;
  for (const test::RunningProcess& process : running) paths.push_back(core::WideToUtf8(process.path));
  return paths;
}

std::vector<std::wstring> RenameTest::AnswerRenamingBox() {
  std::vector<DWORD> copies;
  if (!WaitFor([&] { return !(copies = RenamingCopies()).empty(); })) return {};
  const DWORD id = copies.front();
  // The handle is opened before the click, so the copy's end can still be waited for if it exits
  // right afterwards.
  core::CScopedHandle process(::OpenProcess(SYNCHRONIZE, FALSE, id));
  HWND list = e2e::WaitForControl(id, skin::kCtlMbListBox);
  std::vector<std::wstring> lines;
  // Lines are taken only once the list box has content, so a box still being filled is not read as
  // empty.
  if (!list || !WaitFor([&] { return !(lines = test::ListLines(list)).empty(); })) return {};
  e2e::Click(e2e::WaitForControl(id, skin::kCtlMboxOk));
  // If the copy is still running after the guard, the check fails but the lines are still
  // returned.
  EXPECT_EQ(WAIT_OBJECT_0, ::WaitForSingleObject(process.Get(), test::kLauncherHangGuardMs));
  return lines;
}

std::vector<std::wstring> RenameTest::EntriesFor(const std::wstring& folder) {
  std::vector<std::wstring> entries;
  core::CRegKey uninstall;
  if (!uninstall.Open(HKEY_LOCAL_MACHINE, kUninstallKeys)) return entries;
  wchar_t name[kKeyNameChars];
  // Enumerates by index until RegEnumKeyExW fails; length is reset each round because the call
  // overwrites it with the name's length.
  for (DWORD index = 0;; ++index) {
    DWORD length = kKeyNameChars;
    if (::RegEnumKeyExW(uninstall.Get(), index, name, &length, nullptr, nullptr, nullptr,
                        nullptr) != ERROR_SUCCESS)
      break;
    core::CRegKey entry;
    std::wstring location;
    // Entries that cannot be opened or have no InstallLocation are skipped.
    if (entry.Open(HKEY_LOCAL_MACHINE, std::wstring(kUninstallKeys) + L"\\" + name) &&
        entry.ReadString(L"InstallLocation", &location) &&
        core::SameTextIgnoringCase(location, folder))
      entries.push_back(name);
  }
  return entries;
}

std::wstring RenameTest::SlotValue(const std::wstring& regPath, int slot) {
  core::CRegKey key;
  std::wstring value;
  // Slot values live under regPath's Install subkey; a missing key or value leaves the result
  // empty.
  if (key.Open(HKEY_LOCAL_MACHINE, regPath + L"\\Install"))
    key.ReadString(core::SlotValueName(slot).c_str(), &value);
  return value;
}

std::wstring RenameTest::ShortcutTarget(const std::wstring& path) {
  const test::ShortcutContent shortcut = test::ReadShortcut(path);
  return shortcut.loaded ? shortcut.target : std::wstring();
}

}  // namespace e2e
