// Seeded damage of what the servers and the game client hand the download
// layer: "CUD.dat" (plain and enciphered), incoming client update data, the
// maintenance notice of a 502 or 503 answer and the raw headers of a HEAD
// answer. Nothing may crash; damaged data is refused or taken whole, and a
// refusal leaves what the launcher had untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/buffer.h"
#include "core/cipher.h"
#include "download/downloader.h"
#include "download/httx_503.h"
#include "download/selector_fixture.h"
#include "support/campaign.h"
#include "support/damage.h"
#include "support/guarded_block.h"

namespace {

using download::UrlList;

const std::string kConfig = test::ConfigCud(
    "<LoginURLs><URL>http://a/</URL><URL>http://b/</URL></LoginURLs>"
    "<DataUpdateURLs><URL>http://u/</URL></DataUpdateURLs>",
    "<ReplaceURLs><Replace from=\"http://old/\" to=\"http://a/\"/></ReplaceURLs>");

// Long URLs, so that much of the damage lands in text rather than in the
// names of elements, which a single changed byte makes unreadable.
const char kFile[] =
    "<ClientUpdateData><Face id=\"talvex\" askLoginURL=\"true\"><LoginURLs>"
    "<URL>http://old/</URL><URL>https://login-c.talvex.example/launcher/entry/point/of/region/c/"
    "</URL><URL>https://login-d.talvex.example/launcher/entry/point/of/region/d/</URL></LoginURLs>"
    "<DataUpdateURLs><URL>https://data-v.talvex.example/client/update/data/for/every/region/</URL>"
    "</DataUpdateURLs></Face><Location country=\"DE\" city=\"Berlin\"/>"
    "<SelectedURL>https://login-d.talvex.example/launcher/entry/point/of/region/d/</SelectedURL>"
    "<LastKnownGoodURL>https://login-c.talvex.example/launcher/entry/point/of/region/c/"
    "</LastKnownGoodURL></ClientUpdateData>";

const char kIncoming[] =
    "<ClientUpdateData><Face id=\"other\"/><Face id=\"talvex\">"
    "<LoginURLs country=\"FR, ES\"><URL>http://fr/</URL></LoginURLs>"
    "<LoginURLs country=\"de\" city=\"berlin,hamburg\"><URL>http://de1/</URL><URL>http://de2/</URL>"
    "</LoginURLs><DataUpdateURLs><URL>http://w/</URL></DataUpdateURLs></Face></ClientUpdateData>";

std::string Encipher(const std::string& plain) {
  core::CCipher cipher;
  core::CBuffer bytes;
  if (!cipher.Encrypt(test::kCudKey, plain.data(), static_cast<uint32_t>(plain.size()), bytes))
    return std::string();
  return std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size());
}

// Lists the launcher may select from: never empty, no empty URL.
void ExpectUsableLists(const download::CUrlSelector& selector) {
  EXPECT_FALSE(selector.Cud().loginUrls.empty());
  for (const UrlList* list : {&selector.Cud().loginUrls, &selector.Cud().dataUpdateUrls})
    for (const std::string& url : *list) EXPECT_FALSE(url.empty());
}

// A start with bytes as "CUD.dat", a selection and a save with merge: the
// predefined data stays in force whatever the file holds. True when the
// file's URLs were taken.
bool StartWithFile(const std::string& bytes) {
  test::SelectorFixture f;
  EXPECT_TRUE(f.WriteCud(bytes));
  EXPECT_TRUE(f.Init(kConfig));
  ExpectUsableLists(f.selector);
  EXPECT_TRUE(f.selector.SelectServerUrl());
  EXPECT_TRUE(f.selector.Save(true));
  return f.selector.Cud().loginUrls != UrlList{"http://a/", "http://b/"};
}

TEST(DownloadDamage, DamagedCudFilesCostOnlyTheirContents) {
  ASSERT_TRUE(StartWithFile(kFile));
  ASSERT_TRUE(StartWithFile(Encipher(kFile)));
  const test::DamageTally tally =
      test::RunDamageCampaign("cud_file", {kFile, Encipher(kFile)}, test::CampaignCount(200, 10000),
                              0xC0D0F11E, StartWithFile);
  EXPECT_TRUE(tally.BothOutcomes());
}

