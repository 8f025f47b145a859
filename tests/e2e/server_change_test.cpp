// Retries and the change of servers as a player meets them: the branded
// launcher updating a portable installation on the virtual display, its
// server list and client update data pointing at several stand-in servers
// on 127.0.0.1 that misbehave on request (a 503 to a range, an answer that
// stops coming, a connection dropped every few megabytes), read back from
// the launcher's log, the servers' request logs and what the dialog shows,
// the boxes answered with the real pointer and keyboard.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "e2e/click_fixture.h"
#include "skin/form/control_ids.h"
#include "support/launcher_run.h"
#include "support/process.h"
#include "support/servers.h"
#include "support/temp_folder.h"

namespace e2e {
namespace {

using namespace skin;

const char kDashes[] =
    "--------------------------------------------------------------------------------";
// The launcher's log lines end in CR LF.
const char kEol[] = "\r\n";
// An answer that stopped coming, given up at the request's time-out: Wine's
// WinInet reports the socket's error 10060 (WinInet's own 12002 on
// Windows), which has no description.
const Box kTimedOut = {L"Network error\nHTTP status code: 200\nSystem error code: 10060", true,
                       MB_RETRYCANCEL};
// A 503 whose body is no maintenance notice: the launcher's own words.
const wchar_t kBusy[] =
    L"The server is temporarily unable to service your request due to maintenance downtime or "
    L"capacity problems. Please try again later.\n\nWe are working to bring the site back";
const wchar_t kAttemptOne[] = L"Attempt #1";
const wchar_t kServerPromptCaption[] = L"Please check with our support an accessible server URL:";
// The answer of a server that is down, as the stand-in server's marker file
// gives it.
const char kDown[] = "503\nService Unavailable";
// A request the launcher does not give up while it makes progress is
// broken off after this many bytes, again and again.
const char kFlakyBytes[] = "5242880";
const size_t kFlakyPack = 40u << 20;
// Retries a request has before it gives up.
const size_t kRetries = 5;

size_t Count(const std::string& text, const std::string& fragment) {
  size_t count = 0;
  for (size_t at = text.find(fragment); at != std::string::npos;
       at = text.find(fragment, at + fragment.size()))
    ++count;
  return count;
}

// The server's requests whose target starts with path.
size_t Requests(const test::DistributorServer& server, const std::string& path) {
  size_t count = 0;
  for (const std::string& line : server.RequestLog()) {
    const size_t target = line.find(' ');
    count += target != std::string::npos && line.compare(target + 1, path.size(), path) == 0;
  }
  return count;
}

// The paths the requests of a server's log from line first on asked for.
std::vector<std::string> Paths(const std::vector<std::string>& lines, size_t first) {
  std::vector<std::string> paths;
  for (size_t i = first; i < lines.size(); ++i) {
    const size_t target = lines[i].find(' ') + 1;
    paths.push_back(lines[i].substr(target, lines[i].find_first_of("? ", target) - target));
  }
  return paths;
}

// The client update data of an installation, as a plain "CUD.dat".
std::string ClientUpdateData(const std::string& faceAttributes, const std::string& lists) {
  return "<ClientUpdateData><Face id=\"talvex\"" + faceAttributes + ">" + lists +
         "</Face></ClientUpdateData>";
}

std::string UrlList(const char* name, const std::vector<std::string>& urls) {
  std::string list = "<" + std::string(name) + ">";
  for (const std::string& url : urls) list += "<URL>" + url + "</URL>";
  return list + "</" + name + ">";
}

class ServerChanges : public ClickTest {
 protected:
  // A stand-in server beside server_ on folder (made when missing).
  void StartOther(test::DistributorServer* other, const std::wstring& folder) {
    ASSERT_TRUE(core::PathExists(folder) || test::MakeFolder(folder));
    ASSERT_TRUE(other->Start(folder)) << other->Diagnostics();
  }

  // Every file of the served release, copied to folder's "game".
  void CopyRelease(const std::wstring& folder) {
    ASSERT_TRUE(test::MakeFolder(folder + L"\\game"));
    WIN32_FIND_DATAW found;
    core::CScopedFindHandle search(::FindFirstFileW((release_ + L"\\*").c_str(), &found));
    ASSERT_TRUE(search.IsValid());
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      ASSERT_TRUE(test::CopyFileTo(release_ + L"\\" + found.cFileName,
                                   folder + L"\\game\\" + found.cFileName));
    } while (::FindNextFileW(search.Get(), &found));
  }

