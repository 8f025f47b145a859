/*
 * Fills the data the elevated assistant receives: one record of fixed-size text fields and flags,
 * followed by icon entries. FillDataForAssistant resets the data, gets the current user's name,
 * then fills the texts through FillTexts and, only when all of them fit, the icons through
 * FillIcons. The first value that is longer than its field makes the whole fill fail, and the log
 * names that field. The log shows the steps as one line in progress.
 */
#include "logic/assistant_data.h"

#define SECURITY_WIN32
#include <windows.h>
#include <security.h>
#include <shlobj.h>

#include "core/file.h"
#include "core/system_library.h"
#include "update/checker/app_list.h"

namespace logic {

namespace {

// This holds 257 wide characters, counting the terminator.
const ULONG kUserNameChars = 257;

void Write(core::CLogImplW* log, const std::wstring& text, bool newLine = false) {
  if (log) log->WriteLine(text, newLine);
}

bool UserName(std::wstring& name) {
  // Loading the security providers is left to the few runs that ask.
  static auto* const getUserNameEx =
      core::SystemFunction<decltype(::GetUserNameExW)>(L"secur32.dll", "GetUserNameExW");
  wchar_t buffer[kUserNameChars] = {};
  ULONG size = kUserNameChars;
  if (!getUserNameEx || !getUserNameEx(NameSamCompatible, buffer, &size)) return false;
  name = buffer;
  return true;
}

std::wstring Link(const std::wstring& serverUrl, const std::optional<std::wstring>& text) {
  // The text is appended directly to serverUrl, so server "S" and text "T" give "ST". A missing
  // text gives the word "empty".
  return text ? serverUrl + *text : L"empty";
}

core::AssistantIconEntry IconEntry(const AssistantApp& app, bool* fits) {
  core::AssistantIconEntry entry = {};
  *fits = core::SetField(entry.Name, app.name) && core::SetField(entry.Exec, app.exec);
  entry.Action = app.added ? core::kIconAdd : core::kIconDel;
  return entry;
}

// Collects the fields that do not fit, by name.
class CFieldFiller {
 public:
  template <size_t N>
  void Set(wchar_t (&field)[N], const std::wstring& value, const wchar_t* name) {
    // Only the first field that does not fit is named. Later fields are still filled.
    if (!core::SetField(field, value) && refused_.empty()) refused_ = name;
  }
  const std::wstring& Refused() const { return refused_; }

 private:
  std::wstring refused_;
};

std::wstring FillTexts(const AssistantInputs& in, const std::wstring& user,
                       const std::wstring& iconName, core::AssistantRecord& r) {
  CFieldFiller f;
  f.Set(r.chInstallFolder, in.installFolder, L"chInstallFolder");
  f.Set(r.chLauncherName, kLauncherName, L"chLauncherName");
  f.Set(r.chUserName, user, L"chUserName");
  f.Set(r.chShortName, in.shortName, L"chShortName");
  f.Set(r.chFullName, in.fullName, L"chFullName");
  f.Set(r.chIconName, iconName, L"chIconName");
  f.Set(r.chRegPath, in.regPath, L"chRegPath");
  f.Set(r.chHelpLink, Link(in.serverUrl, in.helpLink), L"chHelpLink");
  f.Set(r.chUrlInfoAbout, Link(in.serverUrl, in.urlInfoAbout), L"chUrlInfoAbout");
  f.Set(r.chUrlUpdateInfo, Link(in.serverUrl, in.urlUpdateInfo), L"chUrlUpdateInfo");
  f.Set(r.chLnkDesctopIcon, DesktopShortcutFolder(), L"chLnkDesctopIcon");
  // chTemp holds the renaming arguments when they are given, and otherwise the client's path.
  f.Set(r.chTemp, in.renameArguments ? *in.renameArguments
                                     : in.installFolder + L"\\" + in.clientProcess,
        L"chTemp");
  return f.Refused();
}

// The entries in their order; empty result text when all fit, else the
// entry's field that did not.
std::wstring FillIcons(const AssistantInputs& in, const std::wstring& iconName,
                       core::CLogImplW* log, std::vector<core::AssistantIconEntry>& icons) {
  std::vector<AssistantApp> apps = in.intAppChanges;
  if (in.installOrRename) {
    Write(log, L"(");
    for (const AssistantApp& old : in.oldApps)
      if (!old.name.empty()) apps.insert(apps.begin(), AssistantApp{old.name, old.exec, false});
    Write(log, L")");
    update::DeleteAppList(in.installFolder);
    // The launcher's own entry is added last, under the icon name.
    apps.push_back(AssistantApp{iconName, kLauncherName, true});
  }
  for (const AssistantApp& app : apps) {
    bool fits = false;
    icons.push_back(IconEntry(app, &fits));
    // The fill stops at the first entry that does not fit. The entries already pushed stay, but
    // the caller fails.
    if (!fits) return L"icon " + app.name;
  }
  return L"";
}

}  // namespace

std::wstring DesktopShortcutFolder() {
  wchar_t folder[MAX_PATH] = {};
  // When the desktop folder cannot be found, the empty text is stored in the record all the same.
  if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, folder))) return L"";
  return folder;
}

bool FillDataForAssistant(const AssistantInputs& in, core::CLogImplW* log, AssistantData& data) {
  Write(log, L"FillDataForAssistant()");
  std::wstring user;
  if (!UserName(user)) {
    Write(log, L" - can't get user name", true);
    return false;
  }
  Write(log, L" username=\"" + user + L"\" serverurl=\"" + in.serverUrl + L"\" [");
  // When no icon name is given, the full name is used.
  const std::wstring iconName = in.iconName.empty() ? in.fullName : in.iconName;
  // The data is reset so that nothing left from an earlier fill reaches the assistant.
  data = AssistantData();
  std::wstring refused = FillTexts(in, user, iconName, data.record);
  Write(log, L".");
  data.record.bIconPrograms = in.iconCreatePrograms ? 1 : 0;
  data.record.bIconProgramsFolder = in.iconCreateProgramsFolder ? 1 : 0;
  if (refused.empty()) refused = FillIcons(in, iconName, log, data.icons);
  if (!refused.empty()) {
    Write(log, L" - " + refused + L" is longer than its field, nothing sent", true);
    return false;
  }
  Write(log, L".]");
  // The count always matches the entries that were pushed, because every entry fits by this point.
  data.record.iconCount = static_cast<uint32_t>(data.icons.size());
  Write(log, L" - success");
  return true;
}

}  // namespace logic
