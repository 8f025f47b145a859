// The assistant's reader of what the launcher sends: the command word, the
// data record (not for InstallKB) and the icon entries the record counts.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/assistant_protocol.h"

namespace assistant {

struct AssistantRequest {
  uint32_t command = 0;
  bool hasRecord = false;
  core::AssistantRecord record = {};
  std::vector<core::AssistantIconEntry> icons;
  std::string bytes;  // everything read, in order, for the log
};

// Reads exactly length bytes into buffer; false when that fails.
using ReadExactFunction = std::function<bool(void* buffer, DWORD length)>;

// Reads one request with read. Returns 0, core::CntReadPipe when a read fails
// or comes up short (what arrived is kept in request.bytes) or
// core::UnknownPipeCmd for a command word of 0 or above 9 (nothing more is
// read then).
uint32_t ReadAssistantRequest(const ReadExactFunction& read, AssistantRequest& request);

// The bytes as rows of 32 in hexadecimal, each "  offset: hex" (the offset
// in four hexadecimal digits), one string per row.
std::vector<std::wstring> HexRows(const std::string& bytes);

}  // namespace assistant
