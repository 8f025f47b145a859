/*
 * Reads and rewrites the PendingFileRenameOperations multi-string value under Session Manager as a
 * flat list of texts taken in pairs of source and new name. PendingOperations splits the value.
 * ForgetOperationsUnder rebuilds it without the pairs whose source contains folder, and deletes
 * the value when no pair is left. Both return quietly when the key cannot be opened.
 */
#include "support/pending_operations.h"

#include <windows.h>

#include "core/handle.h"

namespace test {
namespace {

const wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
const wchar_t kPendingValue[] = L"PendingFileRenameOperations";

}  // namespace

std::vector<std::wstring> PendingOperations() {
  std::vector<std::wstring> texts;
  HKEY raw = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ, &raw) != ERROR_SUCCESS)
    return texts;
  core::CScopedRegKey key(raw);
  DWORD type = 0, size = 0;
  if (::RegQueryValueExW(key.Get(), kPendingValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_MULTI_SZ)
    return texts;
  // One extra character leaves room for a terminator even if the stored value lacks its last one.
  std::wstring block(size / sizeof(wchar_t) + 1, L'\0');
  ::RegQueryValueExW(key.Get(), kPendingValue, nullptr, &type, reinterpret_cast<BYTE*>(&block[0]),
                     &size);
  // Cuts the buffer to the length actually read, in characters.
  block.resize(size / sizeof(wchar_t));
  // Pairs end at the double terminator; an empty text inside a pair is a
  // deletion's new name.
  for (size_t at = 0; at + 1 < block.size();) {
    const size_t end = block.find(L'\0', at);
    texts.push_back(block.substr(at, end - at));
    at = end + 1;
    // For "a\0\0b\0c\0\0", the pair (a, "") is followed by b, so reading goes on; after (b, c) the
    // next character is the final terminator, so the loop stops with 4 texts.
    if (texts.size() % 2 == 0 && at < block.size() && block[at] == L'\0') break;
  }
  return texts;
}

void ForgetOperationsUnder(const std::wstring& folder) {
  std::wstring kept;
  const std::vector<std::wstring> texts = PendingOperations();
  for (size_t i = 0; i + 1 < texts.size(); i += 2) {
    // A plain case-sensitive substring search anywhere in the source text; the new names are not
    // looked at.
    if (texts[i].find(folder) != std::wstring::npos) continue;
    kept += texts[i] + L'\0' + texts[i + 1] + L'\0';
  }
  HKEY raw = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &raw) !=
      ERROR_SUCCESS)
    return;
  core::CScopedRegKey key(raw);
  if (kept.empty()) {
    ::RegDeleteValueW(key.Get(), kPendingValue);
  } else {
    // The extra terminator closes the multi-string list.
    kept += L'\0';
    ::RegSetValueExW(key.Get(), kPendingValue, 0, REG_MULTI_SZ,
                     reinterpret_cast<const BYTE*>(kept.data()),
                     static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
  }
}

}  // namespace test
