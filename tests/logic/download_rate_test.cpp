// The download speed under the progress line: the rate over a window of
// samples (steady, bursts, stalls, silences, pauses and counts that start
// again lower) and its texts in the shipped English and German tables.
#include "logic/download_rate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/config/config_query.h"
#include "core/config/launcher_config.h"
#include "skin/localisation/languages.h"

namespace logic {
namespace {

const uint64_t kKb = 1024;
const uint64_t kMb = 1024 * 1024;

// Samples from fromMs to untilMs, one every stepMs. The first sample adds
// jump to the bytes present (or takes some away); each later one adds
// what bytesPerSecond brings in a step. reset: the estimate is restarted
// before the first sample, as a resumed download does.
struct Phase {
  uint64_t fromMs;
  uint64_t untilMs;
  uint64_t bytesPerSecond;
  int64_t jump = 0;
  bool reset = false;
  uint64_t stepMs = 500;
};

struct RateCase {
  const char* what;
  std::vector<Phase> phases;
  bool known;          // a rate is told
  double rate;         // bytes a second
  uint64_t remaining;  // bytes still to come
  bool timeKnown;      // a time left is told
  uint64_t seconds;
};

void Feed(CDownloadRate& rate, const std::vector<Phase>& phases) {
  uint64_t bytes = 0;
  for (const Phase& phase : phases) {
    if (phase.reset) rate.Reset();
    bytes += phase.jump;
    for (uint64_t tick = phase.fromMs; tick <= phase.untilMs; tick += phase.stepMs) {
      if (tick != phase.fromMs) bytes += phase.bytesPerSecond * phase.stepMs / 1000;
      rate.AddSample(bytes, tick);
    }
  }
}

TEST(DownloadRate, TheRateFollowsTheLastFiveSecondsOfSamples) {
  const Phase steady = {0, 6000, 100 * kKb};
  const RateCase cases[] = {
      {"steady", {steady}, true, 100.0 * kKb, 1000 * kKb, true, 10},
      {"steady, sampled every 10 ms", {{0, 6000, 10000 * kKb, 0, false, 10}}, true,
       10000.0 * kKb, 20000 * kKb, true, 2},
      {"not two seconds yet", {{0, 1500, 100 * kKb}}, false, 0, 1000 * kKb, false, 0},
      {"nothing arrives", {{0, 6000, 0}}, true, 0, 1000 * kKb, false, 0},
      // 1 MB in one step on 10 KB/s: four and a half seconds of 10 KB/s and
      // the burst, spread over the window of five.
      {"a burst", {{0, 6000, 10 * kKb}, {6500, 6500, 0, static_cast<int64_t>(kMb)}}, true,
       (4.5 * 10 * kKb + kMb) / 5, 1000 * kKb, true, 5},
      {"a stall of three seconds", {steady, {6500, 9000, 0}}, true, 40.0 * kKb, 1000 * kKb, true,
       25},
      {"a stall as long as the window", {steady, {6500, 11000, 0}}, true, 0, 1000 * kKb, false, 0},
      {"samples after a silence start anew", {steady, {12000, 13000, 50 * kKb}}, false, 0,
       1000 * kKb, false, 0},
      {"and tell their own rate", {steady, {12000, 15000, 50 * kKb}}, true, 50.0 * kKb,
       1000 * kKb, true, 20},
      {"resumed after a pause", {steady, {6500, 7500, 10 * kKb, 0, true}}, false, 0, 1000 * kKb,
       false, 0},
      {"resumed, without the rate before the pause", {steady, {6500, 9000, 10 * kKb, 0, true}},
       true, 10.0 * kKb, 1000 * kKb, true, 100},
      {"a count that starts again lower", {steady, {6500, 9000, 10 * kKb, -600000}}, true,
       10.0 * kKb, 1000 * kKb, true, 100},
      {"a clock that goes back", {steady, {3000, 4000, 50 * kKb}}, false, 0, 1000 * kKb, false, 0},
      {"100 GB left at 1 KB/s", {{0, 6000, kKb}}, true, 1.0 * kKb, 100 * 1024 * kMb, true,
       100 * kMb},
      {"all there is, at two bytes a second", {{0, 6000, 2}}, true, 2, UINT64_MAX, true,
       4294967295u},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.what);
    CDownloadRate rate;
    Feed(rate, c.phases);
    double bytesPerSecond = -1;
    ASSERT_EQ(c.known, rate.Rate(&bytesPerSecond));
    if (c.known) {
      EXPECT_NEAR(c.rate, bytesPerSecond, 0.01);
    }
    uint64_t seconds = 0;
    ASSERT_EQ(c.timeKnown, rate.SecondsLeft(c.remaining, &seconds));
    if (c.timeKnown) {
      EXPECT_EQ(c.seconds, seconds);
    }
  }
}

TEST(DownloadRate, NoSamplesOrOneTellNothing) {
  CDownloadRate rate;
  double bytesPerSecond = 0;
  uint64_t seconds = 0;
  EXPECT_FALSE(rate.Rate(&bytesPerSecond));
  EXPECT_FALSE(rate.SecondsLeft(kMb, &seconds));
  rate.AddSample(kMb, 1000);
  EXPECT_FALSE(rate.Rate(&bytesPerSecond));
  rate.AddSample(kMb, 1000);
  EXPECT_FALSE(rate.Rate(&bytesPerSecond));
}

// The shipped string tables, English current.
class RateTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config_.LoadLauncherConfig());
    ASSERT_TRUE(languages_.ReadLanguages(core::QueryElement(config_.Root(), "common/languages"),
                                         config_.Archive()));
  }
  void Choose(const std::string& code) {
    ASSERT_TRUE(languages_.Codes().count(code)) << code;
    languages_.SetLanguage(languages_.Codes().at(code), true, nullptr);
  }

  core::CLauncherConfig config_;
  skin::CLanguages languages_;
};

