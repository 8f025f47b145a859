#include "update/manifest/compressed_manifest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/crc32.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "support/guarded_block.h"
#include "update/archive/fixture.h"
#include "update/archive/zip64_fixture.h"

namespace {

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// A ZIP archive of stored entries, as a release tool writes one.
std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string local, central;
  for (const auto& entry : entries) {
    const uint32_t crc = Crc32Update(entry.second.data(), entry.second.size(), 0);
    const uint32_t size = static_cast<uint32_t>(entry.second.size());
    const uint32_t name = static_cast<uint32_t>(entry.first.size());
    const uint32_t offset = static_cast<uint32_t>(local.size());
    Put32(local, 0x04034b50);
    Put16(local, 10); Put16(local, 0); Put16(local, 0);  // version, flags, stored
    Put32(local, 0);                                      // time and date
    Put32(local, crc); Put32(local, size); Put32(local, size);
    Put16(local, name); Put16(local, 0);
    local += entry.first + entry.second;
    Put32(central, 0x02014b50);
    Put16(central, 20); Put16(central, 10); Put16(central, 0); Put16(central, 0);
    Put32(central, 0);
    Put32(central, crc); Put32(central, size); Put32(central, size);
    Put16(central, name); Put16(central, 0); Put16(central, 0);  // name, extra, comment
    Put16(central, 0); Put16(central, 0); Put32(central, 0);     // disk, attributes
    Put32(central, offset);
    central += entry.first;
  }
  std::string zip = local + central;
  Put32(zip, 0x06054b50);
  Put16(zip, 0); Put16(zip, 0);
  Put16(zip, static_cast<uint32_t>(entries.size()));
  Put16(zip, static_cast<uint32_t>(entries.size()));
  Put32(zip, static_cast<uint32_t>(central.size()));
  Put32(zip, static_cast<uint32_t>(local.size()));
  Put16(zip, 0);
  return zip;
}

const char kManifest[] = "<UPDATE launcherVersion=\"1.0\"><PACK type=\"full\" file=\"a\"/></UPDATE>";

TEST(CompressedManifest, ZipWithTheManifestEntry) {
  const std::string zip = StoredZip({{"readme.txt", "other"}, {"update.xml", kManifest}, {"empty", ""}});
  std::string text;
  ASSERT_TRUE(update::ExtractManifest(zip.data(), zip.size(), update::kManifestEntryName, &text));
  EXPECT_EQ(kManifest, text);
  ASSERT_TRUE(update::ExtractManifest(zip.data(), zip.size(), "empty", &text));
  EXPECT_EQ("", text);
}

TEST(CompressedManifest, RarIsToldByItsSignature) {
  const std::string rar = test::Fixture(L"stored.rar");
  const std::string zip = test::Fixture(L"plain.zip");
  std::string fromRar, fromZip;
  ASSERT_TRUE(update::ExtractManifest(rar.data(), rar.size(), "readme.txt", &fromRar));
  ASSERT_TRUE(update::ExtractManifest(zip.data(), zip.size(), "readme.txt", &fromZip));
  EXPECT_EQ("Hello from the RAR archive\r\n", fromRar);
  EXPECT_EQ("Hello from the archive\r\n", fromZip);
  std::string text = "kept";
  EXPECT_FALSE(update::ExtractManifest(rar.data(), rar.size(), "update.xml", &text));
  EXPECT_EQ("kept", text);
}

TEST(CompressedManifest, UnreadableArchivesFail) {
  const std::string withoutManifest = StoredZip({{"readme.txt", "other"}});
  std::string damaged = StoredZip({{"update.xml", kManifest}});
  damaged[40] ^= 0x55;  // a byte of the entry's data: the CRC no longer matches
  const std::pair<const char*, std::string> cases[] = {
      {"no manifest entry", withoutManifest},
      {"damaged entry", damaged},
      {"not an archive", std::string("<UPDATE/>")},
      {"RAR signature only", std::string("Rar!\x1a\x07\x00", 7)},
      {"ZIP cut short", withoutManifest.substr(0, withoutManifest.size() - 5)},
  };
  for (const auto& c : cases) {
    std::string text = "kept";
    EXPECT_FALSE(update::ExtractManifest(c.second.data(), c.second.size(), "update.xml", &text))
        << c.first;
    EXPECT_EQ("kept", text) << c.first;
  }
  std::string text;
  EXPECT_FALSE(update::ExtractManifest("", 0, "update.xml", &text));
}

// A ZIP64 archive whose one entry claims a method the launcher does not
// unpack and a size of an exabyte, in its local and central headers.
std::string UnreadableExabyteEntry() {
  const std::string name = "update.xml";
  test::CZip64Builder builder({{name, kManifest}});
  std::string zip = builder.Bytes();
  const size_t local = static_cast<size_t>(builder.layout.localHeaders[0]);
  const size_t central = static_cast<size_t>(builder.layout.centralHeaders[0]);
  zip[local + 8] = 12;
  zip[central + 10] = 12;
  // The first value of each zip64 extra field is the size.
  for (const size_t size : {local + 30 + name.size() + 4, central + 46 + name.size() + 4}) {
    for (int i = 0; i < 8; ++i) zip[size + i] = static_cast<char>(i == 7 ? 0x10 : 0);
  }
  return zip;
}

// An entry of a method the launcher does not unpack may declare any size:
// nothing is set aside for it before its method is known to be readable.
TEST(CompressedManifest, AnUnreadableMethodClaimingAnExabyteFailsAtOnce) {
  const std::string zip = UnreadableExabyteEntry();
  std::string text = "kept";
  EXPECT_FALSE(update::ExtractManifest(zip.data(), zip.size(), "update.xml", &text));
  EXPECT_EQ("kept", text);
}

// Seeded damage of "update.rxml" in both archive forms, read from a block
// that ends at a no-access page: the manifest comes out whole and right, or
// the call fails and leaves the text alone.
TEST(CompressedManifest, DamagedArchivesGiveTheManifestWholeOrFail) {
  struct Sample {
    const char* name;
    std::string archive;
    std::string entry;
  };
  const std::vector<Sample> samples = {
      {"stored_zip", StoredZip({{"readme.txt", "other"}, {"update.xml", kManifest}}), "update.xml"},
      {"deflated_zip", test::Fixture(L"plain.zip"), "readme.txt"},
      {"stored_rar", test::Fixture(L"stored.rar"), "readme.txt"},
      {"compressed_rar", test::Fixture(L"compressed.rar"), "lines.txt"},
      {"solid_rar", test::Fixture(L"solid.rar"), "second.txt"},
  };
  uint64_t seed = 0x5A3F0000;
  for (const Sample& sample : samples) {
    std::string expected;
    ASSERT_TRUE(update::ExtractManifest(sample.archive.data(), sample.archive.size(), sample.entry,
                                        &expected))
        << sample.entry;
    test::RunDamageCampaign(
        std::string("update_rxml.") + sample.name, {sample.archive}, test::CampaignCount(60, 2000),
        ++seed, [&](const std::string& bytes) {
          const test::GuardedBlock block(bytes);
          std::string text = "kept";
          if (!update::ExtractManifest(block.data(), block.size(), sample.entry, &text)) {
            EXPECT_EQ("kept", text) << sample.entry;
            return false;
          }
          EXPECT_EQ(expected, text) << sample.entry;
          return true;
        });
  }
}

}  // namespace
