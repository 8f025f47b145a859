// The checker thread on real installation folders, against releases made by
// the distributors' release builder (tools/release/make_release.py).
#include "update/checker/checker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/config/executable_crc.h"
#include "core/crc32.h"
#include "core/file.h"
#include "core/messages.h"
#include "core/text.h"
#include "support/native_process.h"
#include "support/release_builder.h"
#include "support/temp_folder.h"
#include "update/manifest/manifest_model.h"

namespace {

using update::CCheckerThread;

// Bytes that do not compress, so that the pack holding them is large.
std::string Noise(size_t size) {
  // The bytes come from a linear congruential generator with a fixed seed. Each call of a given
  // size gives the same bytes, and a longer call starts with the bytes of a shorter one. A release
  // built from Client and a folder installed from Client therefore hold the same game.exe.
  std::string bytes(size, 0);
  uint32_t state = 12345;
  for (char& c : bytes) {
    // The state wraps modulo 2^32, as uint32_t arithmetic does. Only its top eight bits become the
    // byte, because the low bits of such a generator repeat over short cycles.
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

// The client of release 1 or 2: release 2 changes core.dll and map.dat
// (the same size).
std::vector<test::TreeFile> Client(int release) {
  // Only core.dll and map.dat carry n, so releases 1 and 2 differ in those two files and nowhere
  // else. With a one-digit release their sizes match, so only a CRC tells the two versions apart.
  // game.exe is the same 60000 noise bytes in both releases.
  const std::string n = std::to_string(release);
  return {{L"bin\\game.exe", Noise(60000)},
          {L"bin\\core.dll", "core library " + n},
          {L"data\\map.dat", "map of release " + n},
          {L"data\\sounds\\wind.ogg", "wind"},
          {L"readme.txt", "read me"},
          {L"tool\\tool.exe", "external tool"},
          {L"editor\\edit.exe", "external editor"},
          {L"extra\\in.exe", "internal application"}};
}

// The packs of every release here; attributes are further root attributes
// of the description ("\"clientVersion\": \"1.2.3\", ").
std::string Description(const std::string& attributes = "") {
  // attributes is pasted straight after the opening brace, so it must end with a comma and a
  // space. In the cases below, tool.pkg and editor.pkg, the ext packs, are queued only when
  // selected at stage 2. in.pkg, the int pack, is queued like the full packs. rest.pkg takes files
  // the other packs leave, such as readme.txt.
  return "{" + attributes + R"("packs": [
    {"file": "bin.pkg", "type": "full", "files": ["bin"]},
    {"file": "data.pkg", "type": "full", "files": ["data"]},
    {"file": "tool.pkg", "type": "ext", "files": ["tool"],
     "info": [{"lang": "en", "name": "Tool", "exec": "tool\\tool.exe"}]},
    {"file": "editor.pkg", "type": "ext", "files": ["editor"],
     "info": [{"lang": "en", "sel": false, "name": "Editor", "exec": "editor\\edit.exe"}]},
    {"file": "in.pkg", "type": "int", "files": ["extra"],
     "info": [{"lang": "en", "name": "In", "exec": "extra\\in.exe"}]},
    {"file": "rest.pkg", "type": "full", "files": ["*"]}],
   "ignore": ["shots\\", "*\\*.ini"]})";
}

// One check run to its result in a fresh installation folder.
struct Check {
  // Declared first, so it is destroyed last: the checker and queue that work in it are destroyed
  // before it.
  test::TempFolder folder;
  CCheckerThread checker;
  update::DownloadQueue queue;

  // "en" matches the lang of every info entry in Description, which is what gives the applications
  // the names the tests expect.
  Check() {
    checker.installDir = folder.Path();
    checker.queue = &queue;
    checker.language = "en";
  }
  // Writes the client of release into the installation folder.
  bool Install(int release) { return test::WriteTree(folder.Path(), Client(release)); }
  // The final lParam; at lParam 2 the external applications whose exec is
  // in selected are kept selected.
  LPARAM Run(const std::string& manifest, const std::set<std::wstring>& selected = {}) {
    // Results arrive on a message-only window made by the calling thread, so the GetMessageW loop
    // below receives them. The window is destroyed only after the thread has been stopped.
    HWND window =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    checker.newManifestText = manifest;
    checker.window = window;
    // Ending any earlier run first lets one Check run several manifests in turn, as
    // RefusedManifestsTouchNothing does with four of them.
    checker.StopCheck();
    checker.Stop(INFINITE);
    EXPECT_TRUE(checker.Start());
    // Stays -1 if GetMessageW returns 0 or -1 before a final stage arrives.
    LPARAM result = -1;
    MSG msg;
    while (GetMessageW(&msg, window, 0, 0) > 0) {
      if (msg.message != core::eWindowsMessage_CheckThreadResult) continue;
      // Any stage but 2 is final. The tests read 0 as a finished check, 1 as a check held back by
      // a newer launcher, and 3 as a refused manifest. At stage 2 the thread waits for Go, so the
      // selection must be set before Go is called.
      if (msg.lParam != 2) {
        result = msg.lParam;
        break;
      }
      checker.selectedExtApps = selected;
      EXPECT_TRUE(checker.Go());
    }
    checker.Stop(INFINITE);
    DestroyWindow(window);
    return result;
  }
  // Returned as a set, so the tests compare pack names regardless of queue order and duplicates.
  std::set<std::string> Queued() const {
    std::set<std::string> names;
    for (const auto& item : queue) names.insert(item.name);
    return names;
  }
};

