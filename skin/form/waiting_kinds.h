// What the waiting page is waiting for; the kind picks its headline, its page
// number and whether it can be cancelled.
#pragma once

namespace skin {

enum WaitingKind : int {
  kWaitNone = 0,              // nothing shown yet
  kWaitRestarting = 1,        // the launcher's replacement copy starts
  kWaitInitializing = 2,      // the dialog starts
  kWaitServerInfo = 3,        // the network starts
  kWaitCheckingUpdates = 4,   // the installation is checked
  kWaitLaunching = 5,         // the client starts
  kWaitClientData = 6,        // the client's download service is awaited
  kWaitUpdating = 7,          // renaming or the Windows update package
};

}  // namespace skin
