// A long session in one launcher process keeps what it holds flat: page
// after page on the classic theme's installer, the language switched back
// and forth on the compact one, and download task after task of the
// download service. Every figure is read from outside the process at even
// steps; its slope over the session is reported and must stay near zero.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/text.h"
#include "e2e/click_fixture.h"
#include "e2e/update_run_fixture.h"
#include "skin/form/control_ids.h"
#include "support/campaign.h"
#include "support/child_process.h"
#include "support/launcher_run.h"
#include "support/process.h"
#include "support/process_resources.h"
#include "support/release_builder.h"

namespace e2e {
namespace {

using namespace skin;

// What the session may gain from its first reading to its last: a leak of
// one object per page change or task is many times more.
struct Allowance {
  double handles;
  double gdiObjects;
  double windows;
  double privateKib;
};
const Allowance kAllowance = {8, 8, 2, 4096};
const DWORD kShownLimitMs = 10000;
// Readings over a session, the first after a warm-up.
const int kSamples = 10;

// The session's growth as its slope over the whole run: what a steady leak
// adds, without the noise of single readings.
void ExpectFlat(const std::string& name, const std::vector<test::ProcessResources>& samples) {
  ASSERT_GE(samples.size(), 5u);
  const std::string described = test::DescribeSlopes(name, samples);
  std::printf("%s", described.c_str());
  const double steps = static_cast<double>(samples.size() - 1);
  std::vector<double> handles, gdi, windows, privateKib;
  for (const test::ProcessResources& sample : samples) {
    handles.push_back(sample.handles);
    gdi.push_back(sample.gdiObjects);
    windows.push_back(sample.windows);
    privateKib.push_back(sample.privateBytes / 1024.0);
  }
  EXPECT_LE(test::Slope(handles) * steps, kAllowance.handles) << described;
  EXPECT_LE(test::Slope(gdi) * steps, kAllowance.gdiObjects) << described;
  EXPECT_LE(test::Slope(windows) * steps, kAllowance.windows) << described;
  EXPECT_LE(test::Slope(privateKib) * steps, kAllowance.privateKib) << described;
}

class ResourcesFlat : public ClickTest {
 protected:
  // Clicks id and waits until shown holds.
  void Step(int id, const std::function<bool()>& shown) {
    Click(id);
    ASSERT_TRUE(test::WaitUntil(shown, kShownLimitMs)) << "after a click of " << id << "\n"
                                                       << Log();
  }
  bool TextIs(int id, const wchar_t* text) const {
    return VisibleControl(id) && ControlText(id) == text;
  }
  void Sample(std::vector<test::ProcessResources>* samples) {
    test::ProcessResources read;
    ASSERT_TRUE(test::ReadProcessResources(launcher_.Id(), &read));
    samples->push_back(read);
  }
  // rounds plays of round, the launcher read after every kSamples-th part
  // of them: the first reading comes after some rounds, as what the pages
  // make once is not a leak. Stops at a fatal failure.
  std::vector<test::ProcessResources> Session(int rounds, const std::function<void()>& round) {
    std::vector<test::ProcessResources> samples;
    const int roundsPerSample = rounds / kSamples;
    for (int played = 1; played <= rounds && !HasFatalFailure(); ++played) {
      round();
      if (!HasFatalFailure() && played % roundsPerSample == 0) Sample(&samples);
    }
    return samples;
  }
};

// 200 page changes (80 in the suite's short form): the first applications'
// page, the second, back to the first, back to the shortcut page and on to
// the first again.
TEST_F(ResourcesFlat, PageChanges) {
  ASSERT_TRUE(StartLauncher(Start::kInstall, L"classic", true, Serving::kExtApps)) << Log();
  ASSERT_TRUE(WaitForControl(kCtlAgree)) << Log();
  Step(kCtlCheckboxGuest, [] { return true; });
  Step(kCtlAgree, [this] { return VisibleControl(kCtlFolder) != nullptr; });
  Step(kCtlNext, [this] { return VisibleControl(kCtlCheckboxIconDesktop) != nullptr; });
  Step(kCtlNextIcons, [this] { return TextIs(kCtlCheckboxExtApp1, L"Map Editor"); });
  const std::vector<test::ProcessResources> samples = Session(test::CampaignCount(20, 50), [this] {
    Step(kCtlNextExtApp, [this] { return TextIs(kCtlCheckboxExtApp1, L"Screenshot Tool"); });
    Step(kCtlBackExtApp, [this] { return TextIs(kCtlCheckboxExtApp1, L"Map Editor"); });
    Step(kCtlBackExtApp, [this] { return VisibleControl(kCtlCheckboxIconDesktop) != nullptr; });
    Step(kCtlNextIcons, [this] { return TextIs(kCtlCheckboxExtApp1, L"Map Editor"); });
  });
  if (HasFatalFailure()) return;
  ExpectFlat("resources.pages", samples);
}

// 200 language switches (80 in the short form) on the single install page,
// English and German in turns; each asks for the terms in the new language
// again.
TEST_F(ResourcesFlat, LanguageSwitches) {
  ASSERT_TRUE(StartLauncher(Start::kInstall, L"compact", true)) << Log();
  ASSERT_NE(std::string::npos, WaitForLog("Server info ready")) << Log();
  ASSERT_TRUE(WaitForControl(kCtlSingleInstallButtonInstall)) << Log();
  const std::vector<test::ProcessResources> samples = Session(test::CampaignCount(40, 100), [this] {
    Step(kCtlButtonLang3, [this] { return TextIs(kCtlSingleInstallButtonInstall, L"Installieren"); });
    Step(kCtlButtonLang1, [this] { return TextIs(kCtlSingleInstallButtonInstall, L"Install"); });
  });
  if (HasFatalFailure()) return;
  ExpectFlat("resources.languages", samples);
}

class DownloadTasksFlat : public UpdateRunTest {};

// 20 tasks of the download service, each an additional pack of its own,
// served slowly enough that the launcher is read between them.
TEST_F(DownloadTasksFlat, TwentyTasks) {
  const int kTasks = 20;
  std::vector<test::TreeFile> client = ClientFiles();
  std::string packs;
  std::wstring tasks;
  for (int i = 0; i < kTasks; ++i) {
    const std::string n = std::to_string(i);
    client.push_back({L"voices\\" + core::Utf8ToWide(n) + L"\\take.ogg", NoiseBytes(96 << 10, i)});
    packs += "{\"file\": \"voice" + n + ".pkg\", \"type\": \"add\", \"files\": [\"voices\\\\" + n +
             "\"]},";
    tasks += L" --task " + std::to_wstring(i + 1) + L":voice" + core::Utf8ToWide(n) + L".pkg";
  }
  BuildReleaseFrom(client,
                   "{\"modification\": \"r1\", \"clientVersion\": \"1.2.3\", \"packs\": [" + packs +
                       "{\"file\": \"rest.pkg\", \"type\": \"full\", \"files\": [\"*\"]}],"
                       " \"ignore\": [\"GameClient.cmdline.txt\", \"GameClient.messages.txt\"]}");
  for (int i = 0; i < kTasks; ++i)
    ASSERT_TRUE(test::WriteFileBytes(release_ + L"\\voice" + std::to_wstring(i) + L".pkg.rate",
                                     "400000"));
  MakeInstallation(BrandLauncher(root_ / L"Branded.exe"), ClientFiles());

  const std::wstring record = root_ / L"record.txt";
  test::ChildProcess standIn;
  ASSERT_TRUE(standIn.Start(install_ + L"\\GameClient.exe",
                            L"--download --exit-on-finish --record \"" + record + L"\"" + tasks,
                            install_));
  const std::wstring launcherPath = install_ + L"\\Launcher.exe";
  DWORD launcher = 0;
  ASSERT_TRUE(test::WaitUntil([&] {
    for (const test::RunningProcess& running : test::ProcessesIn(install_))
      if (core::SameTextIgnoringCase(running.path, launcherPath)) launcher = running.id;
    return launcher != 0;
  }));
  // A reading each time another task is answered, while the launcher runs.
  std::vector<test::ProcessResources> samples;
  size_t answered = 0;
  test::WaitUntil([&] {
    const std::string got = test::ReadFileBytes(record);
    size_t now = 0;
    for (size_t at = 0; (at = got.find(" 3\r\n", at)) != std::string::npos; ++at) ++now;
    if (now > answered) {
      answered = now;
      test::ProcessResources read;
      if (answered > 1 && test::ReadProcessResources(launcher, &read)) samples.push_back(read);
    }
    return got.find("launcher exit") != std::string::npos;
  });
  EXPECT_EQ(0, standIn.Wait(test::kLauncherHangGuardMs));
  EXPECT_EQ(static_cast<size_t>(kTasks), answered) << test::ReadFileBytes(record) << Logs();
  ExpectFlat("resources.tasks", samples);
}

}  // namespace
}  // namespace e2e
