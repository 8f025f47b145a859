#include "update/checker/app_list.h"

#include <windows.h>

#include <cstring>

#include "core/file.h"

namespace update {

const wchar_t kAppListFileName[] = L"applist.dat";

namespace {
std::wstring PathIn(const std::wstring& folder) { return folder + L"\\" + kAppListFileName; }
}  // namespace

AppListRecord MakeAppListRecord(const std::wstring& name, const std::wstring& exec) {
  AppListRecord record;
  std::memset(&record, 0, sizeof(record));
  if (name.size() <= 63) name.copy(record.name, name.size());
  if (exec.size() <= 260) exec.copy(record.exec, exec.size());
  return record;
}

std::wstring RecordName(const AppListRecord& record) {
  size_t length = 0;
  while (length < 65 && record.name[length]) ++length;
  return std::wstring(record.name, length);
}

std::wstring RecordExec(const AppListRecord& record) {
  size_t length = 0;
  while (length < 260 && record.exec[length]) ++length;
  return std::wstring(record.exec, length);
}

void LoadAppList(const std::wstring& folder, std::vector<AppListRecord>* records) {
  records->clear();
  std::string bytes;
  if (!core::ReadWholeFile(PathIn(folder), bytes)) return;
  if (bytes.size() % sizeof(AppListRecord) != 0) {
    DeleteAppList(folder);
    return;
  }
  records->resize(bytes.size() / sizeof(AppListRecord));
  if (!bytes.empty()) std::memcpy(records->data(), bytes.data(), bytes.size());
}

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
  if (records->empty()) return DeleteAppList(folder);
  core::CFileT<wchar_t> file = core::OpenFile(PathIn(folder), GENERIC_WRITE, 0, CREATE_ALWAYS);
  return file.IsOpen() &&
         core::WriteAll(file.Get(), records->data(), records->size() * sizeof(AppListRecord));
}

bool DeleteAppList(const std::wstring& folder) {
  const std::wstring path = PathIn(folder);
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace update
