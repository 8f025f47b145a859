// Which progress reports of the assistant go to the launcher: 0 and 100
// always, a value in between only when more than 55 ms have passed since
// the previous report (or none was sent yet).
#pragma once

#include <windows.h>

namespace assistant {

class CProgressThrottle {
 public:
  // True when percent should be sent at tick (GetTickCount milliseconds);
  // a true answer counts as a report sent at tick.
  bool ShouldSend(int percent, DWORD tick);

 private:
  static const DWORD kMinimumGapMs = 55;
  bool sent_ = false;
  DWORD lastTick_ = 0;
};

}  // namespace assistant
