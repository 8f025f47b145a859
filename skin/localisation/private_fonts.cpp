/*
 * Moves the theme's fonts from the archive into a new temporary folder and registers them with
 * FR_PRIVATE and FR_NOT_ENUM, so they are private to this process and left out of font
 * enumeration. The calls run as UnpackFonts, then InitFonts, and at shutdown UninitFonts before
 * DeleteFontFolder. folder_, fonts_ and added_ carry the state between these calls, and the
 * destructor runs the last two steps itself when they were skipped.
 */
#include "skin/localisation/private_fonts.h"

#include <windows.h>

#include "core/archive/entry_name.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"

namespace skin {
namespace {

const DWORD kFontFlags = FR_PRIVATE | FR_NOT_ENUM;

void LogLine(core::CLogImplW* log, const std::wstring& text) {
  if (log) log->WriteLine(text);
}

// A folder path (with its trailing backslash) that no file or folder has:
// the name of a fresh temporary file, which is deleted again.
std::wstring NewTempFolderPath() {
  const std::wstring tempPath = core::TemporaryFolder();
  wchar_t name[MAX_PATH + 1] = {};
  // With a unique value of 0, GetTempFileNameW creates an empty file to claim a name no one else
  // holds. Deleting that file frees the name for the folder, which UnpackFonts creates only once a
  // font turns up.
  if (tempPath.empty() || !::GetTempFileNameW(tempPath.c_str(), L"FNT", 0, name))
    return std::wstring();
  ::DeleteFileW(name);
  return std::wstring(name) + L"\\";
}

}  // namespace

CPrivateFonts::~CPrivateFonts() {
  // The fonts are removed before their files are deleted, in the same order as at shutdown.
  if (added_) UninitFonts(nullptr);
  if (!folder_.empty() && core::PathExists(folder_))
    DeleteFontFolder(nullptr);
}

bool CPrivateFonts::UnpackFonts(const core::CArchiveHelperRar& archive,
                                const std::string& archivePrefix, core::CLogImplW* log) {
  LogLine(log, L"Unpack fonts to temp");
  folder_ = NewTempFolderPath();
  fonts_.clear();
  const std::string fontPrefix = archivePrefix + "fonts\\";
  bool found = false;
  for (const auto& file : archive.files()) {
    const std::string& name = file.first;
    if (name.compare(0, fontPrefix.size(), fontPrefix) != 0) continue;
    const std::string rest = name.substr(fontPrefix.size());
    // Only files right in the font folder; nothing may land outside it.
    if (core::IsUnsafeEntryName(rest) || folder_.empty()) continue;
    if (!found) ::CreateDirectoryW(folder_.c_str(), nullptr);
    found = true;
    const std::wstring target = folder_ + core::Utf8ToWide(rest);
    LogLine(log, L"  " + core::Utf8ToWide(name) + L" to " + target);
    core::CFileT<wchar_t> out = core::OpenFile(target, GENERIC_WRITE, 0, CREATE_NEW);
    if (out.IsOpen()) core::WriteAll(out.Get(), file.second.data(), file.second.size());
    // A font whose file could not be written is still listed, so InitFonts logs "Fail" for it
    // instead of skipping it silently.
    fonts_.push_back(target);
  }
  if (!found) LogLine(log, L" .. no new fonts");
  return found;
}

void CPrivateFonts::ForEachFont(bool add, core::CLogImplW* log) {
  for (const std::wstring& font : fonts_) {
    const bool ok = add ? ::AddFontResourceExW(font.c_str(), kFontFlags, nullptr) != 0
                        : ::RemoveFontResourceExW(font.c_str(), kFontFlags, nullptr) != 0;
    LogLine(log, L"  " + font + (ok ? L" .. OK" : L" .. Fail"));
  }
}

void CPrivateFonts::InitFonts(core::CLogImplW* log) {
  LogLine(log, L"Init fonts");
  ForEachFont(true, log);
  added_ = true;
}

void CPrivateFonts::UninitFonts(core::CLogImplW* log) {
  LogLine(log, L"Uninit fonts");
  ForEachFont(false, log);
  added_ = false;
}

bool CPrivateFonts::DeleteFontFolder(core::CLogImplW* log) {
  LogLine(log, L"Delete fonts from temp");
  // A path of three characters or fewer is empty or at most a drive root such as "C:\"; this guard
  // keeps the deletion away from it.
  if (folder_.size() <= 3) return false;
  // The folder holds only the files UnpackFonts wrote, no subfolders.
  WIN32_FIND_DATAW entry;
  core::CScopedFindHandle search(::FindFirstFileW((folder_ + L"*").c_str(), &entry));
  if (search.IsValid()) {
    do {
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        ::DeleteFileW((folder_ + entry.cFileName).c_str());
    } while (::FindNextFileW(search.Get(), &entry));
  }
  // A folder that no longer exists counts as deleted even when RemoveDirectoryW itself fails.
  return ::RemoveDirectoryW(folder_.c_str()) != 0 ||
         !core::PathExists(folder_);
}

}  // namespace skin
