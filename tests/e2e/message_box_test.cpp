// The message box as a player meets it: the branded launcher on the virtual
// display, its requests failing at the stand-in server (refused, missing,
// down for maintenance), the box's text read from its list, its buttons
// clicked with the real pointer and a server address typed into its field,
// and what follows each button by the kind of the box.
#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "e2e/click_fixture.h"
#include "skin/form/control_ids.h"
#include "support/launcher_run.h"
#include "support/maintenance_notice.h"
#include "support/temp_folder.h"

namespace e2e {
namespace {

using namespace skin;

// The client update data of an installation, as a plain file: the player
// is asked for a server when every other has failed.
const char kAskForServer[] =
    "<ClientUpdateData><Face id=\"talvex\" askLoginURL=\"true\"/></ClientUpdateData>";
const Box kNoRights = {L"You don't have rights\nto change the game installation folder.\n"
                       L"Please start the launcher as administrator and try again.",
                       false, MB_OK};

class MessageBoxes : public ClickTest {
 protected:
  // Stops the server, so that its port refuses connections.
  void StopServer() {
    port_ = server_.Port();
    server_.Stop();
  }
  // The server again, on its old port.
  void RestartServer() {
    test::DistributorServer::Options options;
    options.port = port_;
    ASSERT_TRUE(server_.Start(root_ / L"serve", options)) << server_.Diagnostics();
  }

