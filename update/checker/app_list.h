// The checker's use of "applist.dat" (the record and its reader are
// core/app_list.h): the lookup of an application and the rewrite of the
// file after an update. External applications come first.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "core/app_list.h"
#include "update/manifest/manifest_types.h"

namespace update {

using core::AppListRecord;
using core::DeleteAppList;
using core::kAppListFileName;
using core::MakeAppListRecord;
using core::RecordExec;
using core::RecordName;

// core::ReadAppList for callers that treat a damaged or unreadable file as
// an empty list (it is deleted all the same).
inline void LoadAppList(const std::wstring& folder, std::vector<AppListRecord>* records) {
  static_cast<void>(core::ReadAppList(folder, records));
}

// The first record whose exec equals exec, or null.
const AppListRecord* FindApp(const std::vector<AppListRecord>& records, const std::wstring& exec);

// Keeps the external records, adds the applications not yet listed
// (external ones unless skipExternal) and rewrites the file, or deletes it
// when nothing is listed. Nothing happens for a folder under 4 characters.
bool WriteAppList(const std::wstring& folder, std::vector<AppListRecord>* records,
                  const std::list<ExtAppInfo>& extApps, const std::list<IntAppInfo>& intApps,
                  bool skipExternal);

}  // namespace update
