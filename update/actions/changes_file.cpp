/*
 * Reads and writes a folder's record of applied post-update actions as a flat run of little-endian
 * 32-bit values. ParseChangesRecord and ChangesRecordBytes convert between bytes and the vector.
 * ReadChangesFile and WriteChangesFile move those bytes to and from the folder's file, and the id
 * helpers edit the vector in between. RecordAction chains them as read, add, then write, so the
 * ids already in the file are kept.
 */
#include "update/actions/changes_file.h"

#include <windows.h>

#include <algorithm>

#include "core/file.h"

namespace update {
namespace {

const size_t kValueBytes = 4;

std::wstring ChangesPath(const std::wstring& folder) { return folder + L"\\" + kChangesFileName; }

}  // namespace

ChangesRecord ParseChangesRecord(const std::string& bytes) {
  ChangesRecord record;
  // Steps over whole 4-byte groups only. With 10 bytes the loop reads offsets 0 and 4, then stops,
  // and the last 2 bytes are dropped.
  for (size_t at = 0; at + kValueBytes <= bytes.size(); at += kValueBytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < kValueBytes; ++i)
      value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
    record.push_back(static_cast<int32_t>(value));
  }
  // Guarantees the four version slots, so an empty or short file gives indexes 0 to 3 as zero and
  // callers may index them directly.
  if (record.size() < kRecordVersionValues) record.resize(kRecordVersionValues, 0);
  return record;
}

std::string ChangesRecordBytes(const ChangesRecord& record) {
  std::string bytes;
  bytes.reserve(record.size() * kValueBytes);
  for (int32_t each : record) {
    const uint32_t value = static_cast<uint32_t>(each);
    // This is the inverse of the parse, low byte first, so -1 becomes FF FF FF FF and reads back
    // as -1.
    for (size_t i = 0; i < kValueBytes; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return bytes;
}

bool ReadChangesFile(const std::wstring& folder, ChangesRecord* record) {
  const std::wstring path = ChangesPath(folder);
  std::string bytes;
  // A missing file or folder is not a failure: bytes stays empty and parses to four zeros. Any
  // other read error returns before *record is touched.
  if (!core::ReadWholeFile(path, bytes)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
  }
  *record = ParseChangesRecord(bytes);
  return true;
}

bool WriteChangesFile(const std::wstring& folder, const ChangesRecord& record) {
  const std::string bytes = ChangesRecordBytes(record);
  return core::ReplaceWholeFile(ChangesPath(folder), bytes.data(), bytes.size());
}

bool HasActionId(const ChangesRecord& record, int32_t id) {
  // The search starts past index 3, so a version value equal to id is not taken for an action.
  if (id == 0 || record.size() <= kRecordVersionValues) return false;
  return std::find(record.begin() + kRecordVersionValues, record.end(), id) != record.end();
}

bool AddActionId(int32_t id, ChangesRecord* record) {
  // Keeps each id at most once, so recording the same action twice leaves the record unchanged.
  if (id == 0 || HasActionId(*record, id)) return false;
  record->push_back(id);
  return true;
}

void SetRecordedVersion(const core::FileVersionParts& version, ChangesRecord* record) {
  // Pads a short record first so the loop below writes within bounds; ids from index 4 on are
  // kept.
  if (record->size() < kRecordVersionValues) record->resize(kRecordVersionValues, 0);
  for (size_t i = 0; i < kRecordVersionValues; ++i) (*record)[i] = version[i];
}

bool RecordAction(const std::wstring& folder, int32_t id) {
  if (id == 0) return true;
  ChangesRecord record;
  if (!ReadChangesFile(folder, &record)) return false;
  // The result is not checked: an id that is already recorded still leads to a rewrite with the
  // same content.
  AddActionId(id, &record);
  return WriteChangesFile(folder, record);
}

}  // namespace update
