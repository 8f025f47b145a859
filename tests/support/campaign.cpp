/*
 * Picks the campaign's counts and writes its report from two environment variables.
 * LAUNCHER_CAMPAIGN set to exactly "long" selects the long counts. Each CampaignReport call opens
 * the file named by LAUNCHER_CAMPAIGN_REPORT, appends one "key\tvalue\n" line and closes it again,
 * so calls need no order and keep no state.
 */
#include "support/campaign.h"

#include <windows.h>

#include "core/handle.h"
#include "core/text.h"

namespace test {
namespace {

std::wstring Variable(const wchar_t* name) {
  wchar_t value[1024];
  const DWORD length = ::GetEnvironmentVariableW(name, value, ARRAYSIZE(value));
  // GetEnvironmentVariableW returns 0 when the variable is unset, and a length at least as large
  // as the buffer when the value does not fit. Both cases give an empty string, so an unset
  // variable and a value too long for 1024 units act alike.
  return length && length < ARRAYSIZE(value) ? std::wstring(value, length) : std::wstring();
}

}  // namespace

// Only the exact value "long" selects the long form; "LONG" or "long " keep the short counts.
bool LongCampaign() { return Variable(L"LAUNCHER_CAMPAIGN") == L"long"; }

int CampaignCount(int shortCount, int longCount) {
  return LongCampaign() ? longCount : shortCount;
}

void CampaignReport(const std::string& key, const std::string& value) {
  std::wstring path = Variable(L"LAUNCHER_CAMPAIGN_REPORT");
  if (path.empty()) return;
  // A Unix path is reached through Wine's drive Z:.
  if (path[0] == L'/') path = L"Z:" + path;
  // FILE_APPEND_DATA with OPEN_ALWAYS creates the file on the first figure and writes each later
  // figure after the previous ones. The share flags let several test processes add to one report.
  core::CScopedHandle file(::CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
  // A report that cannot be opened is skipped without failing the test.
  if (!file.IsValid()) return;
  const std::string line = key + "\t" + value + "\n";
  DWORD written = 0;
  ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace test
