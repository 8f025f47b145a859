/*
 * Reads one launcher request in fixed-size pieces through a caller-given read function. Each piece
 * read is appended to the request's byte log. The log can then be formatted as hexadecimal rows.
 */
#include "assistant/assistant_request.h"

#include <cwchar>

namespace assistant {

namespace {

const size_t kHexRowBytes = 32;

bool ReadInto(const ReadExactFunction& read, void* buffer, DWORD length, std::string& bytes) {
  // A failed read appends nothing, so bytes holds only pieces that arrived in full.
  if (!read(buffer, length)) return false;
  bytes.append(static_cast<const char*>(buffer), length);
  return true;
}

}  // namespace

uint32_t ReadAssistantRequest(const ReadExactFunction& read, AssistantRequest& request) {
  if (!ReadInto(read, &request.command, sizeof request.command, request.bytes))
    return core::CntReadPipe;
  // This is checked before anything more is read, so an unknown word ends the request after four
  // bytes.
  if (request.command == 0 || request.command > core::kLastAssistantWord)
    return core::UnknownPipeCmd;
  // InstallKB carries no record, so hasRecord stays false and icons stay empty.
  if (request.command == core::eLauncherCmd_InstallKB) return 0;
  if (!ReadInto(read, &request.record, sizeof request.record, request.bytes))
    return core::CntReadPipe;
  request.hasRecord = true;
  // One entry at a time: a damaged count costs only the entries that came.
  for (uint32_t i = 0; i < request.record.iconCount; ++i) {
    core::AssistantIconEntry entry = {};
    // A failure part-way keeps the entries already read in icons and returns CntReadPipe.
    if (!ReadInto(read, &entry, sizeof entry, request.bytes)) return core::CntReadPipe;
    request.icons.push_back(entry);
  }
  return 0;
}

std::vector<std::wstring> HexRows(const std::string& bytes) {
  std::vector<std::wstring> rows;
  for (size_t row = 0; row < bytes.size(); row += kHexRowBytes) {
    wchar_t offset[16];
    // For example, the third row starts at byte 64 and begins "  0040: ".
    std::swprintf(offset, 16, L"  %04x: ", static_cast<unsigned>(row));
    std::wstring line = offset;
    for (size_t i = row; i < bytes.size() && i < row + kHexRowBytes; ++i) {
      wchar_t hex[4];
      // Each byte becomes two digits with no separator, so a full row is 64 digits.
      std::swprintf(hex, 4, L"%02x", static_cast<unsigned char>(bytes[i]));
      line += hex;
    }
    rows.push_back(line);
  }
  return rows;
}

}  // namespace assistant
