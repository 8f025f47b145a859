#include "update/checker/checker_thread.h"

#include <gtest/gtest.h>

#include <string>

#include "core/crc32.h"
#include "core/file.h"
#include "logic/messages.h"
#include "support/temp_folder.h"

namespace {

using update::CCheckerThread;

std::string Attr(const std::string& text) {
  return "crc=\"" + std::to_string(Crc32(text.data(), text.size())) + "\" size=\"" +
         std::to_string(text.size()) + "\"";
}

std::string FileEntry(const std::string& path, const std::string& content) {
  return "<FILE file=\"" + path + "\" " + Attr(content) + "/>";
}

std::string Pack(const std::string& type, const std::string& file, int size,
                 const std::string& body) {
  return "<PACK type=\"" + type + "\" file=\"" + file + "\" crc=\"7\" size=\"" +
         std::to_string(size) + "\">" + body + "</PACK>";
}

// Runs one check to its result, selecting the external applications named
// in selected when asked; returns the final lParam.
struct Check {
  test::TempFolder folder;
  CCheckerThread checker;
  update::DownloadQueue queue;

  LPARAM Run(const std::string& manifest, std::set<std::wstring> selected = {}) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  nullptr, nullptr);
    checker.installDir = folder.Path();
    checker.newManifestText = manifest;
    checker.window = window;
    checker.queue = &queue;
    checker.language = "en";
    checker.StopCheck();
    checker.Stop(INFINITE);
    EXPECT_TRUE(checker.Start());
    LPARAM result = -1;
    MSG msg;
    while (GetMessageW(&msg, window, 0, 0) > 0) {
      if (msg.message != logic::eWindowsMessage_CheckThreadResult) continue;
      if (msg.lParam == 2) {
        checker.selectedExtApps = selected;
        EXPECT_TRUE(checker.Go());
        continue;
      }
      result = msg.lParam;
      break;
    }
    checker.Stop(INFINITE);
    DestroyWindow(window);
    return result;
  }
  std::set<std::string> Queued() const {
    std::set<std::string> names;
    for (const auto& item : queue) names.insert(item.name);
    return names;
  }
};

TEST(CheckerThread, MissingAndDamagedFilesQueueTheirPacksOrAnIncrement) {
  const std::string packs =
      Pack("full", "a.pak", 100, FileEntry("A1.bin", "one") + FileEntry("a2.bin", "two")) +
      Pack("full", "b.pak", 100, FileEntry("b.bin", "bee")) +
      Pack("full", "c.pak", 100, FileEntry("c.bin", "sea"));
  struct Case {
    std::string increments;
    std::set<std::string> expected;
  };
  const std::string incAB = FileEntry("a1.bin", "x") + FileEntry("a2.bin", "x") + FileEntry("b.bin", "x");
  const Case cases[] = {
      {"", {"a.pak", "b.pak"}},
      {Pack("increment", "inc.pak", 150, incAB), {"inc.pak"}},
      {Pack("increment", "inc.pak", 200, incAB), {"inc.pak"}},  // equal to the sum still wins
      {Pack("increment", "inc.pak", 201, incAB), {"a.pak", "b.pak"}},
      {Pack("increment", "inc.pak", 10, FileEntry("a1.bin", "x")), {"a.pak", "b.pak"}},
  };
  for (const Case& c : cases) {
    Check check;
    ASSERT_TRUE(test::WriteFileBytes(check.folder / L"a2.bin", "tw0"));  // damaged
    ASSERT_TRUE(test::WriteFileBytes(check.folder / L"c.bin", "sea"));   // intact
    ASSERT_EQ(0, check.Run("<UPDATE>" + packs + c.increments + "</UPDATE>")) << c.increments;
    EXPECT_EQ(c.expected, check.Queued()) << c.increments;
    EXPECT_EQ(3u, check.checker.missing.size());  // a1, a2 and b
    for (const auto& item : check.queue) EXPECT_EQ(item.size, item.remaining);
  }
}

