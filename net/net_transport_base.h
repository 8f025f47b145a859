// The transport's thread with its hidden window and message-handler table.
#pragma once

#include "core/window_thread.h"

namespace NetEx {

class CNetTransportBase : public core::CWindowThread {
 public:
  CNetTransportBase() : CWindowThread("CNetTransport thread") {}
  ~CNetTransportBase() override = default;
};

}  // namespace NetEx
