// Installing, registering, rights and the end of the client, each by the
// real assistant against the Wine prefix's registry and folders.
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include "assistant/operations_fixture.h"
#include "core/handle.h"
#include "core/registry.h"
#include "core/text.h"
#include "logic/assistant_data.h"
#include "test_paths.h"

namespace test {
namespace {

// Values are compared as UTF-8 so a mismatch prints as readable text, which matters for the
// fixture's full name with its non-ASCII letter.
std::string Narrow(const std::wstring& text) { return core::WideToUtf8(text); }

// Two installs into fresh folders: the first takes slot 0 and is shown under the plain full name,
// the second takes slot 1 and is shown with " (2)", the slot plus one.
TEST_F(AssistantOperations, ASecondInstallationTakesSlotOneAndIsShownWithTwo) {
  const std::wstring first = folder_ / L"Game one";
  const std::wstring second = folder_ / L"Game two";
  RunFor(core::eLauncherCmd_Install, first);
  EXPECT_EQ(run_.Error(), 0u) << run_.AssistantLog();
  EXPECT_EQ(run_.Progress().front(), 0);
  EXPECT_EQ(run_.Progress().back(), 100);
  // The launcher copies itself in next; an empty folder would be tidied away.
  ASSERT_TRUE(WriteFileBytes(first + L"\\Launcher.exe", "launcher"));
  RunFor(core::eLauncherCmd_Install, second);
  EXPECT_EQ(run_.Error(), 0u) << run_.AssistantLog();

  // Each folder lands in its own slot value, Directory for slot 0 and Directory1 for slot 1.
  EXPECT_EQ(Narrow(Slot(0)), Narrow(first));
  EXPECT_EQ(Narrow(Slot(1)), Narrow(second));
  EXPECT_EQ(Narrow(EntryValue(0, L"DisplayName")), Narrow(fullName_));
  const std::wstring launcher = second + L"\\Launcher.exe";
  const std::wstring desktop = logic::DesktopShortcutFolder();
  const struct {
    const wchar_t* name;
    std::wstring value;
  } values[] = {
      {L"DisplayName", fullName_ + L" (2)"},
      {L"UninstallString", L"\"" + launcher + L"\" /uninstall \"" + desktop + L"\\" + iconName_ +
                               L" (2).lnk\""},
      {L"DisplayIcon", L"\"" + launcher + L"\",0"},
      {L"InstallLocation", second},
      {L"HelpLink", L"https://a.example/help"},
      {L"URLInfoAbout", L"https://a.example/about"},
      {L"URLUpdateInfo", L"empty"},
  };
  for (const auto& v : values)
    EXPECT_EQ(Narrow(EntryValue(1, v.name)), Narrow(v.value)) << Narrow(v.name);
  EXPECT_EQ(Narrow(EntryValue(1, L"DisplayName")), Narrow(fullName_ + L" (2)"));
}

// Slot 1 already names the target folder and its entry holds a foreign DisplayName and an extra
// value; installing there again must keep slot 1, leave slot 2 unused and replace the entry as a
// whole.
TEST_F(AssistantOperations, InstallingIntoARegisteredFolderReusesItsSlotAndRewritesTheEntry) {
  const std::wstring game = MakeInstallation(L"Game");
  SetSlot(0, folder_ / L"Other");
  MakeInstallation(L"Other");
  SetSlot(1, game);
  {
    core::CRegKey entry;
    // The entry's key is the full name, a space and the slot number, as UninstallKeyName gives
    // "Talvex 1" for slot 1.
    ASSERT_TRUE(entry.Create(HKEY_LOCAL_MACHINE,
                             L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" +
                                 fullName_ + L" 1"));
    ASSERT_TRUE(entry.WriteString(L"DisplayName", L"tampered"));
    ASSERT_TRUE(entry.WriteString(L"Stale", L"left by someone"));
  }
  RunFor(core::eLauncherCmd_Install, game);
  EXPECT_EQ(run_.Error(), 0u) << run_.AssistantLog();
  EXPECT_EQ(Narrow(Slot(1)), Narrow(game));
  EXPECT_EQ(Slot(2), L"");
  EXPECT_EQ(Narrow(EntryValue(1, L"DisplayName")), Narrow(fullName_ + L" (2)"));
  // "<missing>" shows the old key was not merged into: the stray value is gone.
  EXPECT_EQ(Narrow(EntryValue(1, L"Stale")), "<missing>");
  EXPECT_EQ(Narrow(EntryValue(1, L"InstallLocation")), Narrow(game));
  EXPECT_FALSE(EntryExists(2));
}

// With slots 0 to 9 all naming existing folders, an eleventh install fails with 6, changes no slot
// and creates no entry.
TEST_F(AssistantOperations, TenUsedSlotsRefuseAnEleventhInstallationWithSix) {
  for (int slot = 0; slot < 10; ++slot)
    SetSlot(slot, MakeInstallation(L"Game " + std::to_wstring(slot), 1));
  const std::wstring eleventh = folder_ / L"Game eleven";
  RunFor(core::eLauncherCmd_Install, eleventh);
  EXPECT_EQ(run_.Error(), 6u) << run_.AssistantLog();
  for (int slot = 0; slot < 10; ++slot)
    EXPECT_EQ(Narrow(Slot(slot)), Narrow(folder_ / (L"Game " + std::to_wstring(slot))));
  for (int slot = 0; slot < 10; ++slot) EXPECT_FALSE(EntryExists(slot)) << slot;
}

// A slot stored as REG_DWORD counts as empty: slot 0 is taken for the new folder and rewritten as
// REG_SZ, and slot 3 is rewritten as an empty REG_SZ.
TEST_F(AssistantOperations, ARegDwordSlotReadsEmptyAndIsRewrittenAsAString) {
  {
    core::CRegKey install;
    ASSERT_TRUE(install.Create(HKEY_LOCAL_MACHINE, regPath_ + L"\\Install"));
    ASSERT_TRUE(install.WriteDword(L"Directory", 7));
    ASSERT_TRUE(install.WriteDword(L"Directory3", 7));
  }
  const std::wstring game = folder_ / L"Game";
  RunFor(core::eLauncherCmd_Install, game);
  EXPECT_EQ(run_.Error(), 0u) << run_.AssistantLog();
  DWORD type = REG_NONE;
  EXPECT_EQ(Narrow(Slot(0, &type)), Narrow(game));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(Slot(3, &type), L"");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
}

// The four entries the installation's folder tree and keys carry, in order.
void ExpectInstallDacl(PACL dacl, const std::string& where) {
  // A null DACL would grant every right to everyone, so it fails here before any entry is read.
  ASSERT_TRUE(dacl) << where;
  std::string listed;
  // This first pass only lists each readable entry as SID, type, flags and mask for the message of
  // the count check; an entry that cannot be read or converted is left out.
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* raw = nullptr;
    if (!::GetAce(dacl, i, &raw)) continue;
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
    wchar_t* text = nullptr;
    if (!::ConvertSidToStringSidW(&ace->SidStart, &text)) continue;
    core::CScopedLocalMemory owner(text);
    listed += " [" + Narrow(text) + " type " + std::to_string(ace->Header.AceType) + " flags " +
              std::to_string(ace->Header.AceFlags) + " mask " + std::to_string(ace->Mask) + "]";
  }
  ASSERT_EQ(dacl->AceCount, 4) << where << listed;
  // Compared by index, so the order is part of the check: Administrators, Users and LocalSystem
  // get GENERIC_ALL, Everyone only mask 1.
  const struct {
    const wchar_t* sid;
    DWORD mask;
  } expected[] = {{L"S-1-5-32-544", GENERIC_ALL},
                  {L"S-1-5-32-545", GENERIC_ALL},
                  {L"S-1-5-18", GENERIC_ALL},
                  {L"S-1-1-0", 1}};
  for (DWORD i = 0; i < 4; ++i) {
    void* raw = nullptr;
    ASSERT_TRUE(::GetAce(dacl, i, &raw)) << where;
    auto* ace = static_cast<ACCESS_ALLOWED_ACE*>(raw);
    EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << where << " " << i;
    // Both inheritance flags must be set so the entry passes down to files and subfolders or
    // subkeys; any other flag is masked out.
    EXPECT_EQ(ace->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
              OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)
        << where << " " << i;
    EXPECT_EQ(ace->Mask, expected[i].mask) << where << " " << i;
    wchar_t* text = nullptr;
    ASSERT_TRUE(::ConvertSidToStringSidW(&ace->SidStart, &text));
    core::CScopedLocalMemory owner(text);
    EXPECT_EQ(Narrow(text), Narrow(expected[i].sid)) << where << " " << i;
  }
}

void ExpectKeyDacl(const std::wstring& subkey) {
  core::CRegKey key;
  ASSERT_TRUE(key.Open(HKEY_LOCAL_MACHINE, subkey, READ_CONTROL)) << Narrow(subkey);
  DWORD size = 0;
  ::RegGetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, nullptr, &size);
  // The call before, with no buffer, only reports the size needed; at least one byte keeps data()
  // non-null for the real call.
  std::vector<BYTE> buffer(size ? size : 1);
  ASSERT_EQ(::RegGetKeySecurity(key.Get(), DACL_SECURITY_INFORMATION, buffer.data(), &size),
            ERROR_SUCCESS);
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  // dacl points into buffer, which lives until this function returns.
  ASSERT_TRUE(::GetSecurityDescriptorDacl(buffer.data(), &present, &dacl, &defaulted));
  EXPECT_TRUE(present);
  ExpectInstallDacl(dacl, Narrow(subkey));
}

