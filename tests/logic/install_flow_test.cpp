// The installation flow built alone: the installer's pages as the player
// walks them, and a portable installation made into a real folder, against
// fakes of the dialog, the assistant and the update run.
#include "logic/install_flow.h"

#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include "core/assistant_protocol.h"
#include "core/file.h"
#include "logic/install_flow_fixture.h"
#include "shell/shortcuts.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"
#include "support/temp_folder.h"

namespace logic {
namespace {

class InstallFlowTest : public InstallFlowFixture {
 protected:
  InstallFlowTest() {
    context_.config.fullNameWide = L"Flow Test Game";
    context_.config.installer.shortcutFile = "Launcher.exe";
  }

  // Shortcuts point into it: Wine keeps their targets in the ANSI code page.
  test::TempFolder root_{true};
};

TEST_F(InstallFlowTest, TheChosenFolderIsShownAndHandedToTheUpdateRun) {
  view_.Offer({skin::kCtlFolder});
  ASSERT_TRUE(flow_.ChooseInstallFolder(root_ / L"Game"));
  EXPECT_EQ(root_ / L"Game", context_.installFolder);
  EXPECT_EQ(root_ / L"Game", update_.folder);
  EXPECT_EQ(root_ / L"Game", view_.ControlText(skin::kCtlFolder));
}

// The first licence lets the update ask for its manifest; the terms show
// with the choices. One asked for again while the terms page shows (in
// another language) replaces its lines; one that arrives on another page
// waits for the next visit.
TEST_F(InstallFlowTest, TheLicenceIsShownOnTheTermsPageWhenItArrives) {
  view_.Offer({skin::kCtlTerms, skin::kCtlAgree, skin::kCtlDisagree});
  flow_.TakeLicence(L"First terms.");
  EXPECT_EQ(1, update_.updates);
  EXPECT_TRUE(view_.listLines[skin::kCtlTerms].empty());
  flow_.ShowTermsPage();
  EXPECT_EQ(skin::kStepTerms, view_.LastStep());
  EXPECT_EQ(std::vector<std::wstring>{L"First terms."}, view_.listLines[skin::kCtlTerms]);

  flow_.TakeLicence(L"<h1>Terms</h1>First rule.\nSecond rule.");
  EXPECT_EQ(1, update_.updates);
  const std::vector<std::wstring> shown = view_.listLines[skin::kCtlTerms];
  EXPECT_EQ((std::vector<std::wstring>{L"Terms", L"", L"First rule.", L"Second rule."}), shown)
      << "as the renderer makes them";

  view_.ShowStep(skin::kStepDestFolder);
  flow_.TakeLicence(L"Newer terms.");
  EXPECT_EQ(shown, view_.listLines[skin::kCtlTerms]);
  flow_.ShowTermsPage();
  EXPECT_EQ(std::vector<std::wstring>{L"Newer terms."}, view_.listLines[skin::kCtlTerms]);
}

// Terms, folder (as typed, cleaned), shortcut choices: the pages follow in
// order and the choices reach the configuration the installation uses.
TEST_F(InstallFlowTest, MultiPageInstallerWalksTermsFolderAndShortcuts) {
  view_.Offer({skin::kCtlCheckboxGuest, skin::kCtlFolder, skin::kCtlCheckboxIconDesktop,
               skin::kCtlCheckboxIconPrograms});
  context_.config.installer.iconCreateDesktop = true;
  context_.config.installer.iconCreatePrograms = false;
  flow_.ChooseInstallFolder(root_ / L"Game");
  view_.SetChecked(skin::kCtlCheckboxGuest, true);

  flow_.OnAgree();
  EXPECT_TRUE(context_.runMode.guest);
  EXPECT_EQ(skin::kStepDestFolder, view_.LastStep());

  view_.SetControlText(skin::kCtlFolder, L"\"" + root_.Path() + L"/Other Game\\\\\"");
  flow_.OnNext();
  EXPECT_EQ(root_ / L"Other Game", context_.installFolder);
  EXPECT_EQ(skin::kStepShortcuts, view_.LastStep());
  EXPECT_TRUE(view_.IsChecked(skin::kCtlCheckboxIconDesktop));
  EXPECT_FALSE(view_.IsChecked(skin::kCtlCheckboxIconPrograms));

  flow_.OnProgramsCheckBox(skin::kCtlCheckboxIconPrograms);
  flow_.OnDesktopCheckBox(skin::kCtlCheckboxIconDesktop);
  EXPECT_TRUE(context_.config.installer.iconCreatePrograms);
  EXPECT_FALSE(context_.config.installer.iconCreateDesktop);
  flow_.OnBackIcons();
  EXPECT_EQ(skin::kStepDestFolder, view_.LastStep());
}

TEST_F(InstallFlowTest, SinglePageOffersInstallOnlyWithTheTermsAccepted) {
  context_.config.theme.singlePageMode = true;
  view_.Offer({skin::kCtlSingleInstallButtonInstall, skin::kCtlSingleInstallCheckboxTerms});
  view_.Offer({skin::kCtlSingleInstallCheckboxIconDesktop});
  context_.config.installer.iconCreateDesktop = true;
  flow_.ShowInstallPage();
  EXPECT_TRUE(view_.IsChecked(skin::kCtlSingleInstallCheckboxIconDesktop));
  flow_.OnTermsCheckBox();
  EXPECT_TRUE(view_.controls[skin::kCtlSingleInstallButtonInstall].enabled);
  flow_.OnTermsCheckBox();
  EXPECT_FALSE(view_.controls[skin::kCtlSingleInstallButtonInstall].enabled);
}

// A standard installation is the assistant's; a second click while it runs
// starts nothing more, a failed one may be tried again.
TEST_F(InstallFlowTest, StandardInstallationAsksTheAssistantOnce) {
  context_.config.theme.singlePageMode = true;
  flow_.ChooseInstallFolder(root_ / L"Game");
  flow_.BeginInstall();
  flow_.BeginInstall();
  ASSERT_EQ(1u, assistant_.commands.size());
  EXPECT_EQ(static_cast<uint32_t>(core::eLauncherCmd_Install), assistant_.commands[0]);
  EXPECT_TRUE(flow_.InstallBegun());

  flow_.OnAssistantInstalled(core::eAssistantError_NoFreeSlot);
  EXPECT_FALSE(flow_.InstallBegun());
  ASSERT_EQ(1u, view_.boxes.size());
  flow_.BeginInstall();
  EXPECT_EQ(2u, assistant_.commands.size());
  EXPECT_EQ(0, update_.continued);
}

// A portable installation needs no assistant: the folder is made and
// marked, the launcher copied into it, and the update run goes on.
TEST_F(InstallFlowTest, PortableInstallationIsMadeByTheLauncherItself) {
  context_.config.theme.singlePageMode = true;
  context_.runMode.guest = true;
  const std::wstring folder = root_ / L"Portable Game\\sub";
  flow_.ChooseInstallFolder(folder);
  flow_.BeginInstall();

  EXPECT_TRUE(assistant_.commands.empty());
  EXPECT_TRUE(core::FileExists(folder + L"\\guest.dat"));
  EXPECT_TRUE(core::FileExists(folder + L"\\Launcher.exe"));
  EXPECT_EQ(1, update_.continued);
  EXPECT_TRUE(view_.boxes.empty());
  // Its uninstall shortcut is the one shortcut made without icons chosen.
  const shell::ShortcutSpec uninstall = {folder + L"\\Launcher.exe", L"Uninstall Flow Test Game",
                                         CSIDL_PROGRAMS, L""};
  EXPECT_TRUE(core::FileExists(shell::GetShortcutPath(uninstall)));
  shell::DeleteShortcut(uninstall);
}

TEST_F(InstallFlowTest, AFolderTooShortToInstallIntoIsRefused) {
  context_.config.theme.singlePageMode = true;
  context_.installFolder = L"C:";
  flow_.BeginInstall();
  EXPECT_FALSE(flow_.InstallBegun());
  ASSERT_EQ(1u, view_.boxes.size());
  EXPECT_TRUE(assistant_.commands.empty());
}

}  // namespace
}  // namespace logic
