#include "e2e/click_fixture.h"

#include <commctrl.h>
#include <shlobj.h>

#include "core/assistant_protocol.h"
#include "core/registry.h"
#include "core/text.h"
#include "skin/form/control_ids.h"
#include "skin/richtext/rich_text_renderer.h"
#include "shell/shell_fixture.h"
#include "support/input.h"
#include "support/launcher_run.h"
#include "support/process.h"
#include "support/remote_list.h"
#include "support/screen_pixels.h"
#include "support/temp_folder.h"
#include "test_paths.h"

namespace e2e {

// Each Box holds its text, whether the error list shows it, and the MB_ button set expected with
// it.
const Box kConfirm = {L"Are you sure?", false, MB_YESNO};
const Box kPortableHelp = {
    L"For portable installation choose a folder you can write to, for example on a USB drive.\n"
    L"A portable installation needs no administrator rights, is not registered in the system "
    L"and can be moved together with its folder.",
    false, MB_OK};
// An error box with Retry and Cancel for an answer of 404.
const Box kNotFound = {L"Network error\nHTTP status code: 404\nSystem error code: 0", true,
                       MB_RETRYCANCEL};
// Wine's words for WinInet's error 12029 (tests run under Wine).
const Box kRefused = {L"Network error\nHTTP status code: 0\nSystem error code: 12029\n \n"
                      L"System error description:\nThe attempt to connect to the server failed.",
                      true, MB_RETRYCANCEL};

namespace {

// Prefix of the log line written for each clicked control; the control's name follows up to the
// line end.
const char kClickLine[] = "CLogic::OnBtnClicked: ";
// The program the prefix opens http addresses with (Wine's classes root).
const wchar_t kHttpCommandKey[] = L"Software\\Classes\\http\\shell\\open\\command";
// Its old value is saved in overrides_ and restored on tear-down, or removed if it was unset.
const wchar_t kOverridesName[] = L"WINEDLLOVERRIDES";
// Wine's browser, which hands addresses to the host's, never starts.
const wchar_t kNoWineBrowser[] = L"winebrowser.exe=d";
// Both names are redirected together and restored together.
const wchar_t* const kTempNames[] = {L"TMP", L"TEMP"};
// The first 64 KiB of the pack arrive, then one byte a second.
const char kCrawlRate[] = "1";
// Far from the launcher's window, so no control shows its hover look.
const POINT kPointerAway = {2, 2};
// Guards against a hang only.
const DWORD kWaitLimitMs = 60000;
// Upper bound for waiting until two screen readings agree.
const DWORD kLookLimitMs = 10000;
// Between two readings of a look that must agree.
const DWORD kLookSettleMs = 150;
// The box's line lengths when the theme's lists set none.
const int kBoxLine = 45;
// Error boxes wrap at a shorter line than plain ones.
const int kErrorBoxLine = 35;
// Every box button, each checked for being shown exactly when the expected set contains it.
const int kBoxButtons[] = {skin::kCtlMboxYes, skin::kCtlMboxNo, skin::kCtlMboxOk,
                           skin::kCtlMboxRetry, skin::kCtlMboxCancel};

std::wstring Variable(const wchar_t* name) {
  wchar_t value[4096] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, value, 4096);
  // Gives an empty string when the variable is unset, cannot be read, or needs 4096 characters or
  // more, since the call then returns the size it needs rather than a length.
  return length && length < 4096 ? std::wstring(value, length) : std::wstring();
}

// Sets a variable to value, or removes it when value is empty.
void SetVariable(const wchar_t* name, const std::wstring& value) {
  ::SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
}

// Where the launcher keeps the player's language.
std::wstring LanguageKey() { return std::wstring(kRegPath) + L"\\Language"; }

POINT Centre(HWND window) {
  RECT rect = {};
  ::GetWindowRect(window, &rect);
  // Centre of the window in screen coordinates, with halves rounded toward zero.
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

}  // namespace

const std::vector<ExtApp>& OfferedApps() {
  // Built once and shared by every caller; each app carries an id, an executable, a shown name and
  // a flag set to false.
  static const std::vector<ExtApp> apps = {{L"maps", L"Maps.exe", "Map Editor", false},
                                           {L"voice", L"Voice.exe", "Voice Chat", false},
                                           {L"replays", L"Replays.exe", "Replay Viewer", false},
                                           {L"shots", L"Shots.exe", "Screenshot Tool", false}};
  return apps;
}

void ClickTest::SetUp() {
  // The base fixture's SetUp runs first, then the browser is copied, which must happen before the
  // http command is pointed at it.
  InstallTest::SetUp();
  browser_ = root_ / L"StandInBrowser.exe";
  ASSERT_TRUE(test::CopyFileTo(STAND_IN_BROWSER_EXE_PATH, browser_));
  UseHttpStandIn();
}

void ClickTest::TearDown() {
  InstallTest::TearDown();
  RestoreHttpHandler();
  // Only what was changed is restored: the temporary-folder variables when PrepareRun set them,
  // and the language key when ChooseLanguage wrote it.
  if (tempChanged_)
    for (int i = 0; i < 2; ++i) SetVariable(kTempNames[i], temp_[i]);
  // Closing the held pipe releases its name.
  takenPipe_.Close();
  if (languageChosen_) ::RegDeleteTreeW(HKEY_CURRENT_USER, LanguageKey().c_str());
}

// Whatever a click opens with ShellExecute, the stand-in browser gets it:
// no browser of the host starts and nothing is fetched.
void ClickTest::UseHttpStandIn() {
  overrides_ = Variable(kOverridesName);
  // The old value is kept and the winebrowser override is appended after a semicolon, so earlier
  // overrides stay in force.
  SetVariable(kOverridesName,
              overrides_.empty() ? kNoWineBrowser : overrides_ + L";" + kNoWineBrowser);
  core::CRegKey command;
  ASSERT_TRUE(command.Create(HKEY_LOCAL_MACHINE, kHttpCommandKey));
  // Records whether a default value existed, so restoring can delete the value rather than leave
  // an empty one; handlerSaved_ is set only once the old value has been read.
  handlerExisted_ = command.ReadString(L"", &httpHandler_);
  handlerSaved_ = true;
  ASSERT_TRUE(command.WriteString(L"", L"\"" + browser_ + L"\" \"%1\""));
}

void ClickTest::RestoreHttpHandler() {
  // Runs even when UseHttpStandIn stopped early; an empty saved value removes the variable.
  SetVariable(kOverridesName, overrides_);
  if (!handlerSaved_) return;
  core::CRegKey command;
  // Nothing is restored if the key cannot be opened for writing.
  if (!command.Open(HKEY_LOCAL_MACHINE, kHttpCommandKey, KEY_SET_VALUE)) return;
  if (handlerExisted_) command.WriteString(L"", httpHandler_);
  else ::RegDeleteValueW(command.Get(), nullptr);
}

void ClickTest::ChooseLanguage(const wchar_t* code) {
  core::CRegKey language;
  ASSERT_TRUE(language.Create(HKEY_CURRENT_USER, LanguageKey()));
  ASSERT_TRUE(language.WriteString(L"Language", code));
  languageChosen_ = true;
}

bool ClickTest::PrepareServing(Serving serving, bool slow) {
  // Ext-apps serving adds each offered app's files to the client and describes the apps in the
  // release. The other servings build the plain client as release r1.
  if (serving == Serving::kExtApps) {
    std::vector<test::TreeFile> client = ClientFiles();
    for (const ExtApp& app : OfferedApps()) {
      const std::vector<test::TreeFile> files = ExtAppFiles(app);
      client.insert(client.end(), files.begin(), files.end());
    }
    BuildReleaseFrom(client, DescriptionWithExtApps("r1", OfferedApps()));
  } else {
    BuildRelease(ClientFiles(), "r1");
  }
  // The builders report through assertions, so a fatal failure there ends preparation.
  if (HasFatalFailure()) return false;
  const std::wstring manifest = release_ + L"\\update.rxml";
  // kNoManifest deletes update.rxml, and kManifestHeld places an empty .hold file beside it. When
  // slow is set, a rate file for bin.pkg is written as well. Any file failure returns false.
  if (serving == Serving::kNoManifest && !::DeleteFileW(manifest.c_str())) return false;
  if (serving == Serving::kManifestHeld && !test::WriteFileBytes(manifest + L".hold", ""))
    return false;
  return !slow || test::WriteFileBytes(release_ + L"\\bin.pkg.rate", kCrawlRate);
}

bool ClickTest::PrepareRun(Start start, const wchar_t* theme, bool slow, Serving serving) {
  arguments_.clear();
  ChooseTheme(theme);
  // Uninstalling needs no served release, so preparing one is skipped.
  const bool uninstall = start == Start::kUninstallPortable || start == Start::kUninstallStandard;
  if (!uninstall && !PrepareServing(serving, slow)) return false;
  switch (start) {
    case Start::kInstall:
    case Start::kInstallVariant:
      exe_ = LauncherInDownloads();
      if (start == Start::kInstallVariant &&
          !test::ReplaceArchive(exe_, test::ReadFileBytes(CLICK_VARIANT_ARCHIVE_PATH)))
        return false;
      // A fresh install goes under Program Files in the product's full name, and its logs are read
      // from the downloads folder.
      install_ = test::SpecialFolder(CSIDL_PROGRAM_FILES) + L"\\" + kFullName;
      logFolder_ = downloads_;
      break;
    case Start::kUpdate:
    case Start::kUpdateVariant:
      // Update starts make an installation with a branded launcher and run the copy inside it.
      MakeInstallation(BrandLauncher(root_ / L"Launcher.exe"), {});
      exe_ = install_ + L"\\Launcher.exe";
      if (start == Start::kUpdateVariant &&
          !test::ReplaceArchive(exe_, test::ReadFileBytes(CLICK_VARIANT_ARCHIVE_PATH)))
        return false;
      logFolder_ = install_;
      break;
    case Start::kUninstallPortable:
    case Start::kUninstallStandard:
      // A copy outside the installation, as the temporary uninstaller is.
      logFolder_ = root_ / L"runner";
      exe_ = logFolder_ + L"\\Launcher.exe";
      if (!test::MakeFolder(logFolder_) || !test::CopyFileTo(LAUNCHER_EXE_PATH, exe_)) return false;
      if (start == Start::kUninstallPortable) {
        MakeInstallation(exe_, {});
        // /ug gets the quoted shortcut path followed by the installation folder.
        arguments_ = L"/ug \"" + install_ + L"\\Talvex.lnk\" " + install_;
        break;
      }
      // The standard case also puts the launcher inside the installation before the temporary
      // folders are moved.
      if (!test::CopyFileTo(exe_, install_ + L"\\Launcher.exe")) return false;
      {
        // The launcher copies its assistant into its temporary folder and
        // makes the pipe named after the copy: that name is taken here.
        const std::wstring temp = root_ / L"temp";
        if (!test::MakeFolder(temp)) return false;
        for (int i = 0; i < 2; ++i) {
          // The old values are saved in temp_ for TearDown before both names point at the test's
          // folder.
          temp_[i] = Variable(kTempNames[i]);
          SetVariable(kTempNames[i], temp);
        }
        tempChanged_ = true;
        if (!takenPipe_.Create(core::AssistantPipeName(temp + L"\\LauncherAssistant.exe")))
          return false;
      }
      arguments_ = L"/u " + install_;
      break;
  }
  // MakeInstallation reports through assertions, so its failure shows here.
  return !HasFatalFailure();
}

bool ClickTest::Launch() {
  // Fails when an earlier assertion failed, when the start fails, or when no dialog appears within
  // the hang guard.
  if (HasFatalFailure() || !launcher_.Start(exe_, arguments_, logFolder_)) return false;
  dialog_ = launcher_.FindDialog(test::kLauncherHangGuardMs);
  return dialog_ != nullptr;
}

std::string ClickTest::Log() const { return LogsIn(logFolder_); }

std::vector<std::string> ClickTest::ClickedNames() const {
  const std::string log = Log();
  std::vector<std::string> names;
  for (size_t at = log.find(kClickLine); at != std::string::npos;
       at = log.find(kClickLine, at + 1)) {
    // sizeof counts the terminating zero, hence the minus 1; for "CLogic::OnBtnClicked: Next\r\n"
    // the name is "Next".
    const size_t start = at + sizeof kClickLine - 1;
    const size_t end = log.find("\r\n", start);
    // A line still missing its CRLF ends the scan, so a half-written name is never returned.
    if (end == std::string::npos) break;  // still being written
    names.push_back(log.substr(start, end - start));
  }
  return names;
}

bool ClickTest::WaitForClicks(size_t count) const {
  // Every click in the log counts toward count, including those from before the call.
  return test::WaitUntil([&] { return ClickedNames().size() >= count; }, kWaitLimitMs);
}

size_t ClickTest::WaitForLog(const std::string& fragment, size_t from) const {
  size_t at = std::string::npos;
  test::WaitUntil([&] { return (at = Log().find(fragment, from)) != std::string::npos; },
                  kWaitLimitMs);
  // Returns the position of the first match at or after from, or npos when the limit passed first.
  return at;
}

bool ClickTest::WaitHidden(int id) const {
  return test::WaitUntil([&] { return VisibleControl(id) == nullptr; }, kWaitLimitMs);
}

skin::BitmapPixels ClickTest::Look(int id) const {
  HWND control = VisibleControl(id);
  // A hidden or missing control gives empty pixels.
  if (!control) return {};
  // The pointer is moved away before reading, so no hover look is captured.
  test::MovePointer(kPointerAway);
  skin::BitmapPixels last = test::ScreenPixels(control);
  // Readings 150 ms apart are repeated until two agree or 10 s pass; the last reading is returned
  // either way.
  test::WaitUntil(
      [&] {
        ::Sleep(kLookSettleMs);
        skin::BitmapPixels now = test::ScreenPixels(control);
        const bool same = test::DifferingPixels(now, last) == 0;
        last = std::move(now);
        return same;
      },
      kLookLimitMs);
  return last;
}

int ClickTest::WindowHeight() const {
  RECT rect = {};
  ::GetWindowRect(dialog_, &rect);
  return rect.bottom - rect.top;
}

bool ClickTest::CancelFolderDialog() const {
  HWND found = nullptr;
  test::WaitUntil(
      [&] {
        // The folder browser is recognised as a dialog of the launcher's process that holds both a
        // tree view and an edit box; if several match, the last one listed is used.
        for (HWND dialog : test::ProcessDialogs(launcher_.Id(), true))
          if (::FindWindowExW(dialog, nullptr, WC_TREEVIEWW, nullptr) &&
              ::FindWindowExW(dialog, nullptr, WC_EDITW, nullptr))
            found = dialog;
        return found != nullptr;
      },
      kWaitLimitMs);
  HWND cancel = found ? ::GetDlgItem(found, IDCANCEL) : nullptr;
  if (!cancel) return false;
  // Cancel is pressed with a pointer click at its centre, and the call succeeds once the dialog is
  // hidden.
  test::ClickAt(Centre(cancel));
  return test::WaitUntil([&] { return !::IsWindowVisible(found); }, kWaitLimitMs);
}

std::vector<std::string> ClickTest::OpenedAddresses(size_t count) const {
  std::vector<std::string> lines;
  test::WaitUntil(
      [&] {
        // The file is parsed anew on each poll, and only lines ended by a newline count, so a line
        // still being written is left out.
        lines.clear();
        const std::string text = test::ReadSharedFile(root_ / L"StandInBrowser.opened.txt");
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
             start = end + 1)
          lines.push_back(text.substr(start, end - start));
        return lines.size() >= count;
      },
      kWaitLimitMs);
  // At the time limit, the lines found so far are returned, possibly fewer than count.
  return lines;
}

