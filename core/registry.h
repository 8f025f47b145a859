// A registry key with one owner, closed on every path, move-only, and the
// few value reads and writes the launcher needs. Results are bools; the
// registry's own error code is left in GetLastError().
#pragma once

#include <windows.h>

#include <string>

#include "core/handle.h"

namespace core {

class CRegKey {
 public:
  CRegKey() = default;

  bool Open(HKEY parent, const std::wstring& path, REGSAM access = KEY_READ);
  // Opens the key, creating it (and the keys above it) when missing.
  bool Create(HKEY parent, const std::wstring& path, REGSAM access = KEY_READ | KEY_WRITE);
  void Close() { key_.Close(); }
  bool IsOpen() const { return key_.IsValid(); }
  HKEY Get() const { return key_.Get(); }

  // A REG_SZ or REG_EXPAND_SZ value of at most maxChars characters (not
  // expanded); false when absent, of another type or longer.
  bool ReadString(const wchar_t* name, std::wstring* value, size_t maxChars = 1024) const;
  bool ReadDword(const wchar_t* name, DWORD* value) const;
  bool WriteString(const wchar_t* name, const std::wstring& value);
  bool WriteDword(const wchar_t* name, DWORD value);

 private:
  CScopedRegKey key_;
};

}  // namespace core
