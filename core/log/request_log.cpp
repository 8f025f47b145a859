/*
 * CLog appends bytes to a file, creating its folder first, and cuts any write longer than
 * maxBlock_. WriteHeader pads a text with '=' and a CLogClock stamp up to lineWidth_, and EndBlock
 * closes a block with blank lines and an optional flush. CLogClock formats local time shifted by
 * the server offset and caches the text per millisecond. Rotate moves a non-empty file aside and
 * reopens the path empty. Header lines go through the virtual Write, so a derived log can change
 * how bytes reach the file.
 */
#include "core/log/request_log.h"

#include <cstdio>
#include <cstring>

#include "core/file.h"
#include "core/text.h"

namespace core {
namespace {

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
const int64_t kEpochDifference = 116444736000000000LL;

FILETIME FileTimeOfUnixMs(int64_t ms) {
  // Milliseconds become 100-nanosecond ticks, shifted to the 1601 epoch of FILETIME.
  const uint64_t ticks = static_cast<uint64_t>(ms * 10000 + kEpochDifference);
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return ft;
}

// The size of an offset in whole seconds as "1 d 2 h 3 s".
std::string DurationText(int64_t seconds) {
  static const struct {
    int64_t seconds;
    const char* name;
  } units[] = {{365LL * 86400, "y"}, {30LL * 86400, "m"}, {7LL * 86400, "w"}, {86400, "d"},
               {3600, "h"},          {60, "m"},           {1, "s"}};
  std::string text;
  for (const auto& unit : units) {
    // Larger units are taken first. For example, 90061 gives "1 d 1 h 1 m 1 s".
    const int64_t count = seconds / unit.seconds;
    seconds %= unit.seconds;
    if (!count) continue;
    char part[32];
    std::snprintf(part, sizeof part, "%lld %s ", static_cast<long long>(count), unit.name);
    text += part;
  }
  // The trailing blank is dropped; zero seconds give an empty text.
  if (!text.empty()) text.pop_back();
  return text;
}

}  // namespace

int64_t UnixTimeMs() {
  FILETIME ft;
  ::GetSystemTimeAsFileTime(&ft);
  const int64_t ticks =
      static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return (ticks - kEpochDifference) / 10000;
}

void CLogClock::Set(int64_t offsetMs, int32_t biasSeconds) {
  offsetMs_ = offsetMs;
  // Forces the next Stamp to rebuild its text.
  lastMs_ = INT64_MIN;
  zone_.clear();
  if (!biasSeconds) return;
  const int64_t size = biasSeconds < 0 ? -static_cast<int64_t>(biasSeconds) : biasSeconds;
  char text[32];
  // A positive bias (zone behind UTC) prints "-". For example, -19800 seconds prints "GMT+5:30"; a
  // zero bias names no zone.
  int length = std::snprintf(text, sizeof text, "GMT%c%d", biasSeconds <= 0 ? '+' : '-',
                             static_cast<int>(size / 3600));
  const int minutes = static_cast<int>(size % 3600 / 60);
  if (minutes) std::snprintf(text + length, sizeof text - length, ":%d", minutes);
  zone_ = text;
}

const std::string& CLogClock::Stamp(int64_t nowMs) {
  // The same millisecond returns the cached text.
  if (nowMs == lastMs_) return text_;
  lastMs_ = nowMs;
  text_ = " ";
  if (offsetMs_) {
    const int64_t size = offsetMs_ < 0 ? -offsetMs_ : offsetMs_;
    text_ += "[";
    // The sign printed is the reverse of the offset's sign, and offsets under a second print "+0".
    // For example, 3723000 ms prints "[-1 h 2 m 3 s]L S".
    text_ += (offsetMs_ < 0 || size < 1000) ? "+" : "-";
    text_ += size < 1000 ? "0" : DurationText(size / 1000);
    text_ += "]L S";
  }
  text_ += "[";
  if (!zone_.empty()) text_ += zone_ + " ";
  const int64_t shown = nowMs + offsetMs_;
  FILETIME utc = FileTimeOfUnixMs(shown), local;
  SYSTEMTIME t = {};
  // If the conversion fails, t stays all zero and the stamp shows zeros.
  if (::FileTimeToLocalFileTime(&utc, &local)) ::FileTimeToSystemTime(&local, &t);
  char when[64];
  std::snprintf(when, sizeof when, "%02d.%02d.%04d %02d:%02d:%02d.%03d]", t.wDay, t.wMonth,
                t.wYear, t.wHour, t.wMinute, t.wSecond, static_cast<int>((shown % 1000 + 1000) % 1000));
  text_ += when;
  return text_;
}

// 25 characters, matching kTooLargeLength.
const char CLog::kTooLarge[] = " ...block is too large...";

CLog::CLog() { SetLineWidth(90); }

CLog::~CLog() { CLog::Close(); }

void CLog::SetLineWidth(uint32_t width) {
  lineWidth_ = width;
  // The fill line starts with one blank, followed by width fill characters.
  fillLine_ = " " + std::string(width, fillChar_);
}

bool CLog::WriteFile(const void* bytes, uint32_t length) {
  return IsOpen() && WriteAll(handle_.Get(), bytes, length);
}

bool CLog::Write(const void* bytes, uint32_t length) {
  if (!IsOpen() || (!bytes && length)) return false;
  // For example, with maxBlock_ 100, a 300-byte write keeps 100 bytes followed by the marker.
  if (maxBlock_ && maxBlock_ < length)
    return WriteFile(bytes, maxBlock_) && WriteFile(kTooLarge, kTooLargeLength);
  return WriteFile(bytes, length);
}

bool CLog::OpenFile() {
  handle_.Reset(::CreateFileW(widePath_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle_.IsValid()) return false;
  LARGE_INTEGER zero = {};
  // Positions at the end so the log is appended to.
  return ::SetFilePointerEx(handle_.Get(), zero, nullptr, FILE_END) != FALSE;
}

bool CLog::Open(const std::wstring& path) {
  if (IsOpen() || path.empty()) return false;
  const std::wstring folder = FolderOf(path);
  // Only the last folder level is created; OpenFile reports the failure if the folder is still
  // missing.
  if (!folder.empty()) ::CreateDirectoryW(folder.c_str(), nullptr);
  widePath_ = path;
  path_ = WideToAnsi(path);
  folder_ = WideToAnsi(folder);
  if (OpenFile()) return true;
  // Reset may overwrite the last error, so the error is saved and restored.
  const DWORD error = ::GetLastError();
  handle_.Reset();
  ::SetLastError(error);
  return false;
}

bool CLog::OpenNarrow(const char* path) { return path && Open(AnsiToWide(path)); }

bool CLog::OpenWide(const wchar_t* path) { return path && Open(path); }

bool CLog::Close() {
  if (!IsOpen()) return false;
  handle_.Reset();
  return true;
}

bool CLog::Rotate() {
  if (!IsOpen() || widePath_.empty()) return false;
  LARGE_INTEGER size = {};
  if (!::GetFileSizeEx(handle_.Get(), &size)) return false;
  // An empty file is kept as it is.
  if (size.QuadPart == 0) return true;
  for (int n = 0; n < 100; ++n) {
    wchar_t suffix[8];
    // The aside names run from ".000" to ".099"; when all are taken, Rotate returns false.
    std::swprintf(suffix, 8, L".%03d", n);
    const std::wstring aside = widePath_ + suffix;
    if (PathExists(aside)) continue;
    // The handle is closed first, because the file is open without delete sharing.
    handle_.Reset();
    if (!::MoveFileW(widePath_.c_str(), aside.c_str())) {
      // Keep writing where we were rather than lose the log.
      OpenFile();
      return false;
    }
    return OpenFile();
  }
  return false;
}

void CLog::SetClock(int64_t offsetMs, int32_t biasSeconds) {
  // The clock is created on first use, here or in WriteHeader.
  if (!clock_) clock_ = std::make_unique<CLogClock>();
  clock_->Set(offsetMs, biasSeconds);
}

bool CLog::WriteHeader(const char* text) {
  if (!IsOpen()) return false;
  if (!clock_) clock_ = std::make_unique<CLogClock>();
  const size_t textLength = text ? std::strlen(text) : 0;
  const std::string& stamp = clock_->Stamp(Now());
  const int64_t wanted =
      static_cast<int64_t>(lineWidth_) - static_cast<int64_t>(stamp.size() + textLength);
  // At least 3 fill characters, even when the text and stamp exceed the width.
  size_t fill = wanted < 3 ? 3 : static_cast<size_t>(wanted);
  // The fill starts with its blank after a text and without it alone.
  const size_t start = textLength ? 0 : 1;
  std::string line(text ? text : "");
  while (fill) {
    // Long fills repeat the fill line. For example, width 90 with 10 characters of text and a
    // 40-character stamp gives a 40-character fill of a blank and 39 '='.
    const size_t piece = std::min(fill, fillLine_.size() - start);
    line.append(fillLine_, start, piece);
    fill -= piece;
  }
  line += stamp;
  line += "\r\n";
  // Goes through the virtual Write, so an enciphered log ciphers the header too.
  return Write(line.data(), static_cast<uint32_t>(line.size()));
}

bool CLog::WriteNumber(int value) {
  char text[24];
  const int length = std::snprintf(text, sizeof text, "%d\r\n", value);
  return Write(text, static_cast<uint32_t>(length));
}

bool CLog::EndBlock() {
  if (!IsOpen()) return false;
  std::string lines;
  for (uint32_t i = 0; i < blankLinesAtBlockEnd_; ++i) lines += "\r\n";
  bool ok = lines.empty() || Write(lines.data(), static_cast<uint32_t>(lines.size()));
  // The flush happens even when no blank lines are configured.
  if (flushAtBlockEnd_) ::FlushFileBuffers(handle_.Get());
  return ok;
}

}  // namespace core
