// The download rate over a window of samples, and its texts.
#include "logic/download_rate.h"

#include <cmath>

#include "skin/localisation/string_numbers.h"
#include "skin/localisation/text_format.h"

namespace logic {
namespace {

const double kBytesPerKb = 1024.0;
const double kBytesPerMb = 1024.0 * 1024.0;
// Below this the rate is told in KB/s; it is where "%.1f" of a rate in
// KB/s would give four digits before the point.
const double kLargestKbRate = 999.95;
// Less than a byte a second: nothing arrives, no time can be told.
const double kSlowestRate = 1.0;
// The time left is told up to a day; beyond, only that it is more.
const uint64_t kSecondsPerMinute = 60;
const uint64_t kSecondsPerHour = 3600;
const uint64_t kSecondsPerDay = 86400;
// Keeps a time left at the slowest rate within the integers.
const double kLongestSeconds = 4294967295.0;

}  // namespace

void CDownloadRate::AddSample(uint64_t bytes, uint64_t tickMs) {
  if (!samples_.empty()) {
    const uint64_t last = samples_.back().tickMs;
    if (tickMs < last || tickMs - last > kWindowMs || bytes < samples_.front().bytes)
      samples_.clear();
  }
  const size_t count = samples_.size();
  if (count >= 2 && tickMs - samples_[count - 2].tickMs < kSampleStepMs) {
    samples_.back() = {bytes, tickMs};
  } else {
    samples_.push_back({bytes, tickMs});
  }
  // The oldest sample kept is the youngest that is a whole window old.
  while (samples_.size() > 1 && tickMs - samples_[1].tickMs >= kWindowMs) samples_.pop_front();
}

bool CDownloadRate::Rate(double* bytesPerSecond) const {
  if (samples_.size() < 2) return false;
  const Sample& first = samples_.front();
  const Sample& last = samples_.back();
  const uint64_t span = last.tickMs - first.tickMs;
  if (span < kFirstRateMs) return false;
  // The count may step back a little when a block replaces the read
  // cycles that announced it.
  const uint64_t gained = last.bytes > first.bytes ? last.bytes - first.bytes : 0;
  *bytesPerSecond = static_cast<double>(gained) * 1000.0 / static_cast<double>(span);
  return true;
}

bool CDownloadRate::SecondsLeft(uint64_t remaining, uint64_t* seconds) const {
  double rate = 0;
  if (!Rate(&rate) || rate < kSlowestRate) return false;
  const double left = std::ceil(static_cast<double>(remaining) / rate);
  *seconds = static_cast<uint64_t>(left < kLongestSeconds ? left : kLongestSeconds);
  return true;
}

std::wstring RateText(double bytesPerSecond) {
  const double kb = bytesPerSecond / kBytesPerKb;
  if (kb < kLargestKbRate) return skin::FormatString(skin::kStrRateKbPerSecond, kb);
  return skin::FormatString(skin::kStrRateMbPerSecond, bytesPerSecond / kBytesPerMb);
}

std::wstring TimeLeftText(uint64_t seconds) {
  if (seconds > kSecondsPerDay) return skin::GetString(skin::kStrMoreThanADayLeft);
  if (seconds < kSecondsPerMinute) return skin::FormatString(skin::kStrSecondsLeft, seconds);
  if (seconds < kSecondsPerHour) {
    return skin::FormatString(skin::kStrMinutesSecondsLeft, seconds / kSecondsPerMinute,
                              seconds % kSecondsPerMinute);
  }
  return skin::FormatString(skin::kStrHoursMinutesLeft, seconds / kSecondsPerHour,
                            seconds % kSecondsPerHour / kSecondsPerMinute);
}

std::wstring RateLine(const CDownloadRate& rate, uint64_t remaining) {
  double bytesPerSecond = 0;
  if (!rate.Rate(&bytesPerSecond)) return std::wstring();
  std::wstring line = RateText(bytesPerSecond);
  uint64_t seconds = 0;
  if (remaining > 0 && rate.SecondsLeft(remaining, &seconds)) line += L", " + TimeLeftText(seconds);
  return line;
}

}  // namespace logic
