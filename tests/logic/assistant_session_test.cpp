// The assistant session built alone: what the assistant's command is sent
// with, gathered from the launch context and the neighbouring flows.
#include "logic/assistant_session.h"

#include <gtest/gtest.h>

#include "logic/flow_fakes.h"

namespace logic {
namespace {

// InputsNow combines the launch context, the server's URL and the previous applications into one
// AssistantInputs.
TEST(AssistantSession, InputsComeFromTheRunTheServerAndThePreviousApplications) {
  LaunchContext context;
  context.runMode.mode = core::rmInstall;
  context.installFolder = L"C:\\Games\\Talvex Ä";
  context.config.shortName = "talvex";
  context.config.fullName = "Talvex Online";
  context.config.regPathWide = L"SOFTWARE\\Talvex\\Game";
  context.config.clientProcess = "bin\\client.exe";
  context.config.installer.iconCreatePrograms = true;
  // rcArgument is only used when renaming, so renameArguments stays empty for an install.
  context.rcArgument = L"ignored unless renaming";
  FakeView view;
  FakeServer server;
  server.url = "https://a.example/";
  FakeUpdate update;
  const std::vector<AssistantApp> oldApps = {{L"Old tool", L"old.exe", false}};

  CAssistantSession session(context);
  // Neighbours in the order view, server, update, previous applications.
  session.SetNeighbours({&view, &server, &update, &oldApps});
  // Read from the context on each call, so a later change to it shows in the next call without a
  // new session.
  const AssistantInputs in = session.InputsNow();
  EXPECT_EQ(L"C:\\Games\\Talvex Ä", in.installFolder);
  EXPECT_EQ(L"https://a.example/", in.serverUrl);
  EXPECT_EQ(L"talvex", in.shortName);
  EXPECT_EQ(L"Talvex Online", in.fullName);
  EXPECT_EQ(L"SOFTWARE\\Talvex\\Game", in.regPath);
  EXPECT_EQ(L"bin\\client.exe", in.clientProcess);
  EXPECT_TRUE(in.iconCreatePrograms);
  EXPECT_TRUE(in.installOrRename);
  ASSERT_EQ(1u, in.oldApps.size());
  EXPECT_EQ(L"old.exe", in.oldApps[0].exec);
  EXPECT_FALSE(in.renameArguments.has_value());

  // Switching to an update clears installOrRename on the same session.
  context.runMode.mode = core::rmUpdate;
  EXPECT_FALSE(session.InputsNow().installOrRename);
}

}  // namespace
}  // namespace logic
