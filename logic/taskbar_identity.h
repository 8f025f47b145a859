// The taskbar identity the launcher shares with the client it starts, so
// that both are grouped under one taskbar button.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace logic {

// The icon group resource whose bytes start the identity's number.
const WORD kIdentityIconGroupId = 101;

// Crc32 of the bytes of module's icon group resource 101; 0 when that
// resource is missing or empty.
uint32_t IconGroupCrc(HMODULE module);

// "AppID_<full name>_<number>": the number is Crc32Update over the
// installation folder's path in the thread's ANSI code page, continuing from
// iconCrc, printed as a signed 32-bit number. fullName is converted with the
// thread's ANSI code page.
std::wstring TaskbarIdentity(const std::string& fullName, const std::wstring& installFolder,
                             uint32_t iconCrc);

// The window's application user model properties, committed together.
struct WindowIdentity {
  std::wstring id;
  std::wstring relaunchCommand;
  std::wstring relaunchDisplayName;
  std::wstring relaunchIcon;
  bool preventPinning = false;  // only this property instead of the others
};

// Sets them through SHGetPropertyStoreForWindow, looked up in Shell32.dll at
// run time; false when the shell lacks it or a property is refused.
bool ApplyWindowIdentity(HWND window, const WindowIdentity& identity);

}  // namespace logic
