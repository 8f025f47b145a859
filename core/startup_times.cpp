/*
 * Records start-up stage marks as raw performance-counter readings in a fixed array, and once
 * converts them to milliseconds since process creation and writes them out. Both clocks are tied
 * together at a single moment: MsSinceCreation reads the counter and the system time together, and
 * each mark's time is that moment's milliseconds minus the counter distance back to the mark.
 * Nothing is written unless the environment variable holds a path of at most MAX_PATH characters.
 */
#include "core/startup_times.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "core/file.h"
#include "core/text.h"

namespace core {
namespace {

const size_t kMaxMarks = 48;
// FILETIME counts 100-nanosecond units, so 10000 of them make one millisecond.
const double kFileTimeUnitsPerMs = 10000.0;

struct Mark {
  const wchar_t* name;
  LONGLONG counter;
};

// Written on the UI thread only, during start-up.
Mark g_marks[kMaxMarks];
size_t g_markCount = 0;
// Set before any work is done, so a failed write is never retried.
bool g_written = false;

ULONGLONG Units(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// The system time as finely as the system tells it: the precise clock
// exists from Windows 8 on.
FILETIME PreciseNow() {
  using PreciseProc = void(WINAPI*)(LPFILETIME);
  // Looked up once per process; null on systems without the precise clock, which then use the
  // coarser one.
  static const PreciseProc precise = reinterpret_cast<PreciseProc>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
  FILETIME now;
  if (precise) precise(&now);
  else ::GetSystemTimeAsFileTime(&now);
  return now;
}

// Milliseconds from process creation to now; false when the system does
// not tell the creation time.
bool MsSinceCreation(double* ms, LONGLONG* counterNow) {
  FILETIME created, exited, kernel, user;
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return false;
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  const FILETIME now = PreciseNow();
  *counterNow = counter.QuadPart;
  *ms = static_cast<double>(static_cast<LONGLONG>(Units(now) - Units(created))) / kFileTimeUnitsPerMs;
  return true;
}

std::wstring TimesFileName() {
  wchar_t name[MAX_PATH + 1] = {};
  const DWORD length = ::GetEnvironmentVariableW(kStartupTimesVariable, name, MAX_PATH + 1);
  // The buffer holds MAX_PATH characters plus a zero; a longer value makes the call return the
  // size it needs, above MAX_PATH, and is treated as no file.
  return length > 0 && length <= MAX_PATH ? std::wstring(name, length) : std::wstring();
}

}  // namespace

void MarkStartupStage(const wchar_t* name) {
  // A full array drops the new mark and keeps the earlier ones.
  if (g_markCount == kMaxMarks) return;
  LARGE_INTEGER counter;
  ::QueryPerformanceCounter(&counter);
  g_marks[g_markCount++] = {name, counter.QuadPart};
}

bool WriteStartupTimes() {
  if (g_written) return true;
  g_written = true;
  const std::wstring fileName = TimesFileName();
  if (fileName.empty()) return true;
  double nowMs = 0;
  LONGLONG counterNow = 0;
  LARGE_INTEGER frequency;
  if (!MsSinceCreation(&nowMs, &counterNow) || !::QueryPerformanceFrequency(&frequency))
    return false;
  std::string text;
  for (size_t i = 0; i < g_markCount; ++i) {
    // Seconds of counter distance back to the mark, in milliseconds. With frequency 10,000,000, a
    // distance of 2,500,000 is 250 ms; if nowMs is 400 the line reads 150.00.
    const double before = static_cast<double>(counterNow - g_marks[i].counter) * 1000.0 /
                          static_cast<double>(frequency.QuadPart);
    char ms[32];
    std::snprintf(ms, sizeof ms, "\t%.2f\n", nowMs - before);
    text += WideToUtf8(g_marks[i].name) + ms;
  }
  // CREATE_ALWAYS replaces an existing file, and share mode 0 keeps others out while it is
  // written.
  CFileT<wchar_t> file = OpenFile(fileName, GENERIC_WRITE, 0, CREATE_ALWAYS);
  return file.IsOpen() && WriteAll(file.Get(), text.data(), text.size());
}

}  // namespace core