// Releases 1 and 2 of the client, release 2 with its increment over 1,
// built once for the suite; further releases are built by the tests.
class CheckerRelease : public ::testing::Test {
 protected:
  // release2_ is built against release 1's update.xml, which gives it increment.pkg. The tests
  // below show that this increment holds release 2's core.dll and map.dat. root_ is static and
  // held on the heap so that the builds outlive each test; it also holds the releases that tests
  // build later through Build.
  static void SetUpTestSuite() {
    root_ = new test::TempFolder;
    release1_ = Build(L"r1", 1, Description());
    release2_ = Build(L"r2", 2, Description(), *root_ / L"r1\\update.xml");
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  // The update.xml of a release of client, built under name; "" on failure.
  static std::string Build(const std::wstring& name, int client, const std::string& description,
                           const std::wstring& previous = L"", const std::wstring& launcher = L"") {
    // Every release needs a name of its own under root_: the client goes to name-client and the
    // release to name. The first failing step ends the chain. ADD_FAILURE records the builder's
    // log without ending the test, and the empty return lets callers assert on it.
    test::ReleaseInputs inputs;
    inputs.client = *root_ / (name + L"-client");
    inputs.description = description;
    inputs.previous = previous;
    inputs.launcher = launcher;
    std::string log;
    if (!test::MakeFolder(inputs.client) || !test::WriteTree(inputs.client, Client(client)) ||
        !test::BuildRelease(inputs, *root_ / name, &log)) {
      ADD_FAILURE() << "release " << core::WideToUtf8(name) << ": " << log;
      return std::string();
    }
    return test::ReadFileBytes(*root_ / (name + L"\\update.xml"));
  }

  static test::TempFolder* root_;
  static std::string release1_, release2_;
};

// Null outside the suite's set-up and tear-down.
test::TempFolder* CheckerRelease::root_ = nullptr;
std::string CheckerRelease::release1_, CheckerRelease::release2_;

TEST_F(CheckerRelease, MissingAndDamagedFilesAreQueuedUnderTheirPacks) {
  Check check;
  // Release 2 is installed, then two bin files are deleted and map.dat is rewritten with a text of
  // the same length, so only its CRC shows the damage.
  ASSERT_TRUE(check.Install(2));
  ASSERT_TRUE(DeleteFileW((check.folder / L"bin\\game.exe").c_str()));
  ASSERT_TRUE(DeleteFileW((check.folder / L"bin\\core.dll").c_str()));
  ASSERT_TRUE(test::WriteFileBytes(check.folder / L"data\\map.dat", "map of release 3"));
  // No old manifest and no fast mode are set, so the installed files themselves are checked.
  ASSERT_EQ(0, check.Run(release2_));

  std::vector<std::pair<std::wstring, std::wstring>> missing;
  // Comparing vectors also fixes the order: core.dll, game.exe, then map.dat, each paired with its
  // pack.
  for (const auto& file : check.checker.missing) missing.push_back({file.path, file.pack});
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"bin\\core.dll", L"bin.pkg"},
      {L"bin\\game.exe", L"bin.pkg"},
      {L"data\\map.dat", L"data.pkg"}};
  EXPECT_EQ(expected, missing);
  // Two missing files of one pack make one item; the increment lacks game.exe.
  EXPECT_EQ((std::set<std::string>{"bin.pkg", "data.pkg"}), check.Queued());
  // Each queued pack must start untouched: its CRC and size are those in the parsed model,
  // remaining is the whole size, and no bytes or blocks are counted yet. The global atomic
  // bytesToDownload must equal the sum of the queued sizes.
  uint32_t bytes = 0;
  for (const auto& item : check.queue) {
    const update::PackInfo& pack = check.checker.model.packs.at(core::Utf8ToWide(item.name));
    EXPECT_EQ(pack.crc, item.crc) << item.name;
    EXPECT_EQ(pack.size, item.size) << item.name;
    EXPECT_EQ(item.size, item.remaining) << item.name;
    EXPECT_EQ(0u, item.downloaded + item.blocks) << item.name;
    bytes += item.size;
  }
  EXPECT_EQ(bytes, update::bytesToDownload.load());
}

