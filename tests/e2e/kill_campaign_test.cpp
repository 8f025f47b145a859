// The launcher killed hard (SIGKILL of the Linux process that runs it under
// Wine) at seeded moments of an update run, in turn in each phase: while
// the manifest arrives and is checked, while a pack downloads, while it is
// unpacked, while the launcher replaces itself through "Launcher.tmp.exe",
// and while the run's end saves "update.xml", "applist.dat", "changes.dat"
// and "CUD.dat". Every next start must carry the update on from what the
// killed one left (a pack resumes after its part file, never from its
// start), and the run that is not killed must leave the release installed
// byte for byte, every state file readable and the client started.
//
// The suite runs the short form (a release of tens of MB, a few kills per
// phase); LAUNCHER_CAMPAIGN=long runs the long one (hundreds of MB, twenty
// kills per phase), best with the test program started directly, as it
// outlasts the suite's time limit. Both report their figures (see
// support/campaign.h).
#include <windows.h>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/add_pkg.h"
#include "core/app_list.h"
#include "core/buffer.h"
#include "core/cipher.h"
#include "core/crc32.h"
#include "core/file.h"
#include "core/handle.h"
#include "core/text.h"
#include "download/selector_fixture.h"
#include "e2e/update_run_fixture.h"
#include "support/campaign.h"
#include "support/child_process.h"
#include "support/kill_watch.h"
#include "support/launcher_run.h"
#include "support/process.h"
#include "support/resource_variant.h"
#include "update/actions/changes_file.h"

namespace e2e {
namespace {

enum class Phase { kManifest, kDownload, kUnpack, kStateFiles, kReplacement };

struct PhaseName {
  Phase phase;
  const char* key;  // in the report: "kill.<key>"
};

// The replacement comes last: its release differs by the launcher.
const PhaseName kPhases[] = {
    {Phase::kManifest, "manifest"},      {Phase::kDownload, "download"},
    {Phase::kUnpack, "unpack"},          {Phase::kStateFiles, "state_files"},
    {Phase::kReplacement, "replacement"},
};

const uint32_t kSeed = 20261214;
const char kPack[] = "bin.pkg";
const char kLauncherFile[] = "Launcher.exe";
// The action the launcher's configuration carries, so that every finished
// run writes "changes.dat".
const int kActionId = 5;
const char kActions[] =
    "<ACTIONS><RENAME id=\"5\" name=\"marker.txt\" toname=\"\"/></ACTIONS>";
// Bounds of one launcher run, against hangs only.
const uint32_t kWatchLimitS = 150;
const DWORD kRunEndMs = 30000;
// A phase gives up after this many runs per kill asked for.
const int kRunsPerKill = 4;

// The launcher log lines the kills aim at.
const char kManifestArrives[] = "Start check thread";
const char kCopyStarts[] = "Copy Launcher.tmp.exe to Launcher.exe";
const char kNewLauncherStarts[] = "Create process Launcher.exe from Launcher.tmp.exe";
const char kUnpackFinished[] = "Finish unpack thread .. OK";
const char kRunEnds[] = "processAfterDownload();";

// One kill: when, and after what delay.
struct KillPlan {
  test::KillTrigger trigger;
  uint32_t delayMs = 0;
  std::string told;  // for the test's output
};

uint32_t Uniform(std::mt19937& random, uint32_t low, uint32_t high) {
  return std::uniform_int_distribution<uint32_t>(low, high)(random);
}

class KillCampaignTest : public UpdateRunTest {
 protected:
  void SetUp() override {
    UpdateRunTest::SetUp();
    if (HasFatalFailure()) return;
    bigSize_ = test::LongCampaign() ? (300u << 20) : (24u << 20);
    killsPerPhase_ = test::CampaignCount(2, 20);
    const size_t folder = root_.Path().find_last_of(L' ');
    match_ = core::WideToUtf8(root_.Path().substr(folder + 1)) + ".install folder.launcher";
  }

  void TearDown() override {
    test::EndProcessesIn(install_);
    UpdateRunTest::TearDown();
  }

