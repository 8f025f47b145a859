/*
 * Builds the inputs of a damage campaign from one seeded XorShift, feeds them to the caller's
 * parse callback, counts cases and refusals, and reports both counts. The same seed and samples
 * give the same inputs, because RandomBytes and Mutate draw only from that generator.
 */
#include "support/damage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/campaign.h"

namespace test {

std::string RandomBytes(uint32_t maxLength, XorShift& random) {
  // The length is drawn from [0, maxLength]; for maxLength 0 the string is empty.
  std::string bytes(random.Below(maxLength + 1), '\0');
  for (char& byte : bytes) byte = static_cast<char>(random.Next());
  return bytes;
}

DamageTally RunDamageCampaign(const std::string& parser, const std::vector<std::string>& samples,
                              int count, uint64_t seed,
                              const std::function<bool(const std::string&)>& parse) {
  DamageTally tally;
  if (samples.empty()) {
    ADD_FAILURE() << parser << ": no samples";
    return tally;
  }
  size_t longest = 0;
  for (const std::string& sample : samples) longest = std::max(longest, sample.size());
  XorShift random(seed);
  for (int i = 0; i < count; ++i) {
    // Cases 3, 7, 11 and so on are random bytes. Every other case uses sample i % samples.size():
    // with 2 samples, cases 0, 1 and 2 use samples 0, 1 and 0.
    const std::string input =
        i % 4 == 3 ? RandomBytes(static_cast<uint32_t>(longest), random)
                   : Mutate(samples[static_cast<size_t>(i) % samples.size()], random);
    ++tally.cases;
    if (!parse(input)) ++tally.refused;
    // HasFailure also sees failures raised inside parse, so the campaign stops at the first case
    // that broke an expectation.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << parser << ": damage case " << i;
      break;
    }
  }
  ReportDamage(parser, tally.cases, tally.refused);
  return tally;
}

void ReportDamage(const std::string& parser, int cases, int refused) {
  CampaignReport("damage." + parser, std::to_string(cases));
  if (refused >= 0) CampaignReport("damage." + parser + ".refused", std::to_string(refused));
}

}  // namespace test
