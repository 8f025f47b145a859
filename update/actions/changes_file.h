// "changes.dat" of an installation: the client version recorded when the
// post-update actions last ran, then the id of every action applied so far.
// The file is a sequence of little-endian 32-bit integers without header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/executable_version.h"

namespace update {

const wchar_t kChangesFileName[] = L"changes.dat";

// Values 0 to 3: the recorded client version (all 0 when none); from 4 on:
// the applied action ids, in the order applied, each once.
using ChangesRecord = std::vector<int32_t>;
const size_t kRecordVersionValues = 4;

// Every whole 4-byte value of bytes, then zeros up to the four version
// values; a trailing part of fewer than 4 bytes is ignored.
ChangesRecord ParseChangesRecord(const std::string& bytes);
// The file's bytes for record.
std::string ChangesRecordBytes(const ChangesRecord& record);

// Reads folder\changes.dat into *record. A missing file reads as four zeros.
// False (detail in GetLastError, *record untouched) when the file is there
// but cannot be read: the caller must not write over it then, or the ids
// recorded in it would be lost.
bool ReadChangesFile(const std::wstring& folder, ChangesRecord* record);
// Writes record as folder\changes.dat through a temporary file beside it,
// which then replaces the file in one step: a failure or a crash at any
// point leaves either the old file or the new one, never a mix. False
// (detail in GetLastError) when the new file could not be put in place.
bool WriteChangesFile(const std::wstring& folder, const ChangesRecord& record);

// Whether the non-zero id is among the applied actions of record.
bool HasActionId(const ChangesRecord& record, int32_t id);
// Appends id to record unless it is 0 or already there; true when appended.
bool AddActionId(int32_t id, ChangesRecord* record);
// The four version values of record := version.
void SetRecordedVersion(const core::FileVersionParts& version, ChangesRecord* record);

// Records one applied action in folder\changes.dat: read, id added, written.
// An id of 0 is never recorded and leaves the file alone. False when the
// file could not be read or written.
bool RecordAction(const std::wstring& folder, int32_t id);

}  // namespace update
