// The page numbers of a run, as the step-number display shows them
// ("STEP n/total"): which step has which number, the numbers of the waiting
// page while the installation is checked and while the client starts, and
// whether numbers show at all. A pure function of the run's facts.
#pragma once

#include <map>

namespace logic {

// The additional applications one page offers.
const int kExtAppsPerPage = 3;

struct NumberingFacts {
  int mode = 0;                 // the run mode
  bool singlePage = false;      // the theme is one install page
  bool skipIconsPage = false;   // the shortcut page is left out
  bool guest = false;           // a portable installation: no assistant's page
  int extApps = 0;              // additional applications offered
  bool intAppChanges = false;   // internal applications were added or removed
  bool pageNumeration = false;  // the theme numbers an update's pages
};

struct PageNumbering {
  std::map<int, int> steps;  // step -> page number; steps not listed show none
  int checking = 0;          // the waiting page while the installation is checked
  int launch = 0;            // the waiting page while the client starts
  int total = 1;
  bool numberingOff = false;
  int extAppPageCount = 0;   // pages of three additional applications
  int extAppPageBase = 0;    // the number of the first of them
};

PageNumbering NumberPages(const NumberingFacts& facts);

}  // namespace logic
