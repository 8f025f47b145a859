/*
 * Merges the applications of a manifest into the folder's application list and writes it as one
 * array of fixed-size records. The leading run of records with an empty name is kept as the
 * external part. Every other record is dropped and rebuilt from the given lists, so named records
 * follow unnamed ones.
 */
#include "update/checker/app_list.h"

#include <windows.h>

#include "core/file.h"

namespace update {

const AppListRecord* FindApp(const std::vector<AppListRecord>& records, const std::wstring& exec) {
  for (const AppListRecord& record : records)
    if (RecordExec(record) == exec) return &record;
  return nullptr;
}

bool WriteAppList(const std::wstring& folder, std::vector<AppListRecord>* records,
                  const std::list<ExtAppInfo>& extApps, const std::list<IntAppInfo>& intApps,
                  bool skipExternal) {
  if (folder.size() < 4) return false;
  size_t external = 0;
  while (external < records->size() && (*records)[external].name[0] == 0) ++external;
  records->resize(external);
  if (!skipExternal)
    for (const ExtAppInfo& app : extApps)
      if (!FindApp(*records, app.exec)) records->push_back(MakeAppListRecord(L"", app.exec));
  for (const IntAppInfo& app : intApps)
    if (!FindApp(*records, app.exec)) records->push_back(MakeAppListRecord(app.name, app.exec));
  // An empty list removes the file instead of writing zero bytes.
  if (records->empty()) return DeleteAppList(folder);
  return core::ReplaceWholeFile(folder + L"\\" + kAppListFileName, records->data(),
                               records->size() * sizeof(AppListRecord));
}

}  // namespace update
