#include "shell/install_guard.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <userenv.h>

#include <vector>

#include "shell/special_folders.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"

namespace shell {

namespace {

// The folders that hold the system or a user's files, by shell identifier.
const int kSystemFolders[] = {CSIDL_WINDOWS,         CSIDL_SYSTEM,          CSIDL_SYSTEMX86,
                              CSIDL_PROGRAM_FILES,   CSIDL_PROGRAM_FILESX86,
                              CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES_COMMONX86};
const int kProfileFolders[] = {
    CSIDL_PROFILE,         CSIDL_COMMON_APPDATA,   CSIDL_APPDATA,          CSIDL_LOCAL_APPDATA,
    CSIDL_DESKTOPDIRECTORY, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_PERSONAL, CSIDL_COMMON_DOCUMENTS,
    CSIDL_MYPICTURES,      CSIDL_COMMON_PICTURES,  CSIDL_MYMUSIC,          CSIDL_COMMON_MUSIC,
    CSIDL_MYVIDEO,         CSIDL_COMMON_VIDEO,     CSIDL_STARTMENU,        CSIDL_COMMON_STARTMENU};
// Known folders of other users at their usual places: <profile>\<name>.
const wchar_t* const kUserFolderNames[] = {L"Desktop", L"Documents", L"Downloads",
                                           L"Pictures", L"Music",     L"Videos"};

// The full path without trailing separators, compared lower-cased; empty
// when it cannot be made.
std::wstring Canonical(const std::wstring& path) {
  if (path.empty()) return std::wstring();
  std::wstring result = core::FullPath(path);
  if (result.empty()) return std::wstring();
  for (wchar_t& c : result)
    if (c == L'/') c = L'\\';
  while (result.size() > 3 && result.back() == L'\\') result.pop_back();
  return core::LowerCase(result);
}

// True when folder is protected or an ancestor of it.
bool Covers(const std::wstring& folder, const std::wstring& protectedFolder) {
  if (protectedFolder.empty()) return false;
  if (folder == protectedFolder) return true;
  return protectedFolder.size() > folder.size() &&
         protectedFolder.compare(0, folder.size(), folder) == 0 &&
         (folder.back() == L'\\' || protectedFolder[folder.size()] == L'\\');
}

std::wstring SpecialFolder(int csidl) {
  std::wstring path;
  GetSpecialFolder(csidl, &path);
  return Canonical(path);
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  if (FAILED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) return std::wstring();
  core::CScopedCoTaskMemory owner(path);
  return Canonical(path);
}

std::wstring ProfilesFolder() {
  wchar_t path[MAX_PATH];
  DWORD size = MAX_PATH;
  return ::GetProfilesDirectoryW(path, &size) ? Canonical(path) : std::wstring();
}

bool IsDriveRoot(const std::wstring& folder) {
  wchar_t volume[MAX_PATH * 4];
  if (::GetVolumePathNameW(folder.c_str(), volume, MAX_PATH * 4) && Canonical(volume) == folder)
    return true;
  // "x:\" and a share's "\\server\share".
  if (folder.size() <= 3) return true;
  if (folder.compare(0, 2, L"\\\\") != 0) return false;
  const size_t server = folder.find(L'\\', 2);
  return server == std::wstring::npos || folder.find(L'\\', server + 1) == std::wstring::npos;
}

bool HoldsSystemFolder(const std::wstring& folder) {
  for (int csidl : kSystemFolders)
    if (Covers(folder, SpecialFolder(csidl))) return true;
  return false;
}

// A profile root is any folder directly in the profiles folder; a known
// folder of another user is one of the usual names directly in one.
bool IsUnderProfiles(const std::wstring& folder, const std::wstring& profiles) {
  if (profiles.empty() || !Covers(profiles, folder) || folder == profiles) return false;
  const std::wstring rest = folder.substr(profiles.size() + 1);
  const size_t separator = rest.find(L'\\');
  if (separator == std::wstring::npos) return true;
  const std::wstring name = rest.substr(separator + 1);
  for (const wchar_t* known : kUserFolderNames)
    if (name == core::LowerCase(known)) return true;
  return false;
}

bool HoldsProfileFolder(const std::wstring& folder) {
  const std::wstring profiles = ProfilesFolder();
  if (Covers(folder, profiles) || IsUnderProfiles(folder, profiles)) return true;
  for (int csidl : kProfileFolders)
    if (Covers(folder, SpecialFolder(csidl))) return true;
  return Covers(folder, KnownFolder(FOLDERID_Downloads)) ||
         Covers(folder, KnownFolder(FOLDERID_PublicDownloads)) ||
         Covers(folder, KnownFolder(FOLDERID_Public));
}

}  // namespace

const wchar_t* FolderVerdictName(FolderVerdict verdict) {
  switch (verdict) {
    case FolderVerdict::Accepted: return L"Accepted";
    case FolderVerdict::NotAFolder: return L"NotAFolder";
    case FolderVerdict::Link: return L"Link";
    case FolderVerdict::DriveRoot: return L"DriveRoot";
    case FolderVerdict::SystemFolder: return L"SystemFolder";
    case FolderVerdict::ProfileFolder: return L"ProfileFolder";
    case FolderVerdict::NoLauncherFile: return L"NoLauncherFile";
  }
  return L"Unknown";
}

FolderVerdict CheckRightsFolder(const std::wstring& folder) {
  const std::wstring canonical = Canonical(folder);
  if (canonical.empty()) return FolderVerdict::NotAFolder;
  if (IsDriveRoot(canonical)) return FolderVerdict::DriveRoot;
  const DWORD attributes = ::GetFileAttributesW(canonical.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return FolderVerdict::NotAFolder;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return FolderVerdict::Link;
  if (HoldsSystemFolder(canonical)) return FolderVerdict::SystemFolder;
  if (HoldsProfileFolder(canonical)) return FolderVerdict::ProfileFolder;
  return FolderVerdict::Accepted;
}

FolderVerdict CheckInstallationFolder(const std::wstring& folder,
                                      const std::wstring& launcherName) {
  const FolderVerdict verdict = CheckRightsFolder(folder);
  if (verdict != FolderVerdict::Accepted) return verdict;
  if (!IsPlainName(launcherName)) return FolderVerdict::NoLauncherFile;
  const DWORD attributes = ::GetFileAttributesW((folder + L"\\" + launcherName).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return FolderVerdict::NoLauncherFile;
  return FolderVerdict::Accepted;
}

}  // namespace shell

