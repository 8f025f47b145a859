/*
 * Gives path-based helpers over Win32 file calls: existence tests, folder creation, path
 * splitting, whole-file reads and replacements that never leave a torn file. ReplaceWholeFile and
 * CopyFileContent both go through ReplaceFileWith, which writes and flushes a temporary beside the
 * target and then moves it over; they differ only in how often a blocked move is tried. Reads and
 * writes pass at most 16 MiB per system call, because those calls take 32-bit lengths. A failure
 * returns false and leaves its cause in GetLastError, which the helpers keep or set themselves.
 */
#include "core/file.h"

#include <shlobj.h>

#include <algorithm>

#include "core/text.h"

namespace core {

CFileT<wchar_t> OpenFile(const std::wstring& path, DWORD access, DWORD share,
                         DWORD disposition, DWORD flags) {
  return CFileT<wchar_t>(
      ::CreateFileW(path.c_str(), access, share, nullptr, disposition, flags, nullptr));
}

bool FileExists(const std::wstring& path) {
  DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool PathExists(const std::wstring& path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool CreateFolders(const std::wstring& folder) {
  const int result = ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  // SHCreateDirectoryExW fails with ERROR_ALREADY_EXISTS when the folder is already there, and the
  // FolderExists test turns that into success.
  if (result == ERROR_SUCCESS || FolderExists(folder)) return true;
  ::SetLastError(static_cast<DWORD>(result));
  return false;
}

namespace {

void ClearReadOnly(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

// ReplaceWholeFile with moveTries tries of the move, kMoveWaitMs apart.
bool ReplaceFileWith(const std::wstring& path, const void* data, size_t size, int moveTries) {
  const DWORD kMoveWaitMs = 100;
  // Each target has one fixed temporary name beside it, so the move stays within one volume.
  const std::wstring temporary = path + L".tmp";
  bool ok = false;
  {
    // The inner block closes the temporary file's handle before the move, so this process does not
    // hold it open while it is moved.
    CFileT<wchar_t> file = OpenFile(temporary, GENERIC_WRITE, 0, CREATE_ALWAYS);
    ok = file.IsOpen() && WriteAll(file.Get(), data, size) && ::FlushFileBuffers(file.Get());
  }
  // When writing failed, ok is false and the loop never runs; with moveTries 20 a held file gets
  // 20 moves with 19 waits of 100 ms, about two seconds.
  for (int tries = 1; ok; ++tries) {
    if (::MoveFileExW(temporary.c_str(), path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return true;
    const DWORD error = ::GetLastError();
    // Only a writable file held open by someone else may become free; a
    // read-only file, a folder in its place or no file at all will not.
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    const bool mayFree = attributes != INVALID_FILE_ATTRIBUTES &&
                         !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY));
    // Only sharing, access and lock errors on a writable file are tried again; any other error, or
    // the last try, ends the loop with the move's error restored.
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED &&
         error != ERROR_LOCK_VIOLATION) || !mayFree || tries >= moveTries) {
      ::SetLastError(error);
      break;
    }
    ::Sleep(kMoveWaitMs);
  }
  // The error is saved before DeleteFileW can overwrite it; if no code was set, ERROR_WRITE_FAULT
  // stands in.
  const DWORD error = ::GetLastError();
  ::DeleteFileW(temporary.c_str());
  ::SetLastError(error ? error : ERROR_WRITE_FAULT);
  return false;
}

}  // namespace

bool ForceDelete(const std::wstring& path) {
  ClearReadOnly(path);
  return ::DeleteFileW(path.c_str()) != FALSE;
}

bool CopyFileContent(const std::wstring& source, const std::wstring& destination) {
  std::string bytes;
  if (!ReadWholeFile(source, bytes)) return false;
  // Written beside it and moved over it: a copy cut short (the launcher
  // killed while it replaces itself, a full disk) leaves the old file, not
  // a torn program. The callers try again themselves when it is held open.
  ClearReadOnly(destination);
  // One try of the move: a held destination fails at once, and the caller decides when to try
  // again.
  return ReplaceFileWith(destination, bytes.data(), bytes.size(), 1);
}

bool MoveByCopy(const std::wstring& source, const std::wstring& target) {
  // Deleting the target first would delete the only copy.
  if (SameTextIgnoringCase(FullPath(source), FullPath(target))) {
    ::SetLastError(ERROR_ALREADY_EXISTS);
    return false;
  }
  const std::wstring folder = FolderOf(target);
  if (!folder.empty()) CreateFolders(folder);
  ClearReadOnly(target);
  // FALSE lets CopyFileW overwrite an existing target; the read-only flag was cleared just above
  // so the overwrite is allowed.
  if (!::CopyFileW(source.c_str(), target.c_str(), FALSE)) return false;
  // The result reports only the copy, whether or not the source is deleted.
  ForceDelete(source);
  return true;
}

std::wstring FullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (length == 0) return std::wstring();
    // GetFullPathNameW returns the size it needs, terminator included, when the buffer is too
    // small; a 300-character result in 260 slots returns 301, and the second call fits.
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length + 1);
  }
}

std::wstring TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  // A length above MAX_PATH is the size the system needed, not text it wrote.
  return length && length <= MAX_PATH ? std::wstring(folder, length) : std::wstring();
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring FileNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ModulePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
    if (n == 0) return std::wstring();
    // A full buffer means the name was cut: try again with more room.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    // Doubling, 260 then 520 and so on, repeats until the name is shorter than the buffer.
    path.resize(path.size() * 2);
  }
}

std::wstring ModuleFolder() { return FolderOf(ModulePath()); }

bool ReadWholeFile(const std::wstring& path, std::string& bytes, unsigned long long maxBytes) {
  bytes.clear();
  CFileT<wchar_t> file = OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (!file.IsOpen()) return false;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.Get(), &size)) return false;
  // The size check comes before the resize, so a file over the limit allocates nothing.
  if (static_cast<unsigned long long>(size.QuadPart) > maxBytes) {
    ::SetLastError(ERROR_FILE_TOO_LARGE);
    return false;
  }
  bytes.resize(static_cast<size_t>(size.QuadPart));
  size_t done = 0;
  while (done < bytes.size()) {
    // Each ReadFile asks for at most 16 MiB, because its length parameter is a DWORD.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 24));
    DWORD read = 0;
    if (!::ReadFile(file.Get(), &bytes[done], chunk, &read, nullptr)) return false;
    if (read == 0) {
      // The file shrank while we read it.
      bytes.resize(done);
      break;
    }
    done += read;
  }
  return true;
}

bool ReplaceWholeFile(const std::wstring& path, const void* data, size_t size) {
  const int kMoveTries = 20;
  return ReplaceFileWith(path, data, size, kMoveTries);
}

bool WriteAll(HANDLE file, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(size, 1u << 24));
    DWORD written = 0;
    if (!::WriteFile(file, p, chunk, &written, nullptr)) return false;
    // A successful write of zero bytes would loop forever, so it counts as a failure.
    if (written == 0) {
      ::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    p += written;
    size -= written;
  }
  return true;
}

}  // namespace core
