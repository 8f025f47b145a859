#include "core/add_pkg.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "core/file.h"

namespace core {
namespace {

void MakeRecord(const std::wstring& name, unsigned char (&record)[CAddPkg::kRecordSize]) {
  std::memset(record, 0, sizeof record);
  for (size_t i = 0; i < name.size() && i < CAddPkg::kMaxNameLength; ++i) {
    record[2 * i] = static_cast<unsigned char>(name[i] & 0xFF);
    record[2 * i + 1] = static_cast<unsigned char>(name[i] >> 8);
  }
}

}  // namespace

bool CAddPkg::Load() {
  if (path_.empty()) return false;
  names_.clear();
  std::string bytes;
  if (!FileExists(path_)) return true;
  if (!ReadWholeFile(path_, bytes)) return true;
  if (bytes.size() % kRecordSize) return true;
  for (size_t offset = 0; offset < bytes.size(); offset += kRecordSize) {
    std::wstring name;
    bool terminated = false;
    for (size_t i = 0; i + 1 < kRecordSize && !terminated; i += 2) {
      wchar_t c = static_cast<wchar_t>(static_cast<unsigned char>(bytes[offset + i]) |
                                       (static_cast<unsigned char>(bytes[offset + i + 1]) << 8));
      terminated = c == 0;
      if (!terminated) name += c;
    }
    // A name that leaves no room for its terminator is a damaged record.
    if (terminated) names_.insert(name);
  }
  return true;
}

bool CAddPkg::Add(const std::wstring& name, bool lookupOnly) {
  if (names_.count(name)) return true;
  if (lookupOnly || name.empty() || name.size() > kMaxNameLength) return false;
  names_.insert(name);
  Save(name);
  return false;
}

// The file is rewritten whole either way (see ReplaceWholeFile): a new name
// goes after the records already there, an empty one writes the set.
bool CAddPkg::Save(const std::wstring& name) {
  if (path_.empty()) return false;
  unsigned char record[kRecordSize];
  std::string bytes;
  if (!name.empty()) {
    if (!ReadWholeFile(path_, bytes)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
      bytes.clear();
    }
    if (bytes.size() % kRecordSize) return true;  // damaged: neither read nor added to
    MakeRecord(name, record);
    bytes.append(reinterpret_cast<const char*>(record), sizeof record);
  } else {
    for (const std::wstring& each : names_) {
      MakeRecord(each, record);
      bytes.append(reinterpret_cast<const char*>(record), sizeof record);
    }
  }
  return ReplaceWholeFile(path_, bytes.data(), bytes.size());
}

}  // namespace core
