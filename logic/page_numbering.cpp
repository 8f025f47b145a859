#include "logic/page_numbering.h"

#include "core/run_mode.h"
#include "skin/form/steps.h"

namespace logic {
namespace {

// The installer's pages in the order a player meets them: terms, folder,
// shortcuts, the applications, the assistant's work, then the check, the
// download and the completion.
void NumberInstall(const NumberingFacts& f, PageNumbering* p) {
  p->steps[skin::kStepTerms] = 1;
  p->steps[skin::kStepDestFolder] = 2;
  int n = 3;
  if (!f.skipIconsPage) p->steps[skin::kStepShortcuts] = n++;
  p->extAppPageBase = n;
  n += p->extAppPageCount;
  if (!f.guest) p->steps[skin::kStepProgress] = n++;
  p->checking = n;
  p->steps[skin::kStepDownload] = n + 1;
  p->steps[skin::kStepCompletion] = n + 2;
  p->total = n + 2;
}

// An update: the applications first, the assistant's page only when it
// changes shortcuts, then the check, the download and the start.
void NumberUpdate(const NumberingFacts& f, PageNumbering* p) {
  int n = p->extAppPageCount + 1;
  p->extAppPageBase = 1;
  if (!f.guest && f.intAppChanges) p->steps[skin::kStepProgress] = n++;
  p->checking = n;
  p->steps[skin::kStepDownload] = n + 1;
  p->launch = n + 2;
  p->total = n + 2;
}

}  // namespace

PageNumbering NumberPages(const NumberingFacts& f) {
  PageNumbering p;
  p.extAppPageCount = f.extApps <= 0 ? 0 : (f.extApps - 1) / kExtAppsPerPage + 1;
  if (f.mode == core::rmInstall) {
    if (!f.singlePage) NumberInstall(f, &p);
  } else if (f.mode == core::rmUpdate) {
    p.numberingOff = p.extAppPageCount == 0 && !f.pageNumeration;
    if (!f.singlePage) NumberUpdate(f, &p);
  } else {
    p.numberingOff = true;
  }
  return p;
}

}  // namespace logic
