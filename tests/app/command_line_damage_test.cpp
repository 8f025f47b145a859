// Seeded damage of the launcher's command lines: the lines the launcher,
// its copies and the game client start it with, truncated, flipped in
// their UTF-16 bytes and random, through the parse and the readers of the
// run command's argument. Nothing may crash; every value read is a piece
// of the line as the switch table places it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "assistant/rename_request.h"
#include "core/run_command.h"
#include "logic/init_values.h"
#include "logic/install_flow.h"
#include "logic/uninstaller_thread.h"
#include "support/campaign.h"
#include "support/damage.h"

namespace {

std::string Bytes(const std::wstring& line) {
  return std::string(reinterpret_cast<const char*>(line.data()), line.size() * sizeof(wchar_t));
}

// The UTF-16 units of bytes; an odd last byte is dropped.
std::wstring Line(const std::string& bytes) {
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
  return tail.size() <= text.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void ExpectUnquoted(const std::vector<std::wstring>& values) {
  for (const std::wstring& value : values) EXPECT_EQ(std::wstring::npos, value.find(L'"'));
}

// The argument's readers as the run command picks them.
void ReadArgument(const app::StartupValues& v) {
  switch (v.rc) {
    case core::rcDownload:
      logic::ClientWindowFromArgument(v.rcArgument);
      break;
    case core::rcSetLongName: {
      const logic::SetLongNameArgument parts = logic::SplitSetLongNameArgument(v.rcArgument);
      ExpectUnquoted({parts.installFolder});
      EXPECT_TRUE(parts.rest.empty() || parts.rest[0] == L'"');
      const logic::RenameArguments rename = logic::ParseRenameArguments(parts.rest);
      ExpectUnquoted({rename.newFolder, rename.oldShortName, rename.oldLongName});
      const assistant::RenameRequest request = assistant::ParseRenameArguments(parts.rest);
      ExpectUnquoted({request.destination, request.oldShortName, request.oldLongName,
                      request.oldRegPath, request.oldIconName});
      break;
    }
    case core::rcUninstall:
    case core::rcUninstallGuest:
      EXPECT_EQ(std::wstring::npos, logic::UninstallShortcutName(v.uninstallPath).find(L'\\'));
      break;
    default:
      break;
  }
}

// True when the line asked for anything.
bool ParseLine(const std::string& bytes) {
  const std::wstring line = Line(bytes);
  app::StartupValues v;
  app::ParseCommandLine(line, v);
  const int stops = v.assistant + v.fast + v.runByClient + v.runByClientCritical;
  EXPECT_LE(stops, 1);
  if (stops || v.restart || v.autoStart) {
    EXPECT_EQ(core::rcNone, v.rc);
  }
  EXPECT_TRUE(v.rc >= core::rcNone && v.rc <= core::rcSetLongName) << v.rc;
  EXPECT_TRUE(EndsWith(line, v.rcArgument));
  if (!v.uninstallPath.empty()) {
    EXPECT_EQ(L'"', v.uninstallPath[0]);
    EXPECT_NE(std::wstring::npos, line.find(v.uninstallPath));
  }
  ReadArgument(v);
  return stops || v.restart || v.autoStart || v.rc != core::rcNone;
}

TEST(CommandLineDamage, DamagedCommandLinesGiveValuesFromTheLine) {
  const std::vector<std::string> samples = {
      Bytes(L"/uninstall \"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Talvex\\"
            L"Uninstall Talvex.lnk\""),
      Bytes(L"/ug \"C:\\Users\\Player\\Desktop\\Uninstall Talvex.lnk\" D:\\Games\\Talvex Game"),
      Bytes(L"/u C:\\Program Files (x86)\\Talvex Game"),
      Bytes(L"/download 132456 /skiptest"),
      Bytes(L"/setlongname \"C:\\Games\\Old Game\" \"C:\\Games\\Talvex Game\" \"Old\" \"Old Game\" "
            L"\"SOFTWARE\\Old\" \"Old Game\" 7 /skiptest"),
      Bytes(L"/assistant 655360"),
      Bytes(L"/restart /fast"),
      Bytes(L"/runByClientCritical 4242"),
      Bytes(L"/crc"),
  };
  for (const std::string& sample : samples) ASSERT_TRUE(ParseLine(sample));
  const test::DamageTally tally = test::RunDamageCampaign(
      "command_line", samples, test::CampaignCount(500, 20000), 0xC0DE11E, ParseLine);
  EXPECT_TRUE(tally.BothOutcomes());
}

}  // namespace
