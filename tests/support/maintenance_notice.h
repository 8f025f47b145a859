// The maintenance notice a distributor's server sends as the body of a 502
// or 503 answer (download/httx_503.h has its format), with English and
// German texts, for the tests of the launcher's maintenance text.
#pragma once

#include <string>

namespace test {

// The notice of a maintenance that ends on 15 June of year, 10:30 UTC;
// without its end time for year 0. Line 1 reads "The servers are being
// updated." / "Die Server werden aktualisiert.", line 2 "Back on <end>." /
// "Zurück am <end>.".
std::string MaintenanceNotice(int year);

}  // namespace test
