// The start-up stamps: written only where the environment says, one line
// per stage in the order marked, each a time since the process was made.
#include "core/startup_times.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

// The process's age in milliseconds.
double ProcessAgeMs() {
  FILETIME created, exited, kernel, user, now;
  ::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user);
  ::GetSystemTimeAsFileTime(&now);
  const auto units = [](const FILETIME& t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return (units(now) - units(created)) / 10000.0;
}

// The one test that writes: a process writes its stamps once.
TEST(StartupTimes, StagesAreWrittenInOrderAsTimesSinceTheProcessWasMade) {
  test::TempFolder temp;
  const std::wstring file = temp / L"stages.txt";
  ASSERT_TRUE(::SetEnvironmentVariableW(core::kStartupTimesVariable, file.c_str()));
  core::MarkStartupStage(L"first stage");
  ::Sleep(20);
  core::MarkStartupStage(L"second stage");
  const double before = ProcessAgeMs();
  EXPECT_TRUE(core::WriteStartupTimes());
  ::SetEnvironmentVariableW(core::kStartupTimesVariable, nullptr);

  std::istringstream lines(test::ReadFileBytes(file));
  std::vector<std::string> names;
  std::vector<double> ends;
  std::string line;
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    ASSERT_NE(std::string::npos, tab) << line;
    names.push_back(line.substr(0, tab));
    ends.push_back(std::atof(line.c_str() + tab + 1));
  }
  ASSERT_EQ((std::vector<std::string>{"first stage", "second stage"}), names);
  EXPECT_GT(ends[0], 0.0);
  EXPECT_GE(ends[1] - ends[0], 15.0);
  // Clocks of two kinds meet here: allow their ticks.
  EXPECT_LE(ends[1], before + 20.0);

  // Later calls leave the file as it is.
  ASSERT_TRUE(test::WriteFileBytes(file, "kept"));
  ::SetEnvironmentVariableW(core::kStartupTimesVariable, file.c_str());
  EXPECT_TRUE(core::WriteStartupTimes());
  ::SetEnvironmentVariableW(core::kStartupTimesVariable, nullptr);
  EXPECT_EQ("kept", test::ReadFileBytes(file));
}

}  // namespace
