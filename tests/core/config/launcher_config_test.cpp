/*
 * Checks how CLauncherConfig loads config.xml and theme files from its in-memory archive. It also
 * checks the settings it takes from a test registry path and the path and bool helpers in
 * config_query. The Fixture empties that registry tree and the archive, puts one config and two
 * theme files into the archive, and Load runs LoadFromArchive and then LoadTheme. After that the
 * cases call ReadLauncherKeys, ReadThemeSwitches or LoadMigrations on the loaded configuration.
 * Missing required keys are reported by throwing a wide-string text, which the cases catch and
 * compare. Free helpers are checked on their own: DesktopIconDefault judges the Windows version,
 * and DebugSwitchKey derives the debug key from the registry path.
 */
#include "core/config/launcher_config.h"

#include <gtest/gtest.h>

#include <string>

#include "core/config/config_query.h"
#include "core/registry.h"
#include "core/text.h"

namespace {

using core::CLauncherConfig;

// Every generated configuration names this registry path. The Fixture deletes its tree before and
// after each case, so registry values never carry over between cases.
const char kRegPath[] = "Software\\LauncherTests\\Config";

// A configuration as the launcher ships it, with pieces the cases replace.
std::string ConfigXml(const std::string& common, const std::string& launch,
                      const std::string& themes) {
  // The regPath element is always present, and each caller supplies the rest of common, launch and
  // themes. Without kNames in common, ReadLauncherKeys throws.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config>\n<common>\n"
         "<regPath>" + std::string(kRegPath) + "</regPath>\n" + common + "</common>\n" + launch +
         themes + "</config>\n";
}

// Process and WindowClassName are required by ReadLauncherKeys. The empty ProcessArgs leaves
// clientCommand equal to the process alone.
const char kLaunch[] =
    "<launch><Process>GameClient.exe</Process><ProcessArgs/>"
    "<WindowClassName>Game Window</WindowClassName></launch>\n";
// The first theme, classic, is the one used when the registry names no theme or names an unknown
// one.
const char kThemes[] =
    "<themes><theme name=\"classic\" path=\"skins\\classic\"/>"
    "<theme name=\"dark\" path=\"skins\\dark\"/></themes>\n";
const char kNames[] = "<shortName>Game</shortName><fullName>Game Online</fullName>\n";
// ReadThemeSwitches needs skin/common. Here pageNumeration is 0, which turns that switch off.
const char kThemeFile[] = "<skin><common><pageNumeration value=\"0\"/></common></skin>";

void Put(CLauncherConfig& config, const std::string& name, const std::string& text) {
  // Files are stored under archive names. A theme's path plus "\config.xml" is the name LoadTheme
  // uses to find the theme file.
  config.Archive().Put(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// A fresh configuration over the given files; the registry path is clean.
struct Fixture {
  CLauncherConfig config;
  // Order matters: the registry tree is deleted first and the archive emptied, so only these three
  // files are present when Load runs. A themeFile of "" gives empty theme files.
  explicit Fixture(const std::string& xml, const std::string& themeFile = kThemeFile) {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, core::Utf8ToWide(kRegPath).c_str());
    config.Archive().Clear();
    Put(config, "config.xml", xml);
    Put(config, "skins\\classic\\config.xml", themeFile);
    Put(config, "skins\\dark\\config.xml", themeFile);
  }
  ~Fixture() { ::RegDeleteTreeW(HKEY_CURRENT_USER, core::Utf8ToWide(kRegPath).c_str()); }
  // LoadTheme depends on the themes list that LoadFromArchive reads, so it runs second. The &&
  // skips it when the first step fails.
  bool Load() { return config.LoadFromArchive() && config.LoadTheme(); }
  // The subkey is appended directly to kRegPath, so it must begin with a backslash.
  void SetRegistry(const wchar_t* subkey, const wchar_t* name, const std::wstring& value) {
    core::CRegKey key;
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, core::Utf8ToWide(kRegPath) + subkey));
    ASSERT_TRUE(key.WriteString(name, value));
  }
};

