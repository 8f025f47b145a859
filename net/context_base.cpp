/*
 * Releases a context's request log and zeroes its byte counters on close.
 */
#include "net/context_base.h"

namespace NetEx {

void CContextBase::Close() {
  log_.reset();
  bytesSent_ = 0;
  bytesReceived_ = 0;
}

}  // namespace NetEx
