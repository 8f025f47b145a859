#include "core/system_library.h"

#include <string>

namespace core {
namespace {

// The system folder with a backslash; empty when the system tells none.
std::wstring SystemFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH + 1);
  if (length == 0 || length > MAX_PATH) return std::wstring();
  return std::wstring(folder, length) + L"\\";
}

}  // namespace

// Never freed: the functions handed out may be called at any time after.
FARPROC SystemLibraryProc(const wchar_t* file, const char* name) {
  const std::wstring folder = SystemFolder();
  if (folder.empty()) return nullptr;
  const std::wstring path = folder + file;
  HMODULE module = ::GetModuleHandleW(path.c_str());
  if (!module) module = ::LoadLibraryW(path.c_str());
  return module ? ::GetProcAddress(module, name) : nullptr;
}

}  // namespace core
