/*
 * Builds, writes, reads back and deletes the installed-programs entry for one slot under
 * HKEY_LOCAL_MACHINE. WriteUninstallEntry writes the quoted launcher path, " /uninstall " and the
 * quoted desktop shortcut path as UninstallString. ReadDesktopShortcutPath later takes that second
 * quoted path back out, so the two depend on this layout. UninstallKeyPath names the key for both
 * of them.
 */
#include "assistant/uninstall_entry.h"

#include <windows.h>
#include <shlwapi.h>

#include "assistant/install_slots.h"
#include "core/registry.h"

namespace assistant {

namespace {

const wchar_t kUninstallRoot[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const size_t kLongestUninstallString = 1024;

std::wstring LauncherPath(const core::AssistantRecord& record) {
  return core::FieldText(record.chInstallFolder) + L"\\" + core::FieldText(record.chLauncherName);
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

}  // namespace

std::wstring UninstallKeyPath(const std::wstring& fullName, int slot) {
  return kUninstallRoot + UninstallKeyName(fullName, slot);
}

std::wstring DesktopShortcutPath(const core::AssistantRecord& record, int slot) {
  return core::FieldText(record.chLnkDesctopIcon) + L"\\" +
         ShownName(core::FieldText(record.chIconName), slot) + L".lnk";
}

bool WriteUninstallEntry(const core::AssistantRecord& record, int slot) {
  const std::wstring path = UninstallKeyPath(core::FieldText(record.chFullName), slot);
  // Deleting first drops any values and subkeys left from an earlier write, so the key holds only
  // what follows.
  DeleteUninstallEntry(path);
  core::CRegKey key;
  if (!key.Create(HKEY_LOCAL_MACHINE, path, KEY_WRITE)) return false;
  const std::wstring launcher = LauncherPath(record);
  key.WriteString(L"DisplayName", ShownName(core::FieldText(record.chFullName), slot));
  // The shortcut path must lie between the third and fourth double quote, the place where
  // ReadDesktopShortcutPath looks for it.
  key.WriteString(L"UninstallString", Quoted(launcher) + L" /uninstall " +
                                          Quoted(DesktopShortcutPath(record, slot)));
  key.WriteString(L"DisplayIcon", Quoted(launcher) + L",0");
  key.WriteString(L"InstallLocation", core::FieldText(record.chInstallFolder));
  key.WriteString(L"HelpLink", core::FieldText(record.chHelpLink));
  key.WriteString(L"URLInfoAbout", core::FieldText(record.chUrlInfoAbout));
  key.WriteString(L"URLUpdateInfo", core::FieldText(record.chUrlUpdateInfo));
  return true;
}

std::wstring ReadDesktopShortcutPath(const std::wstring& keyPath) {
  core::CRegKey key;
  std::wstring value;
  if (!key.Open(HKEY_LOCAL_MACHINE, keyPath, KEY_READ) ||
      !key.ReadString(L"UninstallString", &value, kLongestUninstallString))
    return std::wstring();
  // Example: in "\"C:\G\l.exe\" /uninstall \"D:\l.lnk\"" the third quote is the one before D and
  // the fourth ends the path, giving D:\l.lnk.
  size_t quote = std::wstring::npos;
  for (int i = 0; i < 3; ++i) {
    quote = value.find(L'"', quote + 1);
    if (quote == std::wstring::npos) return std::wstring();
  }
  const size_t end = value.find(L'"', quote + 1);
  if (end == std::wstring::npos) return std::wstring();
  return value.substr(quote + 1, end - quote - 1);
}

bool DeleteUninstallEntry(const std::wstring& keyPath) {
  const LSTATUS result = ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, keyPath.c_str());
  // A key that is already gone counts as deleted, so a second delete, or one before any write,
  // still succeeds.
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

}  // namespace assistant
