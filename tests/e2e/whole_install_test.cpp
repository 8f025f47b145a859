// A player's whole first installation with every choice the theme offers,
// clicked as a person clicks on the virtual display: the classic theme's
// pages one after another (terms, a folder of the player's own, the
// shortcuts, the additional applications), the compact theme's single page
// (its folder through the system's folder dialog); then the download,
// whose progress moves, and the client started. Afterwards the
// installation, its shortcuts, the additional applications installed and
// started and the started client are those of the choices.
#include <windows.h>

#include <cwchar>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/text.h"
#include "e2e/install_fixture.h"
#include "skin/form/control_ids.h"
#include "support/temp_folder.h"

namespace e2e {
namespace {

using namespace skin;

// The pack bin.pkg (some 300 KB) arrives at this many bytes a second, so
// that its download shows several steps of progress.
const char kSlowRate[] = "100000";

struct Theme {
  const wchar_t* name;
  bool pages;        // a page per choice, numbered; else one install page
  int progressText;  // the control that tells the download's progress
};

void PrintTo(const Theme& theme, std::ostream* out) { *out << core::WideToUtf8(theme.name); }

// Kept by the player.
const ExtApp kMapEditor = {L"mapper", L"Mapper.exe", "Map editor", true};

// Not installed in the end: the classic theme offers it ticked and the
// player clears it; the compact theme has no page of additional
// applications, so there the release's own choice stands, and the release
// offers it unticked.
ExtApp VoiceChat(const Theme& theme) {
  return {L"voice", L"VoiceChat.exe", "Voice chat", theme.pages};
}

// The kilobytes done of each progress text ("... %.1f KB of %.1f KB ...")
// that shows the download under way: more than nothing, less than all.
std::set<double> KilobytesUnderWay(const std::vector<std::wstring>& texts) {
  std::set<double> done;
  for (const std::wstring& text : texts) {
    double part = 0, whole = 0;
    if (std::swscanf(text.c_str(), L"%*[^0-9]%lf%*[^0-9]%lf", &part, &whole) == 2 && part > 0 &&
        part < whole)
      done.insert(part);
  }
  return done;
}

std::string Lines(const std::vector<std::wstring>& texts) {
  std::string lines;
  for (const std::wstring& text : texts) lines += core::WideToUtf8(text) + "\n";
  return lines;
}

class WholeInstall : public InstallTest, public ::testing::WithParamInterface<Theme> {
 protected:
  void ClickThroughThePages();
  void ChooseOnTheInstallPage();

  ShownTexts shown_;  // the page numbers (classic), the progress texts
};

// Terms agreed; a folder of the player's own typed; the Start menu
// shortcut cleared; the voice chat cleared; the installation done; Launch.
void WholeInstall::ClickThroughThePages() {
  ASSERT_TRUE(WaitForControl(kCtlAgree)) << DownloadsLogs();
  HWND stepNumber = WaitForStepNumber();
  ASSERT_TRUE(stepNumber);
  shown_.Start({stepNumber, ::GetDlgItem(dialog_, GetParam().progressText)});
  Click(kCtlAgree);
  TypeInto(WaitForControl(kCtlFolder), install_);
  Click(kCtlNext);
  Click(kCtlCheckboxIconPrograms);
  Click(kCtlNextIcons);
  EXPECT_EQ(core::Utf8ToWide(kMapEditor.name), ControlText(kCtlCheckboxExtApp1));
  EXPECT_EQ(core::Utf8ToWide(VoiceChat(GetParam()).name), ControlText(kCtlCheckboxExtApp2));
  EXPECT_FALSE(VisibleControl(kCtlCheckboxExtApp3));
  Click(kCtlCheckboxExtApp2);
  Click(kCtlNextExtApp);
  Click(kCtlLaunch);
}

// The folder chosen with the browse button, the Start menu shortcut
// cleared, the terms agreed, Install; the client starts by itself.
void WholeInstall::ChooseOnTheInstallPage() {
  ASSERT_TRUE(WaitForInstallOptions()) << DownloadsLogs();
  shown_.Start({::GetDlgItem(dialog_, GetParam().progressText)});
  Click(kCtlSingleInstallButtonBrowse);
  ASSERT_TRUE(ChooseInFolderDialog(install_)) << DownloadsLogs();
  Click(kCtlSingleInstallCheckboxIconPrograms);
  Click(kCtlSingleInstallCheckboxTerms);
  Click(kCtlSingleInstallButtonInstall);
}

TEST_P(WholeInstall, EveryChoiceOfTheThemeIsWhatTheInstallationHolds) {
  const Theme& theme = GetParam();
  const ExtApp voiceChat = VoiceChat(theme);
  std::vector<test::TreeFile> installed = ClientFiles();
  for (const test::TreeFile& file : ExtAppFiles(kMapEditor)) installed.push_back(file);
  std::vector<test::TreeFile> release = installed;
  for (const test::TreeFile& file : ExtAppFiles(voiceChat)) release.push_back(file);
  BuildReleaseFrom(release, DescriptionWithExtApps("r1", {kMapEditor, voiceChat}));
  ASSERT_TRUE(test::WriteFileBytes(release_ + L"\\bin.pkg.rate", kSlowRate));
  const std::wstring launcher = LauncherInDownloads();
  ChooseTheme(theme.name);
  install_ = PortableParent() + L"\\Games\\" + kFullName;
  ASSERT_TRUE(StartFromDownloads()) << DownloadsLogs();

  if (theme.pages) ClickThroughThePages();
  else ChooseOnTheInstallPage();
  if (HasFatalFailure()) return;
  ASSERT_EQ(0, WaitForLauncher()) << DownloadsLogs();
  shown_.Stop();

  // Terms, folder, shortcuts, one page of applications, the assistant's
  // work, the check, the download and the completion.
  if (theme.pages) {
    std::vector<std::wstring> numbers;
    for (int page = 1; page <= 8; ++page)
      numbers.push_back(L"STEP " + std::to_wstring(page) + L"/8");
    EXPECT_EQ(numbers, shown_.Of(0)) << Lines(shown_.Of(0));
  }
  const std::vector<std::wstring>& progress = shown_.Of(theme.pages ? 1 : 0);
  EXPECT_GE(KilobytesUnderWay(progress).size(), 2u) << Lines(progress);

  ExpectStandardInstallation(launcher, installed);
  ExpectDesktopShortcut(true);
  ExpectProgramsShortcut(false);
  EXPECT_TRUE(WaitFor([&] { return !ExtAppStarts(kMapEditor).empty(); })) << DownloadsLogs();
  EXPECT_EQ(core::WideToUtf8(kExtAppArguments) + "\n", ExtAppStarts(kMapEditor));
  EXPECT_FALSE(core::PathExists(install_ + L"\\" + voiceChat.folder));
}

std::string ThemeName(const ::testing::TestParamInfo<Theme>& info) {
  return core::WideToUtf8(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Themes, WholeInstall,
                         ::testing::Values(Theme{L"classic", true, kCtlDownloadInfo},
                                           Theme{L"compact", false,
                                                 kCtlSingleInstallTextProgressInfo}),
                         ThemeName);

}  // namespace
}  // namespace e2e
