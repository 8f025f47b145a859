// What the downloader and the dialog report to CLogic.
#include <string>

#include "logic/logic.h"

namespace logic {
namespace {

std::wstring Bytes(const core::CBuffer& response) {
  return std::to_wstring(response.Size()) + L" bytes";
}

}  // namespace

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

void CLogic::OnUpdateXmlData(const core::CBuffer& response) {
  Placeholder(L"OnUpdateXmlData (" + Bytes(response) + L")");
}

void CLogic::OnUpdatePart(const core::CBuffer& response, bool failed) {
  Placeholder(L"OnUpdatePart (" + Bytes(response) + (failed ? L", failed)" : L")"));
}

void CLogic::ItemDone() { Placeholder(L"ItemDone"); }

void CLogic::OnUpdateProgress(uint32_t bytes, int flag) {
  (void)flag;
  Placeholder(L"OnUpdateProgress (" + std::to_wstring(bytes) + L")");
}

void CLogic::OnJob6Done() { Placeholder(L"OnJob6Done"); }

void CLogic::OnDownloadFailed(int32_t job, uint32_t errorCode, int32_t status,
                              const std::string& answer) {
  (void)answer;
  Placeholder(L"OnDownloadFailed (job " + std::to_wstring(job) + L", error " +
              std::to_wstring(errorCode) + L", status " + std::to_wstring(status) + L")");
}

void CLogic::OnBtnClicked(int controlId) {
  LogLine(L"CLogic::OnBtnClicked: ", false);
  if (controlId == skin::kCloseButtonId || controlId == skin::kCloseButtonId + 1) {
    LogLine(L"ID_BTN_CAPTION_CLOSE");
    // No page is shown yet, so closing never needs a confirmation.
    Quit();
    return;
  }
  LogLine(std::to_wstring(controlId));
}

void CLogic::OnCBNSelChange(WPARAM command) {
  LogLine(L"CLogic::OnCBNSelChange: ", false);
  LogLine(std::to_wstring(LOWORD(command)));
}

}  // namespace logic
