// The message box on a dialog without a window, with fakes of its
// neighbours, for the tests of the box and of what shows it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/flow_fakes.h"
#include "logic/message_box.h"

namespace logic {

class FakeServerChoice : public IServerChoice {
 public:
  bool NetworkUp() const override { return up; }
  bool SetCustomUrl(const std::string& url) override {
    typed.push_back(url);
    return accept;
  }
  void DropCustomUrl() override { ++drops; }
  void UseSelectedServer() override { ++serverUses; }
  bool up = true;
  bool accept = true;
  std::vector<std::string> typed;
  int drops = 0;
  int serverUses = 0;
};

class BoxFixture : public ::testing::Test {
 protected:
  // changes: where a refused typed server goes.
  explicit BoxFixture(IServerChanges* changes) : box_(context_) {
    context_.runMode.usesNetwork = true;
    box_.SetNeighbours(
        {&launcher_, &view_, &client_, &assistant_, &update_, &install_, &server_, changes});
  }

  LaunchContext context_;
  FakeLauncher launcher_;
  FakeView view_;
  FakeClient client_;
  FakeAssistant assistant_;
  FakeUpdate update_;
  FakeInstall install_;
  FakeServerChoice server_;
  CMessageBox box_;
};

}  // namespace logic
