/*
 * Keeps the launcher's text log. ChooseLauncherLogName first moves the .log files beside the
 * executable into the newest dated folder under "logs", then picks a time-stamped name that is not
 * taken. CLogImplW opens that file and empties it. Every write then goes through Emit, which
 * applies the mute, UTF-8 or UTF-16 output, and the optional flush.
 */
#include "core/log/launcher_log.h"

#include <cstdio>

#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"

namespace core {
namespace {

std::wstring LocalTimeText() {
  SYSTEMTIME t;
  ::GetLocalTime(&t);
  wchar_t text[64];
  // Day first, then month and year.
  std::swprintf(text, 64, L"%d/%d/%d -- %02d:%02d:%02d", t.wDay, t.wMonth, t.wYear, t.wHour,
                t.wMinute, t.wSecond);
  return text;
}

// The date and time at the start of a "logs" folder name, "%04d%02d%02d_%02d%02d%02d.",
// as a comparable file time; false when the name does not start so.
bool DatedFolderTime(const wchar_t* name, ULONGLONG* when) {
  // Characters 0-7 and 9-14 must be digits, with '_' at 8 and '.' at 15, so the scan below sees
  // fixed widths.
  for (int i = 0; i < 15; ++i)
    if (i == 8 ? name[i] != L'_' : (name[i] < L'0' || name[i] > L'9')) return false;
  if (name[15] != L'.') return false;
  SYSTEMTIME t = {};
  int consumed = 0;
  unsigned y, mo, d, h, mi, s;
  // %n records how far the scan got; 16 confirms every field used its full width and the dot was
  // matched.
  if (std::swscanf(name, L"%4u%2u%2u_%2u%2u%2u.%n", &y, &mo, &d, &h, &mi, &s, &consumed) != 6 ||
      consumed != 16)
    return false;
  t.wYear = static_cast<WORD>(y); t.wMonth = static_cast<WORD>(mo); t.wDay = static_cast<WORD>(d);
  t.wHour = static_cast<WORD>(h); t.wMinute = static_cast<WORD>(mi); t.wSecond = static_cast<WORD>(s);
  FILETIME ft;
  // Impossible values such as month 13 are rejected here.
  if (!::SystemTimeToFileTime(&t, &ft)) return false;
  *when = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return true;
}

// Calls visit(found) for every entry matching pattern.
template <typename Visit>
void ForEachEntry(const std::wstring& pattern, Visit visit) {
  WIN32_FIND_DATAW found;
  CScopedFindHandle search(::FindFirstFileW(pattern.c_str(), &found));
  if (!search.IsValid()) return;
  // The entry returned by FindFirstFileW is visited first; the handle is closed when search goes
  // out of scope.
  do visit(found);
  while (::FindNextFileW(search.Get(), &found));
}

}  // namespace

void MoveOlderLogs(const std::wstring& folder) {
  const std::wstring logs = folder + L"logs\\";
  std::wstring newest;
  ULONGLONG newestTime = 0;
  ForEachEntry(logs + L"*", [&](const WIN32_FIND_DATAW& found) {
    ULONGLONG when = 0;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
        !DatedFolderTime(found.cFileName, &when))
      return;
    // The newest is chosen by parsed time, not by name order; on a tie the first one found stays.
    if (newest.empty() || when > newestTime) {
      newest = found.cFileName;
      newestTime = when;
    }
  });
  if (newest.empty()) return;
  // The prefix is logs\<folder>\<text after the folder's last dot>. For example, a folder ending
  // ".Run" turns "app.log" into "Run.app.log".
  const std::wstring target = logs + newest + L"\\" + newest.substr(newest.rfind(L'.') + 1) + L".";

  ForEachEntry(folder + L"*.log", [&](const WIN32_FIND_DATAW& found) {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return;
    const std::wstring name = found.cFileName;
    const std::wstring base = name.substr(0, name.rfind(L'.'));
    // Tries the plain name, then (1) to (99); when all are taken the file stays where it is.
    for (int n = 0; n < 100; ++n) {
      wchar_t suffix[16] = L"";
      if (n) std::swprintf(suffix, 16, L"(%d)", n);
      const std::wstring destination = target + base + suffix + L".log";
      if (PathExists(destination)) continue;
      ::MoveFileW((folder + name).c_str(), destination.c_str());
      return;
    }
  });
}

