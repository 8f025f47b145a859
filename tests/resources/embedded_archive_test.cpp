// The archive built into the launcher's resources (type "ZIP", id 130): what
// the build packs from resources/ is there, readable, and consistent with
// the configuration that names it. This test program links the launcher's
// resources, so it carries the same archive as Launcher.exe.
#include <windows.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/archive/archive_helper_rar.h"
#include "core/config/launcher_config.h"
#include "core/text.h"
#include "skin/localisation/languages.h"
#include "skin/localisation/string_numbers.h"

using core::CArchiveHelperRar;

namespace {

std::string ResourceArchive() {
  HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(130), L"ZIP");
  HGLOBAL block = info ? LoadResource(nullptr, info) : nullptr;
  const void* bytes = block ? LockResource(block) : nullptr;
  if (!bytes) return {};
  return std::string(static_cast<const char*>(bytes), SizeofResource(nullptr, info));
}

// The strings of a .lso table; false unless the bytes are exactly a header
// with a zero reserved field and count records of valid UTF-8.
bool ReadStringTable(const std::vector<uint8_t>& bytes, std::vector<std::string>& strings) {
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  if (bytes.size() < 8 || u32(4) != 0) return false;
  size_t at = 8;
  for (uint32_t i = 0, count = u32(0); i < count; ++i) {
    if (bytes.size() - at < 4) return false;
    uint32_t length = u32(at);
    at += 4;
    if (bytes.size() - at < length) return false;
    std::string text(reinterpret_cast<const char*>(bytes.data() + at), length);
    if (core::WideToUtf8(core::Utf8ToWide(text)) != text) return false;  // not UTF-8
    strings.push_back(text);
    at += length;
  }
  return at == bytes.size();
}

class EmbeddedArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string bytes = ResourceArchive();
    ASSERT_FALSE(bytes.empty());
    ASSERT_TRUE(archive_.Load(bytes.data(), bytes.size()));
    ASSERT_NO_FATAL_FAILURE(Parse("config.xml", config_));
    root_ = config_.FirstChildElement();
    ASSERT_NE(nullptr, root_);
    for (const char* child : {"ClientUpdateData", "common", "launch", "themes"}) {
      ASSERT_NE(nullptr, root_->FirstChildElement(child)) << child;
    }
  }

  void Parse(const std::string& name, tinyxml2::XMLDocument& doc) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(archive_.GetFile(name, bytes)) << name;
    ASSERT_EQ(tinyxml2::XML_SUCCESS,
              doc.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()))
        << name;
  }

  core::CArchiveHelperRar archive_;
  tinyxml2::XMLDocument config_;
  const tinyxml2::XMLElement* root_ = nullptr;
};

TEST_F(EmbeddedArchive, HoldsTheConfigurationStringTablesThemeAndFont) {
  EXPECT_STREQ("config", root_->Name());
  for (const char* name : {"config.xml", "en.lso", "es.lso", "de.lso", "skins\\classic\\config.xml",
                           "skins\\classic\\fonts\\Comfortaa-Regular.ttf"}) {
    EXPECT_EQ(1u, archive_.files().count(name)) << name;
  }
  // Only files are kept: the folders' own entries leave nothing behind.
  for (const auto& file : archive_.files()) EXPECT_NE('\\', file.first.back()) << file.first;
}

TEST_F(EmbeddedArchive, EveryListedLanguageHasAFullStringTable) {
  const tinyxml2::XMLElement* languages =
      root_->FirstChildElement("common")->FirstChildElement("languages");
  ASSERT_NE(nullptr, languages);
  std::vector<std::string> codes;
  for (auto* lang = languages->FirstChildElement("enable"); lang;
       lang = lang->NextSiblingElement("enable")) {
    ASSERT_NE(nullptr, lang->Attribute("lang"));
    ASSERT_NE(nullptr, lang->Attribute("file"));
    codes.push_back(lang->Attribute("lang"));
    SCOPED_TRACE(lang->Attribute("file"));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(archive_.GetFile(lang->Attribute("file"), bytes));
    std::vector<std::string> strings;
    ASSERT_TRUE(ReadStringTable(bytes, strings));
    EXPECT_EQ(static_cast<size_t>(skin::kStringCount), strings.size());
    EXPECT_EQ("", strings.at(0));
  }
  EXPECT_EQ((std::vector<std::string>{"en", "es", "de"}), codes);
}

TEST_F(EmbeddedArchive, TheThemeNamedByTheConfigurationIsThereWithItsFont) {
  const tinyxml2::XMLElement* theme = root_->FirstChildElement("themes")->FirstChildElement("theme");
  ASSERT_NE(nullptr, theme);
  ASSERT_NE(nullptr, theme->Attribute("path"));
  const std::string prefix = std::string(theme->Attribute("path")) + "\\";

  tinyxml2::XMLDocument themeDoc;
  ASSERT_NO_FATAL_FAILURE(Parse(prefix + "config.xml", themeDoc));
  const tinyxml2::XMLElement* themeRoot = themeDoc.FirstChildElement("config");
  ASSERT_NE(nullptr, themeRoot);
  const tinyxml2::XMLElement* common = themeRoot->FirstChildElement("common");
  ASSERT_NE(nullptr, common);
  for (const char* key : {"backNextArrowsInText", "pageNumeration", "singlePageMode", "MBLineLength"}) {
    const tinyxml2::XMLElement* e = common->FirstChildElement(key);
    EXPECT_TRUE(e && e->Attribute("value")) << key;
  }

  const std::string fontPrefix = prefix + "fonts\\";
  int fonts = 0;
  for (const auto& file : archive_.files()) {
    if (file.first.compare(0, fontPrefix.size(), fontPrefix) != 0) continue;
    ++fonts;
    ASSERT_GT(file.second.size(), 1000u) << file.first;
    EXPECT_EQ(0, std::memcmp(file.second.data(), "\0\1\0\0", 4)) << file.first;  // TrueType
  }
  EXPECT_EQ(1, fonts);
}

// The launcher's own readers take the shipped configuration, theme and
// string tables as they are.
TEST(ShippedConfiguration, LoadsWithTheLaunchersReaders) {
  core::CLauncherConfig config;
  ASSERT_TRUE(config.LoadLauncherConfig());
  ASSERT_TRUE(config.LoadTheme());
  EXPECT_NO_THROW(config.ReadLauncherKeys(false, 10, 0));
  EXPECT_NO_THROW(config.ReadThemeSwitches());
  EXPECT_EQ("Software\\Talvex\\Launcher", config.regPath);
  EXPECT_TRUE(config.logLauncher);
  EXPECT_FALSE(config.logHttp);
  EXPECT_FALSE(config.insecureTls);
  EXPECT_EQ("skins\\classic", config.themePath);
  EXPECT_EQ("Talvex", config.shortName);
  EXPECT_EQ("GameClient.exe", config.clientCommand);
  EXPECT_EQ(L"Talvex Game Client Window Class", config.clientWindowClass);
  EXPECT_EQ("/talvex/live/", config.updatePath);
  EXPECT_EQ("Launcher.exe", config.installer.shortcutFile);
  EXPECT_EQ("/", config.installer.urlUpdateInfo);

  skin::CLanguages languages;
  EXPECT_TRUE(languages.ReadLanguages(config.Common()->FirstChildElement("languages"),
                                      config.Archive()));
}

}  // namespace
