// The run commands a start of the launcher can be given: parsed by the entry,
// read by the run-mode decision and the logic.
#pragma once

namespace core {

enum RunCommand {
  rcNone = 0,
  rcUninstall = 1,
  rcUninstallFrom = 2,
  rcUninstallGuest = 3,
  rcDownload = 4,
  rcCrc = 5,
  rcSetLongName = 6,
};

}  // namespace core
