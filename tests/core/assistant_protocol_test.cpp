/*
 * Checks how the launcher and assistant protocol derives the pipe name from an executable path,
 * how fixed-size wide fields are filled and read, and which command and error numbers have names.
 */
#include "core/assistant_protocol.h"

#include <gtest/gtest.h>

namespace {

TEST(AssistantProtocol, PipeNameFollowsTheExecutablesFileName) {
  struct Case {
    const wchar_t* path;
    const wchar_t* name;
  };
  // A bare file name, a root, and "\x" all give the prefix alone.
  const Case cases[] = {
      {L"C:\\Users\\Jo Ä\\Temp\\LauncherAssistant.exe", L"\\\\.\\pipe\\launcher_LauncherAssistant.exe"},
      {L"C:\\Temp\\Lau1A2B.exe", L"\\\\.\\pipe\\launcher_Lau1A2B.exe"},
      {L"LauncherAssistant.exe", L"\\\\.\\pipe\\launcher_"},
      {L"C:\\", L"\\\\.\\pipe\\launcher_"},
      {L"\\x", L"\\\\.\\pipe\\launcher_"},
  };
  for (const Case& c : cases) EXPECT_EQ(core::AssistantPipeName(c.path), c.name) << c.path;
}

TEST(AssistantProtocol, FieldsRefuseValuesWithoutRoomForTheirZero) {
  // Five characters hold at most four plus the zero.
  wchar_t field[5];
  EXPECT_TRUE(core::SetField(field, L"abcd"));
  EXPECT_EQ(core::FieldText(field), L"abcd");
  EXPECT_EQ(field[4], 0);
  // A value that would leave no zero is refused and the field is left all zero.
  EXPECT_FALSE(core::SetField(field, L"abcde"));
  for (wchar_t c : field) EXPECT_EQ(c, 0);
  EXPECT_TRUE(core::SetField(field, L"ab"));
  EXPECT_EQ(field[2], 0);
  EXPECT_EQ(field[3], 0);
}

TEST(AssistantProtocol, ReceivedFieldsEndAtTheirArrayWithoutAZero) {
  // Without a zero, reading stops at the array's end.
  wchar_t field[3] = {L'x', L'y', L'z'};
  EXPECT_EQ(core::FieldText(field), L"xyz");
}

TEST(AssistantProtocol, CommandAndErrorNames) {
  EXPECT_STREQ(core::LauncherCmdName(1), L"eLauncherCmd_Install");
  EXPECT_STREQ(core::LauncherCmdName(8), L"eLauncherCmd_SetLongName");
  // Numbers 6 and 10 have no command name.
  EXPECT_EQ(core::LauncherCmdName(6), nullptr);
  EXPECT_EQ(core::LauncherCmdName(10), nullptr);
  EXPECT_STREQ(core::AssistantErrorName(11), L"CntOpenPipe");
  EXPECT_STREQ(core::AssistantErrorName(14), L"CntKillProcess");
  EXPECT_STREQ(core::AssistantErrorName(18), L"UntrustedUpdatePackage");
  for (uint32_t unnamed : {0u, 6u, 15u, 16u, 17u, 99u})
    EXPECT_STREQ(core::AssistantErrorName(unnamed), L"Unknown") << unnamed;
}

}  // namespace
