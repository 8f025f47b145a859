// The installation flow of a first installation against fakes of its
// neighbours, with COM up on the test's thread (the shell's shortcuts and
// folder dialog need it). Tests add the folders they work in.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "core/run_mode.h"
#include "logic/flow_fakes.h"
#include "logic/install_flow.h"

namespace logic {

class InstallFlowFixture : public ::testing::Test {
 protected:
  InstallFlowFixture() {
    ::CoInitialize(nullptr);
    context_.runMode.mode = core::rmInstall;
    flow_.SetNeighbours({&launcher_, &view_, &assistant_, &update_, &client_});
  }
  ~InstallFlowFixture() override { ::CoUninitialize(); }

  LaunchContext context_;
  FakeLauncher launcher_;
  FakeView view_;
  FakeAssistant assistant_;
  FakeUpdate update_;
  FakeClient client_;
  CInstallFlow flow_{context_};
};

}  // namespace logic