std::wstring TitleLine(const std::wstring& text) {
  // Text of more than 75 characters cannot be centred in 80, so it gets a short frame instead.
  if (text.size() + 4 > 79) return L"=== " + text + L" ===";
  std::wstring line(80, L'=');
  // For 10 characters the blank goes at index 34, the text fills 35-44 and a blank sits at 45,
  // still 80 wide.
  size_t blank = (78 - text.size()) / 2;
  line[blank] = L' ';
  line.replace(blank + 1, text.size(), text);
  line[blank + 1 + text.size()] = L' ';
  return line;
}

std::wstring ChooseLauncherLogName(const std::wstring& exePath, const SYSTEMTIME& now) {
  size_t slash = exePath.find_last_of(L'\\');
  // A bare file name moves nothing and gets a fixed name.
  if (slash == std::wstring::npos) return exePath + L".log";
  std::wstring folder = exePath.substr(0, slash + 1), name = exePath.substr(slash + 1);
  MoveOlderLogs(folder);
  std::wstring candidate;
  for (int n = 0; n < 100; ++n) {
    wchar_t suffix[16] = L"";
    if (n) std::swprintf(suffix, 16, L"_%d", n);
    wchar_t stamp[64];
    std::swprintf(stamp, 64, L"%04d%02d%02d_%02d%02d%02d", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    // For example, the second try gives "<stamp>_1.<exe name>.log".
    candidate = folder + stamp + suffix + L"." + name + L".log";
    if (!PathExists(candidate)) break;
  }
  return candidate;
}

bool CLogImplW::Open(const wchar_t* path) {
  // An already open log is not reopened.
  if (!path || file_.IsOpen()) return false;
  // OPEN_ALWAYS followed by Truncate discards any earlier content.
  file_ = OpenFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS);
  if (!file_.IsOpen()) return false;
  return Truncate();
}

bool CLogImplW::Truncate() {
  if (!IsOpen()) return false;
  LARGE_INTEGER zero = {};
  return ::SetFilePointerEx(file_.Get(), zero, nullptr, FILE_BEGIN) &&
         ::SetEndOfFile(file_.Get());
}

bool CLogImplW::Emit(const std::wstring& text) {
  if (!IsOpen()) return false;
  // A muted log reports success without writing.
  if (muted_) return true;
  bool ok;
  if (utf8_) {
    std::string bytes = WideToUtf8(text);
    ok = WriteAll(file_.Get(), bytes.data(), bytes.size());
  } else {
    // UTF-16 code units go out as they are, with no byte order mark.
    ok = WriteAll(file_.Get(), text.data(), text.size() * sizeof(wchar_t));
  }
  if (ok && flushEachWrite_) ::FlushFileBuffers(file_.Get());
  return ok;
}

bool CLogImplW::WriteTitle(const std::wstring& text, bool newLine) {
  return Emit(TitleLine(text) + (newLine ? L"\r\n" : L""));
}

bool CLogImplW::WriteSeparator() { return Emit(std::wstring(80, L'=') + L"\r\n"); }

bool CLogImplW::WriteLine(const std::wstring& text, bool newLine) {
  return Emit(newLine ? text + L"\r\n" : text);
}

bool CLogImplW::WriteTimePrefix() { return Emit(LocalTimeText() + L"  :"); }

bool CLogImplW::WriteDateTitle() { return WriteTitle(LocalTimeText(), true); }

bool CLogImplW::WriteBlankLines(int count) {
  // Only 1 to 10 lines are accepted; anything else writes nothing.
  if (count < 1 || count > 10) return false;
  std::wstring lines;
  for (int i = 0; i < count; ++i) lines += L"\r\n";
  return Emit(lines);
}

bool CLogImplW::SetMuted(bool muted) {
  // Returns whether the call changed the state.
  bool changed = muted_ != muted;
  muted_ = muted;
  return changed;
}

bool CLogImplW::WriteRaw(size_t byteCount, const wchar_t* text) {
  if (!text) return false;
  // In UTF-8 mode the whole null-terminated text is converted and byteCount plays no part.
  if (utf8_) return Emit(text);
  if (!IsOpen()) return false;
  if (muted_) return true;
  // In UTF-16 mode exactly byteCount bytes are written from text.
  return WriteAll(file_.Get(), text, byteCount);
}

}  // namespace core
