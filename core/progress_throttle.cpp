#include "core/progress_throttle.h"

namespace core {

bool CProgressThrottle::ShouldSend(int percent, DWORD tick) {
  const bool always = percent == 0 || percent == 100;
  // Unsigned difference: right across the tick count's wrap.
  if (!always && sent_ && tick - lastTick_ <= kMinimumGapMs) return false;
  sent_ = true;
  lastTick_ = tick;
  return true;
}

}  // namespace core