  // The releases: r1 (installed; its manifest kept), r2 with a changed
  // game and a large new file in bin.pkg, and the launchers.
  void PrepareReleases() {
    oldClient_ = ClientFiles();
    newClient_ = oldClient_;
    newClient_[0].bytes = NoiseBytes(300000, 7);  // bin\game.exe
    newClient_.push_back({L"bin\\big.dat", NoiseBytes(bigSize_, 3)});
    for (const test::TreeFile& file : newClient_)
      expectedCrc_[file.path] = Crc32(file.bytes.data(), file.bytes.size());
    BuildRelease(oldClient_, "r1");
    oldManifest_ = test::ReadFileBytes(release_ + L"\\update.xml");
    ASSERT_TRUE(test::MakeFolder(root_ / L"new"));
    newLauncher_ = BrandLauncher(root_ / L"new\\Launcher.exe");
    std::string log;
    ASSERT_TRUE(test::EditEmbeddedConfig(
        newLauncher_, root_ / L"config",
        [](std::string* config) { return test::AddToCommon(config, kActions); }, &log))
        << log;
    // The launcher a release replaces differs in size (bytes after its
    // image).
    oldLauncher_ = root_ / L"Old.exe";
    ASSERT_TRUE(test::WriteFileBytes(
        oldLauncher_, test::ReadFileBytes(newLauncher_) + std::string(16, 'x')));
  }

  // r2 served, with the new launcher or without one; bin.pkg slowed so
  // that its download lasts about three seconds.
  void ServeNewRelease(bool withLauncher) {
    BuildRelease(newClient_, "r2", withLauncher ? newLauncher_ : std::wstring());
    manifest_ = test::ReadFileBytes(release_ + L"\\update.xml");
    packSize_ = FileSize(release_ + L"\\" + core::Utf8ToWide(kPack));
    partFile_ = PartFile(kPack);
    for (const char* file : {kPack, kLauncherFile})
      ASSERT_TRUE(test::WriteFileBytes(release_ + L"\\" + core::Utf8ToWide(file) + L".tally", "0"));
    ASSERT_TRUE(test::WriteFileBytes(release_ + L"\\bin.pkg.rate", std::to_string(bigSize_ / 3)));
    // Not slowed: the rate only makes the server tell when it sends it.
    ASSERT_TRUE(test::WriteFileBytes(release_ + L"\\update.rxml.rate", "1000000000"));
  }

  // The r1 installation a player has, with the launcher of the phase.
  void ResetInstallation(bool oldLauncher) {
    test::EndProcessesIn(install_);
    CloseClient();
    test::RemoveTree(install_);
    ASSERT_TRUE(test::MakeFolder(install_));
    MakeInstallation(oldLauncher ? oldLauncher_ : newLauncher_, oldClient_);
    ASSERT_TRUE(test::WriteFileBytes(install_ + L"\\update.xml", oldManifest_));
  }

  uint64_t Served(const char* file) const {
    const std::string text =
        test::ReadFileBytes(release_ + L"\\" + core::Utf8ToWide(file) + L".tally");
    return text.empty() ? 0 : std::stoull(text);
  }

  std::wstring ServedFile(const std::string& file, const wchar_t* suffix) const {
    return release_ + L"\\" + core::Utf8ToWide(file) + suffix;
  }

