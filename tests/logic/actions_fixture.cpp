/*
 * Sets up the state shared by every ActionsTest before each test runs. The context gets the line
 * log, the client process name and the update run mode, and an installation folder is made inside
 * the fresh temporary folder. Tests then load a configuration through the config's archive, place
 * files with Put and set or read "changes.dat". Every file path goes through In, so each one lands
 * under install, and the tests keep inside the installation unless they build a path from temp
 * themselves.
 */
#include "logic/actions_fixture.h"

#include <windows.h>

#include "core/file.h"

namespace logic {

ActionsTest::ActionsTest() {
  context.log = &log;
  context.config.clientProcess = "GameClient.exe";
  context.runMode.mode = core::rmUpdate;
  UseInstallFolder(L"Talvex Game");
}

void ActionsTest::UseInstallFolder(const std::wstring& name) {
  install = temp / name;
  core::CreateFolders(install);
  context.installFolder = install;
}

void ActionsTest::LoadCommon(const std::string& common) {
  const std::string config =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<config><common>"
      "<regPath>Software\\Talvex\\ActionsTest</regPath><shortName>Talvex</shortName>"
      "<fullName>Talvex Game</fullName>" + common + "</common>"
      "<themes><theme name=\"classic\" path=\"skins\\classic\"/></themes></config>";
  // The archive is cleared first, so that each call leaves only this call's config.xml to load.
  core::CArchiveHelperRar& archive = context.config.Archive();
  archive.Clear();
  archive.Put("config.xml", std::vector<uint8_t>(config.begin(), config.end()));
  ASSERT_TRUE(context.config.LoadFromArchive());
}

void ActionsTest::Put(const std::wstring& relative, const std::string& text) {
  core::CreateFolders(core::FolderOf(In(relative)));
  ASSERT_TRUE(test::WriteFileBytes(In(relative), text));
}

bool ActionsTest::Exists(const std::wstring& relative) const { return core::PathExists(In(relative)); }

std::string ActionsTest::Content(const std::wstring& relative) const {
  return test::ReadFileBytes(In(relative));
}

void ActionsTest::SetRecord(const update::ChangesRecord& record) {
  // An empty record stands for having no changes file at all, which is how a test reaches the path
  // with no recorded version. The delete's result is not checked because the file may already be
  // absent.
  if (record.empty()) {
    ::DeleteFileW(In(update::kChangesFileName).c_str());
    return;
  }
  ASSERT_TRUE(update::WriteChangesFile(install, record));
}

update::ChangesRecord ActionsTest::Record() const {
  return update::ParseChangesRecord(test::ReadFileBytes(In(update::kChangesFileName)));
}

}  // namespace logic
