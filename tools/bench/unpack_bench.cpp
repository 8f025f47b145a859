// Memory and speed of installing one large pack as the update run does it:
// the pack's bytes go to CUnpackerThread::AddFilePart in the downloader's
// blocks, then a package task unpacks it into a folder.
//   unpack_bench.exe <pack> <part file> <install folder> [block KiB]
// Prints the peak private memory above the idle process (sampled
// PrivateUsage and the system's PeakPagefileUsage) and the MB/s of both
// steps.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/messages.h"
#include "tools/bench/bench_measure.h"
#include "update/unpacker/unpacker_thread.h"

namespace {

// The largest private usage and commit seen by Sample (Wine leaves
// PrivateUsage 0 and counts private commit in PagefileUsage).
SIZE_T g_peakPrivate = 0;
SIZE_T g_peakCommit = 0;

void Sample() {
  const PROCESS_MEMORY_COUNTERS_EX now = bench::ProcessMemory();
  if (now.PrivateUsage > g_peakPrivate) g_peakPrivate = now.PrivateUsage;
  if (now.PagefileUsage > g_peakCommit) g_peakCommit = now.PagefileUsage;
}

double Above(SIZE_T value, SIZE_T base) {
  return value > base ? static_cast<double>(value - base) / (1024.0 * 1024.0) : 0.0;
}

double Mb(double bytes) { return bytes / (1024.0 * 1024.0); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: unpack_bench.exe <pack> <part file> <install folder> [block KiB]\n");
    return 2;
  }
  const std::wstring pack = argv[1];
  const std::wstring part = argv[2];
  const std::wstring install = argv[3];
  const DWORD block = (argc > 4 ? static_cast<DWORD>(_wtoi(argv[4])) : 1024) * 1024;
  HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
  if (!window || block == 0) return 1;
  ::DeleteFileW(part.c_str());
  const PROCESS_MEMORY_COUNTERS_EX idle = bench::ProcessMemory();
  Sample();

  int result = 1;
  {
    update::CUnpackerThread unpacker;
    // The downloader's side: blocks as they arrive.
    core::CFileT<wchar_t> source = core::OpenFile(pack, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!source.IsOpen()) {
      std::fprintf(stderr, "cannot open the pack\n");
      return 1;
    }
    std::vector<char> buffer(block);
    double fed = 0;
    const double feedStart = bench::Seconds();
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(source.Get(), buffer.data(), block, &got, nullptr) || got == 0) break;
      if (!unpacker.AddFilePart(part, buffer.data(), got)) {
        std::fprintf(stderr, "AddFilePart refused a block\n");
        return 1;
      }
      fed += got;
      Sample();
    }
    const double feedSeconds = bench::Seconds() - feedStart;
    unpacker.MarkComplete(part);

    // The unpacker's side: one package task.
    unpacker.Prepare(window, install, false, true);
    unpacker.AddPackageTask(part);
    unpacker.RequestFinish();
    const double unpackStart = bench::Seconds();
    if (!unpacker.Start()) return 1;
    LPARAM outcome = -1;
    unsigned progressMessages = 0;
    while (outcome < 0) {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      Sample();
      MSG msg;
      while (::PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
        if (msg.message == core::eWindowsMessage_UnpackProgress) ++progressMessages;
        if (msg.message == core::eWindowsMessage_UnpackThreadResult) outcome = msg.lParam;
      }
    }
    const double unpackSeconds = bench::Seconds() - unpackStart;
    Sample();
    const PROCESS_MEMORY_COUNTERS_EX end = bench::ProcessMemory();
    std::printf("pack %.1f MiB fed in %.0f KiB blocks: %.2f s, %.1f MB/s\n", Mb(fed),
                block / 1024.0, feedSeconds, fed / 1e6 / feedSeconds);
    std::printf("unpacked: result %d%s%ls, %.2f s, %.1f MB/s of pack, %u progress messages\n",
                static_cast<int>(outcome), outcome ? " " : "", unpacker.ErrorText().c_str(),
                unpackSeconds, fed / 1e6 / unpackSeconds, progressMessages);
    std::printf("idle: PrivateUsage %.1f MiB, PagefileUsage %.1f MiB, working set %.1f MiB\n",
                Mb(static_cast<double>(idle.PrivateUsage)),
                Mb(static_cast<double>(idle.PagefileUsage)),
                Mb(static_cast<double>(idle.WorkingSetSize)));
    std::printf("peak above idle: PrivateUsage %.1f MiB (sampled), PagefileUsage %.1f MiB "
                "(sampled), PeakPagefileUsage %.1f MiB, PeakWorkingSetSize %.1f MiB\n",
                Above(g_peakPrivate, idle.PrivateUsage), Above(g_peakCommit, idle.PagefileUsage),
                Above(end.PeakPagefileUsage, idle.PagefileUsage),
                Above(end.PeakWorkingSetSize, idle.WorkingSetSize));
    result = outcome == 0 ? 0 : 1;
    unpacker.StopUnpack();
    unpacker.Stop(INFINITE);
  }
  ::DestroyWindow(window);
  return result;
}
