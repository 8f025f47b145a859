// The uninstallation flow built alone: the temporary copy's arguments, the
// player's confirmation (once), the assistant's removal and the result
// page, against fakes of the dialog, the assistant and the client session.
#include "logic/uninstall_flow.h"

#include <gtest/gtest.h>

#include "core/assistant_protocol.h"
#include "core/file.h"
#include "logic/flow_fakes.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"
#include "skin/localisation/string_numbers.h"
#include "support/temp_folder.h"

namespace logic {
namespace {

class UninstallFlowTest : public ::testing::Test {
 protected:
  UninstallFlowTest() {
    context_.runMode.mode = core::rmUninstaller;
    context_.rc = core::rcUninstallFrom;
    context_.installFolder = folder_.Path();
    flow_.SetNeighbours({&launcher_, &view_, &assistant_, &client_});
  }

  test::TempFolder folder_;
  LaunchContext context_;
  FakeLauncher launcher_;
  FakeView view_;
  FakeAssistant assistant_;
  FakeClient client_;
  CUninstallFlow flow_{context_};
};

TEST_F(UninstallFlowTest, TemporaryCopyIsToldWhatToRemove) {
  const std::wstring here = core::ModuleFolder();
  EXPECT_EQ(L"/u " + here, flow_.TemporaryUninstallerArguments());
  context_.runMode.guest = true;
  EXPECT_EQ(L"/ug \"\" " + here, flow_.TemporaryUninstallerArguments());
  context_.flags.uninstallPath = L"\"C:\\Users\\Me\\Desktop\\My Game.lnk\"";
  EXPECT_EQ(L"/ug \"C:\\Users\\Me\\Desktop\\My Game.lnk\" " + here,
            flow_.TemporaryUninstallerArguments());
}

// Other launchers are ended first, then the assistant removes a standard
// installation; a second click while it runs does nothing.
TEST_F(UninstallFlowTest, StandardRemovalIsTheAssistantsAndStartsOnce) {
  flow_.ProcessUninstall();
  flow_.ProcessUninstall();
  EXPECT_EQ(std::vector<bool>{true}, client_.notified);
  ASSERT_EQ(1u, assistant_.commands.size());
  EXPECT_EQ(static_cast<uint32_t>(core::eLauncherCmd_Uninstall), assistant_.commands[0]);
  EXPECT_EQ((std::vector<std::pair<int, bool>>{{skin::kStrUninstalling, true}}), view_.progressPages);

  flow_.OnAssistantUninstalled(0);
  EXPECT_EQ(skin::kStepUninstallResult, view_.LastStep());
  EXPECT_EQ(1u, view_.listLines[skin::kCtlErrors].size());
  EXPECT_TRUE(view_.boxes.empty());
}

TEST_F(UninstallFlowTest, ALauncherThatWillNotEndStopsTheRemoval) {
  client_.othersEnd = false;
  flow_.ProcessUninstall();
  EXPECT_TRUE(assistant_.commands.empty());
  EXPECT_EQ(1u, view_.boxes.size());
}

TEST_F(UninstallFlowTest, AnAssistantThatCouldNotEndTheClientShowsWhy) {
  flow_.ProcessUninstall();
  flow_.OnAssistantUninstalled(core::CntKillProcess);
  EXPECT_EQ(1u, view_.boxes.size());
  EXPECT_EQ(skin::kStepUninstallResult, view_.LastStep());
}

// A portable installation whose folder is gone ends on the result page
// without a thread.
TEST_F(UninstallFlowTest, PortableRemovalOfAFolderThatIsGoneEndsOnTheResultPage) {
  context_.rc = core::rcUninstallGuest;
  context_.runMode.guest = true;
  context_.installFolder = folder_ / L"gone";
  flow_.ProcessUninstall();
  EXPECT_TRUE(assistant_.commands.empty());
  EXPECT_EQ(skin::kStepUninstallResult, view_.LastStep());
  flow_.StopUninstallerThread();
}

}  // namespace
}  // namespace logic
