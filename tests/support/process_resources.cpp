/*
 * Reads a process's resource figures from outside it and reports how they grow across samples.
 * ReadProcessResources opens the process and counts its entries in the system handle list, the
 * live entries of the GDI table its PEB points at, and its windows. It also sums its committed
 * private memory, then drops the reading if the process is no longer running. Slope fits a
 * least-squares line to the readings by index. DescribeSlopes applies it to each figure, producing
 * a text line and a campaign report entry for each.
 */
#include "support/process_resources.h"

#include <winternl.h>

#include <cstddef>
#include <cstdio>
#include <functional>

#include "core/handle.h"
#include "support/campaign.h"

namespace test {
namespace {

// The system handle list's entry (information class 16).
struct HandleEntry {
  // Only ownerId is read; CountHandles matches it against the process id.
  ULONG ownerId;
  BYTE objectType;
  BYTE flags;
  USHORT value;
  PVOID object;
  ULONG access;
};
struct HandleList {
  ULONG count;
  // Declared with one element; the query writes count entries one after another in the buffer.
  HandleEntry entries[1];
};
const SYSTEM_INFORMATION_CLASS kSystemHandleInformation = static_cast<SYSTEM_INFORMATION_CLASS>(16);
// The status that makes CountHandles grow the buffer and ask again.
const NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004);

bool CountHandles(DWORD processId, uint32_t* count) {
  // Starts at 1 MiB and doubles on each length mismatch: 2, 4, up to 64 MiB. A mismatch at 64 MiB
  // ends the loop, and status != 0 then returns false.
  std::vector<BYTE> buffer(1 << 20);
  NTSTATUS status;
  ULONG needed = 0;
  while ((status = ::NtQuerySystemInformation(kSystemHandleInformation, buffer.data(),
                                              static_cast<ULONG>(buffer.size()), &needed)) ==
             kInfoLengthMismatch &&
         buffer.size() < (64u << 20))
    buffer.resize(buffer.size() * 2);
  if (status != 0) return false;
  const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
  *count = 0;
  // Every handle the process owns counts, whatever its object type.
  for (ULONG i = 0; i < list->count; ++i)
    if (list->entries[i].ownerId == processId) ++*count;
  return true;
}

// An entry of the GDI handle table the process's PEB points at; a live
// object has a type.
struct GdiEntry {
  UINT64 object;
  ULONG owner;
  USHORT instance;
  UCHAR type;
  UCHAR loaderType;
  UINT64 userData;
};
// The whole table is read at once: 65536 entries of 24 bytes each (16 bytes of fields, padded to
// 8, plus the 8-byte userData), which is 1.5 MiB.
const size_t kGdiEntries = 0x10000;
// Where the PEB of a process of this build's pointer size keeps the table.
const size_t kGdiTableOffset = sizeof(void*) == 8 ? 0xF8 : 0x94;

bool CountGdiObjects(HANDLE process, uint32_t* count) {
  PROCESS_BASIC_INFORMATION basic = {};
  // The PEB address comes from ProcessBasicInformation.
  if (::NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic,
                                  nullptr) != 0)
    return false;
  void* table = nullptr;
  SIZE_T read = 0;
  // Reads the table pointer stored at the PEB address plus kGdiTableOffset. A failed read or a
  // null pointer counts as failure.
  if (!::ReadProcessMemory(process, static_cast<BYTE*>(static_cast<void*>(basic.PebBaseAddress)) +
                                        kGdiTableOffset,
                           &table, sizeof table, &read) ||
      !table)
    return false;
  std::vector<GdiEntry> entries(kGdiEntries);
  // One read covers the whole table; if any part of it cannot be read, nothing is counted.
  if (!::ReadProcessMemory(process, table, entries.data(), entries.size() * sizeof(GdiEntry),
                           &read))
    return false;
  *count = 0;
  for (const GdiEntry& entry : entries)
    if (entry.type) ++*count;
  return true;
}

// Shared between the two enumeration callbacks through their LPARAM.
struct WindowCount {
  DWORD processId;
  uint32_t count;
};

// Counts a descendant only when the process owns it, so another process's child under one of its
// windows is left out.
BOOL CALLBACK CountChild(HWND window, LPARAM param) {
  auto* counting = reinterpret_cast<WindowCount*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner == counting->processId) ++counting->count;
  return TRUE;
}

// A window of another process is skipped together with its descendants. For an owned window, the
// window and its owned descendants are counted.
BOOL CALLBACK CountTopLevel(HWND window, LPARAM param) {
  auto* counting = reinterpret_cast<WindowCount*>(param);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != counting->processId) return TRUE;
  ++counting->count;
  ::EnumChildWindows(window, CountChild, param);
  return TRUE;
}

