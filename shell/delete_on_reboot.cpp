#include "shell/delete_on_reboot.h"

#include "core/handle.h"

namespace shell {

namespace {

using MoveFileEx = BOOL(WINAPI*)(LPCWSTR, LPCWSTR, DWORD);

bool RegisterForDeletion(const std::wstring& path) {
  core::CScopedModule kernel32(::LoadLibraryW(L"kernel32.dll"));
  auto move = kernel32 ? reinterpret_cast<MoveFileEx>(reinterpret_cast<void*>(
                             ::GetProcAddress(kernel32.Get(), "MoveFileExW")))
                       : nullptr;
  return move && move(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

}  // namespace

bool DeleteOnReboot(const std::wstring& path, core::CLogImplW* log) {
  const bool registered = RegisterForDeletion(path);
  if (log) {
    const DWORD error = ::GetLastError();
    log->WriteLine(L"Register '" + path + L"' for deletion " +
                   (registered ? L"successful" : L"fail") + L".");
    ::SetLastError(error);
  }
  return registered;
}

}  // namespace shell
