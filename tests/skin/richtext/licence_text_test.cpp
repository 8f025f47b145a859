// The licence answer made ready for the terms page: answers that carry no
// licence text are refused, and the launcher log tells what arrived.
#include "skin/richtext/licence_text.h"

#include <gtest/gtest.h>

#include <string>

#include "core/log/launcher_log.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "support/guarded_block.h"
#include "support/temp_folder.h"

namespace {

struct LoggedRun {
  bool ready;
  std::wstring licence;
  std::string log;
};

LoggedRun Prepare(const std::string& answer) {
  test::TempFolder folder;
  const std::wstring path = folder / L"launcher.log";
  LoggedRun run{false, L"(untouched)", std::string()};
  {
    core::CLogImplW log;
    EXPECT_TRUE(log.Open(path.c_str()));
    log.SetUtf8(true);
    run.ready = skin::PrepareLicenceText(answer, &log, &run.licence);
  }
  run.log = test::ReadFileBytes(path);
  return run;
}

TEST(LicenceText, AnswersWithoutLicenceTextAreRefused) {
  const char* const answers[] = {
      "",
      "not xml at all",
      "<LICENSE>unclosed",
      "<other>text</other>",
      "<LICENSE></LICENSE>",
      "<LICENSE><b>element first</b>text</LICENSE>",
      "<answer><other>x</other></answer>",
  };
  for (const char* answer : answers) {
    const LoggedRun run = Prepare(answer);
    EXPECT_FALSE(run.ready) << answer;
    EXPECT_EQ(run.licence, L"(untouched)") << answer;
    EXPECT_EQ(run.log, "License received\r\n") << answer;
  }
}

TEST(LicenceText, BreaksAndNonBreakingSpacesBecomeLineFeedsAndSpaces) {
  const LoggedRun run = Prepare(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LICENSE>Terms&amp;nbsp;of use&lt;br/&gt;"
      "\xC3\x9C"
      "bersicht&amp;amp;nbsp;&lt;br&gt;</LICENSE>");
  EXPECT_TRUE(run.ready);
  // An entity escaped twice arrives as text that names it: it stays.
  EXPECT_EQ(run.licence, L"Terms of use\n\u00DCbersicht&amp;nbsp;<br>");
  EXPECT_EQ(run.log, "License received\r\nLicense Ready\r\n");
}

// Seeded damage of licence answers, read from bytes that end at a
// no-access page: a licence is made ready with text, or refused untouched.
TEST(LicenceText, DamagedAnswersAreMadeReadyOrRefusedUntouched) {
  const std::vector<std::string> samples = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LICENSE>Terms&amp;nbsp;of use&lt;br/&gt;"
      "\xC3\x9C" "bersicht &lt;b&gt;bold&lt;/b&gt;</LICENSE>",
      "<answer code=\"0\"><LICENSE>&lt;ol&gt;&lt;li&gt;One&lt;/li&gt;&lt;/ol&gt;</LICENSE></answer>",
  };
  const test::DamageTally tally = test::RunDamageCampaign(
      "licence", samples, test::CampaignCount(400, 10000), 0x11CE4CE,
      [](const std::string& answer) {
        const test::GuardedBlock block(answer);
        std::wstring licence = L"(untouched)";
        if (!skin::PrepareLicenceText(std::string_view(block.data(), block.size()), nullptr,
                                      &licence)) {
          EXPECT_EQ(L"(untouched)", licence);
          return false;
        }
        EXPECT_FALSE(licence.empty());
        return true;
      });
  EXPECT_TRUE(tally.BothOutcomes());
}

}  // namespace
