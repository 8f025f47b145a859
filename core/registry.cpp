/*
 * Wraps the registry calls for CRegKey. Every call's LONG result passes through Done, which stores
 * it as the thread's last error and turns it into a bool, so callers read the detail from
 * GetLastError. Open and Create close any held key first and store the new handle only on success.
 * Reads first ask for the value's type and size, then read into a buffer sized from that answer.
 */
#include "core/registry.h"

#include <vector>

namespace core {
namespace {

// Success also stores ERROR_SUCCESS, so GetLastError after a true result reads zero, not a stale
// code.
bool Done(LONG result) {
  ::SetLastError(static_cast<DWORD>(result));
  return result == ERROR_SUCCESS;
}

}  // namespace

bool CRegKey::Open(HKEY parent, const std::wstring& path, REGSAM access) {
  // Closing first means a failed open leaves the object holding no key rather than the previous
  // one.
  Close();
  HKEY key = nullptr;
  if (!Done(::RegOpenKeyExW(parent, path.c_str(), 0, access, &key))) return false;
  key_.Reset(key);
  return true;
}

bool CRegKey::Create(HKEY parent, const std::wstring& path, REGSAM access) {
  Close();
  HKEY key = nullptr;
  if (!Done(::RegCreateKeyExW(parent, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                              nullptr, &key, nullptr)))
    return false;
  key_.Reset(key);
  return true;
}

bool CRegKey::ReadString(const wchar_t* name, std::wstring* value, size_t maxChars) const {
  if (!key_.IsValid() || !value) return false;
  DWORD type = 0, size = 0;
  if (!Done(::RegQueryValueExW(key_.Get(), name, nullptr, &type, nullptr, &size))) return false;
  // Done with this code always returns false but leaves ERROR_UNSUPPORTED_TYPE for the caller to
  // find.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return Done(ERROR_UNSUPPORTED_TYPE);
  // size is in bytes, and one extra wide character keeps a zero at the end: a stored "abcd" of 8
  // bytes gives 4 + 1 = 5 characters.
  std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
  DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (!Done(::RegQueryValueExW(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                               &got)))
    return false;
  // The stored text need not end with a zero; the buffer always does.
  std::wstring read(text.data());
  // The length counts only up to the first zero, so text after an embedded zero is dropped before
  // this check.
  if (read.size() > maxChars) return Done(ERROR_MORE_DATA);
  *value = read;
  return true;
}

bool CRegKey::ReadDword(const wchar_t* name, DWORD* value) const {
  if (!key_.IsValid() || !value) return false;
  DWORD type = 0, data = 0, size = sizeof data;
  if (!Done(::RegQueryValueExW(key_.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size)))
    return false;
  // A REG_DWORD stored with any size other than four bytes is refused as well.
  if (type != REG_DWORD || size != sizeof data) return Done(ERROR_UNSUPPORTED_TYPE);
  *value = data;
  return true;
}

bool CRegKey::WriteString(const wchar_t* name, const std::wstring& value) {
  if (!key_.IsValid()) return false;
  // The size counts the terminating zero as REG_SZ expects: "abc" is written as 8 bytes.
  return Done(::RegSetValueExW(key_.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))));
}

bool CRegKey::WriteDword(const wchar_t* name, DWORD value) {
  if (!key_.IsValid()) return false;
  return Done(::RegSetValueExW(key_.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                               sizeof value));
}

}  // namespace core