TEST_F(CheckerRelease, IncrementIsTakenWhenItHoldsEveryMissingFile) {
  struct Case {
    const char* what;
    int installed;
    const wchar_t* removed;  // or null
    std::set<std::string> expected;
  };
  // With release 1 installed, both changed files are in the increment, so the increment wins.
  // Losing readme.txt, which the increment lacks, sends the check to the full pack of each missing
  // file. Release 2 missing core.dll still fits the increment, because it holds release 2's
  // core.dll. An empty folder needs every full and int pack but no ext pack, since none is
  // selected.
  const Case cases[] = {
      {"release 1", 1, nullptr, {"increment.pkg"}},
      {"release 1 without readme.txt", 1, L"readme.txt", {"bin.pkg", "data.pkg", "rest.pkg"}},
      {"release 2 without core.dll", 2, L"bin\\core.dll", {"increment.pkg"}},
      {"nothing", 0, nullptr, {"bin.pkg", "data.pkg", "in.pkg", "rest.pkg"}},
  };
  for (const Case& c : cases) {
    // A fresh Check per case, so each case starts from its own empty folder.
    Check check;
    if (c.installed) {
      ASSERT_TRUE(check.Install(c.installed)) << c.what;
    }
    if (c.removed) {
      ASSERT_TRUE(DeleteFileW((check.folder / c.removed).c_str())) << c.what;
    }
    ASSERT_EQ(0, check.Run(release2_)) << c.what;
    EXPECT_EQ(c.expected, check.Queued()) << c.what;
  }
}

// The size rule, for sizes a release cannot be made with.
TEST(DownloadPlan, SmallestCoveringIncrementUpToTheSumOfThePacks) {
  struct Case {
    uint32_t sizeA, sizeB;
    std::vector<std::pair<uint32_t, std::vector<std::wstring>>> increments;  // size, files
    std::set<std::wstring> expected;
  };
  const std::vector<std::wstring> both = {L"a1", L"b"};
  // Pack a holds a1 and pack b holds b. With no increment, both packs are taken. An increment of
  // 200, the sum, wins, while one of 201 loses. One of 10 lacks b and so does not cover the
  // missing files. Of 150, 120 and 120, the smallest wins, and between the two equal ones the
  // first.
  const Case cases[] = {
      {100, 100, {}, {L"a", L"b"}},
      {100, 100, {{200, both}}, {L"inc0"}},  // equal to the sum still wins
      {100, 100, {{201, both}}, {L"a", L"b"}},
      {100, 100, {{10, {L"a1"}}}, {L"a", L"b"}},
      {100, 100, {{150, both}, {120, both}, {120, both}}, {L"inc1"}},
      {2000000000u, 1000000000u, {{1000000000u, both}}, {L"a", L"b"}},
      {2000000000u, 1000000000u, {{999999999u, both}}, {L"inc0"}},
  };
  for (const Case& c : cases) {
    std::map<std::wstring, update::PackInfo> packs;
    packs[L"a"].size = c.sizeA;
    packs[L"b"].size = c.sizeB;
    std::list<update::IncrementInfo> increments;
    for (const auto& entry : c.increments) {
      update::IncrementInfo increment;
      // Increments are named inc0, inc1 and so on by their place in the list. files[file] inserts
      // a default entry, because only the file names matter here.
      increment.pack = L"inc" + std::to_wstring(increments.size());
      increment.size = entry.first;
      for (const std::wstring& file : entry.second) increment.files[file];
      increments.push_back(increment);
    }
    const std::set<std::wstring> planned =
        update::PlanDownloads({{L"a1", L"a"}, {L"b", L"b"}}, packs, &increments);
    EXPECT_EQ(c.expected, planned) << c.sizeA << " " << c.increments.size() << " increments";
  }
}

TEST_F(CheckerRelease, NewerLauncherComesFirstUnlessOnlyAddPacksCount) {
  // The test program stands in for the launcher; it has no version
  // resource, so the release names its version.
  const std::string manifest = Build(
      L"launcher", 2, Description("\"launcherVersion\": \"9.9.9.9\", "), L"", core::ModulePath());
  // Build's launcher argument is the test executable's own path, so the release carries a launcher
  // whose version comes from launcherVersion.
  ASSERT_FALSE(manifest.empty());
  // Without a task, the check stops at the launcher with stage 1 before any file is checked. After
  // InitTask it goes on to stage 0. launcherUpdate is set either way.
  for (const bool task : {false, true}) {
    Check check;
    if (task) check.checker.InitTask(check.folder.Path(), manifest, nullptr, &check.queue, {});
    EXPECT_EQ(task ? 0 : 1, check.Run(manifest)) << task;
    EXPECT_TRUE(check.checker.launcherUpdate) << task;
    if (!task) {
      EXPECT_EQ(L"run blocker: [new launcher available]", check.checker.runBlocker);
      EXPECT_TRUE(check.checker.missing.empty());  // no file was checked
    }
  }
}

