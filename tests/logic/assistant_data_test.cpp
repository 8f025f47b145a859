// FillDataForAssistant: what the launcher puts into the record and the icon
// entries, and what it refuses to send.
#include "logic/assistant_data.h"

#include <gtest/gtest.h>

#include "core/file.h"
#include "core/text.h"
#include "logic/assistant_inputs.h"
#include "support/temp_folder.h"

namespace {

// The log file is written as UTF-8 and flushed on each write, and it lives in the temporary
// folder. The inputs come from the sample, with a relative help link.
class AssistantData : public ::testing::Test {
 protected:
  void SetUp() override {
    logPath_ = folder_ / L"launcher.log";
    log_.SetUtf8(true);
    log_.SetFlushEachWrite(true);
    ASSERT_TRUE(log_.Open(logPath_.c_str()));
    in_ = test::SampleAssistantInputs(folder_.Path());
    in_.helpLink = L"help";
  }
  // Closes the log before reading it, so a test calls this once, after all of its logging.
  std::string LogText() {
    log_.Close();
    return test::ReadFileBytes(logPath_);
  }

  test::TempFolder folder_;
  std::wstring logPath_;
  core::CLogImplW log_;
  logic::AssistantInputs in_;
  logic::AssistantData data_;
};

TEST_F(AssistantData, RecordFieldsFromTheLaunchersState) {
  ASSERT_TRUE(logic::FillDataForAssistant(in_, &log_, data_));
  const core::AssistantRecord& r = data_.record;
  EXPECT_EQ(core::FieldText(r.chInstallFolder), in_.installFolder);
  EXPECT_EQ(core::FieldText(r.chLauncherName), L"Launcher.exe");
  EXPECT_NE(core::FieldText(r.chUserName).find(L'\\'), std::wstring::npos);
  EXPECT_EQ(core::FieldText(r.chShortName), L"talvex");
  EXPECT_EQ(core::FieldText(r.chFullName), L"Talvex Online");
  EXPECT_EQ(core::FieldText(r.chIconName), L"Talvex Online");  // no icon name: the full name
  EXPECT_EQ(core::FieldText(r.chRegPath), in_.regPath);
  EXPECT_EQ(core::FieldText(r.chHelpLink), L"https://a.example/help");
  EXPECT_EQ(core::FieldText(r.chUrlInfoAbout), L"empty");
  EXPECT_EQ(core::FieldText(r.chUrlUpdateInfo), L"empty");
  EXPECT_EQ(core::FieldText(r.chLnkDesctopIcon), logic::DesktopShortcutFolder());
  // chTemp carries the client's full path, the installation folder followed by bin\client.exe.
  EXPECT_EQ(core::FieldText(r.chTemp), in_.installFolder + L"\\bin\\client.exe");
  EXPECT_EQ(r.bIconPrograms, 1);
  EXPECT_EQ(r.bIconProgramsFolder, 0);
  EXPECT_EQ(r.bIconStartMenu, 0);
  ASSERT_EQ(r.iconCount, 2u);
  EXPECT_EQ(core::FieldText(data_.icons[1].Name), L"Old tool");
  EXPECT_EQ(data_.icons[1].Action, core::kIconDel);
  const std::string log = LogText();
  EXPECT_NE(log.find("FillDataForAssistant() username=\""), std::string::npos) << log;
  EXPECT_NE(log.find("serverurl=\"https://a.example/\" ["), std::string::npos) << log;
  EXPECT_NE(log.find(" - success"), std::string::npos) << log;
}

// Installing: the previous application list first (as removals, last one
// first), the checker's changes, the launcher's own shortcut last; the
// list file goes.
TEST_F(AssistantData, InstallPutsTheOldListFirstAndTheLauncherLast) {
  ASSERT_TRUE(test::MakeFolder(in_.installFolder));
  const std::wstring appList = in_.installFolder + L"\\applist.dat";
  // A 652-byte applist.dat of zeros is placed in the folder, and it is expected to be deleted once
  // the data is filled.
  ASSERT_TRUE(test::WriteFileBytes(appList, std::string(652, '\0')));
  in_.installOrRename = true;
  in_.iconName = L"Talvex";
  // The expected list below names the old applications last first, and the entry with an empty
  // name does not appear in it.
  in_.oldApps = {{L"First", L"a.exe", true}, {L"", L"ext.exe", true}, {L"Second", L"b.exe", true}};
  ASSERT_TRUE(logic::FillDataForAssistant(in_, &log_, data_));
  // Editor and Old tool come from the sample's checker changes, and Talvex is the launcher's
  // shortcut under the icon name just set.
  const std::vector<std::pair<std::wstring, uint8_t>> expected = {
      {L"Second", core::kIconDel}, {L"First", core::kIconDel}, {L"Editor", core::kIconAdd},
      {L"Old tool", core::kIconDel}, {L"Talvex", core::kIconAdd}};
  ASSERT_EQ(data_.icons.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(core::FieldText(data_.icons[i].Name), expected[i].first) << i;
    EXPECT_EQ(data_.icons[i].Action, expected[i].second) << i;
  }
  EXPECT_EQ(core::FieldText(data_.icons.back().Exec), L"Launcher.exe");
  EXPECT_FALSE(core::PathExists(appList));
}

// A value cut to its field could name another folder: the command is not
// sent, and the log says which field.
TEST_F(AssistantData, ValuesLongerThanTheirFieldAreRefused) {
  struct Case {
    const char* what;
    void (*change)(logic::AssistantInputs&);
    const char* logged;
  };
  const Case cases[] = {
      {"folder", [](logic::AssistantInputs& in) { in.installFolder = L"C:\\" + std::wstring(258, L'x'); },
       "chInstallFolder is longer"},
      {"client path", [](logic::AssistantInputs& in) { in.clientProcess = std::wstring(520, L'c'); },
       "chTemp is longer"},
      {"full name", [](logic::AssistantInputs& in) { in.fullName = std::wstring(65, L'n'); },
       "chFullName is longer"},
      {"icon", [](logic::AssistantInputs& in) { in.intAppChanges[0].name = std::wstring(70, L'i'); },
       "icon iiii"},
  };
  for (const Case& c : cases) {
    // Each case starts from a copy of the fixture's inputs, so each refusal comes from one change
    // only.
    logic::AssistantInputs in = in_;
    c.change(in);
    logic::AssistantData data;
    EXPECT_FALSE(logic::FillDataForAssistant(in, &log_, data)) << c.what;
  }
  const std::string log = LogText();
  // All the cases log to the one shared file, which is read once they have all run.
  for (const Case& c : cases) EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << log;
  EXPECT_NE(log.find("nothing sent"), std::string::npos);
}

TEST_F(AssistantData, ValuesThatJustFitAreSentWhole) {
  // Three characters plus 257 make 260. Element 260 must be the terminator, so the field holds 260
  // characters, while 258 x's (261 characters) were refused.
  in_.installFolder = L"C:\\" + std::wstring(257, L'x');  // 260 characters
  ASSERT_TRUE(logic::FillDataForAssistant(in_, &log_, data_));
  EXPECT_EQ(core::FieldText(data_.record.chInstallFolder), in_.installFolder);
  EXPECT_EQ(data_.record.chInstallFolder[260], 0);
}

}  // namespace
