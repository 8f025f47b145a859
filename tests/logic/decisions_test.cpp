// The launcher's decisions over many facts, each a table of situations and
// what follows from them.
#include "logic/decisions.h"

#include <gtest/gtest.h>

#include "core/run_mode.h"
#include "skin/form/steps.h"
#include "skin/form/waiting_kinds.h"

namespace logic {
namespace {

// Checks DecideSilentDownloadMode against one row per situation named in the row's label. Going by
// the labels, a launcher that is alone, or an uninstaller or restart that ignores the other
// launchers, gets sdmFull. Exactly one other silent launcher gives sdmRun. One other in the
// foreground, two others, or silent downloads not allowed give sdmExit.
TEST(Decisions, WhichLauncherDownloadsAtTheStart) {
  struct Case {
    const char* what;
    SilentModeFacts facts;
    SilentDownloadMode expected;
  };
  // The braces fill SilentModeFacts positionally, in the order its fields are declared, so
  // reordering or inserting a field in the header would change what every row means.
  const Case cases[] = {
      {"alone", {false, false, 0, false, true}, sdmFull},
      {"uninstaller ignores others", {true, false, 2, true, true}, sdmFull},
      {"restart ignores others", {false, true, 1, true, false}, sdmFull},
      {"one silent other takes over", {false, false, 1, false, true}, sdmRun},
      {"one other in the foreground", {false, false, 1, true, true}, sdmExit},
      {"silent downloads not allowed", {false, false, 1, false, false}, sdmExit},
      {"two others", {false, false, 2, false, true}, sdmExit},
  };
  for (const Case& c : cases) {
    // Rows have no index in the failure output, so the label is attached to any failed expectation
    // inside the loop.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, DecideSilentDownloadMode(c.facts));
  }
}

TEST(Decisions, SilentStartAfterTheCheck) {
  // Builds facts with only the mode and whether the checker lets the client run; every other field
  // keeps what SilentStartFacts's own initialisation gives it, and each row sets only the facts
  // its label names.
  auto facts = [](SilentDownloadMode mode, bool canRun) {
    SilentStartFacts f;
    f.mode = mode;
    f.checkerCanRun = canRun;
    return f;
  };
  struct Case {
    const char* what;
    SilentStartFacts facts;
    SilentStart action;
    SilentDownloadMode mode;
  };
  // Rows are pushed one by one from a facts value that is changed between pushes; push_back copies
  // f each time, so a later change never alters a row already added.
  std::vector<Case> cases;
  {
    SilentStartFacts f = facts(sdmFull, true);
    cases.push_back({"client may run, packs to load: silently", f, SilentStart::kDownloadSilently, sdmFull});
    // The same facts with an empty queue turn a silent download into finishing at once:
    // kDownloadSilently becomes kFinishNow.
    f.queueEmpty = true;
    cases.push_back({"client may run, nothing to load", f, SilentStart::kFinishNow, sdmFull});
  }
  cases.push_back({"client may not run, none runs: foreground", facts(sdmFull, false),
                   SilentStart::kDownload, sdmFull});
  {
    SilentStartFacts f = facts(sdmFull, false);
    f.clientRuns = true;
    cases.push_back({"client runs but must be updated: front", f, SilentStart::kFrontAndQuit, sdmFull});
    // Adding startedByClient to a running client turns kFrontAndQuit into kDownloadSilently.
    f.startedByClient = true;
    cases.push_back({"asked by the running client: silently", f, SilentStart::kDownloadSilently, sdmFull});
  }
  {
    SilentStartFacts f = facts(sdmFull, true);
    f.startedByClient = true;
    f.launcherUpdate = true;
    // An outdated launcher, when the client started this one, makes it quit in favour of the new
    // launcher even though the client may run.
    cases.push_back({"client's launcher is outdated", f, SilentStart::kQuitForNewLauncher, sdmFull});
  }
  {
    SilentStartFacts f = facts(sdmRun, true);
    cases.push_back({"other launcher downloads, one client only", f, SilentStart::kFrontAndQuit, sdmRun});
    // With sdmRun, anyClient alone decides between bringing the other launcher to the front and
    // quitting, or launching.
    f.anyClient = true;
    cases.push_back({"other launcher downloads, any client", f, SilentStart::kLaunch, sdmRun});
  }
  {
    SilentStartFacts f = facts(sdmRun, false);
    cases.push_back({"other launcher downloads, client blocked", f, SilentStart::kNotifyAndQuit, sdmRun});
    // f is rebuilt from the helper, so the next row does not inherit anything set on the earlier
    // one.
    f = facts(sdmRun, true);
    f.startedByClient = true;
    f.clientWindow = true;
    cases.push_back({"client asked, its window is there", f, SilentStart::kQuit, sdmRun});
  }
  {
    SilentStartFacts f = facts(sdmFull, true);
    f.silentMarker = true;
    f.clientRuns = true;
    f.anyClient = true;
    // The expected mode here differs from the mode put in: earlier silent packs plus a running
    // client make the decision switch sdmFull to sdmRun.
    cases.push_back({"earlier silent packs with a running client", f, SilentStart::kLaunch, sdmRun});
    f.clientRuns = false;
    cases.push_back({"earlier silent packs, no client: foreground", f, SilentStart::kDownload, sdmFull});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SilentStartDecision d = DecideSilentStart(c.facts);
    EXPECT_EQ(c.action, d.action);
    // The decision carries a mode as well as an action, and it may change the mode, as in the
    // silent-marker rows, so both are compared.
    EXPECT_EQ(c.mode, d.mode);
  }

  // A restart with earlier silent packs is checked apart from the table: only the blocking flag
  // and canRun are asserted, and its action and mode are left unchecked.
  SilentStartFacts restart = facts(sdmFull, true);
  restart.silentMarker = true;
  restart.restart = true;
  const SilentStartDecision d = DecideSilentStart(restart);
  EXPECT_TRUE(d.silentRestartBlocks);
  EXPECT_FALSE(d.canRun);
}

TEST(Decisions, ExitRequests) {
  struct Case {
    const char* what;
    ExitFacts facts;
    ExitStep expected;
  };
  // ExitFacts is filled positionally as well. By the labels, a client-started launcher waits while
  // the download runs and quits when both are over. A silent one waits before the client starts,
  // shows a balloon when finished and quits when it ended unfinished.
  const Case cases[] = {
      {"player's launcher", {false, false, false, false, false}, ExitStep::kQuit},
      {"by client, start watched, download running", {true, false, true, false, false}, ExitStep::kWait},
      {"by client, both over", {true, false, true, true, false}, ExitStep::kQuit},
      {"silent, client not started yet", {false, true, false, true, true}, ExitStep::kWait},
      {"silent, finished", {false, true, true, true, true}, ExitStep::kShowBalloon},
      {"silent, ended without finishing", {false, true, true, true, false}, ExitStep::kQuit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, DecideExit(c.facts));
  }
}

TEST(Decisions, SilentDownloadSwitchedOff) {
  struct Case {
    const char* what;
    SilentOffFacts facts;
    SilentOff expected;
  };
  // The "client start failed" and "client window up" rows differ only in the fifth value: with it
  // set, the download continues in the foreground, and without it, the switch-off is ignored.
  const Case cases[] = {
      {"client started and download over", {true, true, sdmFull, false, false, false},
       SilentOff::kRestartLauncher},
      {"download running, no client window", {false, false, sdmFull, false, false, false},
       SilentOff::kContinueInForeground},
      {"client start failed", {false, false, sdmFull, false, true, true},
       SilentOff::kContinueInForeground},
      {"client still starting", {false, false, sdmFull, true, false, false}, SilentOff::kIgnore},
      {"client window up", {false, false, sdmFull, false, false, true}, SilentOff::kIgnore},
      {"another launcher downloads", {false, false, sdmRun, false, false, false}, SilentOff::kIgnore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, DecideSilentOff(c.facts));
  }
}

// The caption close and the pages' Cancel buttons: where the player could
// lose choices or an installation under way, the launcher asks first.
TEST(Decisions, CloseAsksWhereSomethingWouldBeLost) {
  // The fourth value is a waiting kind; the rows give it only for the waiting and completion steps
  // and 0 elsewhere.
  struct Case {
    const char* what;
    CloseFacts facts;
    CloseStep expected;
  };
  // On the waiting step, the waiting kind decides the result: checking for updates asks, while
  // initialising quits. Cancel on the terms does nothing, whereas the caption close there quits.
  // The portable flag turns kConfirmDuringInstall into kConfirm. The single-page flag makes the
  // folder's step number quit without asking.
  const Case cases[] = {
      {"close on the terms", {false, false, skin::kStepTerms, 0, false}, CloseStep::kQuit},
      {"close on the folder page", {false, false, skin::kStepDestFolder, 0, false}, CloseStep::kConfirm},
      {"close while downloading", {false, false, skin::kStepDownload, 0, false}, CloseStep::kConfirm},
      {"close on the shortcuts", {false, false, skin::kStepShortcuts, 0, false}, CloseStep::kConfirm},
      {"close while checking", {false, false, skin::kStepWaiting, skin::kWaitCheckingUpdates, false},
       CloseStep::kConfirm},
      {"close while starting", {false, false, skin::kStepWaiting, skin::kWaitInitializing, false},
       CloseStep::kQuit},
      {"close waiting for the client's task",
       {false, false, skin::kStepCompletion, skin::kWaitClientData, false}, CloseStep::kConfirm},
      {"close during a portable installation", {false, false, skin::kStepProgress, 0, true},
       CloseStep::kConfirm},
      {"close during the assistant's installation", {false, false, skin::kStepProgress, 0, false},
       CloseStep::kConfirmDuringInstall},
      {"single page: close on the folder's step number", {false, true, skin::kStepDestFolder, 0, false},
       CloseStep::kQuit},
      {"cancel on the folder page", {true, false, skin::kStepDestFolder, 0, false}, CloseStep::kConfirm},
      {"cancel on the applications", {true, false, skin::kStepExtApps, 0, false}, CloseStep::kConfirm},
      {"cancel during the assistant's installation", {true, false, skin::kStepProgress, 0, false},
       CloseStep::kConfirmDuringInstall},
      {"cancel during a portable installation", {true, false, skin::kStepProgress, 0, true},
       CloseStep::kConfirm},
      {"cancel while waiting", {true, false, skin::kStepWaiting, skin::kWaitServerInfo, false},
       CloseStep::kQuit},
      {"cancel on the terms", {true, false, skin::kStepTerms, 0, false}, CloseStep::kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.expected, DecideClose(c.facts));
  }
}

TEST(Decisions, FirstNetworkJobOfTheRunMode) {
  struct Case {
    FirstJobFacts facts;
    FirstJob expected;
  };
  // With the third value false, every run mode gets kRuntimeUpdate first. With it true, only an
  // install without the second flag starts with the licence, and every other row starts with the
  // update.
  const Case cases[] = {
      {{core::rmInstall, false, true}, FirstJob::kLicence},
      {{core::rmInstall, true, true}, FirstJob::kUpdate},
      {{core::rmUpdate, false, true}, FirstJob::kUpdate},
      {{core::rmDownload, false, true}, FirstJob::kUpdate},
      {{core::rmUpdate, false, false}, FirstJob::kRuntimeUpdate},
      {{core::rmInstall, false, false}, FirstJob::kRuntimeUpdate},
  };
  // Rows have no label, so a failure prints the run mode; rows that share a mode are told apart by
  // their other values only.
  for (const Case& c : cases) EXPECT_EQ(c.expected, DecideFirstJob(c.facts)) << c.facts.mode;
}

}  // namespace
}  // namespace logic
