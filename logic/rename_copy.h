// The renaming copy of the launcher: a copy in the temporary folder
// ("RNM<n>.exe") started with "/setlongname", which moves the installation
// to its new folder while no launcher of it runs any more.
#pragma once

#include <string>

#include "logic/launch_context.h"

namespace logic {

// Starts the renaming copy; the actions reach it through this interface so
// that their tests can stand in for the process.
class IRenameCopyStarter {
 public:
  virtual ~IRenameCopyStarter() = default;
  // arguments: what follows the copy's path ("/setlongname ..."). True when
  // the copy runs; the launcher must then exit.
  virtual bool StartRenameCopy(const std::wstring& arguments) = 0;
};

// The copy's command line: its path in double quotes, a blank, arguments.
std::wstring RenameCopyCommandLine(const std::wstring& copy, const std::wstring& arguments);

class CRenameCopy : public IRenameCopyStarter {
 public:
  explicit CRenameCopy(const LaunchContext& context) : context_(context) {}
  CRenameCopy(const CRenameCopy&) = delete;
  CRenameCopy& operator=(const CRenameCopy&) = delete;

  // Copies the running launcher to the temporary folder, registers the copy
  // and its placeholder for deletion at the next start of Windows and starts
  // it there. False (logged with the system's error) when the copy cannot be
  // made or started; nothing of it is left then.
  bool StartRenameCopy(const std::wstring& arguments) override;

 private:
  const LaunchContext& context_;
};

}  // namespace logic