TEST(CheckerThread, FastModeComparesTheTablesWithoutReadingFiles) {
  const std::string manifest =
      "<UPDATE>" + Pack("full", "a.pak", 5, FileEntry("a.bin", "one")) + "</UPDATE>";
  Check check;  // a.bin is not on disk: only the previous table counts
  check.checker.fastMode = true;
  check.checker.oldManifestText = manifest;
  EXPECT_EQ(0, check.Run(manifest));
  EXPECT_TRUE(check.queue.empty());
  check.checker.fastMode = true;
  check.checker.oldManifestText =
      "<UPDATE>" + Pack("full", "a.pak", 5, FileEntry("a.bin", "old")) + "</UPDATE>";
  EXPECT_EQ(0, check.Run(manifest));
  EXPECT_EQ(std::set<std::string>{"a.pak"}, check.Queued());
}

TEST(CheckerThread, DeselectedExternalApplicationIsNotDownloaded) {
  const std::string manifest =
      "<UPDATE>" +
      Pack("ext", "tool.pak", 5,
           "<INFO lang=\"en\"><NAME>Tool</NAME><EXEC>tool.exe</EXEC></INFO>" +
               FileEntry("tool.exe", "tool")) +
      "</UPDATE>";
  Check check;
  EXPECT_EQ(0, check.Run(manifest));
  EXPECT_TRUE(check.queue.empty());
  EXPECT_EQ(0, check.Run(manifest, {L"tool.exe"}));
  EXPECT_EQ(std::set<std::string>{"tool.pak"}, check.Queued());
}

TEST(CheckerThread, CleanUpKeepsIgnoredFoldersLogsAndTheLauncher) {
  Check check;
  for (const wchar_t* folder : {L"Shots", L"empty", L"old"}) test::MakeFolder(check.folder / folder);
  for (const wchar_t* file : {L"Shots\\1.png", L"old\\x.dat", L"stray.txt", L"run.LOG",
                              L"Launcher.exe", L"user.ini", L"keep.bin"})
    ASSERT_TRUE(test::WriteFileBytes(check.folder / file, "k"));
  check.checker.cleanUp = true;
  EXPECT_EQ(0, check.Run("<UPDATE>" + Pack("full", "a.pak", 5, FileEntry("keep.bin", "k")) +
                         "<IGNORE><FILE file=\"Shots\\\"/><FILE file=\"*\\*.ini\"/></IGNORE>"
                         "</UPDATE>"));
  EXPECT_TRUE(check.queue.empty());
  for (const wchar_t* kept : {L"Shots\\1.png", L"run.LOG", L"Launcher.exe", L"user.ini", L"keep.bin"})
    EXPECT_TRUE(core::FileExists(check.folder / kept)) << kept;
  for (const wchar_t* gone : {L"empty", L"old", L"stray.txt"})
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((check.folder / gone).c_str())) << gone;
}

TEST(CheckerThread, RefusedManifestsAndTheLauncherStage) {
  Check check;
  test::TempFolder outside;
  ASSERT_TRUE(test::WriteFileBytes(outside / L"victim.txt", "v"));
  check.checker.cleanUp = true;
  const std::string unsafe = "<UPDATE>" + Pack("full", "a.pak", 5, FileEntry("..\\victim.txt", "v")) + "</UPDATE>";
  EXPECT_EQ(3, check.Run(unsafe));
  EXPECT_EQ(3, check.Run("not a manifest"));
  EXPECT_TRUE(core::FileExists(outside / L"victim.txt"));
  // The test program has no version resource, so any launcherVersion is new.
  EXPECT_EQ(1, check.Run("<UPDATE launcherVersion=\"9.9.9.9\" launcherSize=\"1\"/>"));
  EXPECT_EQ(L"run blocker: [new launcher available]", check.checker.runBlocker);
}

}  // namespace

