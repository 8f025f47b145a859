// A player's first installations: the standard one through the elevated
// assistant into Program Files, the portable one into a new folder of the
// player's choice, and an update of a standard installation that first
// needs the assistant for its rights.
#include <windows.h>

#include <shlobj.h>

#include "shell/shell_fixture.h"
#include "core/file.h"
#include "core/registry.h"
#include "core/text.h"
#include "e2e/install_fixture.h"
#include "skin/form/control_ids.h"
#include "skin/richtext/licence_text.h"
#include "skin/richtext/rich_text_renderer.h"
#include "support/launcher_run.h"
#include "support/process.h"
#include "support/remote_list.h"
#include "support/temp_folder.h"

namespace e2e {
namespace {

std::string Narrow(const std::wstring& text) { return core::WideToUtf8(text); }

// Both shipped themes: the classic one's pages clicked through as they
// come, the compact one's single page once the release is known (its
// folder is drawn text, not a window). The folder suggested on a prefix
// that holds no installation of the product is Program Files and the full
// name, and the player keeps it.
class StandardInstall : public InstallTest, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(StandardInstall, FirstInstallationFromTheDownloadsFolder) {
  const std::vector<test::TreeFile> client = ClientFiles();
  BuildRelease(client, "r1");
  const std::wstring launcher = LauncherInDownloads();
  ChooseTheme(GetParam());
  install_ = test::SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\" + kFullName;
  ASSERT_TRUE(StartFromDownloads()) << DownloadsLogs();
  if (std::wstring(GetParam()) == L"compact") {
    ASSERT_TRUE(WaitForInstallOptions()) << DownloadsLogs();
    Click(skin::kCtlSingleInstallCheckboxTerms);
    Click(skin::kCtlSingleInstallButtonInstall);
  } else {
    Click(skin::kCtlAgree);
    EXPECT_EQ(install_, ControlText(skin::kCtlFolder));
    Click(skin::kCtlNext);
    Click(skin::kCtlNextIcons);
    Click(skin::kCtlLaunch);
  }
  ASSERT_EQ(0, WaitForLauncher()) << DownloadsLogs();
  ExpectStandardInstallation(launcher, client);
  ExpectProgramsShortcut(true);
}

std::string ThemeName(const ::testing::TestParamInfo<const wchar_t*>& info) {
  return core::WideToUtf8(info.param);
}

INSTANTIATE_TEST_SUITE_P(Themes, StandardInstall, ::testing::Values(L"classic", L"compact"),
                         ThemeName);

// A licence of some 200 KB as a distributor writes it: headings, lists,
// breaks and non-breaking spaces in the LICENSE element.
std::string LongLicence() {
  std::string text;
  for (int section = 1; text.size() < 200 * 1024; ++section) {
    text += "&lt;h2&gt;Section " + std::to_string(section) + "&lt;/h2&gt;";
    text += "The player agrees to the rules of play of this section and to the care of the "
            "account.&lt;br/&gt;Version&amp;nbsp;" + std::to_string(section) + ".&lt;ol&gt;";
    for (int item = 1; item <= 4; ++item)
      text += "&lt;li&gt;Rule " + std::to_string(item) +
              ": fair play, no cheating and no trade in accounts.&lt;/li&gt;";
    text += "&lt;/ol&gt;";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LICENSE>" + text + "</LICENSE>\n";
}

// The terms page follows the licence and the release's manifest and shows
// the licence the server sends, wrapped as the list is wide; disagreeing
// ends the launcher.
TEST_F(InstallTest, TheTermsPageShowsTheServersLicence) {
  BuildRelease(ClientFiles(), "r1");
  const std::string answer = LongLicence();
  ASSERT_TRUE(test::WriteFileBytes(root_ / L"serve\\license.txt", answer));
  std::wstring licence;
  ASSERT_TRUE(skin::PrepareLicenceText(answer, nullptr, &licence));
  const std::vector<std::wstring> expected = skin::RichTextLines(core::WideToUtf8(licence), 57);
  ASSERT_GT(expected.size(), 1000u);
  LauncherInDownloads();
  ChooseTheme(L"classic");
  ASSERT_TRUE(StartFromDownloads()) << DownloadsLogs();

  HWND terms = WaitForControl(skin::kCtlTerms);
  ASSERT_TRUE(terms);
  std::vector<std::wstring> shown;
  EXPECT_TRUE(WaitFor([&] { return (shown = test::ListLines(terms)).size() >= expected.size(); }))
      << shown.size() << " lines\n" << DownloadsLogs();
  EXPECT_TRUE(shown == expected) << Narrow(shown.empty() ? L"" : shown.front());
  const std::string log = DownloadsLogs();
  const size_t manifest = log.find("Server info ready");
  EXPECT_NE(std::string::npos, manifest) << log;
  EXPECT_LT(log.find("License Ready"), manifest) << log;

  Click(skin::kCtlDisagree);
  EXPECT_EQ(0, WaitForLauncher()) << DownloadsLogs();
}

// A licence the server does not have yet is asked for again after a
// pause; once it is there the terms page follows.
TEST_F(InstallTest, ALicenceThatIsNotThereAtFirstIsAskedForAgain) {
  BuildRelease(ClientFiles(), "r1");
  const std::wstring licence = root_ / L"serve\\license.txt";
  const std::string text = test::ReadFileBytes(licence);
  ASSERT_TRUE(::DeleteFileW(licence.c_str()));
  LauncherInDownloads();
  ChooseTheme(L"classic");
  ASSERT_TRUE(StartFromDownloads()) << DownloadsLogs();
  ASSERT_TRUE(WaitFor([this] {
    return DownloadsLogs().find("net error License") != std::string::npos;
  })) << DownloadsLogs();
  ASSERT_TRUE(test::WriteFileBytes(licence, text));
  EXPECT_TRUE(WaitForControl(skin::kCtlAgree)) << DownloadsLogs();
  EXPECT_NE(std::string::npos, DownloadsLogs().find("continue downloading license attempt #1"));
}

// The classic theme's pages: portable chosen on the terms page, a folder
// that does not exist typed into the destination page.
TEST_F(InstallTest, PortableFirstInstallationIntoANewFolder) {
  const std::vector<test::TreeFile> client = ClientFiles();
  BuildRelease(client, "r1");
  const std::wstring launcher = LauncherInDownloads();
  install_ = PortableParent() + L"\\new\\Talvex \u00e9";
  ASSERT_FALSE(core::PathExists(install_));
  ASSERT_TRUE(StartFromDownloads()) << DownloadsLogs();
  Click(skin::kCtlCheckboxGuest);
  Click(skin::kCtlAgree);
  HWND field = WaitForControl(skin::kCtlFolder);
  ASSERT_TRUE(field);
  ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(install_.c_str()));
  Click(skin::kCtlNext);
  Click(skin::kCtlNextIcons);
  ASSERT_TRUE(WaitFor([&] { return core::PathExists(install_ + L"\\GameClient.exe"); })) << DownloadsLogs();

  EXPECT_TRUE(core::PathExists(install_ + L"\\guest.dat"));
  EXPECT_EQ("", test::ReadFileBytes(install_ + L"\\guest.dat"));
  EXPECT_EQ(test::ReadFileBytes(launcher), test::ReadFileBytes(install_ + L"\\Launcher.exe"));

  const std::wstring target = install_ + L"\\Launcher.exe";
  const std::wstring desktopLink =
      test::SpecialFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + kFullName + L".lnk";
  const test::ShortcutContent desktop = test::ReadShortcut(desktopLink);
  EXPECT_TRUE(desktop.loaded);
  EXPECT_TRUE(core::SameTextIgnoringCase(target, desktop.target)) << Narrow(desktop.target);
  const std::wstring programs = test::SpecialFolder(CSIDL_PROGRAMS);
  const test::ShortcutContent start = test::ReadShortcut(programs + L"\\" + kFullName + L".lnk");
  EXPECT_TRUE(core::SameTextIgnoringCase(target, start.target)) << Narrow(start.target);
  const test::ShortcutContent uninstall =
      test::ReadShortcut(programs + L"\\Uninstall " + kFullName + L".lnk");
  EXPECT_TRUE(core::SameTextIgnoringCase(target, uninstall.target)) << Narrow(uninstall.target);
  EXPECT_EQ(L"/uninstall \"" + desktopLink + L"\"", uninstall.arguments);

  // Nothing registered: no slot, no uninstall entry, no all-users shortcut.
  core::CRegKey product;
  EXPECT_FALSE(product.Open(HKEY_LOCAL_MACHINE, std::wstring(kRegPath) + L"\\Install"));
  EXPECT_FALSE(product.Open(HKEY_LOCAL_MACHINE, kUninstallKey));
  EXPECT_FALSE(core::PathExists(test::SpecialFolder(CSIDL_COMMON_PROGRAMS) + L"\\" + kFullName + L".lnk"));
}

// A folder of three characters is no installation folder: nothing is made
// there and the player stays on the installer's pages.
TEST_F(InstallTest, ADriveRootIsRefusedAsThePortableFolder) {
  BuildRelease(ClientFiles(), "r1");
  LauncherInDownloads();
  ASSERT_TRUE(StartFromDownloads());
  Click(skin::kCtlCheckboxGuest);
  Click(skin::kCtlAgree);
  HWND field = WaitForControl(skin::kCtlFolder);
  ASSERT_TRUE(field);
  ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"C:\\"));
  Click(skin::kCtlNext);
  Click(skin::kCtlNextIcons);
  ASSERT_TRUE(WaitFor([this] {
    return DownloadsLogs().find("Unable create dest directory") != std::string::npos;
  })) << DownloadsLogs();
  EXPECT_FALSE(core::PathExists(L"C:\\guest.dat"));
  EXPECT_FALSE(core::PathExists(L"C:\\Launcher.exe"));
  EXPECT_FALSE(core::PathExists(test::SpecialFolder(CSIDL_DESKTOPDIRECTORY) + L"\\" + kFullName + L".lnk"));
  EXPECT_TRUE(::IsWindow(dialog_));
}

