// Owner of a WinInet handle (session, connection or request).
#pragma once

#include "core/handle.h"

namespace NetEx {

using CInternetHandle = core::CScopedInternetHandle;

}  // namespace NetEx
