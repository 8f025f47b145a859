// Clock and memory counters shared by the benchmarks.
#pragma once

#include <windows.h>
#include <psapi.h>

namespace bench {

// Seconds since an arbitrary start, from the performance counter.
inline double Seconds() {
  LARGE_INTEGER now, frequency;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The memory counters of this process. Under Wine PrivateUsage reads 0 and
// PagefileUsage stands for the private bytes.
inline PROCESS_MEMORY_COUNTERS_EX ProcessMemory() {
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  ::K32GetProcessMemoryInfo(::GetCurrentProcess(),
                            reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
  return memory;
}

}  // namespace bench