// Wine enforces no access lists and the tests run as the prefix's
// administrator, so an entry standing where the write test's file goes
// stands for a folder the user may not write.
TEST_F(InstallTest, UpdateOfAStandardInstallationAsksTheAssistantForRights) {
  const std::vector<test::TreeFile> client = ClientFiles();
  BuildRelease(client, "r1");
  const std::wstring launcher = BrandLauncher(root_ / L"Launcher.exe");
  ASSERT_TRUE(test::CopyFileTo(launcher, install_ + L"\\Launcher.exe"));
  ASSERT_TRUE(test::MakeFolder(install_ + L"\\$test.bat"));
  core::CRegKey slots;
  ASSERT_TRUE(slots.Create(HKEY_LOCAL_MACHINE, std::wstring(kRegPath) + L"\\Install"));
  ASSERT_TRUE(slots.WriteString(L"Directory", install_));
  slots.Close();

  EXPECT_EQ(0, RunLauncher()) << Logs();
  EXPECT_NE(std::string::npos, Logs().find("::eLauncherCmd_GetRights")) << Logs();
  EXPECT_TRUE(KeyGrantsUsers(std::wstring(kRegPath) + L"\\Install"));
  ExpectInstalled(client);
  EXPECT_NE(std::string::npos, ClientCommandLine().find(" -server ")) << Logs();
}

// A portable installation has no assistant to ask: the player is told and
// nothing is downloaded.
TEST_F(InstallTest, APortableInstallationWithoutRightsIsNotUpdated) {
  BuildRelease(ClientFiles(), "r1");
  MakeInstallation(BrandLauncher(root_ / L"Launcher.exe"), {});
  ASSERT_TRUE(test::MakeFolder(install_ + L"\\$test.bat"));
  ASSERT_TRUE(StartIn(install_));
  ASSERT_TRUE(WaitFor([this] { return Logs().find("You don't have rights") != std::string::npos; }))
      << Logs();
  EXPECT_TRUE(::IsWindow(dialog_));
  test::PostLauncherExit(dialog_);
  EXPECT_EQ(0, WaitForLauncher());
  EXPECT_EQ(std::string::npos, Logs().find("eLauncherCmd_GetRights")) << Logs();
  EXPECT_TRUE(NewFileRequests().empty());
  EXPECT_FALSE(core::PathExists(install_ + L"\\GameClient.exe"));
}

}  // namespace
}  // namespace e2e