TEST_F(CheckerRelease, FastModeComparesTheTablesAndReadsNoInstalledFile) {
  struct Case {
    bool fastMode;
    const std::string* previous;
    int installed;  // 0: nothing
    std::set<std::string> expected;
  };
  // When the previous manifest equals the new one, fast mode queues nothing even though game.exe
  // cannot be opened. The full check tries to read game.exe, fails and queues bin.pkg. Fast mode
  // against release 1 queues the increment with nothing installed at all, so the two tables alone
  // decide.
  const Case cases[] = {
      {true, &release2_, 2, {}},
      {false, &release2_, 2, {"bin.pkg"}},
      {true, &release1_, 0, {"increment.pkg"}},
  };
  for (const Case& c : cases) {
    Check check;
    if (c.installed) {
      ASSERT_TRUE(check.Install(c.installed));
    }
    // Held without sharing: a check that reads it finds it unreadable.
    core::CFileT<wchar_t> locked =
        core::OpenFile(check.folder / L"bin\\game.exe", GENERIC_READ, 0, OPEN_EXISTING);
    // With nothing installed there is no game.exe to hold open.
    ASSERT_EQ(c.installed != 0, locked.IsOpen());
    check.checker.fastMode = c.fastMode;
    check.checker.oldManifestText = *c.previous;
    ASSERT_EQ(0, check.Run(release2_)) << c.fastMode;
    EXPECT_EQ(c.expected, check.Queued()) << c.fastMode;
    // In fast mode canRun stays false, as in EmptyFileIsIntactWhicheverCrcTheManifestGivesIt. In
    // the full-mode case, game.exe could not be read.
    EXPECT_FALSE(check.checker.canRun);
  }
}

TEST_F(CheckerRelease, ClientVersionDecidesWhetherTheInstalledClientMayRun) {
  struct Case {
    const char* newAttributes;
    const char* oldAttributes;
    const char* installedReadme;  // null: removed
    bool canRun;
    const wchar_t* blocker;  // start of runBlocker, null: unset
  };
  // Release 1 is installed and the old manifest describes it. In these cases, a change in the
  // third or fourth version part lets the client run. A change in the second part blocks it,
  // whether 4 to 5 or 41 to 4 (compared as numbers, not as text), and so does a new modification.
  // With matching versions the installed files still decide. A readme.txt that differs in one
  // letter gives a CRC mismatch, and a removed one gives error 2. Release 2's changes to core.dll
  // and map.dat block nothing.
  const Case cases[] = {
      {"\"clientVersion\": \"3.4.10.1\", ", "\"clientVersion\": \"3.4.9\", ", "read me", true,
       nullptr},
      {"\"clientVersion\": \"3.5.0\", ", "\"clientVersion\": \"3.4.0\", ", "read me", false,
       nullptr},
      {"\"clientVersion\": \"3.4.1\", ", "\"clientVersion\": \"3.41.0\", ", "read me", false,
       nullptr},
      {"\"clientVersion\": \"3.4.1\", \"modification\": \"r2\", ",
       "\"clientVersion\": \"3.4.1\", \"modification\": \"r1\", ", "read me", false, nullptr},
      {"\"clientVersion\": \"3.4.1\", ", "\"clientVersion\": \"3.4.0\", ", "read mE", false,
       L"run blocker: [crc mismatch], file = "},
      {"\"clientVersion\": \"3.4.1\", ", "\"clientVersion\": \"3.4.0\", ", nullptr, false,
       L"run blocker: [can't open file (GetLastError() = 2) ], file = "},
  };
  std::map<std::string, std::string> built;  // by client and attributes
  // Builds each pair of client and attributes only once, under a fresh name v0, v1 and so on,
  // because several cases share releases.
  const auto release = [&](int client, const std::string& attributes) {
    const std::string key = std::to_string(client) + attributes;
    if (!built.count(key))
      built[key] = Build(L"v" + std::to_wstring(built.size()), client, Description(attributes));
    return built[key];
  };
  for (const Case& c : cases) {
    Check check;
    ASSERT_TRUE(check.Install(1));
    const std::wstring readme = check.folder / L"readme.txt";
    if (c.installedReadme) {
      ASSERT_TRUE(test::WriteFileBytes(readme, c.installedReadme));
    } else {
      ASSERT_TRUE(DeleteFileW(readme.c_str()));
    }
    check.checker.oldManifestText = release(1, c.oldAttributes);
    ASSERT_EQ(0, check.Run(release(2, c.newAttributes))) << c.newAttributes;
    EXPECT_EQ(c.canRun, check.checker.canRun) << c.newAttributes << c.oldAttributes;
    const std::wstring& blocker = check.checker.runBlocker;
    if (c.blocker) {
      // The blocker text ends with the full path of readme.txt.
      EXPECT_EQ(std::wstring(c.blocker) + readme, blocker) << c.newAttributes;
    } else {
      EXPECT_TRUE(blocker.empty()) << core::WideToUtf8(blocker);
    }
  }
}

