/*
 * Assembles the notice as one HTML string: an optional time block of year, month, day, hour and
 * minute elements, then an English block and a German block, each with a second line that holds an
 * empty time element.
 */
#include "support/maintenance_notice.h"

namespace test {

std::string MaintenanceNotice(int year) {
  std::string time;
  // Year 0 leaves the time block out entirely.
  if (year)
    time = "<div id=\"time\"><i class=\"year\">" + std::to_string(year) +
           "</i><i class=\"month\">6</i><i class=\"day\">15</i><i class=\"hour\">10</i>"
           "<i class=\"minute\">30</i></div>";
  return "<html><body>" + time +
         "<div id=\"en\"><h1 class=\"title\">Maintenance</h1>"
         "<p class=\"line1\">The servers are being updated.</p>"
         "<p class=\"line2\">Back on <b class=\"time\"/>.</p></div>"
         "<div id=\"de\"><h1 class=\"title\">Wartung</h1>"
         "<p class=\"line1\">Die Server werden aktualisiert.</p>"
         "<p class=\"line2\">Zur\xc3\xbc"
         "ck am <b class=\"time\"/>.</p></div></body></html>";
}

}  // namespace test
