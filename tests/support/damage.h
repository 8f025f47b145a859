// The seeded damage campaign of the parsers' robustness tests: damaged
// copies of valid samples and plain random bytes fed to one parser, the
// same inputs on every run and target, counted and reported as
// "damage.<parser>" (support/campaign.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/mutate.h"

namespace test {

// Random bytes, their count in [0, maxLength].
std::string RandomBytes(uint32_t maxLength, XorShift& random);

// What one campaign fed its parser and how much of it the parser refused.
struct DamageTally {
  int cases = 0;
  int refused = 0;
  // Some inputs were taken and some refused: the damage reached the
  // parser's checks rather than stopping at its door.
  bool BothOutcomes() const { return refused > 0 && refused < cases; }
};

// Feeds count inputs to parse, which answers whether it took its input:
// every fourth one random bytes up to the longest sample's length, the
// others damaged copies of the samples in turn. Stops at the first test
// failure, naming the case. Reports the tally under parser.
DamageTally RunDamageCampaign(const std::string& parser, const std::vector<std::string>& samples,
                              int count, uint64_t seed,
                              const std::function<bool(const std::string&)>& parse);

// Appends "damage.<parser>" with cases and, unless refused is negative,
// "damage.<parser>.refused" to the campaign report.
void ReportDamage(const std::string& parser, int cases, int refused = -1);

}  // namespace test