struct TextCase {
  double rate;  // bytes a second; negative: the case is a time left
  uint64_t seconds;
  const wchar_t* english;
  const wchar_t* german;
};

TEST_F(RateTexts, RatesAndTimesLeftReadInEachLanguage) {
  const TextCase cases[] = {
      {0, 0, L"0.0 KB/s", L"0.0 KB/s"},
      {1536, 0, L"1.5 KB/s", L"1.5 KB/s"},
      {999.9 * kKb, 0, L"999.9 KB/s", L"999.9 KB/s"},
      {999.99 * kKb, 0, L"1.0 MB/s", L"1.0 MB/s"},
      {2.5 * kMb, 0, L"2.5 MB/s", L"2.5 MB/s"},
      {-1, 0, L"0 s left", L"noch 0 s"},
      {-1, 59, L"59 s left", L"noch 59 s"},
      {-1, 60, L"1 min 00 s left", L"noch 1 min 00 s"},
      {-1, 3599, L"59 min 59 s left", L"noch 59 min 59 s"},
      {-1, 3600, L"1 h 00 min left", L"noch 1 h 00 min"},
      {-1, 86400, L"24 h 00 min left", L"noch 24 h 00 min"},
      {-1, 86401, L"more than a day left", L"noch über einen Tag"},
      {-1, 4294967295u, L"more than a day left", L"noch über einen Tag"},
  };
  for (const char* code : {"en", "de"}) {
    Choose(code);
    for (const TextCase& c : cases) {
      const std::wstring expected = std::string(code) == "en" ? c.english : c.german;
      EXPECT_EQ(expected, c.rate >= 0 ? RateText(c.rate) : TimeLeftText(c.seconds)) << code;
    }
  }
}

TEST_F(RateTexts, TheLineTellsTheTimeLeftOnlyWhileBytesRemainAndArrive) {
  const struct {
    const char* what;
    std::vector<Phase> phases;
    uint64_t remaining;
    const wchar_t* english;
    const wchar_t* german;
  } cases[] = {
      {"rate unknown", {{0, 1000, 100 * kKb}}, kMb, L"", L""},
      {"downloading", {{0, 6000, 100 * kKb}}, 1000 * kKb, L"100.0 KB/s, 10 s left",
       L"100.0 KB/s, noch 10 s"},
      {"all there", {{0, 6000, 100 * kKb}}, 0, L"100.0 KB/s", L"100.0 KB/s"},
      {"stalled", {{0, 6000, 0}}, kMb, L"0.0 KB/s", L"0.0 KB/s"},
  };
  for (const char* code : {"en", "de"}) {
    Choose(code);
    for (const auto& c : cases) {
      CDownloadRate rate;
      Feed(rate, c.phases);
      EXPECT_EQ(std::string(code) == "en" ? c.english : c.german, RateLine(rate, c.remaining))
          << code << ", " << c.what;
    }
  }
}

}  // namespace
}  // namespace logic
