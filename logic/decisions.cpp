/*
 * Turns fact structs into the launcher's next step: the silent download mode, how a silent start
 * goes on, when to exit, what ending the silent mode does, what closing the window asks for, and
 * the first job. Each function reads only its facts and returns a value, so every case can be
 * traced from the struct alone.
 */
#include "logic/decisions.h"

#include "core/run_mode.h"
#include "skin/form/steps.h"
#include "skin/form/waiting_kinds.h"

namespace logic {

SilentDownloadMode DecideSilentDownloadMode(const SilentModeFacts& f) {
  // No other launcher gives sdmFull; exactly one, silent and allowed, gives sdmRun; two or more
  // give sdmExit.
  if (f.uninstaller || f.restart || f.otherLaunchers == 0) return sdmFull;
  if (f.otherLaunchers == 1 && !f.otherNotSilent && f.silentAllowed) return sdmRun;
  return sdmExit;
}

namespace {

// The client or the new launcher starts here, unless a client of this
// brand already runs and no second one may start.
SilentStart LaunchOrFront(const SilentStartFacts& f) {
  return f.anyClient ? SilentStart::kLaunch : SilentStart::kFrontAndQuit;
}

}  // namespace

SilentStartDecision DecideSilentStart(const SilentStartFacts& f) {
  SilentStartDecision d;
  d.mode = f.mode;
  // A start by the client in its critical variant can never run the client.
  d.canRun = f.checkerCanRun && !(f.startedByClient && f.startedByClientCritical);
  // This return keeps the incoming mode and skips the silent marker.
  if (f.startedByClient && !f.startedByClientCritical && f.launcherUpdate) {
    d.action = SilentStart::kQuitForNewLauncher;
    return d;
  }
  // With the marker, a running client and no restart turn sdmFull into sdmRun; otherwise running
  // is blocked, and silentRestartBlocks records whether the restart caused it.
  if (f.silentMarker) {
    if (f.clientRuns && !f.restart) {
      if (d.mode == sdmFull) d.mode = sdmRun;
    } else {
      d.canRun = false;
      d.silentRestartBlocks = f.restart;
    }
  }
  switch (d.mode) {
    case sdmRun:
      if (d.canRun && !f.startedByClient) d.action = LaunchOrFront(f);
      else d.action = d.canRun && f.clientWindow ? SilentStart::kQuit : SilentStart::kNotifyAndQuit;
      return d;
    case sdmFull:
      // Allowed to run with an empty queue gives kFinishNow; with a queue, a silent download.
      if (d.canRun)
        d.action = f.queueEmpty ? SilentStart::kFinishNow : SilentStart::kDownloadSilently;
      else if (!f.clientRuns)
        d.action = SilentStart::kDownload;
      else
        d.action = f.startedByClient ? SilentStart::kDownloadSilently : SilentStart::kFrontAndQuit;
      return d;
    // Every other mode, sdmExit among them, downloads in the window.
    default:
      d.action = SilentStart::kDownload;
      return d;
  }
}

ExitStep DecideExit(const ExitFacts& f) {
  if (!f.startedByClient && !f.silent) return ExitStep::kQuit;
  // Started by the client or downloading silently: both the client start
  // and the silent download must be over.
  if (!f.clientRunDone || !f.silentDone) return ExitStep::kWait;
  // Both done while silent with a finished download gives the balloon; otherwise the launcher
  // quits.
  return f.silent && f.silentFinished ? ExitStep::kShowBalloon : ExitStep::kQuit;
}

SilentOff DecideSilentOff(const SilentOffFacts& f) {
  // A restart wins over every other choice once both the client start and the silent download are
  // over.
  if (f.clientStartOver && f.silentDone) return SilentOff::kRestartLauncher;
  if (f.mode == sdmFull && !f.clientStarting && (f.clientStartFailed || !f.clientWindow))
    return SilentOff::kContinueInForeground;
  return SilentOff::kIgnore;
}

CloseStep DecideClose(const CloseFacts& f) {
  const bool choosing = f.page == skin::kStepDestFolder || f.page == skin::kStepDownload ||
                        f.page == skin::kStepShortcuts;
  if (f.cancelButton) {
    if (choosing || f.page == skin::kStepExtApps) return CloseStep::kConfirm;
    if (f.page == skin::kStepProgress)
      return f.guest ? CloseStep::kConfirm : CloseStep::kConfirmDuringInstall;
    return f.page == skin::kStepWaiting ? CloseStep::kQuit : CloseStep::kNothing;
  }
  // A single-page launcher asks no confirmation here, so only the progress page keeps its install
  // confirmation.
  if (!f.singlePage &&
      (choosing || (f.page == skin::kStepWaiting && f.waitKind == skin::kWaitCheckingUpdates) ||
       (f.page == skin::kStepProgress && f.guest) || f.waitKind == skin::kWaitClientData))
    return CloseStep::kConfirm;
  return f.page == skin::kStepProgress ? CloseStep::kConfirmDuringInstall : CloseStep::kQuit;
}

FirstJob DecideFirstJob(const FirstJobFacts& f) {
  // A missing runtime is handled before any mode is looked at.
  if (!f.ucrtPresent) return FirstJob::kRuntimeUpdate;
  if (f.mode != core::rmInstall || f.singlePage) return FirstJob::kUpdate;
  return FirstJob::kLicence;
}

}  // namespace logic
