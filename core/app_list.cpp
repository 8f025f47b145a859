/*
 * Makes, reads and deletes the fixed-size records of applist.dat. Records are copied byte for byte
 * between the file and AppListRecord. The static asserts tie that layout to AssistantIconEntry, so
 * both carry the same exec field at the same offset. A file of the wrong size is deleted when it
 * is read.
 */
#include "core/app_list.h"

#include <windows.h>

#include <cstddef>
#include <cstring>

#include "core/assistant_protocol.h"
#include "core/file.h"

namespace core {

const wchar_t kAppListFileName[] = L"applist.dat";

// The assistant's icon entries carry the same record before their action.
static_assert(offsetof(AppListRecord, exec) == offsetof(AssistantIconEntry, Exec),
              "applist.dat record and icon entry layout");
// The record ends exactly where Action begins.
static_assert(sizeof(AppListRecord) == offsetof(AssistantIconEntry, Action),
              "applist.dat record and icon entry size");

namespace {
std::wstring PathIn(const std::wstring& folder) { return folder + L"\\" + kAppListFileName; }
}  // namespace

AppListRecord MakeAppListRecord(const std::wstring& name, const std::wstring& exec) {
  AppListRecord record;
  std::memset(&record, 0, sizeof(record));
  // copy writes no terminator; the memset zeros supply it. The 65-character array leaves at least
  // two zeros after a 63-character name, and a longer name leaves the field all zero.
  if (name.size() <= 63) name.copy(record.name, name.size());
  // An exec of exactly 260 characters fills its array with no terminator of its own.
  if (exec.size() <= 260) exec.copy(record.exec, exec.size());
  return record;
}

std::wstring RecordName(const AppListRecord& record) { return FieldText(record.name); }

std::wstring RecordExec(const AppListRecord& record) { return FieldText(record.exec); }

bool ReadAppList(const std::wstring& folder, std::vector<AppListRecord>* records) {
  records->clear();
  const std::wstring path = PathIn(folder);
  if (!FileExists(path)) return true;
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) return false;
  // Example: a 1304-byte file is two records, while a 1305-byte file is deleted. The error is set
  // after the delete so that the caller sees ERROR_FILE_CORRUPT and not the delete's own code.
  if (bytes.size() % sizeof(AppListRecord) != 0) {
    DeleteAppList(folder);
    ::SetLastError(ERROR_FILE_CORRUPT);
    return false;
  }
  records->resize(bytes.size() / sizeof(AppListRecord));
  if (!bytes.empty()) std::memcpy(records->data(), bytes.data(), bytes.size());
  return true;
}

bool DeleteAppList(const std::wstring& folder) {
  const std::wstring path = PathIn(folder);
  ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  return ::DeleteFileW(path.c_str()) || ::GetLastError() == ERROR_FILE_NOT_FOUND;
}

}  // namespace core