TEST_F(CheckerRelease, DeselectedExternalApplicationIsNotDownloaded) {
  struct Case {
    std::set<std::wstring> selected;
    std::set<std::string> expected;
  };
  // tool and editor are removed after installing, so both are missing. Only the selected ones are
  // queued. Editor is taken when selected, even though its info entry has sel false.
  const Case cases[] = {
      {{}, {}},
      {{L"tool\\tool.exe"}, {"tool.pkg"}},
      {{L"tool\\tool.exe", L"editor\\edit.exe"}, {"tool.pkg", "editor.pkg"}},
  };
  for (const Case& c : cases) {
    Check check;
    ASSERT_TRUE(check.Install(2));
    test::RemoveTree(check.folder / L"tool");
    test::RemoveTree(check.folder / L"editor");
    ASSERT_EQ(0, check.Run(release2_, c.selected));
    EXPECT_EQ(c.expected, check.Queued()) << c.selected.size();
  }
}

TEST_F(CheckerRelease, CleanUpKeepsIgnoredFilesAndNeverLeavesTheInstallation) {
  Check check;
  test::TempFolder outside;
  ASSERT_TRUE(test::WriteFileBytes(outside / L"victim.txt", "v"));
  ASSERT_TRUE(check.Install(2));
  ASSERT_TRUE(test::WriteTree(check.folder.Path(), {{L"shots\\1.png", "s"},
                                                    {L"shots\\sub\\2.png", "s"},
                                                    {L"old\\x.dat", "x"},
                                                    {L"stray.txt", "x"},
                                                    {L"run.LOG", "k"},
                                                    {L"Launcher.exe", "k"},
                                                    {L"user.ini", "k"},
                                                    {L"data\\more.ini", "k"},
                                                    {L"tool\\tool.exe", "stale tool"},
                                                    // the launcher's own state
                                                    {L"tmp\\0A1B2C3D.100", "part"},
                                                    {L"update.xml", "<saved/>"},
                                                    {L"silent.dat", ""},
                                                    {L"CUD.dat", "c"},
                                                    {L"guest.dat", ""},
                                                    {L"addpkg.dat", "a"},
                                                    {L"changes.dat", "0000"},
                                                    {L"Launcher.tmp.exe", "l"}}));
  ASSERT_TRUE(test::MakeFolder(check.folder / L"empty"));
  // A link to a folder outside, as a player's tools may leave (made natively:
  // Wine makes no links itself).
  int code = -1;
  // The link exists only if ln exits with 0. Its log goes to the outside folder, not into the
  // installation.
  ASSERT_TRUE(test::RunNativeProgram(
      L"Z:\\usr\\bin\\ln",
      {"-s", test::UnixPath(outside.Path()), test::UnixPath(check.folder / L"link")},
      outside / L"ln.log", 30000, &code));
  ASSERT_EQ(0, code);
  ASSERT_TRUE(core::FileExists(check.folder / L"link\\victim.txt"));
  check.checker.cleanUp = true;
  ASSERT_EQ(0, check.Run(release2_));
  // Nothing is queued: release 2 is intact, and tool.pkg, whose file was changed, is not selected.
  EXPECT_TRUE(check.queue.empty());
  // Ignored files, the launcher's state, intact client files and editor\edit.exe all stay;
  // edit.exe is unchanged even though its application is not selected.
  for (const wchar_t* kept :
       {L"shots\\1.png", L"shots\\sub\\2.png", L"run.LOG", L"Launcher.exe", L"user.ini",
        L"data\\more.ini", L"bin\\game.exe", L"readme.txt", L"editor\\edit.exe",
        L"tmp\\0A1B2C3D.100", L"update.xml", L"silent.dat", L"CUD.dat", L"guest.dat",
        L"addpkg.dat", L"changes.dat", L"Launcher.tmp.exe"})
    EXPECT_TRUE(core::FileExists(check.folder / kept)) << core::WideToUtf8(kept);
  // Files of no pack, a changed file of a deselected application, an empty
  // folder and one emptied.
  for (const wchar_t* gone : {L"old", L"stray.txt", L"tool\\tool.exe", L"tool", L"empty"})
    EXPECT_FALSE(core::PathExists(check.folder / gone)) << core::WideToUtf8(gone);
  // The clean-up did not follow the link into the outside folder.
  EXPECT_TRUE(core::FileExists(outside / L"victim.txt"));
}

