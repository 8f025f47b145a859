// "applist.dat" in an installation folder: the applications installed once,
// as fixed 652-byte records without a header, each a UTF-16LE name of at most
// 63 characters (empty for an external application) and an exec path of at
// most 260 (relative to the installation folder), both zero-padded. The one
// reader of the file, shared by the update engine and the assistant.
#pragma once

#include <string>
#include <vector>

namespace core {

#pragma pack(push, 1)
struct AppListRecord {
  wchar_t name[65];
  wchar_t exec[260];  // not terminated when exactly 260 long
  wchar_t zero;
};
#pragma pack(pop)
static_assert(sizeof(AppListRecord) == 652, "applist.dat record size");

extern const wchar_t kAppListFileName[];  // "applist.dat"

// A record; a name over 63 or an exec over 260 characters is stored empty.
AppListRecord MakeAppListRecord(const std::wstring& name, const std::wstring& exec);
std::wstring RecordName(const AppListRecord& record);
std::wstring RecordExec(const AppListRecord& record);

// Reads "applist.dat" of folder into records (emptied first). A missing
// file is an empty list (true). A file whose size is not a whole number of
// records is deleted and read as a failure (false, records empty), as is a
// file that cannot be read (false, GetLastError() from the read).
bool ReadAppList(const std::wstring& folder, std::vector<AppListRecord>* records);

// Deletes "applist.dat" of folder, read-only or not; true when it is gone.
bool DeleteAppList(const std::wstring& folder);

}  // namespace core
