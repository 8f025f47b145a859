// The download service of the built launcher ("/download" and the client's
// window) driven by the stand-in game client, against a release on the
// stand-in distributor server.
#include <gtest/gtest.h>

#include <string>

#include "core/add_pkg.h"
#include "core/text.h"
#include "e2e/update_run_fixture.h"
#include "support/child_process.h"
#include "support/launcher_run.h"
#include "support/release_builder.h"

namespace {

class DownloadService : public e2e::UpdateRunTest {};

// Tasks that need no download: the names are all in addpkg.dat, or the task
// is longer than the launcher reads. Each is answered without a pack
// request, and the launcher ends as nothing else is queued.
TEST_F(DownloadService, TaskWithoutDownloadIsAnsweredAndTheLauncherEnds) {
  const struct {
    const char* what;
    const wchar_t* task;
    const char* result;
    const char* logLine;
  } cases[] = {
      {"names already loaded", L"--task \"7:data.pkg||rest.pkg\"", "result 7 3\r\n",
       "New task received: data.pkg||rest.pkg, (already loaded, skip)\r\n"},
      {"text too long", L"--task 8:data.pkg --task-bytes 3000", "result 8 1\r\n",
       "New task refused: 3000 bytes is too long\r\n"},
  };
  BuildRelease(e2e::ClientFiles(), "r1");
  MakeInstallation(BrandLauncher(root_ / L"Branded.exe"), e2e::ClientFiles());
  core::CAddPkg loaded(install_ + L"\\addpkg.dat");
  ASSERT_FALSE(loaded.Add(L"data.pkg", false));
  ASSERT_FALSE(loaded.Add(L"rest.pkg", false));
  NewFileRequests();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring record = root_ / (core::Utf8ToWide(c.what) + L".txt");
    test::ChildProcess client;
    ASSERT_TRUE(client.Start(install_ + L"\\GameClient.exe",
                             L"--download --exit-on-finish --record \"" + record + L"\" " + c.task,
                             install_));
    EXPECT_EQ(0, client.Wait(test::kLauncherHangGuardMs));
    const std::string got = test::ReadFileBytes(record);
    size_t from = 0;
    for (const char* line : {"state 1 0\r\n", "task ", c.result, "result 0 2\r\n",
                             "launcher exit 0\r\n"}) {
      const size_t at = got.find(line, from);
      ASSERT_NE(std::string::npos, at) << line << "\n" << got;
      from = at + 1;
    }
    EXPECT_TRUE(NewFileRequests().empty());
    const std::string log = Logs();
    EXPECT_NE(std::string::npos, log.find("Init pipe: \\\\.\\pipe\\launcher_")) << log;
    EXPECT_NE(std::string::npos, log.find(c.logLine)) << log;
    EXPECT_NE(std::string::npos, log.find("Send finish to client\r\n")) << log;
  }
}

// A task naming an additional pack the installation lacks: only that pack
// is downloaded and unpacked, addpkg.dat records it and the client gets its
// answer, then the launcher ends.
TEST_F(DownloadService, TaskDownloadsItsAdditionalPackAndRecordsIt) {
  std::vector<test::TreeFile> client = e2e::ClientFiles();
  client.push_back({L"voices\\de.ogg", "stimme"});
  const std::wstring folder = root_ / L"client_add";
  ASSERT_TRUE(test::MakeFolder(folder));
  ASSERT_TRUE(test::WriteTree(folder, client));
  test::ReleaseInputs inputs;
  inputs.client = folder;
  inputs.description =
      "{\"modification\": \"r1\", \"clientVersion\": \"1.2.3\", \"packs\": ["
      "{\"file\": \"voices.pkg\", \"type\": \"add\", \"files\": [\"voices\"]},"
      "{\"file\": \"rest.pkg\", \"type\": \"full\", \"files\": [\"*\"]}],"
      " \"ignore\": [\"GameClient.cmdline.txt\", \"GameClient.messages.txt\"]}";
  std::string builder;
  ASSERT_TRUE(test::BuildRelease(inputs, release_, &builder)) << builder;
  MakeInstallation(BrandLauncher(root_ / L"Branded.exe"), e2e::ClientFiles());
  NewFileRequests();

  const std::wstring record = root_ / L"record.txt";
  test::ChildProcess standIn;
  ASSERT_TRUE(standIn.Start(install_ + L"\\GameClient.exe",
                            L"--download --exit-on-finish --record \"" + record +
                                L"\" --task 9:voices.pkg",
                            install_));
  EXPECT_EQ(0, standIn.Wait(test::kLauncherHangGuardMs));
  const std::string got = test::ReadFileBytes(record);
  size_t from = 0;
  for (const char* line : {"state 1 0\r\n", "task 9 ", "result 9 3\r\n", "result 0 2\r\n",
                           "launcher exit 0\r\n"}) {
    const size_t at = got.find(line, from);
    ASSERT_NE(std::string::npos, at) << line << "\n" << got << Logs();
    from = at + 1;
  }
  const std::vector<e2e::FileRequest> requests = NewFileRequests();
  ASSERT_EQ(1u, requests.size()) << Logs();
  EXPECT_EQ("voices.pkg", requests[0].file);
  EXPECT_EQ("stimme", test::ReadFileBytes(install_ + L"\\voices\\de.ogg"));
  core::CAddPkg recorded(install_ + L"\\addpkg.dat");
  ASSERT_TRUE(recorded.Load());
  EXPECT_EQ(1u, recorded.Names().count(L"voices.pkg"));
  EXPECT_NE(std::string::npos, Logs().find("New task received: voices.pkg\r\n")) << Logs();
}

}  // namespace