// A file the new release changed stays as it was until its pack replaces
// it: an update that stops half way (its servers gone, the player's
// Cancel) leaves the old file, not none. What belongs to no pack goes.
TEST_F(CheckerRelease, CleanUpLeavesChangedFilesForTheDownloadToReplace) {
  Check check;
  // Release 1 differs from release 2 in core.dll and map.dat. Even with cleanUp set, every release
  // 1 file must keep its release 1 bytes while the download waits in the queue.
  ASSERT_TRUE(check.Install(1));
  ASSERT_TRUE(test::WriteFileBytes(check.folder / L"stray.txt", "x"));
  check.checker.cleanUp = true;
  ASSERT_EQ(0, check.Run(release2_));
  EXPECT_FALSE(check.queue.empty());
  for (const test::TreeFile& file : Client(1))
    EXPECT_EQ(file.bytes, test::ReadFileBytes(check.folder / file.path))
        << core::WideToUtf8(file.path);
  EXPECT_FALSE(core::PathExists(check.folder / L"stray.txt"));
}

TEST_F(CheckerRelease, ListedApplicationsAreNotOfferedAgain) {
  Check check;
  // applist.dat holds the raw bytes of the record array. tool's record has an empty name, and
  // gone.exe belongs to no pack of the release.
  const update::AppListRecord listed[] = {update::MakeAppListRecord(L"", L"tool\\tool.exe"),
                                          update::MakeAppListRecord(L"Gone", L"gone.exe")};
  ASSERT_TRUE(
      test::WriteFileBytes(check.folder / L"applist.dat",
                           std::string(reinterpret_cast<const char*>(listed), sizeof(listed))));
  ASSERT_EQ(0, check.Run(release2_));
  std::list<update::ExtAppInfo> offered;
  // Only editor is offered, because tool\tool.exe is listed already; sel is false because of its
  // info entry.
  check.checker.GetExtApps(&offered);
  ASSERT_EQ(1u, offered.size());
  EXPECT_EQ(L"editor\\edit.exe", offered.front().exec);
  EXPECT_EQ(L"Editor", offered.front().name);
  EXPECT_FALSE(offered.front().sel);

  std::list<CCheckerThread::IntAppChange> changes;
  // gone.exe is listed but no longer in the release, so it comes first as removed. extra\in.exe is
  // in the release but unlisted, so it comes second as added.
  ASSERT_TRUE(check.checker.GetIntAppChanges(&changes));
  ASSERT_EQ(2u, changes.size());
  EXPECT_EQ(L"gone.exe", update::RecordExec(changes.front().record));
  EXPECT_FALSE(changes.front().added);
  EXPECT_EQ(L"extra\\in.exe", update::RecordExec(changes.back().record));
  EXPECT_TRUE(changes.back().added);

  check.checker.WriteAppList(false);  // external first, the gone internal one dropped
  std::vector<update::AppListRecord> records;
  update::LoadAppList(check.folder.Path(), &records);
  // The rewritten list holds tool, then editor, then the internal application under its name In.
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ(L"tool\\tool.exe", update::RecordExec(records[0]));
  EXPECT_EQ(L"editor\\edit.exe", update::RecordExec(records[1]));
  EXPECT_EQ(L"In", update::RecordName(records[2]));

  // Bytes that are not a list of records are rejected: the records come back empty and the file is
  // deleted.
  ASSERT_TRUE(test::WriteFileBytes(check.folder / L"applist.dat", "odd size"));
  update::LoadAppList(check.folder.Path(), &records);
  EXPECT_TRUE(records.empty());
  EXPECT_FALSE(core::FileExists(check.folder / L"applist.dat"));
}

TEST_F(CheckerRelease, StopWhileWaitingEndsWithoutAResult) {
  Check check;
  HWND window =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  check.checker.newManifestText = release2_;
  check.checker.window = window;
  ASSERT_TRUE(check.checker.Start());
  MSG msg;
  ASSERT_GT(GetMessageW(&msg, window, core::eWindowsMessage_CheckThreadResult,
                        core::eWindowsMessage_CheckThreadResult),
            0);
  EXPECT_EQ(2, msg.lParam);
  // The check is waiting at stage 2. StopCheck ends it there, Stop reports that the thread has
  // ended, and no final message is posted after that.
  check.checker.StopCheck();
  EXPECT_TRUE(check.checker.Stop(INFINITE));
  EXPECT_FALSE(PeekMessageW(&msg, window, 0, 0, PM_REMOVE));
  DestroyWindow(window);
}

// The text of a document, for comparing two of them.
std::string Printed(const tinyxml2::XMLDocument& document) {
  // XMLDocument has no comparison of its own, so documents are compared through the text the
  // printer makes.
  tinyxml2::XMLPrinter printer;
  document.Print(&printer);
  return printer.CStr();
}

// The next result message on window: its stage and the result it carries.
std::unique_ptr<update::CheckResult> NextResult(HWND window, CCheckerThread& checker, LPARAM* stage) {
  // Only the result message is taken from the queue; a GetMessageW return of 0 or -1 gives null.
  MSG msg;
  if (GetMessageW(&msg, window, core::eWindowsMessage_CheckThreadResult,
                  core::eWindowsMessage_CheckThreadResult) <= 0)
    return nullptr;
  *stage = msg.lParam;
  // wParam names the result the checker keeps, and TakeResult hands over ownership of it.
  std::unique_ptr<update::CheckResult> result = checker.TakeResult(msg.wParam);
  EXPECT_EQ(nullptr, checker.TakeResult(msg.wParam));  // taken once only
  return result;
}