// The folder's list cannot be read back under this Wine: it keeps no
// security descriptor of a file but derives one from the Unix mode bits
// (SYSTEM, the owner, Everyone), so only the keys are checked.
TEST_F(AssistantOperations, RightsReadBackFromBothKeys) {
  const std::wstring game = MakeInstallation(L"Game");
  // An existing installation must leave the four-entry list on the product's key and on its
  // Install subkey.
  RunFor(core::eLauncherCmd_GetRights, game);
  EXPECT_EQ(run_.Error(), 0u) << run_.AssistantLog();
  ExpectKeyDacl(regPath_);
  ExpectKeyDacl(regPath_ + L"\\Install");
}

TEST_F(AssistantOperations, RightsForAMissingFolderFailWithNine) {
  RunFor(core::eLauncherCmd_GetRights, folder_ / L"missing");
  EXPECT_EQ(run_.Error(), 9u) << run_.AssistantLog();
}

// Starts a copy of the stand-in client at path; the caller ends it.
core::CScopedProcessInformation StartClientCopy(const std::wstring& path) {
  core::CScopedProcessInformation none;
  if (!::CopyFileW(GAME_CLIENT_EXE_PATH, path.c_str(), FALSE)) return none;
  std::wstring commandLine = L"\"" + path + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info = {};
  // WaitForInputIdle then gives the client up to 10 s to be running before the assistant looks for
  // it; its result is not checked.
  if (!::CreateProcessW(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info))
    return none;
  ::WaitForInputIdle(info.hProcess, 10000);
  return core::CScopedProcessInformation(info);
}

// Both copies are named client.exe, the fixture's client process name, but only the one inside the
// installation folder may be ended.
TEST_F(AssistantOperations, KillProcessEndsTheInstalledClientAndLeavesACopyFromElsewhere) {
  const std::wstring game = MakeInstallation(L"Game");
  const std::wstring elsewhere = MakeInstallation(L"Elsewhere");
  core::CScopedProcessInformation installed = StartClientCopy(game + L"\\client.exe");
  core::CScopedProcessInformation other = StartClientCopy(elsewhere + L"\\client.exe");
  ASSERT_TRUE(installed.Process() && other.Process());
  RunFor(core::eLauncherCmd_KillProcess, game);
  EXPECT_EQ(run_.Error(), 0u) << run_.AssistantLog();
  EXPECT_EQ(::WaitForSingleObject(installed.Process(), 10000), WAIT_OBJECT_0);
  // 500 ms without an exit counts as left alone; the test then ends that copy itself.
  EXPECT_EQ(::WaitForSingleObject(other.Process(), 500), static_cast<DWORD>(WAIT_TIMEOUT));
  ::TerminateProcess(other.Process(), 0);
  ::WaitForSingleObject(other.Process(), 10000);
}

}  // namespace
}  // namespace test
