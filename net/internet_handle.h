// Owner of a WinInet handle (session, connection or request).
#pragma once

#include <windows.h>
#include <wininet.h>

#include "core/handle.h"

namespace NetEx {

struct InternetHandleTraits {
  static HANDLE Invalid() { return nullptr; }
  static void Close(HANDLE h) { ::InternetCloseHandle(h); }
};

using CInternetHandle = core::CScopedHandleT<InternetHandleTraits>;

}  // namespace NetEx