// Every stage hands the window a manifest of its own: a later check,
// which parses another manifest, leaves it as it was.
TEST_F(CheckerRelease, EachResultCarriesItsOwnCopyOfTheManifest) {
  // Two checks run on one checker. The first waits at eCheck_AwaitingGo and reaches eCheck_Done
  // after Go, each stage with its own document. The second, of text that does not parse, fails
  // without a manifest and must leave the documents already handed out as they were.
  Check check;
  ASSERT_TRUE(check.Install(2));
  HWND window =
      CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  check.checker.newManifestText = release2_;
  check.checker.window = window;
  ASSERT_TRUE(check.checker.Start());
  LPARAM stage = -1;
  std::unique_ptr<update::CheckResult> waiting = NextResult(window, check.checker, &stage);
  ASSERT_NE(nullptr, waiting);
  EXPECT_EQ(update::eCheck_AwaitingGo, stage);
  EXPECT_EQ(update::eCheck_AwaitingGo, waiting->stage);
  ASSERT_TRUE(check.checker.Go());
  std::unique_ptr<update::CheckResult> done = NextResult(window, check.checker, &stage);
  ASSERT_NE(nullptr, done);
  EXPECT_EQ(update::eCheck_Done, done->stage);
  ASSERT_NE(nullptr, waiting->manifest);
  ASSERT_NE(nullptr, done->manifest);
  // Distinct objects, not one document shared by both stages.
  EXPECT_NE(waiting->manifest.get(), done->manifest.get());
  tinyxml2::XMLDocument release2;
  ASSERT_TRUE(update::ParseManifestText(release2_, &release2));
  EXPECT_EQ(Printed(release2), Printed(*done->manifest));
  EXPECT_TRUE(check.checker.Stop(INFINITE));

  // Another check, of a manifest that is no manifest.
  check.checker.newManifestText = "not xml";
  // A stopped checker can be started again with new manifest text.
  ASSERT_TRUE(check.checker.Start());
  std::unique_ptr<update::CheckResult> failed = NextResult(window, check.checker, &stage);
  ASSERT_NE(nullptr, failed);
  EXPECT_EQ(update::eCheck_Failed, stage);
  EXPECT_EQ(nullptr, failed->manifest);
  EXPECT_TRUE(check.checker.Stop(INFINITE));
  EXPECT_EQ(Printed(release2), Printed(*waiting->manifest));
  EXPECT_EQ(Printed(release2), Printed(*done->manifest));
  DestroyWindow(window);
}

// Manifests the release builder refuses to write, so written by hand: paths
// that leave the installation folder, and text that is not XML.
TEST(CheckerThread, RefusedManifestsTouchNothing) {
  // Each manifest must end at stage 3 with nothing queued, even with cleanUp set. They are a file
  // path above the folder, an absolute path to the outside file, an ignore entry above the folder,
  // and text that is not XML.
  Check check;
  test::TempFolder outside;
  ASSERT_TRUE(test::WriteFileBytes(outside / L"victim.txt", "v"));
  const std::string victim = core::WideToUtf8(outside / L"victim.txt");
  check.checker.cleanUp = true;
  for (const std::string& manifest :
       std::vector<std::string>{"<update><PACK type=\"full\" file=\"a.pkg\"><FILE "
                                "file=\"..\\victim.txt\"/></PACK></update>",
                                "<update><PACK type=\"full\" file=\"a.pkg\"><FILE file=\"" +
                                    victim + "\"/></PACK></update>",
                                "<update><IGNORE><FILE file=\"..\\..\\\"/></IGNORE></update>",
                                std::string("not a manifest")}) {
    EXPECT_EQ(3, check.Run(manifest)) << manifest;
    EXPECT_TRUE(check.queue.empty());
  }
  EXPECT_TRUE(core::FileExists(outside / L"victim.txt"));
}

}  // namespace

