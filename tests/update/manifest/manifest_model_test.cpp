/*
 * Tests how a parsed manifest becomes the models a checker uses. ParseManifestText first turns
 * text into a tinyxml2 document. BuildNewModel and BuildPreviousModel then read its PACK, FILE,
 * INFO and IGNORE elements into tables keyed by lower-cased path. Which packs and files they
 * record depends on ManifestOptions: platform, language, chosen add packages, add-only mode and a
 * stop flag. ReadLauncherInfo, IsIgnored, ClientVersionMatches and RootAttribute are checked on
 * their own inputs.
 */
#include "update/manifest/manifest_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "core/text.h"

namespace {

using update::ManifestOptions;
using update::NewManifest;

// Keeps the model next to the result, so a test can still inspect what was recorded, such as
// unsafePath, after the build refuses.
struct Built {
  bool ok = false;
  NewManifest model;
};

// Every text the tests pass here is expected to parse, so a false ok always comes from
// BuildNewModel and not from malformed XML.
Built BuildNew(const std::string& xml, const ManifestOptions& options = ManifestOptions()) {
  Built built;
  tinyxml2::XMLDocument doc;
  EXPECT_TRUE(update::ParseManifestText(xml, &doc)) << xml;
  built.ok = update::BuildNewModel(doc, options, &built.model);
  return built;
}

std::string Manifest(const std::string& body) { return "<UPDATE>" + body + "</UPDATE>"; }

TEST(ManifestText, EmptyOrMalformedTextIsInvalid) {
  // An unclosed root, plain text, a document holding only a comment, and empty text are each
  // refused.
  for (const char* text : {"", "<UPDATE>", "no xml at all", "<!-- only a comment -->"}) {
    tinyxml2::XMLDocument doc;
    EXPECT_FALSE(update::ParseManifestText(text, &doc)) << text;
  }
  tinyxml2::XMLDocument doc;
  EXPECT_TRUE(update::ParseManifestText("<anything/>", &doc));  // the root's name is not checked
}

TEST(ManifestModel, PlatformAndTypeDecideWhatIsRecorded) {
  struct Case {
    const char* pack;  // attributes of the PACK besides file
    int32_t platform;
    bool addOnly;
    bool inPacks;
    bool fileRecorded;
  };
  // From the rows: a platform attribute of the other width drops the whole pack, while an
  // unrecognized value such as x86 keeps it. The type is matched by exact case, so Full or a
  // missing type lists the pack without its files. An add pack's files count only when its file is
  // in addPackages, add-only mode keeps only those, and increment files never reach newFiles.
  const Case cases[] = {
      {"type=\"full\"", update::pp32, false, true, true},
      {"type=\"full\" platform=\"64\"", update::pp32, false, false, false},
      {"type=\"full\" platform=\"64\"", update::pp64, false, true, true},
      {"type=\"full\" platform=\"32\"", update::pp64, false, false, false},
      {"type=\"full\" platform=\"x86\"", update::pp64, false, true, true},
      {"type=\"Full\"", update::pp32, false, true, false},
      {"", update::pp32, false, true, false},
      {"type=\"ext\"", update::pp32, false, true, true},
      {"type=\"int\"", update::pp32, false, true, true},
      {"type=\"add\" file=\"chosen.pak\"", update::pp32, false, true, true},
      {"type=\"add\" file=\"other.pak\"", update::pp32, false, true, false},
      {"type=\"full\"", update::pp32, true, true, false},
      {"type=\"int\"", update::pp32, true, true, false},
      {"type=\"add\" file=\"chosen.pak\"", update::pp32, true, true, true},
      {"type=\"increment\"", update::pp32, false, true, false},
  };
  for (const Case& c : cases) {
    std::string attributes = c.pack;
    // Rows without their own file attribute get p.pak, so only the add rows decide the name that
    // is looked up in addPackages.
    if (attributes.find("file=") == std::string::npos) attributes += " file=\"p.pak\"";
    ManifestOptions options;
    options.platform = c.platform;
    options.addOnly = c.addOnly;
    options.addPackages = {L"chosen.pak"};
    const Built b = BuildNew(Manifest("<PACK " + attributes + "><FILE file=\"a.bin\"/></PACK>"),
                             options);
    SCOPED_TRACE(attributes + (c.addOnly ? " add-only" : ""));
    EXPECT_TRUE(b.ok);
    EXPECT_EQ(c.inPacks ? 1u : 0u, b.model.packs.size());
    // count rather than at, since a missing file is the expected outcome in many rows.
    EXPECT_EQ(c.fileRecorded ? 1u : 0u, b.model.newFiles.count(L"a.bin"));
  }
}

TEST(ManifestModel, PacksAndFilesCarryTheirValues) {
  ManifestOptions english;
  english.language = "en";
  // Four FILE entries yield three keys. A crc that is not a number and a missing size must both
  // come out as 0 without refusing the build.
  const Built b = BuildNew(Manifest(
      "<PACK type=\"ext\" file=\"Tool.PAK\" crc=\"4294967295\" size=\"77\">"
      "<INFO lang=\"en\"><NAME>Tool</NAME><EXEC>tool\\tool.exe</EXEC></INFO>"
      "<FILE file=\"Tool\\Tool.EXE\" crc=\"12\" size=\"34\"/>"
      "<FILE file=\"tool\\data.bin\" crc=\"not a number\"/></PACK>"
      "<PACK type=\"full\" file=\"a.pak\"><FILE file=\"Same.txt\" crc=\"1\" size=\"1\"/>"
      "<FILE file=\"SAME.TXT\" crc=\"2\" size=\"2\"/></PACK>"
      "<PACK type=\"full\" file=\"a.pak\" size=\"9\"/>"),
      english);
  ASSERT_TRUE(b.ok);
  // Pack keys keep the case written in the manifest, unlike file keys.
  const update::PackInfo& tool = b.model.packs.at(L"Tool.PAK");
  EXPECT_EQ(update::ptExt, tool.type);
  // 4294967295 is the largest 32-bit value, so it must be read exactly, without wrapping or being
  // refused.
  EXPECT_EQ(0xFFFFFFFFu, tool.crc);
  EXPECT_EQ(77u, tool.size);
  EXPECT_EQ(9u, b.model.packs.at(L"a.pak").size);  // a repeated pack overwrites

  // The file is looked up by its lower-cased path. It carries its pack's name as written, the
  // pack's type and the EXEC of the INFO for the chosen language.
  const update::FileInfo& exe = b.model.newFiles.at(L"tool\\tool.exe");
  EXPECT_EQ(L"Tool.PAK", exe.pack);
  EXPECT_EQ(L"tool\\tool.exe", exe.exec);
  EXPECT_EQ(update::ptExt, exe.type);
  EXPECT_EQ(12u, exe.crc);
  EXPECT_EQ(34u, exe.size);
  EXPECT_EQ(0u, b.model.newFiles.at(L"tool\\data.bin").crc);
  EXPECT_EQ(0u, b.model.newFiles.at(L"tool\\data.bin").size);

  // Paths differing only in case are one entry, the later one.
  EXPECT_EQ(0u, b.model.newFiles.count(L"Same.txt"));
  EXPECT_EQ(2u, b.model.newFiles.at(L"same.txt").crc);
  EXPECT_EQ(3u, b.model.newFiles.size());
}

TEST(ManifestModel, ApplicationsOfTheCurrentLanguage) {
  ManifestOptions options;
  // Only INFO elements whose lang equals this value are read, so the English INFO of one.pak is
  // passed over.
  options.language = "de";
  const Built b = BuildNew(
      Manifest("<PACK type=\"ext\" file=\"one.pak\">"
               "<INFO lang=\"en\" sel=\"false\"><NAME>English</NAME></INFO>"
               "<INFO lang=\"de\"><NAME>Eins</NAME><EXEC>one.exe</EXEC><CMDL>-x</CMDL>"
               "<HELP>first\\nsecond</HELP></INFO>"
               "<FILE file=\"one.exe\"/></PACK>"
               "<PACK type=\"ext\" file=\"two.pak\"><INFO lang=\"de\" sel=\"false\"><NAME/></INFO></PACK>"
               "<PACK type=\"ext\" file=\"three.pak\"><INFO lang=\"en\"/>"
               "<FILE file=\"three.exe\"/></PACK>"
               "<PACK type=\"int\" file=\"int.pak\"><FILE file=\"i.dll\"/>"
               "<INFO lang=\"de\"><NAME>Intern</NAME><EXEC>i.exe</EXEC></INFO></PACK>"),
      options);
  ASSERT_TRUE(b.ok);
  // three.pak has no German INFO, and int.pak is an int pack, so only one.pak and two.pak give ext
  // applications, in document order.
  ASSERT_EQ(2u, b.model.extApps.size());
  const update::ExtAppInfo& one = b.model.extApps.front();
  EXPECT_EQ(L"one.pak", one.pack);
  EXPECT_EQ(L"Eins", one.name);
  EXPECT_EQ(L"one.exe", one.exec);
  EXPECT_EQ(L"-x", one.cmdl);
  EXPECT_EQ(L"first\nsecond", one.help);
  EXPECT_TRUE(one.sel);  // no sel: pre-selected
  EXPECT_EQ(L"two.pak", b.model.extApps.back().pack);
  // An empty NAME element gives an empty name, and sel="false" turns off the pre-selection.
  EXPECT_EQ(L"", b.model.extApps.back().name);
  EXPECT_FALSE(b.model.extApps.back().sel);

  // Without an INFO of the language the files still count, with no exec.
  EXPECT_EQ(L"", b.model.newFiles.at(L"three.exe").exec);
  EXPECT_EQ(update::ptExt, b.model.newFiles.at(L"three.exe").type);

  // An INFO after the FILE entries is still the INFO, and a FILE entry
  // with an empty path.
  ASSERT_EQ(1u, b.model.intApps.size());
  EXPECT_EQ(L"int.pak", b.model.intApps.front().pack);
  EXPECT_EQ(L"Intern", b.model.intApps.front().name);
  EXPECT_EQ(L"i.exe", b.model.intApps.front().exec);
  EXPECT_EQ(1u, b.model.newFiles.count(L"i.dll"));
  EXPECT_EQ(L"int.pak", b.model.newFiles.at(L"").pack);
}

TEST(ManifestModel, IncrementsInDocumentOrder) {
  // The increments are listed inc2 then inc1, with sizes 20 then 10, so the test proves they are
  // kept in PACK order rather than sorted by name or size.
  const Built b = BuildNew(Manifest(
      "<PACK type=\"increment\" file=\"inc2.pak\" size=\"20\"><FILE file=\"A.bin\" crc=\"5\"/></PACK>"
      "<PACK type=\"full\" file=\"a.pak\"><FILE file=\"a.bin\"/></PACK>"
      "<PACK type=\"increment\" file=\"inc1.pak\" size=\"10\"/>"));
  ASSERT_TRUE(b.ok);
  ASSERT_EQ(2u, b.model.increments.size());
  const update::IncrementInfo& first = b.model.increments.front();
  EXPECT_TRUE(first.usable);
  EXPECT_EQ(L"inc2.pak", first.pack);
  EXPECT_EQ(20u, first.size);
  // The increment's own table is also keyed in lower case, so A.bin becomes a.bin. It does not
  // touch newFiles, where a.bin still belongs to a.pak.
  EXPECT_EQ(5u, first.files.at(L"a.bin").crc);
  EXPECT_EQ(update::ptIncrement, first.files.at(L"a.bin").type);
  EXPECT_EQ(L"inc1.pak", b.model.increments.back().pack);
  EXPECT_TRUE(b.model.increments.back().files.empty());
  EXPECT_EQ(L"a.pak", b.model.newFiles.at(L"a.bin").pack);
}

TEST(ManifestModel, IgnoreEntriesArePathsOrMasks) {
  struct Case {
    const char* entry;
    bool valid;
    const wchar_t* path;  // expected in ignorePaths, or null
    const wchar_t* mask;  // expected in ignoreMasks, or null
  };
  const Case cases[] = {
      {"<FILE file=\"*\\*.INI\"/>", true, nullptr, L"*.ini"},
      {"<FILE file=\"*\\Readme.txt\"/>", true, nullptr, L"readme.txt"},
      {"<FILE file=\"*\\\"/>", true, L"*\\", nullptr},
      {"<FILE file=\"Screenshots\\\"/>", true, L"screenshots\\", nullptr},
      {"<FILE file=\"cfg\\User.cfg\"/>", true, L"cfg\\user.cfg", nullptr},
      {"<KEEP file=\"x.txt\"/>", true, nullptr, nullptr},  // no FILE: nothing read
      {"<FILE file=\"\"/>", false, nullptr, nullptr},
      {"<FILE/>", false, nullptr, nullptr},
      {"<FILE file=\"a\"/><OTHER/>", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The second IGNORE holds a FILE with no path, which would refuse the build if it were read,
    // so every valid row also proves that only the first IGNORE counts.
    const Built b = BuildNew(Manifest(std::string("<IGNORE>") + c.entry + "</IGNORE>"
                                      "<IGNORE><FILE/></IGNORE>"));  // not read
    EXPECT_EQ(c.valid, b.ok);
    if (!c.valid) continue;
    EXPECT_EQ(c.path ? 1u : 0u, b.model.ignorePaths.size());
    EXPECT_EQ(c.mask ? 1u : 0u, b.model.ignoreMasks.size());
    if (c.path) {
      EXPECT_EQ(1u, b.model.ignorePaths.count(c.path));
    }
    if (c.mask) {
      EXPECT_EQ(1u, b.model.ignoreMasks.count(c.mask));
    }
  }
}

TEST(ManifestModel, IgnoredFilesOfTheCleanUp) {
  const std::set<std::wstring> paths = {L"cfg\\user.cfg", L"shots\\"};
  const std::set<std::wstring> masks = {L"*.ini", L"readme.txt"};
  const struct {
    const wchar_t* path;
    bool ignored;
  } cases[] = {
      {L"cfg\\user.cfg", true},  {L"shots\\", true},       {L"a\\b\\game.ini", true},
      {L"game.ini.bak", false},  {L"docs\\readme.txt", true}, {L"readme.txt.old", false},
      {L"x\\.ini", false},       {L"ini", false},          {L"other\\", false},
      {L"cfg\\other.cfg", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.ignored, update::IsIgnored(c.path, paths, masks)) << core::WideToUtf8(c.path);
}

TEST(ManifestModel, PathsLeavingTheInstallationAreRefused) {
  // Parent steps that climb above the folder, drive-qualified and drive-relative paths, rooted
  // paths with either slash, a share path, a name with a colon, and a three-dot component.
  const char* unsafe[] = {"..\\Launcher.exe", "a\\..\\..\\b", "C:\\Windows\\x.dll", "c:x",
                          "\\root.txt", "/root.txt", "\\\\server\\share\\x", "a/../../b",
                          "file.txt:stream", "...\\x"};
  for (const char* path : unsafe) {
    SCOPED_TRACE(path);
    const std::string entry = std::string("<FILE file=\"") + path + "\"/>";
    // Unknown lists its pack without files, yet its unsafe path still refuses the build. The safe
    // ok.txt placed first shows that earlier good entries do not save the build.
    for (const char* pack : {"full", "increment", "Unknown"}) {
      const Built b = BuildNew(Manifest(std::string("<PACK type=\"") + pack +
                                        "\" file=\"p\"><FILE file=\"ok.txt\"/>" + entry + "</PACK>"));
      EXPECT_FALSE(b.ok) << pack;
      // A refusal must always set unsafePath, so the caller has a path to report.
      EXPECT_FALSE(b.model.unsafePath.empty()) << pack;
    }
    EXPECT_FALSE(BuildNew(Manifest("<IGNORE>" + entry + "</IGNORE>")).ok);
    ManifestOptions english;
    english.language = "en";
    for (const char* pack : {"ext", "int"}) {
      const Built app = BuildNew(Manifest(std::string("<PACK type=\"") + pack +
                                          "\" file=\"p\"><INFO lang=\"en\"><EXEC>" + path +
                                          "</EXEC></INFO></PACK>"),
                                 english);
      EXPECT_FALSE(app.ok) << pack;
      EXPECT_FALSE(app.model.unsafePath.empty()) << pack;
    }

    // The previous model refuses the same paths, even under default options.
    tinyxml2::XMLDocument doc;
    ASSERT_TRUE(update::ParseManifestText(
        Manifest("<PACK type=\"full\" file=\"p\">" + entry + "</PACK>"), &doc));
    update::PreviousManifest previous;
    EXPECT_FALSE(update::BuildPreviousModel(doc, ManifestOptions(), &previous));
  }
  // A parent step that stays inside, dots within a name, and an ignore mask of .. are all
  // accepted.
  const Built safe = BuildNew(Manifest(
      "<PACK type=\"full\" file=\"p\"><FILE file=\"a\\..\\b.txt\"/><FILE file=\"a..b\"/></PACK>"
      "<IGNORE><FILE file=\"*\\..\"/></IGNORE>"));
  EXPECT_TRUE(safe.ok);
  EXPECT_EQ(2u, safe.model.newFiles.size());
}

TEST(ManifestModel, PreviousModelTakesInstalledPacksOnly) {
  tinyxml2::XMLDocument doc;
  ASSERT_TRUE(update::ParseManifestText(
      Manifest("<PACK type=\"full\" file=\"f.pak\"><FILE file=\"F.bin\" crc=\"7\" size=\"8\"/></PACK>"
               "<PACK type=\"int\" file=\"i.pak\"><FILE file=\"i.bin\"/></PACK>"
               "<PACK type=\"ext\" file=\"e.pak\"><FILE file=\"e.bin\"/></PACK>"
               "<PACK type=\"increment\" file=\"n.pak\"><FILE file=\"n.bin\"/></PACK>"
               "<PACK type=\"add\" file=\"chosen.pak\"><FILE file=\"c.bin\"/></PACK>"
               "<PACK type=\"add\" file=\"other.pak\"><FILE file=\"o.bin\"/></PACK>"
               "<PACK type=\"full\" platform=\"64\" file=\"x64.pak\"><FILE file=\"x64.bin\"/></PACK>"
               "<PACK file=\"u.pak\"><FILE file=\"u.bin\"/></PACK>"),
      &doc));
  // Kept: full, int and the chosen add pack. Dropped: ext, increment, the unchosen add pack, the
  // 64-bit pack and the pack with no type. The keys come back lower-cased and in sorted order, so
  // F.bin shows as f.bin, between c.bin and i.bin.
  ManifestOptions options;
  options.platform = update::pp32;
  options.addPackages = {L"chosen.pak"};
  update::PreviousManifest previous;
  ASSERT_TRUE(update::BuildPreviousModel(doc, options, &previous));
  std::wstring keys;
  for (const auto& entry : previous.oldFiles) keys += entry.first + L" ";
  EXPECT_EQ(L"c.bin f.bin i.bin ", keys);
  EXPECT_EQ(L"f.pak", previous.oldFiles.at(L"f.bin").pack);
  EXPECT_EQ(7u, previous.oldFiles.at(L"f.bin").crc);
  EXPECT_EQ(8u, previous.oldFiles.at(L"f.bin").size);
}

TEST(ManifestModel, StopFlagEndsTheBuildEarly) {
  // The flag is already set, so the build returns true yet records no pack and never reaches the
  // IGNORE, which would otherwise refuse it. A stopped build therefore cannot be told apart by its
  // result alone.
  std::atomic<bool> stop(true);
  ManifestOptions options;
  options.stop = &stop;
  const Built b = BuildNew(Manifest("<PACK type=\"full\" file=\"p\"><FILE file=\"a\"/></PACK>"
                                    "<IGNORE><FILE/></IGNORE>"),
                           options);
  EXPECT_TRUE(b.ok);
  EXPECT_TRUE(b.model.packs.empty());
}

TEST(ManifestModel, LauncherInformation) {
  struct Case {
    const char* attributes;
    bool ok;
    uint32_t size;
    bool hasCrc;
    uint32_t crc;
    const char* url;
  };
  // launcherVersion and a numeric launcherSize are both required. launcherCRC is optional, and an
  // empty one counts as absent. 4000000000 is above the signed 32-bit range, so it must be read as
  // unsigned. url is empty when not given.
  const Case cases[] = {
      {"launcherVersion=\"1.2.3.4\" launcherSize=\"1000\"", true, 1000, false, 0, ""},
      {"launcherVersion=\"1.2.3.4\" launcherSize=\"5\" launcherCRC=\"4000000000\" "
       "launcherUrl=\"bin/Launcher.exe\"",
       true, 5, true, 4000000000u, "bin/Launcher.exe"},
      {"launcherVersion=\"1.2.3.4\" launcherSize=\"5\" launcherCRC=\"\"", true, 5, false, 0, ""},
      {"launcherVersion=\"9.9\"", false, 0, false, 0, ""},
      {"launcherVersion=\"9.9\" launcherSize=\"big\"", false, 0, false, 0, ""},
      {"launcherSize=\"5\"", false, 0, false, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    tinyxml2::XMLDocument doc;
    // The root is named U, which works because the root's name is not checked.
    ASSERT_TRUE(update::ParseManifestText(std::string("<U ") + c.attributes + "/>", &doc));
    update::LauncherInfo info;
    ASSERT_EQ(c.ok, update::ReadLauncherInfo(doc, &info));
    if (!c.ok) continue;
    EXPECT_EQ("1.2.3.4", info.version);
    EXPECT_EQ(c.size, info.size);
    EXPECT_EQ(c.hasCrc, info.hasCrc);
    EXPECT_EQ(c.crc, info.crc);
    EXPECT_EQ(c.url, info.url);
  }
}

// The launcher's version names its part file in "tmp": a version that
// could lead the download out of that folder brings no launcher.
TEST(ManifestModel, ALauncherVersionThatCannotBeInAFileNameBringsNoLauncher) {
  const struct {
    const char* version;
    bool ok;
  } cases[] = {
      {"1.2.3.4", true},
      {"2.0 beta-1", true},
      {"1..2", true},
      {"1.0\\..\\..\\..\\evil", false},
      {"../../evil", false},
      {"C:evil", false},
      {"1.0*", false},
      {"1.0&#9;", false},
  };
  for (const auto& c : cases) {
    tinyxml2::XMLDocument doc;
    ASSERT_TRUE(update::ParseManifestText(
        std::string("<U launcherSize=\"10\" launcherVersion=\"") + c.version + "\"/>", &doc));
    update::LauncherInfo info;
    EXPECT_EQ(c.ok, update::ReadLauncherInfo(doc, &info)) << c.version;
  }
}

TEST(ManifestModel, ClientVersionComparedUpToTheSecondDot) {
  // Versions match when they are equal up to and including the second dot, so 1.2.3 and 1.2.7 both
  // reduce to 1.2. and match. When a version has no second dot it must equal the other whole: 1.2
  // matches 1.2 but not 1.2.5, and 1.2.3 does not match 1.2.
  const struct {
    const char* newVersion;
    const char* oldVersion;
    bool match;
  } cases[] = {
      {"1.2.3", "1.2.7", true},   {"1.2.3", "1.2.", true},    {"1.2.3", "1.2", false},
      {"1.2.3", "1.3.3", false},  {"10.2.0", "1.2.0", false}, {"1.2", "1.2", true},
      {"1.2", "1.2.5", false},    {"", "", true},             {"", "1.0.0", false},
      {"1.2.3.4", "1.2.9.9", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.match, update::ClientVersionMatches(c.newVersion, c.oldVersion))
        << c.newVersion << " / " << c.oldVersion;
}

TEST(ManifestModel, RootAttributes) {
  tinyxml2::XMLDocument doc;
  ASSERT_TRUE(update::ParseManifestText("<U modification=\"abc\"/>", &doc));
  EXPECT_EQ("abc", update::RootAttribute(doc, "modification"));
  // A missing attribute reads as an empty string rather than an error.
  EXPECT_EQ("", update::RootAttribute(doc, "clientVersion"));
}

}  // namespace
