#include "update/manifest/compressed_manifest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/crc32.h"
#include "update/archive/fixture.h"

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

}  // namespace
