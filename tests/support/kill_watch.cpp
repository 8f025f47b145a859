/*
 * Builds the command line of the Python watcher from a KillTrigger and paths in their Unix form,
 * starts the watcher as a native program, and talks to it only through files. Start clears the
 * report file and its .ready companion, then waits until .ready appears as the sign that the
 * watcher is watching. Wait reads the report file whose name Start stored in out_, so Start must
 * run first.
 */
#include "support/kill_watch.h"

#include <vector>

#include "support/native_process.h"
#include "test_paths.h"

namespace test {
namespace {

// How long Start waits for the watcher's .ready file.
const DWORD kReadyWaitMs = 20000;

// The watcher's arguments for trigger; empty when a path has no Unix form.
std::vector<std::string> TriggerArguments(const KillTrigger& trigger) {
  const std::string path = UnixPath(trigger.path);
  if (path.empty()) return {};
  switch (trigger.kind) {
    case KillTrigger::kLogText:
      return {"--log-text", path, trigger.text};
    case KillTrigger::kFileSize:
      return {"--file-size", path, std::to_string(trigger.least)};
    case KillTrigger::kNumber:
      return {"--number", path, std::to_string(trigger.least)};
    // kExists, and any kind value not handled above, ends up at the --exists arguments below.
    case KillTrigger::kExists:
      break;
  }
  return {"--exists", path};
}

}  // namespace

bool KillWatch::Start(const std::string& match, const KillTrigger& trigger, uint32_t delayMs,
                      const std::wstring& out, uint32_t limitS) {
  out_ = out;
  const std::wstring ready = out + L".ready";
  ::DeleteFileW(out.c_str());
  ::DeleteFileW(ready.c_str());
  const std::vector<std::string> triggerArguments = TriggerArguments(trigger);
  const std::string unixOut = UnixPath(out);
  if (triggerArguments.empty() || unixOut.empty()) return false;
  // Python's -B flag keeps it from writing bytecode files; the trigger's arguments are appended
  // after these.
  std::vector<std::string> arguments = {"-B",      KILL_WATCH_SCRIPT,          "--match",
                                        match,     "--out",                    unixOut,
                                        "--delay-ms", std::to_string(delayMs), "--timeout-s",
                                        std::to_string(limitS)};
  arguments.insert(arguments.end(), triggerArguments.begin(), triggerArguments.end());
  std::string text;
  return StartNativeProgram(NATIVE_PYTHON_PATH, arguments, out + L".output") &&
         WaitForFile(ready, kReadyWaitMs, &text);
}

KillOutcome KillWatch::Wait(DWORD timeoutMs, std::string* line) {
  std::string text;
  if (!WaitForFile(out_, timeoutMs, &text)) return KillOutcome::kFailed;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (line) *line = text;
  // Only the first 7 characters are compared, so "killed " followed by any text counts as a kill.
  if (text.compare(0, 7, "killed ") == 0) return KillOutcome::kKilled;
  if (text == "missed") return KillOutcome::kMissed;
  if (text == "ended") return KillOutcome::kEnded;
  if (text == "timeout") return KillOutcome::kTimeout;
  // Any other text, including a report made only of newlines, counts as a failure.
  return KillOutcome::kFailed;
}

}  // namespace test
