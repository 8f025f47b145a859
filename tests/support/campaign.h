// The reliability campaign's knobs and its report. The suite runs the
// short form; LAUNCHER_CAMPAIGN=long runs the long form, and every figure a
// campaign test measures is appended as "<key>\t<value>" to the file named
// by LAUNCHER_CAMPAIGN_REPORT (a Unix or Windows path) when it is set, for
// tools/campaign.sh to print as a table.
#pragma once

#include <string>

namespace test {

// True when the long form was asked for.
bool LongCampaign();

// shortCount in the suite, longCount in the long form.
int CampaignCount(int shortCount, int longCount);

// Appends one figure to the report; does nothing without a report file.
void CampaignReport(const std::string& key, const std::string& value);

}  // namespace test
