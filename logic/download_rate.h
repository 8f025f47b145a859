// The download speed and the time left that the download page shows under
// its progress line: a rate over the last few seconds of samples of the
// bytes present, and its texts in the current language. The clock is
// passed in, so that the estimate is the same on every machine.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace logic {

class CDownloadRate {
 public:
  // How far back the rate looks, and how much of it must be seen before
  // the rate is told at all.
  static constexpr uint64_t kWindowMs = 5000;
  static constexpr uint64_t kFirstRateMs = 2000;

  // Forgets every sample: the next one starts a new estimate (a download
  // that starts, resumes after a pause or is tried again).
  void Reset() { samples_.clear(); }
  // The bytes present at tickMs. Fewer bytes than the oldest sample kept,
  // a clock that went back, or a silence longer than the window start a
  // new estimate from this sample.
  void AddSample(uint64_t bytes, uint64_t tickMs);
  // Bytes per second over the window; false until the samples span
  // kFirstRateMs.
  bool Rate(double* bytesPerSecond) const;
  // Whole seconds until remaining bytes are present at the rate; false
  // while the rate is unknown or nothing arrives.
  bool SecondsLeft(uint64_t remaining, uint64_t* seconds) const;

 private:
  // Samples closer than this to the one before replace the newest, so
  // that a fast download keeps a handful of samples, not thousands.
  static constexpr uint64_t kSampleStepMs = 250;

  struct Sample {
    uint64_t bytes;
    uint64_t tickMs;
  };
  std::deque<Sample> samples_;  // oldest first
};

// "1.5 KB/s" below 1000 KB/s, "2.3 MB/s" from there.
std::wstring RateText(double bytesPerSecond);
// "42 s left", "3 min 05 s left", "2 h 07 min left"; a day and more is
// "more than a day left".
std::wstring TimeLeftText(uint64_t seconds);
// The line under the download progress: the rate and, while bytes remain
// and arrive, the time left; empty while the rate is unknown.
std::wstring RateLine(const CDownloadRate& rate, uint64_t remaining);

}  // namespace logic
