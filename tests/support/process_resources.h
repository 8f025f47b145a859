// What a process holds, read from outside it, for tests that show a long
// session keeps it flat. Wine answers neither GetProcessHandleCount nor
// GetGuiResources nor the private bytes of GetProcessMemoryInfo, so each
// figure is read where Wine keeps it: the system's handle list, the
// process's own GDI handle table (its PEB names it), its top-level and
// child windows, and its committed private memory region by region.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct ProcessResources {
  uint32_t handles = 0;       // kernel handles
  uint32_t gdiObjects = 0;    // live entries of its GDI handle table
  uint32_t windows = 0;       // its windows, message-only ones included
  uint64_t privateBytes = 0;  // committed private memory
};

// Reads the figures of the process with that id; false when it cannot be
// opened or read (it may have ended).
bool ReadProcessResources(DWORD processId, ProcessResources* resources);

// The least-squares slope of values over their index: the growth per step.
double Slope(const std::vector<double>& values);

// One line per figure: its first and last reading and its slope per step,
// and each slope into the campaign report as "<name>.<figure>".
std::string DescribeSlopes(const std::string& name, const std::vector<ProcessResources>& samples);

}  // namespace test
