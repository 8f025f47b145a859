// The numbers of the dialog's steps (pages) as the theme's "num" gives them,
// for a multi-page theme and for a single-page theme.
#pragma once

namespace skin {

// A multi-page theme has one step per page; a single-page theme keeps the
// whole installation on kStepSingleInstall and numbers its few other pages
// from 1 again, so some numbers repeat between the two sets.
enum Step : int {
  kStepNone = 0,

  // Multi-page theme.
  kStepTerms = 1,
  kStepDestFolder = 2,
  kStepDownload = 3,
  kStepCompletion = 4,
  kStepMessageBox = 5,
  kStepUninstallQuestion = 6,
  kStepUninstallResult = 7,
  kStepShortcuts = 8,
  kStepProgress = 9,
  kStepExtApps = 10,
  kStepWaiting = 11,

  // Single-page theme.
  kStepSingleMessageBox = 1,
  kStepSingleUninstallQuestion = 2,
  kStepSingleUninstallResult = 3,
  kStepSingleInstall = 4,
};

}  // namespace skin
