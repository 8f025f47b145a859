// The launcher's decisions over many facts, as pure functions: each takes
// the facts of the moment and names what follows; the caller does it.
#pragma once

#include "logic/flow_interfaces.h"

namespace logic {

// Which launcher of an installation downloads at the start.
struct SilentModeFacts {
  bool uninstaller = false;     // run mode rmUninstaller
  bool restart = false;         // "/restart"
  int otherLaunchers = 0;       // other processes of this executable
  bool otherNotSilent = false;  // the (one) other launcher is in the foreground
  bool silentAllowed = false;   // the configuration allows silent downloads
};
SilentDownloadMode DecideSilentDownloadMode(const SilentModeFacts& facts);

// Whether this launcher downloads once the check is done, when silent
// downloads are allowed.
struct SilentStartFacts {
  SilentDownloadMode mode = sdmFull;
  bool checkerCanRun = false;  // the checker found nothing that blocks the client
  bool startedByClient = false;
  bool startedByClientCritical = false;
  bool launcherUpdate = false;  // the checker found a newer launcher
  bool clientWindow = false;    // a client window of this brand was found
  bool clientRuns = false;      // a client process of this installation runs
  bool silentMarker = false;    // an earlier silent download left its packs
  bool restart = false;
  bool anyClient = false;   // debug or multi-run: another client may start
  bool queueEmpty = false;  // nothing to download
};
enum class SilentStart {
  kDownload,            // the download goes on in the foreground
  kDownloadSilently,    // the download goes on in the tray
  kQuitForNewLauncher,  // the client's launcher must be replaced first
  kLaunch,              // the client (or new launcher) starts, no download
  kFrontAndQuit,        // the running client comes to the front
  kNotifyAndQuit,       // the silent launchers come back, this one ends
  kQuit,
  kFinishNow,           // nothing to download: the run ends at once
};
struct SilentStartDecision {
  SilentStart action = SilentStart::kDownload;
  SilentDownloadMode mode = sdmFull;  // the mode from now on
  bool canRun = false;                // for the log
  bool silentRestartBlocks = false;   // the silent marker blocks a restart
};
SilentStartDecision DecideSilentStart(const SilentStartFacts& facts);

// What an exit request (a watched client start or a silent download that
// ended) leads to.
struct ExitFacts {
  bool startedByClient = false;
  bool silent = false;
  bool clientRunDone = false;
  bool silentDone = false;
  bool silentFinished = false;
};
enum class ExitStep { kQuit, kWait, kShowBalloon };
ExitStep DecideExit(const ExitFacts& facts);

// The silent download is switched off (by the player or another launcher).
struct SilentOffFacts {
  bool clientStartOver = false;  // the client start was watched to its end, or the client asked
  bool silentDone = false;
  SilentDownloadMode mode = sdmFull;
  bool clientStarting = false;
  bool clientStartFailed = false;
  bool clientWindow = false;
};
enum class SilentOff { kRestartLauncher, kContinueInForeground, kIgnore };
SilentOff DecideSilentOff(const SilentOffFacts& facts);

// The caption close (and Esc) or a page's Cancel button: whether the
// launcher asks first, and with which box.
struct CloseFacts {
  bool cancelButton = false;  // a page's Cancel, not the caption close
  bool singlePage = false;
  int page = 0;               // the page shown
  int waitKind = 0;           // the waiting page's kind shown last
  bool guest = false;         // a portable installation
};
enum class CloseStep {
  kQuit,
  kConfirm,               // "Are you sure?", Yes quits
  kConfirmDuringInstall,  // the same, Yes also cancels the assistant
  kNothing,               // a Cancel on a page that has none to offer
};
CloseStep DecideClose(const CloseFacts& facts);

// The first network job of a run, once the network is up.
struct FirstJobFacts {
  int mode = 0;              // the run mode
  bool singlePage = false;   // the theme installs on one page
  bool ucrtPresent = true;   // the universal C runtime is installed
};
enum class FirstJob {
  kRuntimeUpdate,  // the Windows update with the runtime comes first
  kUpdate,         // the manifest is asked for
  kLicence,        // a multi-page installation shows its terms first
};
FirstJob DecideFirstJob(const FirstJobFacts& facts);

}  // namespace logic
