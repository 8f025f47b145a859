/*
 * Lists the folders the installation guard must refuse, as the shell resolves them in the current
 * prefix, and checks each against the guard. UnsafeForDeletionTests screens a folder before a test
 * may delete inside it. CheckRefusedFolder runs that screen first and asks the guard only about
 * folders that passed, so a guard verdict is reported only for folders that are safe to use.
 */
#include "support/refused_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "shell/install_guard.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"

namespace test {
namespace {

// SHGFP_TYPE_CURRENT without CSIDL_FLAG_CREATE leaves a missing folder uncreated. Failure gives an
// empty string, which UnsafeForDeletionTests reports as too short.
std::wstring Special(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer)))
    return std::wstring();
  return buffer;
}

std::wstring Known(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  if (FAILED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) return std::wstring();
  // The owner frees the shell's string on return, after it has been copied into the returned
  // wstring.
  core::CScopedCoTaskMemory owner(path);
  return path;
}

}  // namespace

std::vector<RefusedFolder> RefusedFolders() {
  return {
      {"drive root", L"C:\\."},
      {"Windows folder", Special(CSIDL_WINDOWS)},
      {"Program Files", Special(CSIDL_PROGRAM_FILES)},
      {"Program Files (x86)", Special(CSIDL_PROGRAM_FILESX86)},
      {"profiles folder", core::FolderOf(Special(CSIDL_PROFILE))},
      {"user's profile", Special(CSIDL_PROFILE)},
      {"all users' profile", Known(FOLDERID_Public)},
      {"desktop", Special(CSIDL_DESKTOPDIRECTORY)},
      {"documents", Special(CSIDL_PERSONAL)},
      {"downloads", Known(FOLDERID_Downloads)},
      {"pictures", Special(CSIDL_MYPICTURES)},
      {"music", Special(CSIDL_MYMUSIC)},
      {"videos", Special(CSIDL_MYVIDEO)},
  };
}

std::string UnsafeForDeletionTests(const std::wstring& folder) {
  const std::string name = core::WideToUtf8(folder);
  // Anything under four characters, such as "C:\" or an empty path, is refused.
  if (folder.size() < 4) return "too short: " + name;
  // A Z: drive is refused in either letter case.
  if (::towupper(folder[0]) == L'Z') return "not a folder of the prefix: " + name;
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "missing: " + name;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return "a link: " + name;
  return std::string();
}

std::string CheckRefusedFolder(const std::wstring& folder) {
  const std::string unsafe = UnsafeForDeletionTests(folder);
  if (!unsafe.empty()) return unsafe;
  // Only an Accepted verdict fails the check; any other verdict passes.
  if (shell::CheckInstallationFolder(folder, L"Launcher.exe") == shell::FolderVerdict::Accepted)
    return "the installation guard accepts " + core::WideToUtf8(folder);
  return "";
}

}  // namespace test
