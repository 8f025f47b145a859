// Seeded damage of ".lso" string tables, read from bytes that end at a
// no-access page: a table is read whole, every string within the data, or
// refused with no strings kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/localisation/launcher_lang.h"
#include "skin/localisation/localisation_fixture.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "support/guarded_block.h"

namespace {

std::string Bytes(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 4; i-- > 0;) value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
  return value;
}

// True when the table was taken.
bool LoadTable(const std::string& bytes) {
  const test::GuardedBlock block(bytes);
  skin::CLauncherLang language("English", "en", "", 826);
  if (!language.Load(reinterpret_cast<const uint8_t*>(block.data()), block.size())) {
    EXPECT_EQ(0u, language.Count());
    return false;
  }
  // The header's count, and strings that together fit the data.
  EXPECT_EQ(Le32(bytes, 0), language.Count());
  size_t used = 8;
  for (size_t i = 0; i < language.Count(); ++i) {
    uint32_t length = 0;
    const char* text = language.Utf8(static_cast<int>(i), &length);
    EXPECT_NE(nullptr, text);
    if (!text) return true;
    EXPECT_EQ('\0', text[length]);
    used += 4 + length;
    language.GetString(static_cast<int>(i));
  }
  EXPECT_LE(used, bytes.size());
  return true;
}

TEST(StringTableDamage, DamagedTablesAreReadWholeOrRefused) {
  const std::vector<std::string> samples = {
      Bytes(test::LsoBytes(test::NumberedTexts(40, "Text"))),
      Bytes(test::LsoBytes({"", "STEP %d/%d", "Descargando: %.1f KB\xe2\x80\xa6 a\xc3\xb1o",
                            "two\nlines", std::string(300, 'x')})),
  };
  for (const std::string& sample : samples) ASSERT_TRUE(LoadTable(sample));
  const test::DamageTally tally = test::RunDamageCampaign(
      "string_table", samples, test::CampaignCount(400, 10000), 0x150150, LoadTable);
  EXPECT_TRUE(tally.BothOutcomes());
}

}  // namespace