// The decipher step alone, on bytes that end at a no-access page: the
// padding is checked, and the plain text is never longer than the input.
TEST(DownloadDamage, DamagedCipherTextIsRefusedOrDecipheredWithinItsLength) {
  const test::DamageTally tally = test::RunDamageCampaign(
      "cud_cipher", {Encipher(kFile), Encipher("<a/>")}, test::CampaignCount(300, 10000),
      0xC1F4E7, [](const std::string& bytes) {
        const test::GuardedBlock block(bytes);
        core::CCipher cipher;
        core::CBuffer plain;
        if (!cipher.Decrypt(test::kCudKey, block.data(), static_cast<uint32_t>(block.size()), plain))
          return false;
        EXPECT_EQ(0u, block.size() % 16);
        EXPECT_LT(plain.Size(), block.size());
        return true;
      });
  EXPECT_TRUE(tally.BothOutcomes());
}

// Incoming client update data, zero-terminated right before a no-access
// page: refused without a change, or merged into lists that still work.
TEST(DownloadDamage, DamagedIncomingDataIsMergedWholeOrNotAtAll) {
  download::CudData before;
  {
    test::SelectorFixture f;
    ASSERT_TRUE(f.WriteCud(kFile) && f.Init(kConfig));
    before = f.selector.Cud();
  }
  auto receive = [&before](const std::string& text) {
    test::SelectorFixture f;
    if (!f.WriteCud(kFile) || !f.Init(kConfig)) {
      ADD_FAILURE() << "no start";
      return false;
    }
    const test::GuardedBlock block(text.substr(0, text.find('\0')) + '\0');
    if (!f.selector.OnCudReceived(block.data())) {
      EXPECT_EQ(before.loginUrls, f.selector.Cud().loginUrls);
      EXPECT_EQ(before.dataUpdateUrls, f.selector.Cud().dataUpdateUrls);
      return false;
    }
    ExpectUsableLists(f.selector);
    return true;
  };
  ASSERT_TRUE(receive(kIncoming));
  const test::DamageTally tally = test::RunDamageCampaign(
      "incoming_cud", {kIncoming}, test::CampaignCount(200, 10000), 0x1C0D1C0D, receive);
  EXPECT_TRUE(tally.BothOutcomes());
}

// The maintenance notice: a notice is read with its title and first line,
// or refused with nothing written.
TEST(DownloadDamage, DamagedMaintenanceNoticesAreReadWholeOrRefused) {
  const std::string notice =
      "<html><body><div id=\"time\"><i class=\"year\">2100</i><i class=\"month\">6</i>"
      "<i class=\"day\">15</i><i class=\"hour\">10</i><i class=\"minute\">30</i></div>"
      "<div id=\"en\"><h1 class=\"title\">Maintenance</h1><p class=\"line1\">Work on the servers.</p>"
      "<p class=\"line2\">Back at <b class=\"time\"/> (local time).</p></div>"
      "<div id=\"de\"><h1 class=\"title\">Wartung</h1><p class=\"line1\">Arbeiten.</p></div>"
      "</body></html>";
  const test::DamageTally tally = test::RunDamageCampaign(
      "maintenance_notice", {notice}, test::CampaignCount(300, 10000), 0x503503,
      [](const std::string& answer) {
        std::string title = "?", message = "?";
        bool hasTime = false;
        if (!download::ParseHttx503Answer(answer, "en", &title, &message, &hasTime,
                                          LOCALE_USER_DEFAULT, nullptr, nullptr)) {
          EXPECT_EQ("?", title);
          EXPECT_EQ("?", message);
          EXPECT_FALSE(hasTime);
          return false;
        }
        EXPECT_FALSE(title.empty());
        EXPECT_FALSE(message.empty());
        return true;
      });
  EXPECT_TRUE(tally.BothOutcomes());
}

// The size of a HEAD answer: found only in a Content-Length line whose
// value is a 32-bit decimal number, else refused with the size untouched.
TEST(DownloadDamage, DamagedHeadersGiveTheirLengthOrNothing) {
  const std::string headers =
      "HTTP/1.1 200 OK\r\nServer: nginx\r\nContent-Type: application/octet-stream\r\n"
      "Content-Length: 123456\r\nConnection: close\r\n\r\n";
  const test::DamageTally tally = test::RunDamageCampaign(
      "head_headers", {headers}, test::CampaignCount(300, 10000), 0x4EAD,
      [](const std::string& raw) {
        uint32_t size = 7;
        if (!download::ContentLengthOf(raw, &size)) {
          EXPECT_EQ(7u, size);
          return false;
        }
        EXPECT_NE(std::string::npos, raw.find(std::to_string(size))) << raw;
        return true;
      });
  EXPECT_TRUE(tally.BothOutcomes());
}

}  // namespace