  KillPlan PlanKill(Phase phase, std::mt19937& random) const {
    KillPlan plan;
    test::KillTrigger& trigger = plan.trigger;
    const uint64_t kept = FileSize(partFile_);
    switch (phase) {
      case Phase::kManifest:
        // From the first bytes of the manifest to the start of the downloads.
        trigger.kind = test::KillTrigger::kNumber;
        trigger.path = ServedFile("update.rxml", L".sent");
        trigger.least = 1;
        plan.delayMs = Uniform(random, 0, 800);
        if (plan.delayMs % 2) {
          trigger.kind = test::KillTrigger::kLogText;
          trigger.path = install_;
          trigger.text = kManifestArrives;
          plan.delayMs /= 3;
        }
        break;
      case Phase::kDownload:
        // Somewhere in what is left of the pack.
        trigger.kind = test::KillTrigger::kNumber;
        trigger.path = ServedFile(kPack, L".sent");
        trigger.least = kept + (packSize_ - kept) * Uniform(random, 5, 95) / 100;
        plan.delayMs = Uniform(random, 0, 300);
        break;
      case Phase::kUnpack:
        // While the large file is written.
        trigger.kind = test::KillTrigger::kFileSize;
        trigger.path = install_ + L"\\bin\\big.dat";
        trigger.least = static_cast<uint64_t>(bigSize_) * Uniform(random, 2, 98) / 100;
        plan.delayMs = Uniform(random, 0, 20);
        break;
      case Phase::kStateFiles:
        // From the end of the unpacking to the launcher's own end.
        trigger.kind = test::KillTrigger::kLogText;
        trigger.path = install_;
        trigger.text = Uniform(random, 0, 1) ? kRunEnds : kUnpackFinished;
        // The files are written within milliseconds; "CUD.dat" when the
        // launcher ends, after the client's start.
        plan.delayMs = Uniform(random, 0, 1) ? Uniform(random, 0, 40) : Uniform(random, 0, 800);
        break;
      case Phase::kReplacement:
        switch (Uniform(random, 0, 2)) {
          case 0:  // writing the copy, restarting into it
            trigger.kind = test::KillTrigger::kExists;
            trigger.path = install_ + L"\\Launcher.tmp.exe";
            plan.delayMs = Uniform(random, 0, 600);
            break;
          case 1:  // the copy over "Launcher.exe"
            trigger.kind = test::KillTrigger::kLogText;
            trigger.path = install_;
            trigger.text = kCopyStarts;
            plan.delayMs = Uniform(random, 0, 40);
            break;
          default:  // the new launcher starting, deleting the copy
            trigger.kind = test::KillTrigger::kLogText;
            trigger.path = install_;
            trigger.text = kNewLauncherStarts;
            plan.delayMs = Uniform(random, 0, 800);
            break;
        }
        break;
    }
    plan.told = trigger.text.empty() ? core::WideToUtf8(core::FileNameOf(trigger.path)) + " " +
                                           std::to_string(trigger.least)
                                     : "\"" + trigger.text + "\"";
    plan.told += " +" + std::to_string(plan.delayMs) + " ms";
    return plan;
  }

  // No launcher of the installation runs any more (a killed one's copy
  // may still be starting).
  bool LaunchersEnded(DWORD timeoutMs) const {
    return test::WaitUntil(
        [&] {
          for (const test::RunningProcess& running : test::ProcessesIn(install_)) {
            if (core::FileNameOf(running.path).compare(0, 8, L"Launcher") == 0) return false;
          }
          return true;
        },
        timeoutMs);
  }

  // The figures of one update through kills to its end.
  struct Figures {
    int kills = 0;
    int corrupt = 0;     // installations left wrong by a run not killed
    int restarted = 0;   // packs asked for again before their part file's end
    int unfinished = 0;  // runs that did not end by themselves
    int crashes = 0;     // runs not killed that ended with a failure code
    uint64_t releaseBytes = 0;  // what the updates needed from the server

    void Add(const Figures& more) {
      kills += more.kills;
      corrupt += more.corrupt;
      restarted += more.restarted;
      unfinished += more.unfinished;
      crashes += more.crashes;
      releaseBytes += more.releaseBytes;
    }
    int Faults() const { return corrupt + restarted + unfinished + crashes; }
  };

  void Fault(int* count, const std::string& what) {
    ++*count;
    ADD_FAILURE() << what << "\n--- logs ---\n" << LastLog();
  }

  std::string LastLog() const {
    const std::string logs = Logs();
    return logs.size() > 6000 ? logs.substr(logs.size() - 6000) : logs;
  }

  // The installation after a run that was not killed: the release byte for
  // byte, the state files readable, the client started.
  void Verify(bool replaced, const std::string& after, Figures* figures) {
    std::string wrong;
    for (const auto& file : expectedCrc_) {
      const std::string bytes = test::ReadFileBytes(install_ + L"\\" + file.first);
      if (Crc32(bytes.data(), bytes.size()) != file.second)
        wrong += " " + core::WideToUtf8(file.first) + " (" + std::to_string(bytes.size()) +
                 " bytes)";
    }
    if (test::ReadFileBytes(install_ + L"\\Launcher.exe") != test::ReadFileBytes(newLauncher_))
      wrong += " Launcher.exe";
    if (test::ReadFileBytes(install_ + L"\\update.xml") != manifest_) wrong += " update.xml";
    wrong += UnreadableStateFiles();
    for (const wchar_t* gone : {L"Launcher.tmp.exe", L"tmp", L"silent.dat"}) {
      if (core::PathExists(install_ + L"\\" + gone)) wrong += " " + core::WideToUtf8(gone) + " left";
    }
    if (test::ReadFileBytes(install_ + L"\\GameClient.cmdline.txt").empty())
      wrong += " client not started";
    CloseClient();
    figures->releaseBytes += packSize_ + (replaced ? FileSize(newLauncher_) : 0);
    if (!wrong.empty()) Fault(&figures->corrupt, "after " + after + ":" + wrong);
  }

