// The checker's full file check through the real CCheckerThread.
//   check_bench.exe <installation folder> <update.xml>
// Runs one check to warm the cache, then three timed ones, each to an empty
// download queue; prints the best rate and the peak private memory beyond
// the idle process (the manifest read and parsed once before). Wine 8
// leaves PrivateUsage 0 and gives as PeakPagefileUsage only the current
// PagefileUsage (its private resident bytes), so a second thread samples
// the larger of PrivateUsage and PagefileUsage every millisecond during the
// timed checks; the peak working set is printed beside it.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "core/file.h"
#include "core/messages.h"
#include "tools/bench/bench_measure.h"
#include "update/checker/checker_thread.h"

namespace {

// Private bytes of the process, on Windows and under Wine.
SIZE_T Private() {
  const PROCESS_MEMORY_COUNTERS_EX memory = bench::ProcessMemory();
  return memory.PrivateUsage > memory.PagefileUsage ? memory.PrivateUsage : memory.PagefileUsage;
}

struct Sampler {
  volatile LONG stop = 0;
  SIZE_T peak = 0;
  static DWORD WINAPI Run(void* self) {
    Sampler* sampler = static_cast<Sampler*>(self);
    while (!sampler->stop) {
      const SIZE_T now = Private();
      if (now > sampler->peak) sampler->peak = now;
      ::Sleep(1);
    }
    return 0;
  }
};

// One check to its result; false unless it finished with an empty queue.
bool Check(update::CCheckerThread* checker, HWND window) {
  update::DownloadQueue queue;
  checker->queue = &queue;
  checker->window = window;
  checker->StopCheck();
  checker->Stop(INFINITE);
  if (!checker->Start()) return false;
  LPARAM result = -1;
  MSG msg;
  while (::GetMessageW(&msg, window, 0, 0) > 0) {
    if (msg.message != core::eWindowsMessage_CheckThreadResult) continue;
    if (msg.lParam != 2) {
      result = msg.lParam;
      break;
    }
    checker->Go();
  }
  checker->Stop(INFINITE);
  if (result != 0 || !queue.empty())
    std::fprintf(stderr, "check ended with %d, %u items queued, first %s\n",
                 static_cast<int>(result), static_cast<unsigned>(queue.size()),
                 queue.empty() ? "-" : queue.front().name.c_str());
  return result == 0 && queue.empty();
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: check_bench.exe <installation folder> <update.xml>\n");
    return 2;
  }
  update::CCheckerThread checker;
  checker.installDir = argv[1];
  checker.language = "en";
  if (!core::ReadWholeFile(argv[2], checker.newManifestText)) {
    std::fprintf(stderr, "cannot read the manifest\n");
    return 1;
  }
  HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
  // The first check warms the cache and leaves the parsed tables in place,
  // as an idle launcher holds them.
  if (!Check(&checker, window)) return 1;
  unsigned long long bytes = 0;
  for (const auto& file : checker.model.newFiles) bytes += file.second.size;
  const SIZE_T idle = Private();
  const SIZE_T idleWorkingSet = bench::ProcessMemory().WorkingSetSize;
  Sampler sampler;
  sampler.peak = idle;
  HANDLE sampling = ::CreateThread(nullptr, 0, &Sampler::Run, &sampler, 0, nullptr);
  double best = 0;
  for (int run = 0; run < 3; ++run) {
    const double start = bench::Seconds();
    if (!Check(&checker, window)) return 1;
    const double elapsed = bench::Seconds() - start;
    if (run == 0 || elapsed < best) best = elapsed;
  }
  sampler.stop = 1;
  ::WaitForSingleObject(sampling, INFINITE);
  ::CloseHandle(sampling);
  const PROCESS_MEMORY_COUNTERS_EX memory = bench::ProcessMemory();
  const SIZE_T peak = sampler.peak > memory.PeakPagefileUsage ? sampler.peak
                                                              : memory.PeakPagefileUsage;
  std::printf("checker: %u files, %.3f GB in %.3f s (best of 3): %.2f GB/s\n",
              static_cast<unsigned>(checker.model.newFiles.size()), bytes / 1e9, best,
              bytes / 1e9 / best);
  std::printf("private memory: idle %.1f MiB, peak %.1f MiB, peak beyond idle %.1f MiB; "
              "working set: idle %.1f MiB, process peak %.1f MiB\n",
              idle / 1048576.0, peak / 1048576.0, static_cast<double>(peak - idle) / 1048576.0,
              idleWorkingSet / 1048576.0, memory.PeakWorkingSetSize / 1048576.0);
  ::DestroyWindow(window);
  return 0;
}
