// "CUD.dat" on disk: its written form, the cipher, debug mode, saving and
// the discarding of a stale file when the built-in configuration changed.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "core/buffer.h"
#include "core/cipher.h"
#include "core/file.h"
#include "download/selector_fixture.h"
#include "update/cif_file.h"

namespace {

using download::UrlList;
using test::ConfigCud;
using test::SelectorFixture;

const std::string kConfig = ConfigCud(
    "<LoginURLs><URL>http://a/</URL><URL>http://b/</URL></LoginURLs>"
    "<DataUpdateURLs><URL>http://u/</URL></DataUpdateURLs>",
    "<ReplaceURLs><Replace from=\"http://old/\" to=\"http://a/\"/></ReplaceURLs>");

// What the launcher writes after selecting http://a/ with the file's
// location and last good URL.
const char kSavedDocument[] =
    "<ClientUpdateData>\n"
    "    <Face id=\"talvex\" askLoginURL=\"true\">\n"
    "        <LoginURLs>\n"
    "            <URL>http://a/</URL>\n"
    "            <URL>http://b/</URL>\n"
    "        </LoginURLs>\n"
    "        <DataUpdateURLs>\n"
    "            <URL>http://u/</URL>\n"
    "        </DataUpdateURLs>\n"
    "    </Face>\n"
    "    <Location country=\"DE\" city=\"Berlin\"/>\n"
    "    <SelectedURL>http://a/</SelectedURL>\n"
    "    <LastKnownGoodURL>http://b/</LastKnownGoodURL>\n"
    "</ClientUpdateData>\n";

const char kClientFile[] =
    "<ClientUpdateData><Face id=\"talvex\" askLoginURL=\"1\"/>"
    "<Location country=\"DE\" city=\"Berlin\"/><LastKnownGoodURL>http://b/</LastKnownGoodURL>"
    "</ClientUpdateData>";

std::string Decrypt(const std::string& bytes) {
  core::CCipher cipher;
  core::CBuffer plain;
  if (!cipher.Decrypt(test::kCudKey, bytes.data(), static_cast<uint32_t>(bytes.size()), plain))
    return "(not deciphered)";
  std::string text;
  plain.ToString(text);
  return text;
}

// The launcher's file is enciphered: not readable as text, and the key
// gives back the written document.
TEST(CudFile, SavedEncipheredWithTheKey) {
  SelectorFixture f;
  ASSERT_TRUE(f.WriteCud(kClientFile));
  ASSERT_TRUE(f.Init(kConfig));
  ASSERT_TRUE(f.selector.SelectServerUrl());
  f.TakeLog();
  ASSERT_TRUE(f.selector.Save(true));
  EXPECT_EQ("Saving CUD file... need to merge RTD\nLoading CUD file... OK\n"
            "Updating RTD... no new RTD\nOK\n",
            f.TakeLog());
  const std::string bytes = test::ReadFileBytes(f.CudPath());
  EXPECT_EQ(std::string::npos, bytes.find("ClientUpdateData"));
  EXPECT_EQ(std::string::npos, bytes.find("http://"));
  EXPECT_EQ(0u, bytes.size() % 16);
  EXPECT_EQ(kSavedDocument, Decrypt(bytes));

  // Read back by a later start.
  SelectorFixture again;
  ASSERT_TRUE(test::WriteFileBytes(again.CudPath(), bytes));
  ASSERT_TRUE(again.Init(kConfig));
  EXPECT_EQ("http://a/", again.selector.SelectedUrl());
  EXPECT_EQ("Berlin", again.selector.Runtime().city);
  EXPECT_TRUE(again.selector.AskLoginUrl());
}

// A file written in debug mode is plain XML and is read back in normal mode;
// a save in normal mode enciphers it again.
TEST(CudFile, DebugModeFileReadInNormalMode) {
  SelectorFixture f;
  ASSERT_TRUE(f.Init(kConfig, true));
  ASSERT_TRUE(f.selector.SelectServerUrl());
  ASSERT_TRUE(f.selector.SelectServerUrl());
  ASSERT_TRUE(f.selector.Save(false));
  const std::string plain = test::ReadFileBytes(f.CudPath());
  EXPECT_EQ(0u, plain.find("<ClientUpdateData>\n    <Face id=\"talvex\">")) << plain;
  EXPECT_NE(std::string::npos, f.log.find("\n--- initial CUD data ---\n<ClientUpdateData>"));

  download::CUrlSelector normal;
  normal.SetKeyText(test::kCudKey);
  tinyxml2::XMLDocument config;
  ASSERT_EQ(tinyxml2::XML_SUCCESS, config.Parse(kConfig.c_str()));
  ASSERT_TRUE(normal.Init(config.RootElement(), nullptr, f.CudPath(), false));
  EXPECT_EQ("http://b/", normal.SelectedUrl());
  ASSERT_TRUE(normal.Save(false));
  EXPECT_EQ(plain, Decrypt(test::ReadFileBytes(f.CudPath())));
}

// Saving: nothing to do right after a save; the merge takes the location and
// last good URL the game client wrote meanwhile; failures keep the data
// modified for the next try.
TEST(CudFile, SaveCases) {
  SelectorFixture f;
  ASSERT_TRUE(f.Init(kConfig));
  ASSERT_TRUE(f.selector.Save(false));
  f.TakeLog();
  EXPECT_FALSE(f.selector.Save(true));
  EXPECT_EQ("Saving CUD file... not modified\n", f.TakeLog());

  // The game client rewrites the file.
  ASSERT_TRUE(f.WriteCud(kClientFile));
  ASSERT_TRUE(f.selector.SelectServerUrl());
  f.TakeLog();
  ASSERT_TRUE(f.selector.Save(true));
  EXPECT_EQ("Saving CUD file... need to merge RTD\nLoading CUD file... OK\n"
            "Updating RTD... RTD updated\nOK\n",
            f.TakeLog());
  EXPECT_EQ("http://b/", f.selector.Runtime().lastKnownGoodUrl);
  EXPECT_EQ("DE", f.selector.Runtime().country);

  // A folder in the file's place cannot be written.
  ASSERT_TRUE(f.selector.SelectServerUrl());
  ASSERT_EQ(TRUE, ::DeleteFileW(f.CudPath().c_str()));
  ASSERT_TRUE(test::MakeFolder(f.CudPath()));
  f.TakeLog();
  EXPECT_FALSE(f.selector.Save(false));
  EXPECT_EQ("Saving CUD file... cannot open CUD file for writing\n", f.TakeLog());
  EXPECT_TRUE(f.selector.Modified());
}

// A damaged or foreign file only costs its contents.
TEST(CudFile, UnreadableFilesKeepThePredefinedData) {
  const struct {
    const char* what;
    std::string bytes;
    const char* log;
  } cases[] = {
      {"garbage", std::string("\x01\x02\x03garbage", 10), "Loading CUD file... failed to parse CUD file\n"},
      {"another face", "<ClientUpdateData><Face id=\"other\"><LoginURLs><URL>http://x/</URL>"
                       "</LoginURLs></Face></ClientUpdateData>",
       "Loading CUD file... failed to parse CUD file\n"},
      {"face search ends at an element without id",
       "<ClientUpdateData><Face id=\"other\"/><Note/><Face id=\"talvex\"><LoginURLs>"
       "<URL>http://x/</URL></LoginURLs></Face></ClientUpdateData>",
       "Loading CUD file... failed to parse CUD file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectorFixture f;
    ASSERT_TRUE(f.WriteCud(c.bytes));
    ASSERT_TRUE(f.Init(kConfig));
    EXPECT_EQ((UrlList{"http://a/", "http://b/"}), f.selector.Cud().loginUrls);
    EXPECT_NE(std::string::npos, f.log.find(c.log)) << f.log;
  }
  SelectorFixture none;
  ASSERT_TRUE(none.Init(kConfig));
  EXPECT_NE(std::string::npos, none.log.find("Loading CUD file... cannot open CUD file\n"));
}

// "CIF.dat" holds the built-in configuration's CRC; when it does not, the
// saved "CUD.dat" is discarded and the file rewritten.
TEST(CudFile, StaleFileDiscardedByCif) {
  const uint32_t crc = 0x11223344;
  const std::string current("\x44\x33\x22\x11", 4);
  const struct {
    const char* what;
    const char* cif;  // null: no CIF.dat
    size_t cifSize;
    bool discarded;
  } cases[] = {
      {"current", "\x44\x33\x22\x11", 4, false},
      {"another build", "\x45\x33\x22\x11", 4, true},
      {"no CIF.dat", nullptr, 0, true},
      {"3 bytes", "\x44\x33\x22", 3, true},
      {"5 bytes", "\x44\x33\x22\x11\x00", 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SelectorFixture saved;
    ASSERT_TRUE(saved.WriteCud(ConfigCud("<LoginURLs><URL>http://saved/</URL></LoginURLs>")));
    if (c.cif) {
      ASSERT_TRUE(test::WriteFileBytes(saved.folder / L"CIF.dat", std::string(c.cif, c.cifSize)));
    }
    EXPECT_EQ(c.discarded, update::DiscardStaleCud(saved.folder.Path(), crc));
    EXPECT_EQ(current, test::ReadFileBytes(saved.folder / L"CIF.dat"));
    ASSERT_TRUE(saved.Init(kConfig));
    const UrlList expected =
        c.discarded ? UrlList{"http://a/", "http://b/"} : UrlList{"http://saved/"};
    EXPECT_EQ(expected, saved.selector.Cud().loginUrls);
  }
}

// The new checksum is recorded only once the stale data is gone: a
// "CUD.dat" that cannot be deleted now (held open by the client) is
// discarded by a later start, even if this one dies right after.
TEST(CudFile, CifRecordedOnlyAfterTheStaleFileIsGone) {
  const uint32_t crc = 0x11223344;
  SelectorFixture saved;
  ASSERT_TRUE(saved.WriteCud(ConfigCud("<LoginURLs><URL>http://saved/</URL></LoginURLs>")));
  ASSERT_TRUE(test::WriteFileBytes(saved.folder / L"CIF.dat", "old!"));
  {
    core::CFileT<wchar_t> held =
        core::OpenFile(saved.CudPath(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_TRUE(held.IsOpen());
    EXPECT_TRUE(update::DiscardStaleCud(saved.folder.Path(), crc));
    EXPECT_EQ("old!", test::ReadFileBytes(saved.folder / L"CIF.dat"));
  }
  EXPECT_TRUE(update::DiscardStaleCud(saved.folder.Path(), crc));
  EXPECT_FALSE(core::PathExists(saved.CudPath()));
  EXPECT_EQ(std::string("\x44\x33\x22\x11", 4), test::ReadFileBytes(saved.folder / L"CIF.dat"));
  EXPECT_FALSE(update::DiscardStaleCud(saved.folder.Path(), crc));
}

}  // namespace