namespace {

// Replaces every crc attribute of the empty file's entries in manifest.
std::string WithEmptyFileCrc(std::string manifest, const std::string& crc) {
  // Each search starts one character past the last match. The text between the quote after crc=
  // and the next quote is replaced, so crc="4294967295" becomes crc="0".
  const std::string entry = "file=\"data\\empty.dat\" crc=\"";
  for (size_t at = manifest.find(entry); at != std::string::npos;
       at = manifest.find(entry, at + 1)) {
    const size_t value = at + entry.size();
    manifest.replace(value, manifest.find('"', value) - value, crc);
  }
  return manifest;
}

// A release made by another tool gives an empty file the CRC 0 where ours
// writes 0xFFFFFFFF: an installed empty file is intact with either, in the
// full check, the fast check of the previous manifest and fast mode, so
// nothing is fetched again on every start.
TEST(CheckerThread, EmptyFileIsIntactWhicheverCrcTheManifestGivesIt) {
  // The release is built from release 2's client plus an empty data\empty.dat.
  test::TempFolder root;
  std::vector<test::TreeFile> client = Client(2);
  client.push_back({L"data\\empty.dat", ""});
  test::ReleaseInputs inputs;
  inputs.client = root / L"client";
  inputs.description = Description();
  std::string log;
  ASSERT_TRUE(test::MakeFolder(inputs.client) && test::WriteTree(inputs.client, client) &&
              test::BuildRelease(inputs, root / L"release", &log))
      << log;
  const std::string ours = test::ReadFileBytes(root / L"release\\update.xml");
  // Our builder must give the empty file 4294967295 and size 0; other is the same text with 0 in
  // its place.
  ASSERT_NE(std::string::npos, ours.find("file=\"data\\empty.dat\" crc=\"4294967295\" size=\"0\""));
  const std::string other = WithEmptyFileCrc(ours, "0");
  struct Case {
    const std::string* next;
    const std::string* previous;
    bool fastMode;
  } cases[] = {
      {&ours, &ours, false},  {&other, &other, false}, {&other, &ours, false},
      {&ours, &other, false}, {&other, &ours, true},   {&ours, &other, true},
  };
  // The cases cover each pairing of the two texts as new and previous manifest in the full check.
  // Fast mode is run with differing texts, so it must compare the empty file's two entries.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.next == &ours ? "ours" : "other") + " after " +
                 (c.previous == &ours ? "ours" : "other") + (c.fastMode ? ", fast mode" : ""));
    Check check;
    ASSERT_TRUE(test::WriteTree(check.folder.Path(), client));
    check.checker.fastMode = c.fastMode;
    check.checker.oldManifestText = *c.previous;
    ASSERT_EQ(0, check.Run(*c.next));
    EXPECT_TRUE(check.checker.missing.empty());
    EXPECT_TRUE(check.Queued().empty());
    // Fast mode leaves canRun false. The full check finds every installed file intact and lets the
    // client run.
    EXPECT_EQ(!c.fastMode, check.checker.canRun) << core::WideToUtf8(check.checker.runBlocker);
  }
  // A file that is not empty is still checked by its CRC.
  Check check;
  ASSERT_TRUE(test::WriteTree(check.folder.Path(), client));
  // Against other, which gives crc 0, a one-byte file counts as damaged and data.pkg is queued.
  ASSERT_TRUE(test::WriteFileBytes(check.folder / L"data\\empty.dat", "x"));
  ASSERT_EQ(0, check.Run(other));
  EXPECT_EQ(std::set<std::string>{"data.pkg"}, check.Queued());
}

}  // namespace

namespace {

// Files read several at a time come back in the order asked, each with its
// own CRC and size: empty, one block, many blocks, and one that is missing.
TEST(CheckerThread, ReadFilesGivesEveryFileItsOwnResultInOrder) {
  test::TempFolder folder;
  std::vector<std::wstring> paths;
  std::vector<std::string> contents;
  // Forty files, of which every fourth is empty. The rest grow by 37 KiB and one byte per index: i
  // = 1 gives 37889 bytes and i = 39 gives 1477671.
  for (int i = 0; i < 40; ++i) {
    const size_t size = i % 4 == 0 ? 0 : static_cast<size_t>(i) * 37 * 1024 + i;
    contents.push_back(Noise(size + 1).substr(1));  // each differs from the others
    paths.push_back(folder / (L"file" + std::to_wstring(i) + L".bin"));
    ASSERT_TRUE(test::WriteFileBytes(paths.back(), contents.back()));
  }
  // The missing path goes in at index 7 of both vectors, so paths and contents keep matching
  // indexes.
  paths.insert(paths.begin() + 7, folder / L"missing.bin");
  contents.insert(contents.begin() + 7, std::string());
  // ReadFiles checks this atomic flag; it is false for the first read and set before the second.
  std::atomic<bool> stop{false};
  const std::vector<update::FileRead> reads = update::ReadFiles(paths, stop);
  ASSERT_EQ(paths.size(), reads.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(core::WideToUtf8(paths[i]));
    if (i == 7) {
      EXPECT_FALSE(reads[i].read);
      EXPECT_EQ(static_cast<uint32_t>(ERROR_FILE_NOT_FOUND), reads[i].error);
      continue;
    }
    EXPECT_TRUE(reads[i].read);
    EXPECT_EQ(contents[i].size(), reads[i].size);
    EXPECT_EQ(Crc32(contents[i].data(), contents[i].size()), reads[i].crc);
  }
  // A stopped check reads nothing more.
  stop = true;
  // Every entry must come back unread once stop is set.
  for (const update::FileRead& read : update::ReadFiles(paths, stop)) EXPECT_FALSE(read.read);
}

}  // namespace
