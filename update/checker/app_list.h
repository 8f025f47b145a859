// "applist.dat" in the installation folder: the applications installed
// once. Fixed 652-byte records, no header: a UTF-16LE name of at most 63
// characters (empty for an external application) and exec of at most 260,
// both zero-padded. External applications come first.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "update/manifest/manifest_types.h"

namespace update {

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

// Reads the file of folder into *records. A missing file gives none; a file
// whose size is not a multiple of the record size is deleted.
void LoadAppList(const std::wstring& folder, std::vector<AppListRecord>* records);

// The first record whose exec equals exec, or null.
const AppListRecord* FindApp(const std::vector<AppListRecord>& records, const std::wstring& exec);

// Keeps the external records, adds the applications not yet listed
// (external ones unless skipExternal) and rewrites the file, or deletes it
// when nothing is listed. Nothing happens for a folder under 4 characters.
bool WriteAppList(const std::wstring& folder, std::vector<AppListRecord>* records,
                  const std::list<ExtAppInfo>& extApps, const std::list<IntAppInfo>& intApps,
                  bool skipExternal);

bool DeleteAppList(const std::wstring& folder);

}  // namespace update
