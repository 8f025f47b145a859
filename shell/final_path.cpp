#include "shell/final_path.h"

#include "core/handle.h"

namespace shell {

namespace {

const wchar_t kLongPrefix[] = L"\\\\?\\";
const wchar_t kLongUncPrefix[] = L"\\\\?\\UNC\\";

}  // namespace

std::wstring FinalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()), 0);
  if (length >= path.size()) {
    path.assign(length + 1, L'\0');
    length = ::GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()), 0);
  }
  if (!length || length >= path.size()) return std::wstring();
  path.resize(length);
  if (path.compare(0, 8, kLongUncPrefix) == 0) return L"\\\\" + path.substr(8);
  if (path.compare(0, 4, kLongPrefix) == 0) return path.substr(4);
  return path;
}

std::wstring FinalPath(const std::wstring& path) {
  core::CScopedFileHandle file(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return file.IsValid() ? FinalPathOf(file.Get()) : std::wstring();
}

}  // namespace shell