uint32_t CountWindows(DWORD processId) {
  WindowCount counting = {processId, 0};
  ::EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&counting));
  // EnumWindows does not return message-only windows, so they are walked one after another with
  // FindWindowExW under HWND_MESSAGE. Each goes through the same callback, so its children count
  // too.
  for (HWND window = nullptr;
       (window = ::FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr)) != nullptr;)
    CountTopLevel(window, reinterpret_cast<LPARAM>(&counting));
  return counting.count;
}

// Walks the address space region by region, starting at address zero.
bool SumPrivateMemory(HANDLE process, uint64_t* bytes) {
  *bytes = 0;
  MEMORY_BASIC_INFORMATION region = {};
  const BYTE* at = nullptr;
  size_t regions = 0;
  while (::VirtualQueryEx(process, at, &region, sizeof region) == sizeof region) {
    // Only committed private pages count; reserved pages and image or mapped regions are left out.
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) *bytes += region.RegionSize;
    const BYTE* next = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
    // Stops when the next address does not advance (a wrap at the top of the address space) or
    // after a million regions, which bounds the loop.
    if (next <= at || ++regions > 1000000) break;
    at = next;
  }
  // False only when not even the first region could be queried.
  return regions > 0;
}

}  // namespace

// PROCESS_QUERY_INFORMATION serves NtQueryInformationProcess, VirtualQueryEx and
// GetExitCodeProcess; PROCESS_VM_READ serves ReadProcessMemory.
bool ReadProcessResources(DWORD processId, ProcessResources* resources) {
  core::CScopedHandle process(
      ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
  if (!process.IsValid()) return false;
  // The figures are gathered in a local, so *resources changes only when the whole reading
  // succeeds.
  ProcessResources read;
  if (!CountHandles(processId, &read.handles) || !CountGdiObjects(process.Get(), &read.gdiObjects) ||
      !SumPrivateMemory(process.Get(), &read.privateBytes))
    return false;
  // Counting windows has no failure case.
  read.windows = CountWindows(processId);
  // Still running once read: a process that ended midway gave nothing true.
  DWORD code = 0;
  if (!::GetExitCodeProcess(process.Get(), &code) || code != STILL_ACTIVE) return false;
  *resources = read;
  return true;
}

// x is the index 0..n-1, so its mean is (n-1)/2. For 10, 12, 14, meanX is 1, meanY 12, covariance
// (-1)(-2)+0+(1)(2)=4 and variance 2, so the slope is 2. Fewer than two values give 0, which
// avoids dividing by a zero variance.
double Slope(const std::vector<double>& values) {
  const size_t n = values.size();
  if (n < 2) return 0;
  double meanX = (n - 1) / 2.0, meanY = 0;
  for (double v : values) meanY += v / n;
  double covariance = 0, variance = 0;
  for (size_t i = 0; i < n; ++i) {
    covariance += (i - meanX) * (values[i] - meanY);
    variance += (i - meanX) * (i - meanX);
  }
  return covariance / variance;
}

// Each figure is read by a lambda, so one loop serves all four; private memory is reported in KiB.
std::string DescribeSlopes(const std::string& name, const std::vector<ProcessResources>& samples) {
  struct Figure {
    const char* name;
    std::function<double(const ProcessResources&)> value;
  };
  const Figure figures[] = {
      {"handles", [](const ProcessResources& r) { return double(r.handles); }},
      {"gdi", [](const ProcessResources& r) { return double(r.gdiObjects); }},
      {"windows", [](const ProcessResources& r) { return double(r.windows); }},
      {"private_kib", [](const ProcessResources& r) { return r.privateBytes / 1024.0; }},
  };
  std::string text;
  for (const Figure& figure : figures) {
    std::vector<double> values;
    for (const ProcessResources& sample : samples) values.push_back(figure.value(sample));
    // With no samples, a figure produces neither a line nor a report entry.
    if (values.empty()) continue;
    char line[160];
    // For name "s" this gives, for example, "s handles: 120 to 124, slope 0.400 per step". Text
    // beyond the 160-byte buffer is cut off.
    std::snprintf(line, sizeof line, "%s %s: %.0f to %.0f, slope %.3f per step\n", name.c_str(),
                  figure.name, values.front(), values.back(), Slope(values));
    text += line;
    std::snprintf(line, sizeof line, "%.3f", Slope(values));
    // Reported under "<name>.handles" and the like, with the slope written to three decimals.
    CampaignReport(name + "." + figure.name, line);
  }
  return text;
}

}  // namespace test