  // The installation keeps its own client update data from here on: a
  // first start records the configuration beside it and is ended at once,
  // then xml becomes its "CUD.dat". The first start's log goes.
  void KeepClientUpdateData(const std::string& xml) {
    ASSERT_EQ(0, test::RunLauncher(InstallFolder() + L"\\Launcher.exe", L"", InstallFolder()));
    ASSERT_TRUE(test::WriteFileBytes(InstallFolder() + L"\\CUD.dat", xml));
    test::RemoveTree(InstallFolder() + L"\\logs");
    WIN32_FIND_DATAW found;
    core::CScopedFindHandle search(
        ::FindFirstFileW((InstallFolder() + L"\\*.log").c_str(), &found));
    if (!search.IsValid()) return;
    do {
      ::DeleteFileW((InstallFolder() + L"\\" + found.cFileName).c_str());
    } while (::FindNextFileW(search.Get(), &found));
  }

  // The milliseconds from the first request for path on server to the
  // first for then on next, as the servers' logs show them; false when
  // either did not come.
  static bool TimeBetween(const test::DistributorServer& server, const std::string& path,
                          const test::DistributorServer& next, const std::string& then,
                          DWORD* ms) {
    auto requested = [](const test::DistributorServer& s, const std::string& p) {
      return test::WaitUntil([&] { return Requests(s, p) > 0; }, kEndLimitMs);
    };
    if (!requested(server, path)) return false;
    const DWORD first = ::GetTickCount();
    if (!requested(next, then)) return false;
    *ms = ::GetTickCount() - first;
    return true;
  }

  // The update ran to its end and started the client with server.
  void ExpectFinishedOn(const test::DistributorServer& server) {
    const std::string commandLine = ExpectUpdateFinished();
    EXPECT_NE(std::string::npos, commandLine.find(" -server " + server.Url("/"))) << commandLine;
  }

  // Each fragment found in the log after the one before it.
  static void ExpectInOrder(const std::string& log, const std::vector<std::string>& fragments) {
    size_t at = 0;
    for (const std::string& fragment : fragments) {
      const size_t found = log.find(fragment, at);
      ASSERT_NE(std::string::npos, found) << "\"" << fragment << "\" after " << at << "\n" << log;
      at = found + fragment.size();
    }
  }

