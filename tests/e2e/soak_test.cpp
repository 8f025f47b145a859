// The soak: update runs in a row on one portable installation, each of a
// new release, against two stand-in servers on 127.0.0.1 that misbehave at
// random on every request of a file (the server's seeded chaos: drops,
// truncated bodies, wrong lengths, stalls, slow trickles, 500, 503 with a
// maintenance notice, redirect loops). Every run must end either with the
// release installed and the client started, or with the retry box once the
// other server was tried too, leaving no damaged file behind: each file the
// old or the new release's bytes, each part file the start of its pack.
// Never a hang: a run that does neither within a few minutes fails.
// The suite runs the short form; LAUNCHER_CAMPAIGN=long the long one.
#include <windows.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/crc32.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "e2e/click_fixture.h"
#include "skin/form/control_ids.h"
#include "support/campaign.h"
#include "support/child_process.h"
#include "support/launcher_run.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace e2e {
namespace {

using namespace skin;

const int kShortRuns = 10;
const int kLongRuns = 50;
// The chance that a request of a file misbehaves: most runs still finish,
// since a failure is retried and a download that goes on never gives up.
const char kChaosProbability[] = "0.3";
const int kChaosSeed = 2026;
// A run that has neither ended nor shown a box by then hangs.
const DWORD kRunLimitMs = 180000;
// Cancel in the retry box ends the launcher within this.
const DWORD kCancelLimitMs = 60000;
const DWORD kPollMs = 100;
// A small release: a few MB in three packs, all of them new in each run.
const size_t kGameBytes = 2u << 20;
const size_t kMapBytes = 400000;
// The end of a run's log printed with a failure.
const size_t kShownLogBytes = 20000;
// The log's line when the last server of the list gave up too.
const char kGaveUpEverywhere[] = "Selecting server URL: list depleted";

// What a file of the installation holds; nullopt when it is missing.
using Content = std::optional<std::string>;
using Contents = std::map<std::wstring, Content>;

Content ReadContent(const std::wstring& path) {
  if (!core::PathExists(path)) return std::nullopt;
  return test::ReadFileBytes(path);
}

std::string Describe(const Content& content) {
  if (!content) return "missing";
  return std::to_string(content->size()) + " bytes, CRC " +
         std::to_string(Crc32(content->data(), content->size()));
}

// The client of release number n: every pack changes from one release to
// the next.
std::vector<test::TreeFile> SoakFiles(int n) {
  return {
      {L"bin\\game.exe", NoiseBytes(kGameBytes, 100 + n)},
      {L"bin\\core.dll", "core library"},
      {L"donn\u00e9es\\carte.dat", NoiseBytes(kMapBytes, 200 + n) + "map"},
      {L"donn\u00e9es\\sons\\vent.ogg", "wind"},
      {L"GameClient.exe", test::ReadFileBytes(GAME_CLIENT_EXE_PATH)},
      {L"readme.txt", "read me, release " + std::to_string(n)},
  };
}

// How a run ended, as the player saw it.
struct Ending {
  enum Kind { kEnded, kBox, kHang } kind = kHang;
  long exitCode = -1;
  bool retryButton = false;  // the box offers Retry
  std::wstring boxText;
};

// The tallies of the campaign report.
struct Tally {
  int runs = 0, installed = 0, retryBox = 0, hangs = 0, damaged = 0, wrongEndings = 0;
};

class Soak : public ClickTest {
 protected:
  void SetUp() override {
    ClickTest::SetUp();
    if (HasFatalFailure()) return;
    // The second server serves the same folder and misbehaves alike.
    ASSERT_TRUE(other_.Start(root_ / L"serve")) << other_.Diagnostics();
    serverUrls_ = {server_.Url("/"), other_.Url("/")};
    ASSERT_TRUE(test::MakeFolder(root_ / L"run logs"));
  }

  void TearDown() override {
    ::DeleteFileW(Chaos().c_str());
    ClickTest::TearDown();
  }

  std::wstring Chaos() const { return root_ / L"serve\\.chaos"; }

  // Release n served, its packs remembered by their part file names.
  void Publish(int n) {
    files_ = SoakFiles(n);
    BuildRelease(files_, "r" + std::to_string(n));
    for (const char* pack : {"bin.pkg", "data.pkg", "rest.pkg"}) {
      const std::wstring part = PartFile(pack);
      packs_[part.substr(part.rfind(L'\\') + 1)] = PackBytes(pack);
    }
  }