std::vector<std::wstring> ClickTest::BoxLines(bool error) const {
  // Error boxes use their own list control; a hidden list gives no lines.
  HWND list = VisibleControl(error ? skin::kCtlMbListBoxError : skin::kCtlMbListBox);
  return list ? test::ListLines(list) : std::vector<std::wstring>();
}

void ClickTest::ExpectBox(const Box& box) const {
  // The expected lines come from skin::RichTextLines at the default line lengths: 35 characters
  // for error boxes and 45 otherwise.
  const std::vector<std::wstring> expected =
      skin::RichTextLines(core::WideToUtf8(box.text), box.error ? kErrorBoxLine : kBoxLine);
  std::vector<std::wstring> shown;
  // Waits for the shown lines to match, then compares again so that a mismatch is reported with
  // both texts.
  test::WaitUntil([&] { return (shown = BoxLines(box.error)) == expected; }, kWaitLimitMs);
  EXPECT_EQ(expected, shown);
  EXPECT_FALSE(VisibleControl(box.error ? skin::kCtlMbListBox : skin::kCtlMbListBoxError));
  // The error sprite shows exactly for error boxes.
  EXPECT_EQ(box.error, VisibleControl(skin::kCtlMbListBoxSpriteError) != nullptr);
  struct ButtonSet {
    int buttons;
    int first, second;
  };
  static const ButtonSet kSets[] = {{MB_OK, skin::kCtlMboxOk, 0},
                                    {MB_YESNO, skin::kCtlMboxYes, skin::kCtlMboxNo},
                                    {MB_RETRYCANCEL, skin::kCtlMboxRetry, skin::kCtlMboxCancel}};
  // Only the set matching box.buttons is checked; each of the five button ids must be visible
  // exactly when it belongs to that set.
  for (const ButtonSet& set : kSets) {
    if (set.buttons != box.buttons) continue;
    for (int id : kBoxButtons) {
      const bool offered = id == set.first || id == set.second;
      EXPECT_EQ(offered, VisibleControl(id) != nullptr) << "button " << id;
    }
  }
}

std::string ClickTest::ExpectUpdateFinished() {
  // The launcher must exit with 0, the client's command line must name GameClient.exe in the
  // installation folder, and the client files must be installed. The command line is returned for
  // further checks.
  EXPECT_EQ(0, WaitForEnd()) << Log();
  const std::string commandLine = ClientCommandLine();
  EXPECT_NE(std::string::npos,
            commandLine.find(core::WideToUtf8(InstallFolder() + L"\\GameClient.exe")))
      << Log();
  ExpectInstalled(ClientFiles());
  return commandLine;
}

}  // namespace e2e