  test::DistributorServer other_;
};

// The first server is down for the ranges of a pack: the answer counts as
// the last attempt, so the launcher does not ask that server again but, at
// the next tick of its one-second timer, takes the next server, which
// serves the pack from its start and every pack after it.
TEST_F(ServerChanges, A503ToARangeMovesToTheNextServerAtTheNextTick) {
  const std::wstring otherFolder = root_ / L"serve other";
  ASSERT_NO_FATAL_FAILURE(StartOther(&other_, otherFolder));
  serverUrls_ = {server_.Url("/"), other_.Url("/")};
  ASSERT_TRUE(PrepareRun(Start::kUpdate, L"classic", false));
  ASSERT_NO_FATAL_FAILURE(CopyRelease(otherFolder));
  ASSERT_TRUE(test::WriteFileBytes(release_ + L"\\bin.pkg.answer", kDown));

  ASSERT_TRUE(Launch()) << Log();
  DWORD pause = 0;
  ASSERT_TRUE(TimeBetween(server_, "/game/bin.pkg", other_, "/game/bin.pkg", &pause)) << Log();
  // The timer's second, less what polling the logs may lose.
  EXPECT_GE(pause, 900u);
  ExpectFinishedOn(other_);

  EXPECT_EQ(1u, Requests(server_, "/game/update.rxml"));
  EXPECT_EQ((std::vector<FileRequest>{{"bin.pkg", 0}}), FileRequestsIn(server_.RequestLog()));
  EXPECT_EQ((std::vector<FileRequest>{{"bin.pkg", 0}, {"data.pkg", 0}, {"rest.pkg", 0}}),
            FileRequestsIn(other_.RequestLog()));
  // The one retry of the run is the first attempt on the next server.
  const std::string log = Log();
  ExpectInOrder(log, {"OnDownloadFailed: job 5, error 0, status 503", "attempts run out",
                      "Selecting server URL: OK", "continue downloading attempt #1"});
  EXPECT_EQ(1u, Count(log, "continue downloading attempt #")) << log;
}

// Both servers stop answering the update manifest after its first byte,
// until the launcher's time-out; a time-out is not tried again on the same
// server. Once the second server timed out too, the list is depleted; with
// no data update server and no server prompt, the first server is selected
// again and the retry box tells why. Its Retry asks the first server as a
// first attempt.
TEST_F(ServerChanges, TwoServersTimingOutEndInTheRetryBoxWhoseRetryAsksTheFirstAgain) {
  // Both serve the one folder, whose manifest stalls.
  ASSERT_NO_FATAL_FAILURE(StartOther(&other_, root_ / L"serve"));
  serverUrls_ = {server_.Url("/"), other_.Url("/")};
  ASSERT_TRUE(PrepareRun(Start::kUpdate, L"classic", false));
  const std::wstring stall = release_ + L"\\update.rxml.stall";
  ASSERT_TRUE(test::WriteFileBytes(stall, "1"));

  ASSERT_TRUE(Launch()) << Log();
  ASSERT_TRUE(test::WaitUntil([&] { return Requests(other_, "/game/update.rxml") > 0; },
                              kEndLimitMs))
      << Log();
  EXPECT_EQ(1u, Requests(server_, "/game/update.rxml"));
  EXPECT_EQ(kAttemptOne, ControlText(kCtlFirstPageInfo));
  ExpectBox(kTimedOut);
  EXPECT_EQ(1u, Requests(server_, "/game/update.rxml"));
  EXPECT_EQ(1u, Requests(other_, "/game/update.rxml"));
  const std::string log = Log();
  const std::string timedOut = "OnDownloadFailed: job 4, error 10060, status 200";
  ExpectInOrder(log, {timedOut, "attempts run out", "Selecting server URL: OK",
                      "continue downloading xml attempt #1", timedOut, "attempts run out",
                      "Selecting server URL: list depleted", "Selecting update URL: list depleted",
                      "Selecting server URL: OK"});
  EXPECT_EQ(std::string::npos, log.find("continue downloading xml attempt #2")) << log;

  ASSERT_TRUE(::DeleteFileW(stall.c_str()));
  Click(kCtlMboxRetry);
  ExpectFinishedOn(server_);
  EXPECT_EQ(2u, Requests(server_, "/game/update.rxml"));
  EXPECT_EQ(1u, Requests(other_, "/game/update.rxml"));
  EXPECT_TRUE(FileRequestsIn(other_.RequestLog()).empty());
  EXPECT_EQ(2u, Count(Log(), "continue downloading xml attempt #1")) << Log();
}

// The only server is down; of the two data update servers the first sends
// client update data that names that server again: without a pause the
// second is asked, whose data names a working server, and the update runs
// there.
TEST_F(ServerChanges, ClientUpdateDataThatChangesNothingLeadsStraightToTheNextDataServer) {
  const std::wstring downFolder = root_ / L"serve down";
  ASSERT_NO_FATAL_FAILURE(StartOther(&other_, downFolder));
  ASSERT_TRUE(test::MakeFolder(downFolder + L"\\game"));
  ASSERT_TRUE(test::WriteFileBytes(downFolder + L"\\game\\update.rxml", "not served"));
  ASSERT_TRUE(test::WriteFileBytes(downFolder + L"\\game\\update.rxml.answer", kDown));
  serverUrls_ = {other_.Url("/")};
  ASSERT_TRUE(PrepareRun(Start::kUpdate, L"classic", false));
  // Each server's client update data names that server.
  ASSERT_NO_FATAL_FAILURE(KeepClientUpdateData(ClientUpdateData(
      "", UrlList("LoginURLs", {other_.Url("/")}) +
              UrlList("DataUpdateURLs",
                      {other_.Url("/cud?face=talvex"), server_.Url("/cud?face=talvex")}))));
  const size_t downRequests = other_.RequestLog().size();
  const size_t requests = server_.RequestLog().size();

  ASSERT_TRUE(Launch()) << Log();
  ExpectFinishedOn(server_);
  EXPECT_EQ((std::vector<std::string>{"/game/update.rxml", "/cud"}),
            Paths(other_.RequestLog(), downRequests));
  const std::vector<std::string> served = Paths(server_.RequestLog(), requests);
  ASSERT_LT(1u, served.size());
  EXPECT_EQ("/cud", served[0]);
  EXPECT_EQ("/game/update.rxml", served[1]);

  const std::string log = Log();
  EXPECT_EQ(std::string::npos, log.find("net error CUD file")) << log;
  ExpectInOrder(log, {"attempts run out", "Selecting server URL: list depleted",
                      "Selecting update URL: OK", "CUD data received",
                      std::string("Updating CUD by incoming data... no new URLs") + kEol + kDashes +
                          kEol + "Selecting update URL: OK" + kEol,
                      "CUD data received", "Updating CUD by incoming data... OK",
                      "Selecting server URL: OK", "continue downloading xml attempt #1"});
}

// The client update data asks for a server when every other failed. The
// address the player types is tried; when it fails too, the prompt comes
// again with it in the field, and it is forgotten. An address of the list
// is refused: the retry box follows, whose Retry asks the list's server.
TEST_F(ServerChanges, ATypedServerThatFailsIsOfferedAgainAndOneOfTheListIsRefused) {
  ASSERT_TRUE(PrepareRun(Start::kUpdate, L"classic", false));
  ASSERT_NO_FATAL_FAILURE(
      KeepClientUpdateData(ClientUpdateData(" askLoginURL=\"true\"", std::string())));
  const std::wstring down = release_ + L"\\update.rxml.answer";
  ASSERT_TRUE(test::WriteFileBytes(down, kDown));

  ASSERT_TRUE(Launch()) << Log();
  ExpectBox({kBusy, false, MB_OK});
  EXPECT_EQ(L"", ControlText(kCtlMboxEdit));
  EXPECT_EQ(kServerPromptCaption, ControlText(kCtlMboxTextEditCaption));

  const std::wstring typed = core::Utf8ToWide("http://127.0.0.1:" +
                                              std::to_string(test::FreePort()) + "/");
  TypeInto(VisibleControl(kCtlMboxEdit), typed);
  Click(kCtlMboxOk);
  ExpectBox({kRefused.text, false, MB_OK});
  EXPECT_EQ(typed, ControlText(kCtlMboxEdit));
  EXPECT_EQ(kServerPromptCaption, ControlText(kCtlMboxTextEditCaption));
  ExpectInOrder(Log(), {"Setting custom URL: OK", "continue downloading xml attempt #5",
                        "attempts run out",
                        "Selecting server URL: cannot select while custom URL is set"});

  TypeInto(VisibleControl(kCtlMboxEdit), core::Utf8ToWide(server_.Url("/")));
  Click(kCtlMboxOk);
  ExpectBox(kRefused);
  ExpectInOrder(Log(), {"Setting custom URL: URL already exist", "Selecting server URL: OK"});
  ASSERT_TRUE(::DeleteFileW(down.c_str()));
  Click(kCtlMboxRetry);
  ExpectFinishedOn(server_);
}

// The server breaks every answer off after 5 MB. Each answer brings the
// download on, so its failures never add up: the launcher retries after
// its pause as often as it takes, shows the first attempt each time, and
// the installation ends byte for byte the release.
TEST_F(ServerChanges, ADownloadThatKeepsMakingProgressNeverGivesUp) {
  std::vector<test::TreeFile> client = ClientFiles();
  client.push_back({L"bin\\big.dat", NoiseBytes(kFlakyPack, 5)});
  BuildRelease(client, "r1");
  MakeInstallation(BrandLauncher(root_ / L"Launcher.exe"), {});
  ASSERT_TRUE(test::WriteFileBytes(release_ + L"\\bin.pkg.drop", kFlakyBytes));

  ASSERT_TRUE(StartIn(install_)) << Logs();
  ShownTexts shown;
  shown.Start({WaitForControl(kCtlDownloadInfo)});
  EXPECT_EQ(0, WaitForEnd()) << Logs();
  shown.Stop();
  EXPECT_FALSE(ClientCommandLine().empty());

  const std::string log = Logs();
  std::vector<FileRequest> requests;
  for (const FileRequest& request : FileRequestsIn(server_.RequestLog()))
    if (request.file == "bin.pkg") requests.push_back(request);
  ASSERT_GT(requests.size(), kRetries + 1) << log;
  EXPECT_EQ(0u, requests.front().begin);
  for (size_t i = 1; i < requests.size(); ++i)
    EXPECT_GT(requests[i].begin, requests[i - 1].begin) << "request " << i;
  EXPECT_EQ(requests.size() - 1, Count(log, "continue downloading attempt #1")) << log;
  EXPECT_EQ(std::string::npos, log.find("continue downloading attempt #2")) << log;
  EXPECT_EQ(std::string::npos, log.find("attempts run out")) << log;
  const std::vector<std::wstring>& texts = shown.Of(0);
  EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), kAttemptOne));
  ExpectInstalled(client);
}

}  // namespace
}  // namespace e2e
