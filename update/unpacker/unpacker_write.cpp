// Writing unpacked entries and plain files into the installation folder.
#include <algorithm>
#include <vector>

#include "core/file.h"
#include "core/text.h"
#include "update/archive/entry_name.h"
#include "update/archive/simple_read_stream.h"
#include "update/unpacker/unpacker_thread.h"

namespace update {

namespace {

const uint32_t kWriteChunk = 1u << 20;

void MakeFolders(const std::wstring& folder) {
  for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos;
       at = folder.find(L'\\', at + 1)) {
    CreateDirectoryW(folder.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(folder.c_str(), nullptr);
}

}  // namespace

bool CUnpackerThread::EntryPath(const std::string& name, std::wstring& path, bool isFolder) {
  std::string checked = name;
  while (!checked.empty() && (checked.back() == '\\' || checked.back() == '/')) checked.pop_back();
  if (IsUnsafeEntryName(checked)) {
    Lock();
    currentEntry_ = name;
    Unlock();
    return Fail(L"unpacker: unsafe entry name : " + core::Utf8ToWide(name), 0, 1);
  }
  std::wstring raw = installDir_ + L"\\" + core::Utf8ToWide(checked);
  std::wstring clean;
  for (wchar_t c : raw) {
    if (c == L'"') continue;
    if (c == L'/') c = L'\\';
    if (c == L'\\' && !clean.empty() && clean.back() == L'\\' && clean.size() > 1) continue;
    clean.push_back(c);
  }
  wchar_t full[MAX_PATH * 4];
  DWORD length = GetFullPathNameW(clean.c_str(), MAX_PATH * 4, full, nullptr);
  path = length > 0 && length < MAX_PATH * 4 ? std::wstring(full, length) : clean;
  if (isFolder) {
    MakeFolders(path);
  } else {
    size_t slash = path.rfind(L'\\');
    if (slash != std::wstring::npos) MakeFolders(path.substr(0, slash));
  }
  return true;
}

bool CUnpackerThread::WriteEntry(const std::string& name, uint32_t length, const ChunkFn& chunk) {
  std::wstring path;
  if (!EntryPath(name, path, false)) return false;
  bool created = false;
  bool written = false;
  {
    core::CFileT<wchar_t> file = core::OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    created = file.IsOpen();
    written = created;
    for (uint32_t at = 0; written && at < length;) {
      uint32_t n = std::min(kWriteChunk, length - at);
      const uint8_t* bytes = chunk(at, n);
      written = bytes && core::WriteAll(file.Get(), bytes, n);
      at += n;
    }
  }
  if (written) return true;
  DWORD error = GetLastError();
  if (taskMode_) return true;
  // A file held open by a running program may already hold these bytes.
  core::CFileT<wchar_t> existing =
      core::OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  LARGE_INTEGER size = {};
  bool equal = existing.IsOpen() && GetFileSizeEx(existing.Get(), &size) &&
               size.QuadPart == length;
  std::vector<uint8_t> disk(equal ? std::min(kWriteChunk, std::max(length, 1u)) : 0);
  for (uint32_t at = 0; equal && at < length;) {
    uint32_t n = std::min(kWriteChunk, length - at);
    DWORD got = 0;
    const uint8_t* bytes = chunk(at, n);
    equal = bytes && ReadFile(existing.Get(), disk.data(), n, &got, nullptr) && got == n &&
            memcmp(disk.data(), bytes, n) == 0;
    at += n;
  }
  if (equal) return true;
  Lock();
  currentEntry_ = name;
  Unlock();
  std::wstring text = created ? L"unpacker: file can't be write : "
                              : L"unpacker: file can't be create : ";
  return Fail(text + core::Utf8ToWide(name), static_cast<int32_t>(error), 2);
}

bool CUnpackerThread::WriteMemory(const std::string& name, const uint8_t* data, uint32_t length) {
  return WriteEntry(name, length, [data](uint32_t offset, uint32_t) { return data + offset; });
}

bool CUnpackerThread::WriteFromStream(const std::string& name, ISimpleReadStream& stream,
                                      uint32_t length) {
  std::vector<uint8_t> buffer(std::min(kWriteChunk, std::max(length, 1u)));
  return WriteEntry(name, length, [&](uint32_t offset, uint32_t n) -> const uint8_t* {
    if (!stream.Seek(static_cast<int32_t>(offset), kSeekBegin)) return nullptr;
    if (!stream.Read(buffer.data(), static_cast<int32_t>(n))) return nullptr;
    return buffer.data();
  });
}

}  // namespace update
