// Writing unpacked entries and plain files into the installation folder.
#include <algorithm>
#include <vector>

#include "core/archive/entry_name.h"
#include "core/archive/simple_read_stream.h"
#include "core/file.h"
#include "core/text.h"
#include "update/unpacker/entry_writer.h"
#include "update/unpacker/unpacker_thread.h"

namespace update {

namespace {

// Plain files are copied from their stream in pieces of at most this size, so a large file never
// needs a buffer of its own size.
const uint32_t kWriteChunk = 1u << 20;

void MakeFolders(const std::wstring& folder) {
  // The search starts at index 3, past a drive root such as "C:\". For "C:\a\b" it creates "C:\a"
  // and then the full path. Failures are ignored, so existing folders pass.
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
  // Trailing separators are stripped first, so a folder entry like "x/" is checked as "x". A
  // rejected name is kept in currentEntry_ for the dialog to read, and the failure is posted with
  // lParam 1.
  if (core::IsUnsafeEntryName(checked)) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      currentEntry_ = name;
    }
    return Fail(L"unpacker: unsafe entry name : " + core::Utf8ToWide(name), 0, 1);
  }
  std::wstring raw = installDir_ + L"\\" + core::Utf8ToWide(checked);
  std::wstring clean;
  for (wchar_t c : raw) {
    if (c == L'"') continue;
    if (c == L'/') c = L'\\';
    // Repeated backslashes are collapsed, except when the first backslash is the only character so
    // far, so a leading "\\" pair is kept.
    if (c == L'\\' && !clean.empty() && clean.back() == L'\\' && clean.size() > 1) continue;
    clean.push_back(c);
  }
  wchar_t full[MAX_PATH * 4];
  DWORD length = GetFullPathNameW(clean.c_str(), MAX_PATH * 4, full, nullptr);
  // If the call fails or the result does not fit the buffer, the cleaned path is used as it is.
  path = length > 0 && length < MAX_PATH * 4 ? std::wstring(full, length) : clean;
  if (isFolder) {
    MakeFoldersOnce(path);
  } else {
    size_t slash = path.rfind(L'\\');
    if (slash != std::wstring::npos) MakeFoldersOnce(path.substr(0, slash));
  }
  return true;
}

// Under Wine every CreateDirectoryW of a folder that exists is a round trip
// to the server per level of the path: for packs of thousands of small
// files in a few folders that was most of the unpacking time.
void CUnpackerThread::MakeFoldersOnce(const std::wstring& folder) {
  // insert reports true only the first time a folder is seen, so each folder is created once per
  // set.
  if (madeFolders_.insert(folder).second) MakeFolders(folder);
}

bool CUnpackerThread::EndEntry(const std::string& name, CEntryWriter& writer, bool dataOk,
                               const std::wstring& dataError) {
  // A failed writer or a failed Finish is reported as a write failure. Otherwise a stop is checked
  // before bad data, so a stopped task posts no error of its own.
  if (!writer.Failed()) {
    if (IsStopped()) {
      writer.Discard();
      return false;
    }
    if (!dataOk) {
      writer.Discard();
      return Fail(dataError, 0, 1);
    }
    if (writer.Finish()) return true;
  }
  std::wstring text = writer.Created() ? L"unpacker: file can't be write : "
                                       : L"unpacker: file can't be create : ";
  // A file cut short (a full disk) is neither the old nor the new one.
  writer.Discard();
  return FailWrite(name, text + core::Utf8ToWide(name), static_cast<int32_t>(writer.Error()));
}

ArchiveSink CUnpackerThread::SinkTo(CEntryWriter& writer) {
  return [this, &writer](const uint8_t* bytes, uint32_t length) {
    // Returning false here stops the reader once work is stopped or the writer fails.
    return !IsStopped() && writer.Put(bytes, length);
  };
}

bool CUnpackerThread::WriteMemory(const std::string& name, const uint8_t* data, uint32_t length) {
  std::wstring path;
  if (!EntryPath(name, path, false)) return false;
  CEntryWriter writer(path, length, taskMode_);
  // The result is not checked here, because EndEntry reads writer.Failed().
  writer.Put(data, length);
  return EndEntry(name, writer, true, std::wstring());
}

bool CUnpackerThread::WriteFromStream(const std::string& name, core::ISimpleReadStream& stream,
                                      uint32_t length) {
  std::wstring path;
  if (!EntryPath(name, path, false)) return false;
  CEntryWriter writer(path, length, taskMode_);
  std::vector<uint8_t> buffer(std::min(kWriteChunk, std::max(length, 1u)));
  bool read = stream.Seek(0, core::kSeekBegin);
  for (uint32_t at = 0; read && at < length;) {
    uint32_t n = std::min(kWriteChunk, length - at);
    read = stream.Read(buffer.data(), static_cast<int32_t>(n));
    // A read failure ends the loop with read false and is reported as bad data. A failed Put
    // breaks with read still true and is reported as a write failure.
    if (read && !writer.Put(buffer.data(), n)) break;
    at += n;
  }
  return EndEntry(name, writer, read, L"pkg/bin file can not be open");
}

}  // namespace update