  // The state files that are there and do not read as their format says.
  std::string UnreadableStateFiles() const {
    std::string wrong;
    std::vector<core::AppListRecord> apps;
    if (!core::ReadAppList(install_, &apps)) wrong += " applist.dat";
    const std::string changes = test::ReadFileBytes(install_ + L"\\changes.dat");
    if (changes.size() < 16 || changes.size() % 4 ||
        !update::HasActionId(update::ParseChangesRecord(changes), kActionId))
      wrong += " changes.dat (" + std::to_string(changes.size()) + " bytes)";
    const std::string addPkg = test::ReadFileBytes(install_ + L"\\addpkg.dat");
    if (addPkg.size() % core::CAddPkg::kRecordSize) wrong += " addpkg.dat";
    const std::wstring cud = install_ + L"\\CUD.dat";
    if (core::FileExists(cud) && !ReadableCud(test::ReadFileBytes(cud))) wrong += " CUD.dat";
    WIN32_FIND_DATAW found;
    core::CScopedFindHandle search(::FindFirstFileW((install_ + L"\\*.tmp").c_str(), &found));
    if (search.IsValid()) wrong += " " + core::WideToUtf8(found.cFileName) + " left";
    return wrong;
  }

  static bool ReadableCud(const std::string& bytes) {
    core::CCipher cipher;
    core::CBuffer plain;
    if (!cipher.Decrypt(test::kCudKey, bytes.data(), static_cast<uint32_t>(bytes.size()), plain))
      return false;
    std::string text;
    plain.ToString(text);
    tinyxml2::XMLDocument document;
    return document.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS &&
           document.RootElement() &&
           std::string(document.RootElement()->Name()) == "ClientUpdateData";
  }

  // A pack whose part file held bytes must go on after them.
  void CheckResume(uint64_t kept, Figures* figures) {
    for (const FileRequest& request : NewFileRequests()) {
      if (request.file != kPack) continue;
      if (kept && request.begin < kept)
        Fault(&figures->restarted, "bin.pkg asked for from " + std::to_string(request.begin) +
                           " while its part file held " + std::to_string(kept) + " bytes");
      return;
    }
  }

  // Runs the launcher once, killed as planned. The outcome, after which no
  // launcher of the installation runs.
  test::KillOutcome RunOnce(const KillPlan* plan, Figures* figures) {
    CloseClient();
    ::DeleteFileW((install_ + L"\\GameClient.cmdline.txt").c_str());
    for (const char* file : {kPack, "update.rxml"})
      ::DeleteFileW(ServedFile(file, L".sent").c_str());
    const uint64_t kept = FileSize(partFile_);
    NewFileRequests();
    test::KillWatch watch;
    test::KillTrigger never;  // a run without a kill watches for its end
    never.path = root_ / L"never";
    if (!watch.Start(match_, plan ? plan->trigger : never, plan ? plan->delayMs : 0,
                     root_ / L"kill.txt", kWatchLimitS)) {
      Fault(&figures->unfinished, "the kill watcher did not start");
      return test::KillOutcome::kFailed;
    }
    test::ChildProcess launcher;
    if (!launcher.Start(install_ + L"\\Launcher.exe", L"", install_)) {
      Fault(&figures->unfinished, "Launcher.exe did not start");
      return test::KillOutcome::kFailed;
    }
    std::string line;
    const test::KillOutcome outcome = watch.Wait((kWatchLimitS + 30) * 1000, &line);
    const long code = launcher.Wait(kRunEndMs);
    if (outcome == test::KillOutcome::kTimeout || outcome == test::KillOutcome::kFailed) {
      // A launcher that waits for the player (a message box) or hangs.
      Fault(&figures->unfinished, "the run did not end (" + line + ")");
      test::EndProcessesIn(install_);
    } else if (!LaunchersEnded(kRunEndMs)) {
      Fault(&figures->unfinished, "a launcher still runs after \"" + line + "\"");
      test::EndProcessesIn(install_);
    } else if (outcome != test::KillOutcome::kKilled && code != 0) {
      Fault(&figures->crashes, "Launcher.exe ended with " + std::to_string(code));
    }
    if (outcome == test::KillOutcome::kKilled) ++figures->kills;
    CheckResume(kept, figures);
    std::printf("  %s: %s (part file %llu)\n", plan ? plan->told.c_str() : "no kill",
                line.c_str(), static_cast<unsigned long long>(FileSize(partFile_)));
    return outcome;
  }

