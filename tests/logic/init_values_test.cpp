/*
 * Checks pure helpers for the launcher's start values against tables of cases. The helpers cover
 * the client window number read from an argument, the split of a set-long-name argument into
 * folder and rest, the form size for each run mode, the package address chosen by system version,
 * product type and processor, and the user agent header line. Each table runs in a loop with its
 * input in the trace or message, so a failure names the case.
 */
#include "logic/init_values.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "core/run_mode.h"

namespace {

using namespace logic;

// The number ends at the first blank. A leading blank or a non-number gives 0, and a negative
// number is kept. The large value is expected after the same conversion to intptr_t, so the
// expectation follows the pointer width of the build.
TEST(InitValues, ClientWindowIsTheNumberBeforeTheFirstBlank) {
  const struct {
    const wchar_t* argument;
    intptr_t window;
  } cases[] = {
      {L"1234", 1234},
      {L"1234 /skiptest", 1234},
      {L"-1", -1},
      {L"4294967295", static_cast<intptr_t>(static_cast<long long>(4294967295LL))},
      {L"", 0},
      {L"window", 0},
      {L" 77", 0},  // the number must come first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "argument: \"" << c.argument << "\"");
    // The window handle is turned back into a number so it can be compared with the table.
    EXPECT_EQ(c.window, reinterpret_cast<intptr_t>(ClientWindowFromArgument(c.argument)));
  }
}

// The folder is the text inside the first pair of quotes. The rest starts at the next quote after
// it: right after it in the second case, and empty when no quote follows, as in the third. An
// unquoted argument gives nothing, and a missing closing quote makes everything after the opening
// quote the folder.
TEST(InitValues, SetLongNameArgumentSplitsTheFolderFromTheRest) {
  const struct {
    const wchar_t* argument;
    const wchar_t* folder;
    const wchar_t* rest;
  } cases[] = {
      {L"\"C:\\Games\\Old\" \"C:\\Games\\New\" \"old\" \"Old Game\" \"\" \"Old\" 7",
       L"C:\\Games\\Old", L"\"C:\\Games\\New\" \"old\" \"Old Game\" \"\" \"Old\" 7"},
      {L"\"C:\\A\"\"B\" 0", L"C:\\A", L"\"B\" 0"},
      {L"\"C:\\A\" 0", L"C:\\A", L""},
      {L"\"C:\\A", L"C:\\A", L""},  // no closing quote
      {L"C:\\A", L"", L""},
      {L"", L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "argument: " << c.argument);
    SetLongNameArgument parts = SplitSetLongNameArgument(c.argument);
    EXPECT_EQ(c.folder, parts.installFolder);
    EXPECT_EQ(c.rest, parts.rest);
  }
}

// Install, download and unknown use size 0, update and set-long-name use 1, and the uninstaller
// uses 2.
TEST(InitValues, FormSizeByRunMode) {
  const struct {
    int mode, size;
  } cases[] = {{core::rmUnknown, 0},     {core::rmInstall, 0},  {core::rmUpdate, 1},
               {core::rmUninstaller, 2}, {core::rmDownload, 0}, {core::rmSetLongName, 1}};
  for (const auto& c : cases) EXPECT_EQ(c.size, FormSizeIndex(c.mode)) << "mode " << c.mode;
}

// Only versions 6.1 to 6.3 get a package. A 32-bit server or domain controller gets none, and
// server and domain controller share the workstation's x64 file name. Only the address's start and
// its last file name are checked.
TEST(InitValues, KbPackageBySystemProductAndProcessor) {
  const char* const kBase = "https://download.microsoft.com/download/";
  const struct {
    DWORD major, minor;
    BYTE product;
    bool x64;
    const char* file;  // the package file; null: no address
  } cases[] = {
      {6, 1, VER_NT_WORKSTATION, false, "Windows6.1-KB2999226-x86.msu"},
      {6, 1, VER_NT_WORKSTATION, true, "Windows6.1-KB2999226-x64.msu"},
      {6, 1, VER_NT_SERVER, true, "Windows6.1-KB2999226-x64.msu"},
      {6, 1, VER_NT_DOMAIN_CONTROLLER, true, "Windows6.1-KB2999226-x64.msu"},
      {6, 1, VER_NT_SERVER, false, nullptr},
      {6, 2, VER_NT_WORKSTATION, false, "Windows8-RT-KB2999226-x86.msu"},
      {6, 2, VER_NT_WORKSTATION, true, "Windows8-RT-KB2999226-x64.msu"},
      {6, 2, VER_NT_SERVER, true, "Windows8-RT-KB2999226-x64.msu"},
      {6, 2, VER_NT_SERVER, false, nullptr},
      {6, 3, VER_NT_WORKSTATION, false, "Windows8.1-KB2999226-x86.msu"},
      {6, 3, VER_NT_WORKSTATION, true, "Windows8.1-KB2999226-x64.msu"},
      {6, 3, VER_NT_SERVER, true, "Windows8.1-KB2999226-x64.msu"},
      {6, 3, VER_NT_DOMAIN_CONTROLLER, false, nullptr},
      {6, 0, VER_NT_WORKSTATION, true, nullptr},
      {5, 1, VER_NT_WORKSTATION, false, nullptr},
      {10, 0, VER_NT_WORKSTATION, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " product " << int(c.product)
                                    << (c.x64 ? " x64" : " x86"));
    const std::string url = KbPackageUrl(c.major, c.minor, c.product, c.x64);
    if (!c.file) {
      EXPECT_EQ("", url);
      continue;
    }
    EXPECT_EQ(0u, url.find(kBase)) << url;
    const std::string file = "/" + std::string(c.file);
    // This stops the case before the subtraction below could wrap, which would make substr throw.
    ASSERT_GE(url.size(), file.size()) << url;
    EXPECT_EQ(file, url.substr(url.size() - file.size())) << url;
  }
  // The servers have packages of their own.
  for (DWORD minor = 1; minor <= 3; ++minor)
    EXPECT_NE(KbPackageUrl(6, minor, VER_NT_WORKSTATION, true),
              KbPackageUrl(6, minor, VER_NT_SERVER, true))
        << "6." << minor;
}

// The line carries its own CRLF, so it stands as a complete header line.
TEST(InitValues, UserAgentHeaderLine) {
  EXPECT_EQ("User-Agent: talvex 1.2.3.4\r\n", UserAgentHeader("talvex", "1.2.3.4"));
}

}  // namespace
