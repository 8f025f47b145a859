// Kills the processes of one installation hard (SIGKILL of the Linux
// processes that run them under Wine) at a moment of their work, through
// the native watcher tests/support/kill_watch.py, which sees that moment
// come without the delay of a start from Wine.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace test {

// When the watcher kills.
struct KillTrigger {
  enum Kind {
    kLogText,   // text written to a launcher log of the folder path
    kFileSize,  // the file path written anew and at least least bytes long
    kNumber,    // the file path holds a number of at least least
    kExists,    // the file path exists
  };
  Kind kind = kExists;
  std::wstring path;
  std::string text;
  uint64_t least = 0;
};

enum class KillOutcome {
  kKilled,   // the processes were killed
  kMissed,   // the moment came, but no process was left
  kEnded,    // the processes ended before the moment came
  kTimeout,  // neither within the watcher's limit
  kFailed,   // the watcher could not run or tell
};

class KillWatch {
 public:
  // Starts the watcher and waits until it watches: the processes whose
  // command line matches the regular expression match (ignoring case) are
  // killed delayMs after trigger holds. out names the watcher's report
  // file (replaced); limitS bounds its watch. False when it did not start.
  bool Start(const std::string& match, const KillTrigger& trigger, uint32_t delayMs,
             const std::wstring& out, uint32_t limitS);
  // Waits up to timeoutMs for the watcher's end; *line (when given) gets
  // its report line.
  KillOutcome Wait(DWORD timeoutMs, std::string* line = nullptr);

 private:
  std::wstring out_;
};

}  // namespace test
