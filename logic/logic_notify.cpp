// What the downloader and the dialog report to CLogic.
#include <string>

#include "logic/logic.h"

namespace logic {
namespace {

// The byte count of a buffer, used in the log text below.
std::wstring Bytes(const core::CBuffer& response) {
  return std::to_wstring(response.Size()) + L" bytes";
}

}  // namespace

// These handlers pass Placeholder only a description of what arrived, such as a size or counts;
// the buffer contents are never read.
void CLogic::OnCudData(const core::CBuffer& response) {
  Placeholder(L"OnCudData (" + Bytes(response) + L")");
}

void CLogic::OnKbProgress(uint32_t received, uint32_t size) {
  Placeholder(L"OnKbProgress (" + std::to_wstring(received) + L" of " + std::to_wstring(size) +
              L")");
}

void CLogic::OnKbData(const core::CBuffer& response) {
  Placeholder(L"OnKbData (" + Bytes(response) + L")");
}

void CLogic::OnLicenseData(const core::CBuffer& response) {
  Placeholder(L"OnLicenseData (" + Bytes(response) + L")");
}

void CLogic::OnJob6Done() { Placeholder(L"OnJob6Done"); }

void CLogic::OnCBNSelChange(WPARAM command) {
  // The prefix and then the low word of the command, the control id, go out as two LogLine calls.
  LogLine(L"CLogic::OnCBNSelChange: ", false);
  LogLine(std::to_wstring(LOWORD(command)));
}

}  // namespace logic
