/*
 * Reads an installation's applist.dat as a flat array of fixed-size records, copying each into a
 * zeroed icon entry to take its name and relative path.
 */
#include "assistant/app_list.h"

#include <windows.h>

#include <cstring>

#include "core/assistant_protocol.h"
#include "core/file.h"

namespace assistant {

namespace {

// The icon entry's layout without its action and padding bytes.
const size_t kRecordSize = 652;
// The record must end exactly where the entry's Action field starts, so a layout change fails the
// build.
static_assert(kRecordSize == offsetof(core::AssistantIconEntry, Action), "record layout");

}  // namespace

bool ReadAppList(const std::wstring& installFolder, std::vector<AppListRecord>* records) {
  records->clear();
  const std::wstring path = installFolder + L"\\" + kAppListFile;
  if (!core::FileExists(path)) return true;
  std::string bytes;
  if (!core::ReadWholeFile(path, bytes)) return false;
  // For example, 1304 bytes read as two records, while 1305 bytes delete the file.
  if (bytes.size() % kRecordSize != 0) {
    ::DeleteFileW(path.c_str());
    return false;
  }
  for (size_t at = 0; at < bytes.size(); at += kRecordSize) {
    core::AssistantIconEntry entry = {};
    std::memcpy(&entry, bytes.data() + at, kRecordSize);
    records->push_back({core::FieldText(entry.Name), core::FieldText(entry.Exec)});
  }
  return true;
}

}  // namespace assistant
