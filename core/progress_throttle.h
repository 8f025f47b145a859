// Which progress reports of a long work (the assistant's, the portable
// uninstaller's) go to the launcher's dialog: 0 and 100 always, a value in
// between only when more than 55 ms have passed since the previous report
// (or none was sent yet).
#pragma once

#include <windows.h>

namespace core {

class CProgressThrottle {
 public:
  // True when percent should be sent at tick (GetTickCount milliseconds);
  // a true answer counts as a report sent at tick.
  bool ShouldSend(int percent, DWORD tick);
  // Moves the last report's time to tick, taken after the report was
  // posted: a sender delayed between the answer and its post then still
  // keeps the gap between the messages themselves.
  void MarkSent(DWORD tick) { lastTick_ = tick; }

 private:
  static const DWORD kMinimumGapMs = 55;
  bool sent_ = false;
  DWORD lastTick_ = 0;
};

}  // namespace core