  void RememberInstalled() {
    for (const test::TreeFile& file : files_) {
      installed_[file.path] = ReadContent(install_ + L"\\" + file.path);
    }
    manifest_ = test::ReadFileBytes(install_ + L"\\update.xml");
  }

  // Runs the installation's launcher and watches it until it ends, shows a
  // box, or the watchdog's limit passes.
  Ending Watch(test::ChildProcess& launcher) {
    Ending ending;
    if (!launcher.Start(install_ + L"\\Launcher.exe", L"", install_)) return ending;
    const DWORD start = ::GetTickCount();
    dialog_ = launcher.FindDialog(kRunLimitMs);
    while (::GetTickCount() - start < kRunLimitMs) {
      const long exitCode = launcher.Wait(0);
      if (exitCode != -1) {
        ending.kind = Ending::kEnded;
        ending.exitCode = exitCode;
        return ending;
      }
      const bool retry = VisibleControl(kCtlMboxRetry) != nullptr;
      if (retry || VisibleControl(kCtlMboxOk) || VisibleControl(kCtlMboxYes)) {
        ending.kind = Ending::kBox;
        ending.retryButton = retry;
        for (bool error : {true, false})
          for (const std::wstring& line : BoxLines(error)) ending.boxText += line + L"\n";
        return ending;
      }
      ::Sleep(kPollMs);
    }
    return ending;
  }

  // A run that ended: the release installed byte for byte, the client
  // started. False (with the failures added) otherwise.
  bool InstalledRun(const Ending& ending) {
    bool installed = ending.exitCode == 0;
    if (!installed) ADD_FAILURE() << "the launcher ended with " << ending.exitCode;
    if (ClientCommandLine().empty()) {
      installed = false;
      ADD_FAILURE() << "the client was not started";
    }
    for (const test::TreeFile& file : files_) {
      const Content now = ReadContent(install_ + L"\\" + file.path);
      if (now == file.bytes) continue;
      installed = false;
      ADD_FAILURE() << core::WideToUtf8(file.path) << " is " << Describe(now) << ", released "
                    << Describe(file.bytes);
    }
    return installed;
  }

  // After the retry box: every file is the old or the new release's, the
  // manifest of the old one is still the one recorded, and every part file
  // holds the start of its pack. The number of damaged files and parts.
  int DamageLeft() {
    int damaged = 0;
    for (const test::TreeFile& file : files_) {
      const Content now = ReadContent(install_ + L"\\" + file.path);
      if (now == installed_[file.path] || now == file.bytes) continue;
      ++damaged;
      ADD_FAILURE() << core::WideToUtf8(file.path) << " is neither release's: " << Describe(now)
                    << "; before " << Describe(installed_[file.path]) << ", released "
                    << Describe(file.bytes);
    }
    if (test::ReadFileBytes(install_ + L"\\update.xml") != manifest_) {
      ++damaged;
      ADD_FAILURE() << "the new release was recorded as applied";
    }
    return damaged + DamagedParts();
  }

  int DamagedParts() {
    int damaged = 0;
    WIN32_FIND_DATAW found;
    core::CScopedFindHandle search(::FindFirstFileW((install_ + L"\\tmp\\*").c_str(), &found));
    if (!search.IsValid()) return 0;
    do {
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      const std::string part = test::ReadFileBytes(install_ + L"\\tmp\\" + found.cFileName);
      const auto pack = packs_.find(found.cFileName);
      if (pack != packs_.end() && part.size() <= pack->second.size() &&
          pack->second.compare(0, part.size(), part) == 0)
        continue;
      ++damaged;
      ADD_FAILURE() << "part file " << core::WideToUtf8(found.cFileName) << " (" << part.size()
                    << " bytes) is not the start of its pack";
    } while (::FindNextFileW(search.Get(), &found));
    return damaged;
  }

  // The run's logs go to their own folder, so that each run's log is read
  // alone.
  void PutLogsAway(int run) {
    const std::wstring folder = root_ / (L"run logs\\" + std::to_wstring(run));
    test::MakeFolder(folder);
    WIN32_FIND_DATAW found;
    core::CScopedFindHandle search(::FindFirstFileW((install_ + L"\\*.log").c_str(), &found));
    if (!search.IsValid()) return;
    do {
      ::MoveFileW((install_ + L"\\" + found.cFileName).c_str(),
                  (folder + L"\\" + found.cFileName).c_str());
    } while (::FindNextFileW(search.Get(), &found));
  }

