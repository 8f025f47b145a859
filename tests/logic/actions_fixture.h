// The post-update actions against real files: an installation folder in a
// fresh temporary folder, a configuration whose common/ACTIONS a test
// writes, and a stand-in for the renaming copy that records what it would
// have been started with.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "logic/actions.h"
#include "logic/launch_context.h"
#include "logic/rename_copy.h"
#include "support/line_log.h"
#include "support/temp_folder.h"
#include "update/actions/changes_file.h"

namespace logic {

class FakeRenameCopy : public IRenameCopyStarter {
 public:
  bool StartRenameCopy(const std::wstring& arguments) override {
    started.push_back(arguments);
    return starts;
  }
  std::vector<std::wstring> started;
  bool starts = true;
};

class ActionsTest : public ::testing::Test {
 protected:
  ActionsTest();

  // The installation folder is temp\name, made when missing.
  void UseInstallFolder(const std::wstring& name);
  // A configuration whose common element ends with common.
  void LoadCommon(const std::string& common);
  // A configuration whose common/ACTIONS element holds actions.
  void LoadActions(const std::string& actions) { LoadCommon("<ACTIONS>" + actions + "</ACTIONS>"); }
  // A path inside the installation.
  std::wstring In(const std::wstring& relative) const { return install + L"\\" + relative; }
  // Writes text as the file (its folders made).
  void Put(const std::wstring& relative, const std::string& text);
  bool Exists(const std::wstring& relative) const;
  std::string Content(const std::wstring& relative) const;
  // "changes.dat" := record; an empty record deletes it.
  void SetRecord(const update::ChangesRecord& record);
  update::ChangesRecord Record() const;

  test::TempFolder temp;
  std::wstring install;
  test::LineLog log;
  LaunchContext context;
  FakeRenameCopy renameCopy;
  CActions actions{context, renameCopy};
};

}  // namespace logic