TEST(ConfigQuery, PathsAndKinds) {
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(tinyxml2::XML_SUCCESS,
            doc.Parse("<r><a x=\"1\"><b>text</b><c><d/></c><e></e></a></r>"));
  const tinyxml2::XMLElement* root = doc.FirstChildElement();
  const struct {
    const char* path;
    core::QueryKind kind;
    bool complete;
    // A null value means the query yields no text.
    const char* value;  // null: none
  } cases[] = {
      {"a/b/text()", core::QueryKind::kText, true, "text"},
      {"a/@x", core::QueryKind::kAttribute, true, "1"},
      {"a/b", core::QueryKind::kElement, true, nullptr},
      {"a/c/text()", core::QueryKind::kNone, true, nullptr},  // first child is an element
      {"a/e/text()", core::QueryKind::kNone, true, nullptr},  // no child at all
      {"a/@y", core::QueryKind::kNone, true, nullptr},
      {"a/missing/text()", core::QueryKind::kNone, false, nullptr},
      {"a/@x/b", core::QueryKind::kAttribute, false, "1"},  // stops before the path's end
      {"a/", core::QueryKind::kElement, true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // QueryPath reports what the path reached (text, attribute, element or nothing), whether it
    // used the whole path, and any value. An attribute in the middle of a path stops the walk with
    // complete false. A trailing slash ends on the element itself.
    const core::QueryResult r = core::QueryPath(root, c.path);
    EXPECT_EQ(c.kind, r.kind);
    // complete is compared only when something was found.
    if (c.kind != core::QueryKind::kNone) {
      EXPECT_EQ(c.complete, r.complete);
    }
    EXPECT_STREQ(c.value, r.value);
  }
  std::string text = "default";
  // QueryText succeeds only for a complete path, and on failure it leaves the output string as it
  // was.
  EXPECT_FALSE(core::QueryText(root, "a/@x/b", &text));  // not the end of the path
  EXPECT_EQ("default", text);
  // IntOr falls back to the given default when the attribute is missing, and parses it when
  // present.
  EXPECT_EQ(7, core::IntOr(root, "a/@y", 7));
  EXPECT_EQ(1, core::IntOr(root, "a/@x", 7));
}

TEST(ConfigQuery, BoolForms) {
  const struct {
    const char* text;
    bool isBool;
    bool value;
  } cases[] = {
      {"1", true, true},    {"0", true, false},    {"t", true, true},     {"tru", true, true},
      {"true", true, true}, {"", true, true},      {"f", true, false},    {"fals", true, false},
      {"false", true, false}, {"yes", false, false}, {"2", false, false}, {"T", false, false},
      {"truex", false, false}, {"falsey", false, false}, {"no", false, false},
  };
  for (const auto& c : cases) {
    // The output starts at the opposite of the expected value, so a value ParseBool never writes
    // fails the check.
    bool value = !c.value;
    // ParseBool takes 0, 1, the empty string, and lowercase prefixes of true and false. Capitals,
    // other words and extra characters after a prefix are rejected.
    EXPECT_EQ(c.isBool, core::ParseBool(c.text, &value)) << c.text;
    if (c.isBool) {
      EXPECT_EQ(c.value, value) << c.text;
    }
  }
  // In a configuration: "tru" turns multiRun on, "yes" leaves the default.
  for (const char* word : {"tru", "yes"}) {
    Fixture f(ConfigXml(std::string("<multiRun value=\"") + word + "\"/>", kLaunch, kThemes));
    ASSERT_TRUE(f.Load());
    // A word ParseBool rejects leaves multiRun at its default, which is off.
    EXPECT_EQ(std::string(word) == "tru", f.config.multiRun) << word;
  }
  // Server certificates are checked unless the configuration says otherwise.
  for (const char* element : {"", "<insecureTls value=\"false\"/>", "<insecureTls value=\"true\"/>"}) {
    Fixture f(ConfigXml(element, kLaunch, kThemes));
    ASSERT_TRUE(f.Load());
    // insecureTls is on only for an explicit true, and stays off when the element is absent or
    // says false.
    EXPECT_EQ(std::string(element).find("true") != std::string::npos, f.config.insecureTls)
        << element;
  }
}

TEST(LauncherConfig, ThemeChoiceFromTheRegistry) {
  const struct {
    // A null choice means no Theme value is written to the registry.
    const wchar_t* chosen;  // null: no registry value
    const char* path;
  } cases[] = {
      {nullptr, "skins\\classic"},
      {L"dark", "skins\\dark"},
      {L"classic", "skins\\classic"},
      {L"Dark", "skins\\classic"},  // names are compared exactly
      {L"gone", "skins\\classic"},
  };
  for (const auto& c : cases) {
    Fixture f(ConfigXml(kNames, kLaunch, kThemes));
    // The choice is the Theme value under the Themes subkey. It must match a theme name exactly,
    // case included, or loading falls back to the first theme.
    if (c.chosen) f.SetRegistry(L"\\Themes", L"Theme", c.chosen);
    ASSERT_TRUE(f.Load());
    EXPECT_EQ(c.path, f.config.themePath);
    // ArchivePrefix is the chosen theme path followed by a backslash.
    EXPECT_EQ(std::string(c.path) + "\\", core::ArchivePrefix());
  }
}

TEST(LauncherConfig, LoadingFailsOnMissingParts) {
  const struct {
    const char* what;
    std::string xml;
  } cases[] = {
      {"empty file", ""},
      {"not XML", "<config><common>"},
      {"no common", "<config><launch/></config>"},
      {"no regPath", "<config><common/>" + std::string(kThemes) + "</config>"},
      {"no themes", ConfigXml(kNames, kLaunch, "")},
      {"theme without path", ConfigXml(kNames, kLaunch, "<themes><theme name=\"x\"/></themes>")},
  };
  for (const auto& c : cases) {
    Fixture f(c.xml);
    // Each case fails at some step of Load. Missing common or regPath, no themes, a theme without
    // a path, or unparsable XML are all refused.
    EXPECT_FALSE(f.Load()) << c.what;
  }
  Fixture noThemeFile(ConfigXml(kNames, kLaunch, kThemes), "");
  // An empty theme file fails only LoadTheme. LoadFromArchive does not read the theme file.
  EXPECT_TRUE(noThemeFile.config.LoadFromArchive());
  EXPECT_FALSE(noThemeFile.config.LoadTheme());
}

TEST(LauncherConfig, MissingRequiredKeysThrowTheirTexts) {
  const std::string names = kNames;
  const struct {
    std::string common;
    std::string launch;
    const wchar_t* text;
  } cases[] = {
      {names, "<launch><Process>a.exe</Process></launch>", L"Unable to load window class name"},
      {"<fullName>F</fullName>", kLaunch, L"Unable to load short clone name"},
      {"<shortName>S</shortName>", kLaunch, L"Unable to load full clone name"},
      {names, "<launcher><WindowClassName>W</WindowClassName></launcher>",
       L"Unable to load window class name"},
      {names, "<launch><WindowClassName>W</WindowClassName></launch>",
       L"Unable load client file name"},
      {names, "<launch><WindowClassName>W</WindowClassName><Process/></launch>",
       L"Unable load client file name"},
  };
  for (const auto& c : cases) {
    Fixture f(ConfigXml(c.common, c.launch, kThemes));
    ASSERT_TRUE(f.Load());
    try {
      // The last two arguments are the Windows version used for the desktop-icon default. The
      // version must not matter for the error texts checked here.
      f.config.ReadLauncherKeys(false, 10, 0);
      ADD_FAILURE() << "nothing thrown for " << core::WideToUtf8(c.text);
    } catch (const wchar_t* text) {
      EXPECT_STREQ(c.text, text);
    }
  }
  Fixture noThemeCommon(ConfigXml(names, kLaunch, kThemes), "<skin/>");
  ASSERT_TRUE(noThemeCommon.Load());
  try {
    // A theme file whose skin element has no common child makes ReadThemeSwitches throw.
    noThemeCommon.config.ReadThemeSwitches();
    ADD_FAILURE() << "nothing thrown";
  } catch (const wchar_t* text) {
    EXPECT_STREQ(L"theme: config/common", text);
  }
}

TEST(LauncherConfig, KeysAndTheirDefaults) {
  Fixture plain(ConfigXml(kNames, kLaunch, kThemes));
  ASSERT_TRUE(plain.Load());
  // Version 6.1 is outside the two versions where the desktop icon is off by default, so
  // iconCreateDesktop stays on.
  plain.config.ReadLauncherKeys(false, 6, 1);
  plain.config.ReadThemeSwitches();
  const core::CLauncherConfig& d = plain.config;
  EXPECT_EQ(L"Game Window", d.clientWindowClass);
  EXPECT_EQ("GameClient.exe", d.clientCommand);
  EXPECT_EQ("", d.clientArguments);
  EXPECT_EQ("/client/license", d.urlLicense);
  EXPECT_EQ("Launcher.exe", d.installer.shortcutFile);
  EXPECT_TRUE(d.installer.silentDownload);
  EXPECT_TRUE(d.installer.iconCreateDesktop);
  EXPECT_TRUE(d.installer.iconCreatePrograms);
  EXPECT_FALSE(d.installer.iconCreateProgramsFolder);
  EXPECT_FALSE(d.installer.automaticInstall);
  EXPECT_FALSE(d.debugMode);
  // Without urlUpdate in the configuration, updatePath comes from the build's UPDATE_PATH slot,
  // which is empty here.
  EXPECT_EQ("", d.updatePath);  // the build's slot is empty
  EXPECT_TRUE(d.theme.backNextArrowsInText);
  EXPECT_FALSE(d.theme.pageNumeration);  // the theme file says 0
  EXPECT_EQ(40, d.theme.mbLineLength);

  Fixture full(ConfigXml(
      std::string(kNames) +
          "<iconName>Play</iconName><urlLicense>/terms</urlLicense><urlUpdate>/upd/</urlUpdate>"
          "<shortcut file=\"Game Launcher\"/><taskbarCaption>Caption</taskbarCaption>"
          "<automaticInstallMode enable=\"1\"/><iconCreateProgramsFolder value=\"false\"/>"
          "<uninstall HelpLink=\"/h\" URLInfoAbout=\"/a\" URLUpdateInfo=\"/u\"/>"
          "<migrations><migration><shortName>Old</shortName><fullName>Old Game</fullName>"
          "<regPath>Software\\Old</regPath></migration></migrations>",
      "<launch><Process>bin\\Game.exe</Process><ProcessArgs>-x 1</ProcessArgs>"
      "<WindowClassName>W</WindowClassName></launch>",
      kThemes));
  ASSERT_TRUE(full.Load());
  // Version 6.3 normally turns the desktop icon off, but automaticInstallMode is enabled in this
  // configuration.
  full.config.ReadLauncherKeys(false, 6, 3);
  const core::CLauncherConfig& c = full.config;
  // clientCommand joins Process and ProcessArgs with one space, while clientProcess and
  // clientArguments keep the parts.
  EXPECT_EQ("bin\\Game.exe -x 1", c.clientCommand);
  EXPECT_EQ("bin\\Game.exe", c.clientProcess);
  EXPECT_EQ("-x 1", c.clientArguments);
  EXPECT_EQ("Play", c.iconName);
  EXPECT_EQ("/terms", c.urlLicense);
  EXPECT_EQ("/upd/", c.updatePath);
  // The shortcut file attribute gets ".exe" appended. Without the element it defaults to
  // "Launcher.exe".
  EXPECT_EQ("Game Launcher.exe", c.installer.shortcutFile);
  EXPECT_EQ("Caption", c.installer.taskbarCaption);
  EXPECT_TRUE(c.installer.automaticInstall);
  EXPECT_TRUE(c.installer.iconCreateDesktop);  // unattended: kept on 8.1
  EXPECT_FALSE(c.installer.iconCreateProgramsFolder);
  EXPECT_EQ("/h", c.installer.helpLink);
  ASSERT_EQ(1u, c.migrations.size());
  // Migrations are already read by Load or ReadLauncherKeys, without a separate LoadMigrations
  // call.
  EXPECT_EQ("Software\\Old", c.migrations[0].regPath);
}

TEST(LauncherConfig, MigrationsFromTheFirstMigrationOnWithoutIncompleteOnes) {
  Fixture fixture(ConfigXml(
      std::string(kNames) +
          "<migrations><note/>"
          "<migration><shortName>A</shortName><fullName>A Game</fullName><regPath>Software\\A</regPath>"
          "<iconName>Play A</iconName></migration>"
          "<migration><shortName>B</shortName><regPath>Software\\B</regPath></migration>"
          "<older><shortName>C</shortName><fullName>C Game</fullName><regPath>Software\\C</regPath>"
          "</older></migrations>",
      kLaunch, kThemes));
  ASSERT_TRUE(fixture.Load());
  CLauncherConfig& c = fixture.config;
  // The walk starts at the first migration element and then takes every following sibling,
  // whatever its name. A note before it is ignored, and B, which lacks fullName, is dropped.
  ASSERT_TRUE(c.LoadMigrations());
  ASSERT_EQ(2u, c.migrations.size());
  EXPECT_EQ("A", c.migrations[0].shortName);
  EXPECT_EQ("A Game", c.migrations[0].fullName);
  EXPECT_EQ("Software\\A", c.migrations[0].regPath);
  EXPECT_EQ("Play A", c.migrations[0].iconName);
  EXPECT_EQ("C", c.migrations[1].shortName);  // any element after the first migration
  // iconName is optional and stays empty when absent.
  EXPECT_EQ("", c.migrations[1].iconName);

  Fixture none(ConfigXml(kNames, kLaunch, kThemes));
  ASSERT_TRUE(none.Load());
  none.config.migrations.push_back({"x", "x", "x", "x"});
  // With no migrations element LoadMigrations returns false and also clears entries left from
  // before.
  EXPECT_FALSE(none.config.LoadMigrations());
  EXPECT_TRUE(none.config.migrations.empty());
}

TEST(LauncherConfig, DesktopShortcutOffOnWindows8UnlessUnattended) {
  const struct {
    DWORD major, minor;
    bool automatic, expected;
  } cases[] = {
      {6, 2, false, false}, {6, 3, false, false}, {6, 3, true, true},
      {6, 1, false, true},  {5, 2, false, true},  {10, 0, false, true},
  };
  for (const auto& c : cases) {
    // The desktop icon is off by default on 6.2 and 6.3 unless the install is automatic. When the
    // first argument is false it is always off.
    EXPECT_EQ(c.expected, core::DesktopIconDefault(true, c.automatic, c.major, c.minor))
        << c.major << "." << c.minor << " " << c.automatic;
    EXPECT_FALSE(core::DesktopIconDefault(false, c.automatic, c.major, c.minor));
  }
}

TEST(LauncherConfig, DebugSwitchFromTheRegistry) {
  const struct {
    const wchar_t* regPath;
    const wchar_t* key;
  } keys[] = {
      {L"Software\\Maker\\Game", L"Software\\Maker"},
      {L"Game", L"Game"},
      {L"\\Game", L"\\Game"},
  };
  // The last component is cut when a backslash follows other text: Software\Maker\Game gives
  // Software\Maker. A single name, or one after a leading backslash, stays as it is.
  for (const auto& k : keys) EXPECT_EQ(k.key, core::DebugSwitchKey(k.regPath)) << k.regPath;

  const struct {
    DWORD value;
    bool on;
  } values[] = {{0, false}, {1, true}, {0x100, false}, {0x1FF, true}};
  // 0x100 reads as off and 0x1FF as on, so bits above the low byte alone don't turn debug mode on.
  for (const auto& v : values) {
    Fixture f(ConfigXml(kNames, kLaunch, kThemes));
    ASSERT_TRUE(f.Load());
    core::CRegKey key;
    // DebugSwitchKey of kRegPath gives Software\LauncherTests, where ReadLauncherKeys looks for
    // the debug value.
    ASSERT_TRUE(key.Create(HKEY_CURRENT_USER, L"Software\\LauncherTests"));
    ASSERT_TRUE(key.WriteDword(L"TalvexDebugMode", v.value));
    f.config.ReadLauncherKeys(false, 10, 0);
    EXPECT_EQ(v.on, f.config.debugMode) << v.value;
    ::RegDeleteValueW(key.Get(), L"TalvexDebugMode");
  }
}

}  // namespace
