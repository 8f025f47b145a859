// Time from process start to the first painted window, and the working set
// then, for Launcher.exe (its first step from the shipped theme) next to a
// plain program that shows an empty dialog, in the same run.
//   paint_bench.exe <Launcher.exe> <EmptyDialog.exe> <working folder> [runs]
// A window counts as painted when it is visible and its thread has answered
// a message sent after that: both programs paint with UpdateWindow right
// after showing the window, before their message loop runs.
// The launcher also writes the time stamps of its start-up stages to a file
// the bench names for it; the bench prints the median of each stage.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/handle.h"
#include "core/startup_times.h"
#include "core/text.h"
#include "tools/bench/bench_measure.h"

namespace {

const DWORD kPollMs = 1;
const double kGiveUpSeconds = 30.0;
const UINT kAnswerTimeoutMs = 5000;

// A stage's name and its end in milliseconds since process creation.
using Stages = std::vector<std::pair<std::string, double>>;

struct Sample {
  double seconds = 0;
  SIZE_T workingSet = 0;
  SIZE_T privateBytes = 0;
  Stages stages;
};

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindVisible(HWND window, LPARAM context) {
  auto* search = reinterpret_cast<Search*>(context);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  if (owner != search->processId || !::IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// The stages the launcher wrote to file, in its order; empty when none.
Stages ReadStages(const std::wstring& file) {
  Stages stages;
  std::ifstream in(core::WideToUtf8(file));
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    stages.emplace_back(line.substr(0, tab), std::atof(line.c_str() + tab + 1));
  }
  return stages;
}

// Starts program in folder and waits for its first painted window; false
// when it never shows one. With timesFile the program is asked to write its
// start-up stages there, and they are read into the sample.
bool Measure(const std::wstring& program, const std::wstring& folder, const std::wstring& timesFile,
             Sample* sample) {
  if (!timesFile.empty()) ::DeleteFileW(timesFile.c_str());
  ::SetEnvironmentVariableW(core::kStartupTimesVariable,
                            timesFile.empty() ? nullptr : timesFile.c_str());
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started = {};
  const double start = bench::Seconds();
  if (!::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.c_str(), &startup, &started))
    return false;
  core::CScopedProcessInformation process(started);
  Search search = {process.ProcessId(), nullptr};
  while (!search.found && bench::Seconds() - start < kGiveUpSeconds) {
    ::EnumWindows(&FindVisible, reinterpret_cast<LPARAM>(&search));
    if (!search.found) ::Sleep(kPollMs);
  }
  DWORD_PTR answer = 0;
  const bool painted = search.found && ::SendMessageTimeoutW(search.found, WM_NULL, 0, 0, SMTO_NORMAL,
                                                             kAnswerTimeoutMs, &answer);
  sample->seconds = bench::Seconds() - start;
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof(memory);
  ::K32GetProcessMemoryInfo(process.Process(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                            sizeof(memory));
  sample->workingSet = memory.WorkingSetSize;
  sample->privateBytes = memory.PagefileUsage;
  ::TerminateProcess(process.Process(), 0);
  ::WaitForSingleObject(process.Process(), 10000);
  if (!timesFile.empty()) sample->stages = ReadStages(timesFile);
  return painted;
}

double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Each stage of the launcher's start-up: the median of its end since
// process creation, the median of its own length and its shortest length,
// in the first run's order. Runs that wrote no stage (or other ones) are
// left out.
void ReportStages(const std::vector<Sample>& samples) {
  const Stages* order = nullptr;
  for (const Sample& s : samples)
    if (!s.stages.empty()) order = &s.stages;
  if (!order) {
    std::wprintf(L"  (the launcher wrote no start-up stages)\n");
    return;
  }
  std::wprintf(L"  %-28ls %10ls %10ls %10ls\n", L"stage", L"ends at", L"takes", L"at best");
  for (size_t i = 0; i < order->size(); ++i) {
    std::vector<double> ends, lengths;
    for (const Sample& s : samples) {
      if (s.stages.size() != order->size() || s.stages[i].first != (*order)[i].first) continue;
      ends.push_back(s.stages[i].second);
      lengths.push_back(s.stages[i].second - (i ? s.stages[i - 1].second : 0.0));
    }
    std::wprintf(L"  %-28ls %7.1f ms %7.1f ms %7.1f ms\n",
                 core::Utf8ToWide((*order)[i].first).c_str(), MedianOf(ends), MedianOf(lengths),
                 lengths.empty() ? 0.0 : *std::min_element(lengths.begin(), lengths.end()));
  }
}

Sample Median(std::vector<Sample> samples) {
  std::sort(samples.begin(), samples.end(),
            [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
  return samples[samples.size() / 2];
}

void Report(const wchar_t* name, const std::vector<Sample>& samples) {
  const Sample median = Median(samples);
  double best = samples[0].seconds;
  for (const Sample& s : samples) best = std::min(best, s.seconds);
  std::wprintf(L"%-14ls first paint: median %7.1f ms, best %7.1f ms; working set %6.1f MiB, "
               L"private %6.1f MiB (%zu runs)\n",
               name, median.seconds * 1000, best * 1000, median.workingSet / 1048576.0,
               median.privateBytes / 1048576.0, samples.size());
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fwprintf(stderr, L"usage: paint_bench.exe <Launcher.exe> <EmptyDialog.exe> <folder> [runs]\n");
    return 2;
  }
  const int runs = argc > 4 ? std::max(1, _wtoi(argv[4])) : 7;
  std::vector<Sample> launcher, empty;
  const std::wstring timesFile = std::wstring(argv[3]) + L"\\startup_times.txt";
  // One unmeasured start of each warms the file cache and Wine's server.
  Sample warm;
  Measure(argv[1], argv[3], timesFile, &warm);
  Measure(argv[2], argv[3], std::wstring(), &warm);
  for (int i = 0; i < runs; ++i) {
    Sample sample;
    if (!Measure(argv[1], argv[3], timesFile, &sample)) {
      std::fwprintf(stderr, L"Launcher.exe showed no window\n");
      return 1;
    }
    launcher.push_back(sample);
    sample = Sample();
    if (!Measure(argv[2], argv[3], std::wstring(), &sample)) {
      std::fwprintf(stderr, L"the empty dialog showed no window\n");
      return 1;
    }
    empty.push_back(sample);
  }
  Report(L"Launcher.exe", launcher);
  ReportStages(launcher);
  Report(L"empty dialog", empty);
  return 0;
}
