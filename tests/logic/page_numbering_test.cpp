// The page numbers of a run, as tables of cases: a first installation with
// and without the shortcut page, the assistant's page and the additional
// applications, and an update with and without them.
#include "logic/page_numbering.h"

#include <gtest/gtest.h>

#include "core/run_mode.h"
#include "skin/form/steps.h"

namespace logic {
namespace {

using namespace skin;

struct NumberingCase {
  const char* name;
  NumberingFacts facts;
  std::map<int, int> steps;
  int checking, launch, total;
  bool numberingOff;
  int extAppPageBase, extAppPageCount;
};

TEST(PageNumbering, EveryPageOfARunHasItsNumber) {
  NumberingFacts install;
  install.mode = core::rmInstall;
  NumberingFacts fourApps = install;
  fourApps.extApps = 4;
  NumberingFacts fourAppsGuest = fourApps;
  fourAppsGuest.guest = true;
  NumberingFacts noIcons = install;
  noIcons.skipIconsPage = true;
  NumberingFacts single = fourApps;
  single.singlePage = true;
  NumberingFacts update;
  update.mode = core::rmUpdate;
  NumberingFacts updateOneApp = update;
  updateOneApp.extApps = 1;
  NumberingFacts updateShortcuts = update;
  updateShortcuts.intAppChanges = true;
  updateShortcuts.pageNumeration = true;
  NumberingFacts updateShortcutsGuest = updateShortcuts;
  updateShortcutsGuest.guest = true;
  NumberingFacts uninstall;
  uninstall.mode = core::rmUninstaller;

  const NumberingCase cases[] = {
      // Terms 1, folder 2, shortcuts 3, the two application pages 4 and 5,
      // the assistant's work 6, the check 7, download 8, completion 9.
      {"install, four applications", fourApps,
       {{kStepTerms, 1}, {kStepDestFolder, 2}, {kStepShortcuts, 3}, {kStepProgress, 6},
        {kStepDownload, 8}, {kStepCompletion, 9}},
       7, 0, 9, false, 4, 2},
      // A portable installation has no assistant's page: the later ones
      // move down by one.
      {"portable install, four applications", fourAppsGuest,
       {{kStepTerms, 1}, {kStepDestFolder, 2}, {kStepShortcuts, 3}, {kStepDownload, 7},
        {kStepCompletion, 8}},
       6, 0, 8, false, 4, 2},
      {"install without the shortcut page", noIcons,
       {{kStepTerms, 1}, {kStepDestFolder, 2}, {kStepProgress, 3}, {kStepDownload, 5},
        {kStepCompletion, 6}},
       4, 0, 6, false, 3, 0},
      {"install on the single page", single, {}, 0, 0, 1, false, 0, 2},
      // An update without applications and without numbering in the theme
      // shows no numbers; one application brings them.
      {"update", update, {{kStepDownload, 2}}, 1, 3, 3, true, 1, 0},
      {"update, one application", updateOneApp, {{kStepDownload, 3}}, 2, 4, 4, false, 1, 1},
      {"update changing shortcuts", updateShortcuts,
       {{kStepProgress, 1}, {kStepDownload, 3}}, 2, 4, 4, false, 1, 0},
      {"portable update changing shortcuts", updateShortcutsGuest, {{kStepDownload, 2}}, 1, 3, 3,
       false, 1, 0},
      {"uninstaller", uninstall, {}, 0, 0, 1, true, 0, 0},
  };
  for (const NumberingCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PageNumbering p = NumberPages(c.facts);
    EXPECT_EQ(c.steps, p.steps);
    EXPECT_EQ(c.checking, p.checking);
    EXPECT_EQ(c.launch, p.launch);
    EXPECT_EQ(c.total, p.total);
    EXPECT_EQ(c.numberingOff, p.numberingOff);
    EXPECT_EQ(c.extAppPageBase, p.extAppPageBase);
    EXPECT_EQ(c.extAppPageCount, p.extAppPageCount);
  }
}

}  // namespace
}  // namespace logic