  int port_ = 0;
};

// The manifest's request is tried five times more, one second apart; with
// no other server to change to, the retry box then tells the player why in
// the system's words. Retry asks again once the server is back, and the
// update runs to its end.
TEST_F(MessageBoxes, ARefusedServerEndsInTheRetryBoxWhoseRetryGoesOnOnceTheServerIsBack) {
  ASSERT_TRUE(PrepareRun(Start::kUpdate, L"classic", false));
  StopServer();
  ASSERT_TRUE(Launch()) << Log();
  ExpectBox(kRefused);
  const std::string log = Log();
  EXPECT_NE(std::string::npos, log.find("continue downloading xml attempt #5")) << log;
  EXPECT_NE(std::string::npos, log.find("attempts run out")) << log;

  RestartServer();
  Click(kCtlMboxRetry);
  ExpectUpdateFinished();
}

// Every server refused and no data update server to ask: the client update
// data of the installation asks the player for a server. The prompt shows
// the last error, an empty field and its caption; the address typed there
// is asked at once, and the update runs to its end.
TEST_F(MessageBoxes, TheServerPromptTakesTheAddressThePlayerTypes) {
  ASSERT_TRUE(PrepareRun(Start::kUpdate, L"classic", false));
  // A first run records the configuration beside the installation, which
  // from then on keeps its own client update data.
  ASSERT_EQ(0, RunLauncher()) << Logs();
  CloseClient();
  ASSERT_TRUE(::DeleteFileW((InstallFolder() + L"\\GameClient.cmdline.txt").c_str()));
  ASSERT_TRUE(test::WriteFileBytes(InstallFolder() + L"\\CUD.dat", kAskForServer));
  StopServer();
  ASSERT_TRUE(Launch()) << Log();
  ExpectBox({kRefused.text, false, MB_OK});
  EXPECT_EQ(L"", ControlText(kCtlMboxEdit));
  EXPECT_EQ(L"Please check with our support an accessible server URL:",
            ControlText(kCtlMboxTextEditCaption));

  // The same server under a new port: an address the list does not have.
  ASSERT_TRUE(server_.Start(root_ / L"serve")) << server_.Diagnostics();
  TypeInto(VisibleControl(kCtlMboxEdit), core::Utf8ToWide(server_.Url("/")));
  Click(kCtlMboxOk);
  ExpectUpdateFinished();
}

// A maintenance notice whose end lies ahead: its first line, an empty line
// and its second with the end in the language's long date and short time,
// without seconds, in the machine's time zone. The server is not asked
// again: the box comes at the first tick.
struct Maintenance {
  const wchar_t* language;
  std::wstring (*text)(const SYSTEMTIME& end);
};

void PrintTo(const Maintenance& c, std::ostream* out) { *out << core::WideToUtf8(c.language); }

std::wstring TwoDigits(int value) { return (value < 10 ? L"0" : L"") + std::to_wstring(value); }

std::wstring English(const SYSTEMTIME& end) {
  const wchar_t* const days[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                 L"Thursday", L"Friday", L"Saturday"};
  const int hour = end.wHour % 12 ? end.wHour % 12 : 12;
  return L"The servers are being updated.\n\nBack on " + std::wstring(days[end.wDayOfWeek]) +
         L", June " + std::to_wstring(end.wDay) + L", 2100 " + std::to_wstring(hour) + L":" +
         TwoDigits(end.wMinute) + (end.wHour < 12 ? L" AM." : L" PM.");
}

std::wstring German(const SYSTEMTIME& end) {
  const wchar_t* const days[] = {L"Sonntag",    L"Montag",  L"Dienstag", L"Mittwoch",
                                 L"Donnerstag", L"Freitag", L"Samstag"};
  return L"Die Server werden aktualisiert.\n\nZur\u00fcck am " +
         std::wstring(days[end.wDayOfWeek]) + L", " + std::to_wstring(end.wDay) +
         L". Juni 2100 " + TwoDigits(end.wHour) + L":" + TwoDigits(end.wMinute) + L".";
}

// The notice's end, 15 June 2100 10:30 UTC, on this machine's clock.
SYSTEMTIME LocalEnd() {
  SYSTEMTIME utc = {2100, 6, 0, 15, 10, 30, 0, 0}, local = {};
  EXPECT_TRUE(::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local));
  return local;
}

// The answer of a server down for maintenance until LocalEnd.
std::string MaintenanceAnswer() { return "503\n" + test::MaintenanceNotice(2100); }

class MaintenanceBox : public MessageBoxes, public ::testing::WithParamInterface<Maintenance> {};

TEST_P(MaintenanceBox, ShowsTheNoticeWithItsEndInTheLanguagesDateAndTime) {
  ChooseLanguage(GetParam().language);
  ASSERT_TRUE(PrepareRun(Start::kUpdate, L"classic", false));
  ASSERT_TRUE(test::WriteFileBytes(release_ + L"\\update.rxml.answer", MaintenanceAnswer()));
  ASSERT_TRUE(Launch()) << Log();
  ExpectBox({GetParam().text(LocalEnd()), true, MB_RETRYCANCEL});
  EXPECT_EQ(std::string::npos, Log().find("continue downloading xml attempt")) << Log();
}

const Maintenance kMaintenanceCases[] = {{L"en", English}, {L"de", German}};

std::string LanguageName(const ::testing::TestParamInfo<Maintenance>& info) {
  return core::WideToUtf8(info.param.language);
}

INSTANTIATE_TEST_SUITE_P(Languages, MaintenanceBox, ::testing::ValuesIn(kMaintenanceCases),
                         LanguageName);

// Each kind of box that a run reaches, answered with each of its buttons.
enum class Follows {
  kEnd,       // the launcher ends
  kPage,      // the page the box covered shows again
  kFinishes,  // the request is asked again and the update runs to its end
};

struct KindCase {
  const char* name;
  int kind;                   // the box's kind, for the reader
  Start start;
  const wchar_t* missing;     // a file of the served folder taken away (null: none)
  // The clicks that bring the box (none: it comes), each once a control of
  // its page shows: {control waited for, control clicked}.
  std::vector<std::pair<int, int>> clicks;
  const Box* box;
  int button;                 // the button clicked
  Follows follows;
  int shows;                  // kPage: a control of the page that shows
};

void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

// The caption close on the folder page asks first.
const std::vector<std::pair<int, int>> kCloseOnFolderPage = {{kCtlAgree, kCtlAgree},
                                                             {kCtlFolder, kCtlClose}};

const KindCase kKindCases[] = {
    {"ConfirmationYes", 0, Start::kInstall, nullptr, kCloseOnFolderPage, &kConfirm, kCtlMboxYes,
     Follows::kEnd, 0},
    {"ConfirmationNo", 0, Start::kInstall, nullptr, kCloseOnFolderPage, &kConfirm, kCtlMboxNo,
     Follows::kPage, kCtlFolder},
    {"PortableHelpOk", 0, Start::kInstall, nullptr, {{kCtlAgree, kCtlPortableHelp}}, &kPortableHelp,
     kCtlMboxOk, Follows::kPage, kCtlAgree},
    // The licence is served again before Retry: the terms page follows.
    {"LicenceRetry", 5, Start::kInstall, L"license.txt", {}, &kNotFound, kCtlMboxRetry,
     Follows::kPage, kCtlAgree},
    {"LicenceCancel", 5, Start::kInstall, L"license.txt", {}, &kNotFound, kCtlMboxCancel,
     Follows::kEnd, 0},
    {"ManifestCancel", 6, Start::kUpdate, L"game\\update.rxml", {}, &kNotFound, kCtlMboxCancel,
     Follows::kEnd, 0},
    {"FileRetry", 7, Start::kUpdate, L"game\\bin.pkg", {}, &kNotFound, kCtlMboxRetry,
     Follows::kFinishes, 0},
    {"FileCancel", 7, Start::kUpdate, L"game\\bin.pkg", {}, &kNotFound, kCtlMboxCancel,
     Follows::kEnd, 0},
    // A portable installation whose folder the player may not write.
    {"NoRightsOk", 10, Start::kUpdate, nullptr, {}, &kNoRights, kCtlMboxOk, Follows::kEnd, 0},
};

class BoxKinds : public MessageBoxes, public ::testing::WithParamInterface<KindCase> {};

TEST_P(BoxKinds, EachButtonDoesWhatTheKindOfItsBoxSays) {
  const KindCase& c = GetParam();
  SCOPED_TRACE(testing::Message() << "kind " << c.kind);
  ASSERT_TRUE(PrepareRun(c.start, L"classic", false));
  const std::wstring served = c.missing ? root_ / (L"serve\\" + std::wstring(c.missing)) : L"";
  const std::wstring away = served + L".away";
  if (c.missing) {
    ASSERT_TRUE(::MoveFileW(served.c_str(), away.c_str()));
  }
  if (c.box == &kNoRights) {
    // Wine enforces no access lists: an entry where the launcher's write
    // test puts its file stands for a folder the player may not write.
    ASSERT_TRUE(test::MakeFolder(InstallFolder() + L"\\$test.bat"));
  }
  ASSERT_TRUE(Launch()) << Log();
  for (const auto& click : c.clicks) {
    ASSERT_TRUE(WaitForControl(click.first)) << Log();
    Click(click.second);
  }
  ExpectBox(*c.box);
  if (HasFailure()) FAIL() << Log();

  if (c.missing && c.button == kCtlMboxRetry) {
    ASSERT_TRUE(::MoveFileW(away.c_str(), served.c_str()));
  }
  Click(c.button);
  switch (c.follows) {
    case Follows::kEnd:
      EXPECT_EQ(0, WaitForEnd()) << Log();
      break;
    case Follows::kPage:
      EXPECT_TRUE(WaitForControl(c.shows)) << Log();
      EXPECT_TRUE(WaitHidden(c.button));
      break;
    case Follows::kFinishes:
      ExpectUpdateFinished();
      break;
  }
}

std::string KindName(const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Kinds, BoxKinds, ::testing::ValuesIn(kKindCases), KindName);

// The player asked to close during the download; meanwhile the server went
// away and the download gave up: the retry box comes over the question.
// Retry takes the download up where it stopped and brings the question
// back, whose No shows the download page again.
TEST_F(MessageBoxes, ABoxOverABoxKeepsWorking) {
  ASSERT_TRUE(PrepareRun(Start::kUpdate, L"classic", true));
  ASSERT_TRUE(Launch()) << Log();
  ASSERT_TRUE(WaitForControl(kCtlCancelDownload)) << Log();
  ASSERT_TRUE(test::WaitUntil([&] { return !NewFileRequests().empty(); }));
  Click(kCtlClose);
  ExpectBox(kConfirm);

  StopServer();
  ExpectBox(kRefused);
  RestartServer();
  Click(kCtlMboxRetry);
  ExpectBox(kConfirm);
  std::vector<FileRequest> requests;
  EXPECT_TRUE(test::WaitUntil([&] {
    for (const FileRequest& request : NewFileRequests()) requests.push_back(request);
    return !requests.empty();
  })) << Log();
  // The part file holds what came before the server went away.
  for (const FileRequest& request : requests) {
    EXPECT_EQ("bin.pkg", request.file);
    EXPECT_GT(request.begin, 0u);
  }

  Click(kCtlMboxNo);
  EXPECT_TRUE(WaitForControl(kCtlCancelDownload));
  EXPECT_TRUE(WaitHidden(kCtlMboxNo));
}

}  // namespace
}  // namespace e2e
