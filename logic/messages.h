// The dialog's own retry timers and the tray menu's commands; the window
// messages the worker threads post are in core/messages.h.
#pragma once

#include <windows.h>

#include "core/messages.h"

namespace logic {

// One-shot retry timers of the dialog, 1000 ms each.
enum RetryTimer : UINT_PTR {
  kTimerClientUpdateData = 2222,
  kTimerLicense = 2223,
  kTimerManifest = 2224,
  kTimerFile = 2225,
};
const UINT kRetryTimerMs = 1000;

// The launcher's self-replacement: the copy over "Launcher.exe" and the
// deletion of "Launcher.tmp.exe" are tried again on these timers while the
// file is still held by the process that is ending.
enum ReplaceTimer : UINT_PTR {
  kTimerReplaceCopy = 2226,
  kTimerReplaceDelete = 2227,
};
const UINT kReplaceRetryMs = 250;

// While the download page shows a speed, it is refreshed on this timer, so
// that a download that stalls shows its speed falling instead of the last.
const UINT_PTR kTimerRateRefresh = 2228;
const UINT kRateRefreshMs = 1000;

// Posted by the launcher to its own dialog as it shows: the work begins
// once the first page is painted. In the range the dialog hands to the
// logic, and in no table of the messages other programs send.
const UINT kMessageBeginWork = core::kFirstLogicMessage + 3;

// Commands of the tray menu, received through the message loop.
const WORD kTrayCommandExit = 32773;
const WORD kTrayCommandPause = 32774;
const WORD kTrayCommandShow = 32775;

}  // namespace logic