  // Kills in phase until killsPerPhase_ of them hit a launcher, then a run
  // without a kill. An update that ends before its kill is checked, and the
  // installation set back, as after that last run.
  Figures RunPhase(const PhaseName& phase) {
    Figures figures;
    const bool replaced = phase.phase == Phase::kReplacement;
    ServeNewRelease(replaced);
    ResetInstallation(replaced);
    for (int run = 0; figures.kills < killsPerPhase_ && run < killsPerPhase_ * kRunsPerKill;
         ++run) {
      const uint32_t seed = kSeed + static_cast<uint32_t>(phase.phase) * 1000 + run;
      std::mt19937 random(seed);
      const KillPlan plan = PlanKill(phase.phase, random);
      std::printf("%s run %d (seed %u):", phase.key, run, seed);
      const test::KillOutcome outcome = RunOnce(&plan, &figures);
      if (outcome == test::KillOutcome::kKilled) continue;
      // The update ended before its kill, or never (told by RunOnce).
      if (outcome == test::KillOutcome::kEnded || outcome == test::KillOutcome::kMissed)
        Verify(replaced, std::string(phase.key) + " run " + std::to_string(run), &figures);
      ResetInstallation(replaced);
    }
    EXPECT_EQ(killsPerPhase_, figures.kills) << phase.key;
    std::printf("%s last run:", phase.key);
    if (RunOnce(nullptr, &figures) == test::KillOutcome::kEnded)
      Verify(replaced, std::string(phase.key) + " last run", &figures);
    served_ += Served(kPack) + Served(kLauncherFile);
    return figures;
  }

  uint32_t bigSize_ = 0;
  int killsPerPhase_ = 0;
  std::string match_;  // the command lines of the installation's launchers
  std::vector<test::TreeFile> oldClient_, newClient_;
  std::map<std::wstring, uint32_t> expectedCrc_;
  std::string oldManifest_, manifest_;
  std::wstring newLauncher_, oldLauncher_;
  uint64_t packSize_ = 0;
  std::wstring partFile_;  // of bin.pkg
  uint64_t served_ = 0;
};

TEST_F(KillCampaignTest, KilledAnywhereTheNextStartFinishesTheUpdate) {
  PrepareReleases();
  if (HasFatalFailure()) return;
  Figures total;
  for (const PhaseName& phase : kPhases) {
    const Figures figures = RunPhase(phase);
    test::CampaignReport(std::string("kill.") + phase.key, std::to_string(figures.kills));
    total.Add(figures);
  }
  char ratio[32];
  std::snprintf(ratio, sizeof ratio, "%.3f",
                total.releaseBytes ? static_cast<double>(served_) / total.releaseBytes : 0.0);
  test::CampaignReport("kill.corrupt", std::to_string(total.corrupt));
  test::CampaignReport("kill.bytes_per_release_byte", ratio);
  if (total.restarted) test::CampaignReport("kill.restarted", std::to_string(total.restarted));
  if (total.unfinished) test::CampaignReport("kill.unfinished", std::to_string(total.unfinished));
  if (total.crashes) test::CampaignReport("kill.crashes", std::to_string(total.crashes));
  std::printf("kills %d, corrupt %d, restarted %d, unfinished %d, crashes %d, bytes per release "
              "byte %s\n",
              total.kills, total.corrupt, total.restarted, total.unfinished, total.crashes, ratio);
  EXPECT_GE(total.kills, 10);
  EXPECT_EQ(0, total.Faults());
}

}  // namespace
}  // namespace e2e