namespace {

TEST(AppList, ListedApplicationsAreNotOfferedAgain) {
  const std::string manifest =
      "<UPDATE>" +
      Pack("ext", "one.pak", 5, "<INFO lang=\"en\"><NAME>One</NAME><EXEC>one.exe</EXEC></INFO>") +
      Pack("ext", "two.pak", 5, "<INFO lang=\"en\"><NAME>Two</NAME><EXEC>two.exe</EXEC></INFO>") +
      Pack("int", "in.pak", 5, "<INFO lang=\"en\"><NAME>In</NAME><EXEC>in.exe</EXEC></INFO>") +
      "</UPDATE>";
  Check check;
  const update::AppListRecord listed[] = {update::MakeAppListRecord(L"", L"one.exe"),
                                          update::MakeAppListRecord(L"Gone", L"gone.exe")};
  ASSERT_TRUE(test::WriteFileBytes(check.folder / L"applist.dat",
                                   std::string(reinterpret_cast<const char*>(listed), sizeof(listed))));
  ASSERT_EQ(0, check.Run(manifest));
  std::list<update::ExtAppInfo> offered;
  check.checker.GetExtApps(&offered);
  ASSERT_EQ(1u, offered.size());
  EXPECT_EQ(L"two.exe", offered.front().exec);

  std::list<CCheckerThread::IntAppChange> changes;
  ASSERT_TRUE(check.checker.GetIntAppChanges(&changes));
  ASSERT_EQ(2u, changes.size());
  EXPECT_EQ(L"gone.exe", update::RecordExec(changes.front().record));
  EXPECT_FALSE(changes.front().added);
  EXPECT_EQ(L"in.exe", update::RecordExec(changes.back().record));
  EXPECT_TRUE(changes.back().added);

  check.checker.WriteAppList(false);  // external first, the gone internal one dropped
  std::vector<update::AppListRecord> records;
  update::LoadAppList(check.folder.Path(), &records);
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ(L"one.exe", update::RecordExec(records[0]));
  EXPECT_EQ(L"two.exe", update::RecordExec(records[1]));
  EXPECT_EQ(L"In", update::RecordName(records[2]));

  ASSERT_TRUE(test::WriteFileBytes(check.folder / L"applist.dat", "odd size"));
  update::LoadAppList(check.folder.Path(), &records);
  EXPECT_TRUE(records.empty());
  EXPECT_FALSE(core::FileExists(check.folder / L"applist.dat"));
}

}  // namespace

namespace {

std::string Versioned(const std::string& version, const std::string& content) {
  return "<UPDATE clientVersion=\"" + version + "\">" +
         Pack("full", "a.pak", 5, FileEntry("a.bin", content)) + "</UPDATE>";
}

TEST(CheckerThread, InstalledClientMayRunWhenItMatchesThePreviousRelease) {
  struct Case {
    const char* newVersion;
    const char* oldVersion;
    const char* installed;  // content of a.bin, null: absent
    bool canRun;
    const wchar_t* blocker;  // start of runBlocker, null: unset
  };
  const Case cases[] = {
      {"3.4.10.1", "3.4.9", "old", true, nullptr},
      {"3.5.0", "3.4.0", "old", false, nullptr},
      {"3.4.1", "3.41.0", "old", false, nullptr},
      {"3.4.1", "3.4.0", "bad", false, L"run blocker: [crc mismatch], file = "},
      {"3.4.1", "3.4.0", nullptr, false, L"run blocker: [can't open file (GetLastError() = 2) ], file = "},
  };
  for (const Case& c : cases) {
    Check check;
    if (c.installed) {
      ASSERT_TRUE(test::WriteFileBytes(check.folder / L"a.bin", c.installed));
    }
    check.checker.oldManifestText = Versioned(c.oldVersion, "old");
    ASSERT_EQ(0, check.Run(Versioned(c.newVersion, "new"))) << c.newVersion;
    EXPECT_EQ(c.canRun, check.checker.canRun) << c.newVersion << " " << c.oldVersion;
    const std::wstring blocker = check.checker.runBlocker;
    if (c.blocker)
      EXPECT_EQ(0u, blocker.find(c.blocker)) << c.newVersion;
    else
      EXPECT_TRUE(blocker.empty()) << c.newVersion;
    EXPECT_EQ(std::set<std::string>{"a.pak"}, check.Queued());
  }
}

TEST(CheckerThread, StopWhileWaitingEndsWithoutAResult) {
  Check check;
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr,
                                nullptr);
  check.checker.installDir = check.folder.Path();
  check.checker.newManifestText = "<UPDATE/>";
  check.checker.window = window;
  check.checker.queue = &check.queue;
  ASSERT_TRUE(check.checker.Start());
  MSG msg;
  ASSERT_GT(GetMessageW(&msg, window, logic::eWindowsMessage_CheckThreadResult,
                        logic::eWindowsMessage_CheckThreadResult), 0);
  EXPECT_EQ(2, msg.lParam);
  check.checker.StopCheck();
  EXPECT_TRUE(check.checker.Stop(INFINITE));
  EXPECT_FALSE(PeekMessageW(&msg, window, 0, 0, PM_REMOVE));
  DestroyWindow(window);
}

}  // namespace
