// Holder of one Win32 file handle. Callers open, read, write and size the
// file with the system calls; the holder guarantees the handle is closed.
#pragma once

#include <windows.h>

#include <string>

#include "core/handle.h"

namespace core {

template <class Char>
class CFileT {
 public:
  CFileT() = default;
  explicit CFileT(HANDLE h) : handle_(h) {}
  virtual ~CFileT() = default;

  CFileT(CFileT&&) noexcept = default;
  CFileT& operator=(CFileT&&) noexcept = default;

  HANDLE Get() const { return handle_.Get(); }
  bool IsOpen() const { return handle_.IsValid(); }
  void Attach(HANDLE h) { handle_.Reset(h); }
  void Close() { handle_.Close(); }

 private:
  CScopedFileHandle handle_;
};

using CFile = CFileT<char>;

// Opens a file with CreateFileW; the result is closed with the object.
CFileT<wchar_t> OpenFile(const std::wstring& path, DWORD access, DWORD share,
                         DWORD disposition, DWORD flags = FILE_ATTRIBUTE_NORMAL);

bool FileExists(const std::wstring& path);
bool FolderExists(const std::wstring& path);
// True when anything, a file or a folder, stands under path.
bool PathExists(const std::wstring& path);

// Creates folder with every missing parent; true when it is a folder
// afterwards (detail in GetLastError when not).
bool CreateFolders(const std::wstring& folder);
// Clears a read-only attribute of the file at path, then deletes it. False
// (detail in GetLastError) when it is still there or was never there.
bool ForceDelete(const std::wstring& path);
// Reads source whole and writes it as destination, which is replaced even
// when read-only, and only once the new bytes are complete (as
// ReplaceWholeFile does, but with one try of the move): a copy cut short
// leaves the old destination. False (detail in GetLastError, destination
// untouched) when the source cannot be read or the destination cannot be
// written or replaced now, as while another process holds it open.
bool CopyFileContent(const std::wstring& source, const std::wstring& destination);

// Moves the file source to target by a copy: the target's folder is made,
// the source is copied over a target already there (read-only too) and,
// once copied, deleted. False (detail in GetLastError) when the copy failed,
// or source and target are one file; source and target stay then.
bool MoveByCopy(const std::wstring& source, const std::wstring& target);

// The system's full form of path ("." and ".." resolved, '/' turned into
// '\\', relative paths taken from the current folder), however long; empty
// when it cannot give one (detail in GetLastError).
std::wstring FullPath(const std::wstring& path);

// The temporary folder with its trailing backslash; empty when the system
// gives none that fits MAX_PATH.
std::wstring TemporaryFolder();

// The folder of path, without the last separator ("\\" or "/"); empty when
// path has none.
std::wstring FolderOf(const std::wstring& path);
// The last component of path: all of it when it has no separator.
std::wstring FileNameOf(const std::wstring& path);

// The full path of module's file (null: the running executable), however
// long; empty when the system cannot tell it (detail in GetLastError).
std::wstring ModulePath(HMODULE module = nullptr);
// The folder of the running executable (FolderOf its ModulePath); empty on
// failure.
std::wstring ModuleFolder();

// Reads a whole file into bytes. False (detail in GetLastError) when the file
// cannot be opened or read, or is larger than maxBytes.
bool ReadWholeFile(const std::wstring& path, std::string& bytes,
                   unsigned long long maxBytes = 0x7FFFFFFF);

// Writes all bytes, retrying short writes. False on any failure.
bool WriteAll(HANDLE file, const void* data, size_t size);

// Writes size bytes as the file at path so that a crash leaves either the
// old file or the new one, never a torn one: the bytes go to a temporary
// file beside it (path + ".tmp"), are flushed to the disk and then moved
// over path. While another process holds path open the move is tried again
// for up to two seconds, the old file staying as it was. False (detail in
// GetLastError) when the new file could not be written or moved; path is
// then untouched and the temporary file gone.
bool ReplaceWholeFile(const std::wstring& path, const void* data, size_t size);

}  // namespace core