  std::string RunLog() const {
    const std::string log = Logs();
    return log.size() > kShownLogBytes ? log.substr(log.size() - kShownLogBytes) : log;
  }

  // The ending of a run as the tally counts it; a box is answered, a hung
  // launcher ended. True when the release was installed.
  bool Judge(test::ChildProcess& launcher, const Ending& ending, Tally* tally) {
    switch (ending.kind) {
      case Ending::kHang:
        ++tally->hangs;
        ADD_FAILURE() << "neither an end nor a box after " << kRunLimitMs << " ms\n" << RunLog();
        launcher.End();
        return false;
      case Ending::kEnded:
        if (InstalledRun(ending)) {
          ++tally->installed;
          packs_.clear();  // "tmp" went with the run's end
          return true;
        }
        ++tally->wrongEndings;
        ADD_FAILURE() << RunLog();
        return false;
      case Ending::kBox:
        break;
    }
    const bool fellBack =
        ending.retryButton && Logs().find(kGaveUpEverywhere) != std::string::npos;
    if (!fellBack)
      ADD_FAILURE() << "a box other than the retry box after the fall-backs:\n"
                    << core::WideToUtf8(ending.boxText) << RunLog();
    Click(ending.retryButton ? kCtlMboxCancel : kCtlMboxOk);
    if (launcher.Wait(kCancelLimitMs) == -1) {
      ++tally->hangs;
      ADD_FAILURE() << "the launcher did not end after the box\n" << RunLog();
      launcher.End();
    } else if (fellBack) {
      ++tally->retryBox;
    } else {
      ++tally->wrongEndings;
    }
    return false;
  }

  // One run of release n; its ending counted in tally.
  void Run(int n, Tally* tally) {
    SCOPED_TRACE("run " + std::to_string(n));
    Publish(n);
    ASSERT_TRUE(test::WriteFileBytes(Chaos(), std::to_string(kChaosSeed + n) + " " +
                                                  kChaosProbability));
    ::DeleteFileW((install_ + L"\\GameClient.cmdline.txt").c_str());
    ++tally->runs;
    test::ChildProcess launcher;
    const Ending ending = Watch(launcher);
    if (!Judge(launcher, ending, tally)) {
      const int damaged = DamageLeft();
      tally->damaged += damaged;
      if (damaged) ADD_FAILURE() << RunLog();
    }
    CloseClient();
    RememberInstalled();
    PutLogsAway(n);
  }

  test::DistributorServer other_;
  std::vector<test::TreeFile> files_;
  // What the installation held after the last run.
  Contents installed_;
  std::string manifest_;
  // The bytes of every pack served, by their part file's name.
  std::map<std::wstring, std::string> packs_;
};

TEST_F(Soak, RunsInARowAgainstMisbehavingServersEndInstalledOrInTheRetryBoxUndamaged) {
  InstallRelease(SoakFiles(0), "r0");
  files_ = SoakFiles(0);
  RememberInstalled();
  Tally tally;
  const int runs = test::CampaignCount(kShortRuns, kLongRuns);
  for (int n = 1; n <= runs; ++n) Run(n, &tally);

  const std::string chaos = test::ReadFileBytes(root_ / L"serve\\.chaos.log");
  size_t misbehaviours = 0;
  for (char c : chaos) misbehaviours += c == '\n';
  test::CampaignReport("soak.runs", std::to_string(tally.runs));
  test::CampaignReport("soak.installed", std::to_string(tally.installed));
  test::CampaignReport("soak.retry_box", std::to_string(tally.retryBox));
  test::CampaignReport("soak.hangs", std::to_string(tally.hangs));
  test::CampaignReport("soak.damaged", std::to_string(tally.damaged));
  test::CampaignReport("soak.wrong_endings", std::to_string(tally.wrongEndings));
  test::CampaignReport("soak.misbehaviours", std::to_string(misbehaviours));
  EXPECT_EQ(runs, tally.installed + tally.retryBox + tally.hangs + tally.wrongEndings);
  // Most runs finish despite the chaos.
  EXPECT_GT(tally.installed, runs / 2);
}

}  // namespace
}  // namespace e2e
