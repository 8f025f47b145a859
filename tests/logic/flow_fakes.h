// Fakes of the interfaces through which the launcher's flows reach one
// another and the dialog: each records what it was asked, so a test builds
// one flow alone and checks what it did.
#pragma once

#include <windows.h>

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/text.h"
#include "logic/flow_interfaces.h"
#include "skin/richtext/rich_text_renderer.h"

namespace logic {

// Quit and StartWork are only counted. Quitting turns true after the first Quit, so a flow that
// checks it after asking to quit sees the request. StartWork always reports success.
class FakeLauncher : public ILauncherControl {
 public:
  void Quit() override { ++quits; }
  bool Quitting() const override { return quits > 0; }
  bool StartWork() override {
    ++workStarts;
    return true;
  }
  int quits = 0;
  int workStarts = 0;
};

// A dialog without a window: the page shown, the boxes by string number,
// and the check boxes, texts and states of the controls the page has.
class FakeView : public ILauncherView {
 public:
  // One record per message box asked for. ShowMessageBoxById leaves text empty and extra 0, while
  // the text calls leave stringId 0, so a test sees which way the box was asked for.
  struct Box {
    int stringId;  // 0 for a composed text
    std::wstring text;
    int kind;
    int buttons;
    bool errorStyle;
    int extra;
  };

  HWND Window() const override { return nullptr; }
  void ShowStep(int step) override { steps.push_back(step); }
  void SetPageSize(int sizeIndex) override { pageSize = sizeIndex; }
  void ShowWaitingPage(int kind) override { waitingKinds.push_back(kind); }
  void ShowMessageBoxById(int stringId, int kind, int buttons, bool errorStyle) override {
    boxes.push_back({stringId, std::wstring(), kind, buttons, errorStyle, 0});
  }
  void ShowMessageBoxText(const std::wstring& text, int kind, int buttons, bool errorStyle,
                          int extra) override {
    boxes.push_back({0, text, kind, buttons, errorStyle, extra});
  }
  void ShowSystemError(const std::wstring& text, uint32_t code) override {
    // The text and code are joined by a colon, e.g. text L"Denied" with code 5 is recorded as
    // L"Denied:5". The box is kind kBoxInstallFolder with buttons 1 and error style, and tests
    // compare against this form.
    boxes.push_back({0, text + L":" + std::to_wstring(code), kBoxInstallFolder, 1, true, 0});
  }
  void ShowDownloadPage() override { ++downloadPages; }
  void ShowFileError(const std::string&, int32_t errorCode) override {
    fileErrors.push_back(errorCode);
  }
  void ShowProgress(const std::wstring& text, int percent) override {
    progressText = text;
    progressPercent = percent;
  }
  void ShowProgressPage(int headline, bool hideInstallControls) override {
    progressPages.push_back({headline, hideInstallControls});
  }
  void ShowWorkProgress(int percent) override { workProgress.push_back(percent); }
  // Only the received count is kept; the total is dropped.
  void ShowKbProgress(uint32_t received, uint32_t) override { kbReceived = received; }
  void HideInstallControls() override { ++installControlsHidden; }
  void RestoreInstallOptions() override { ++installOptionsRestored; }
  void SetWaitingPageNumbers(int checking, int launch) override {
    waitingNumbers = {checking, launch};
  }
  void SetCaption(const std::wstring& text) override { caption = text; }
  // The offered list is copied into a vector so that OfferedExtApps can hand out a reference to
  // it. Each call replaces the earlier offer and counts one more begin.
  void BeginChoicePages(const std::list<update::ExtAppInfo>& offered, bool changes) override {
    offeredApps.assign(offered.begin(), offered.end());
    intAppChanges = changes;
    ++choicesBegun;
  }
  const std::vector<update::ExtAppInfo>& OfferedExtApps() const override { return offeredApps; }
  // A control exists only after Offer (or a direct write to controls). Every accessor checks this
  // first, so on an id the page does not have, writes do nothing, IsChecked gives false and
  // ControlText gives empty text.
  bool HasControl(int id) const override { return controls.count(id) != 0; }
  // at() is needed because the method is const; the HasControl test before it keeps at() from
  // throwing on an unknown id.
  bool IsChecked(int id) const override { return HasControl(id) && controls.at(id).checked; }
  void SetChecked(int id, bool checked) override {
    if (HasControl(id)) controls[id].checked = checked;
  }
  bool ToggleChecked(int id) override {
    if (!HasControl(id)) return false;
    // The assignment yields the new state, e.g. a checked box becomes unchecked and false is
    // returned. An unknown id also returns false.
    return controls[id].checked = !controls[id].checked;
  }
  void SetEnabled(int id, bool enabled) override {
    if (HasControl(id)) controls[id].enabled = enabled;
  }
  void ShowControl(int id, bool show) override {
    if (HasControl(id)) controls[id].shown = show;
  }
  std::wstring ControlText(int id) const override {
    return HasControl(id) ? controls.at(id).text : std::wstring();
  }
  void SetControlText(int id, const std::wstring& text) override {
    if (HasControl(id)) controls[id].text = text;
  }
  // Lines are appended, and the list is created on first use; ShowRichText below replaces the
  // whole list instead.
  void AddListLine(int id, const std::wstring& text) override { listLines[id].push_back(text); }
  void ShowRichText(int id, const std::wstring& text, int lineLength, bool) override {
    // The text is converted to UTF-8 and split into lines by the renderer at lineLength, so tests
    // see the lines the real rich text would break into.
    listLines[id] = skin::RichTextLines(core::WideToUtf8(text), lineLength);
  }
  void SetProgressPos(int id, int percent) override { progress[id] = percent; }
  void FocusControl(int id) override { focused = id; }
  // The result is 0 when the test set no length for that list in lineLengths.
  int MaxCharsInLine(int id) const override {
    auto found = lineLengths.find(id);
    return found == lineLengths.end() ? 0 : found->second;
  }
  // This is the last step shown, or 0 before any ShowStep; LastStep gives the same value for
  // tests.
  int CurrentPage() const override { return steps.empty() ? 0 : steps.back(); }
  // This is the last waiting kind shown, or 0 before any.
  int WaitKind() const override { return waitingKinds.empty() ? 0 : waitingKinds.back(); }

  // The page offers these controls.
  void Offer(std::initializer_list<int> ids) {
    // operator[] default-constructs a Control (unchecked, enabled, shown, empty text). An id that
    // is already offered keeps its state.
    for (int id : ids) controls[id];
  }
  int LastStep() const { return steps.empty() ? 0 : steps.back(); }

  struct Control {
    bool checked = false;
    bool enabled = true;
    bool shown = true;
    std::wstring text;
  };
  std::map<int, Control> controls;
  std::vector<int> steps;
  std::vector<int> waitingKinds;
  std::vector<Box> boxes;
  std::vector<int32_t> fileErrors;
  std::map<int, std::vector<std::wstring>> listLines;
  std::map<int, int> progress;
  std::wstring progressText;
  std::wstring caption;
  // The value is -1 until ShowProgress is first called, which tells "never shown" apart from 0
  // percent.
  int progressPercent = -1;
  std::vector<std::pair<int, bool>> progressPages;  // headline, controls hidden
  std::vector<int> workProgress;
  uint32_t kbReceived = 0;
  int installControlsHidden = 0;
  int installOptionsRestored = 0;
  // The pair is checking, launch, as last given to SetWaitingPageNumbers.
  std::pair<int, int> waitingNumbers;
  int focused = 0;
  int pageSize = 0;
  int downloadPages = 0;
  std::vector<update::ExtAppInfo> offeredApps;
  bool intAppChanges = false;
  int choicesBegun = 0;
  std::map<int, int> lineLengths;  // the theme's maxCharsInLine by list
};

// Each request is logged and returns up. Setting up to false makes every request report failure
// while still logging it.
class FakeRequests : public IUpdateRequests {
 public:
  bool RequestManifest(const std::string& path) override {
    manifests.push_back(path);
    return up;
  }
  bool RequestRange(const std::string& path, uint32_t from, uint32_t count) override {
    // A range is logged as path:from+count, e.g. "a.bin:100+50" for path a.bin, from 100, count
    // 50.
    ranges.push_back(path + ":" + std::to_string(from) + "+" + std::to_string(count));
    return up;
  }
  void MoveToServer(const std::string& url) override { server = url; }
  void SetVersionArg(const std::string& text) override { version = text; }
  bool RequestLicence() override {
    ++licences;
    return up;
  }
  bool up = true;
  int licences = 0;
  std::vector<std::string> manifests;
  std::vector<std::string> ranges;
  std::string server;
  std::string version;
};

// The url is fixed unless a test sets it; StoreClientUpdateData is only counted.
class FakeServer : public IServerData {
 public:
  std::string SelectedUrl() const override { return url; }
  void StoreClientUpdateData() override { ++stores; }
  std::string url = "http://127.0.0.1:1/";
  int stores = 0;
};

// RunAssistant logs the command and returns starts. PendingCommand is the last command logged, or
// 0 before any; CancelAssistant only counts and does not clear it.
class FakeAssistant : public IAssistantRunner {
 public:
  bool RunAssistant(uint32_t command) override {
    commands.push_back(command);
    return starts;
  }
  void CancelAssistant() override { ++cancels; }
  uint32_t PendingCommand() const override { return commands.empty() ? 0 : commands.back(); }
  bool starts = true;
  std::vector<uint32_t> commands;
  int cancels = 0;
};

// There is never a client window. Launch logs whether the launcher was replaced, RestartLauncher
// logs the file and always succeeds, and NotifyOtherLaunchers logs its flag and returns othersEnd.
// FrontTaskNames is always null.
class FakeClient : public IClientControl {
 public:
  bool IsClientRunning() override { return running; }
  HWND FindClientWindow() override { return nullptr; }
  void BringToFront(HWND) override {}
  void Launch(bool launcherReplaced) override { launches.push_back(launcherReplaced); }
  bool RestartLauncher(const std::wstring& file) override {
    restarts.push_back(file);
    return true;
  }
  void SetSilentDownload(bool value) override { silent = value; }
  bool NotifyOtherLaunchers(bool show) override {
    notified.push_back(show);
    return othersEnd;
  }
  bool Silent() const override { return silent; }
  bool Paused() const override { return paused; }
  SilentDownloadMode SilentMode() const override { return mode; }
  void SetSilentMode(SilentDownloadMode value) override { mode = value; }
  void SetStatusText(const std::wstring& text) override { status = text; }
  bool OpenServiceOnce() override { return true; }
  const std::set<std::wstring>* FrontTaskNames() const override { return nullptr; }
  void OnTaskCheckStarted() override { ++checksStarted; }
  void FinishDownloadTask() override {}
  void SetTaskbarIdentity() override {}
  void ShowLauncherWindow(bool show) override { shown = show; }

  bool running = false;
  bool shown = false;
  bool silent = false;
  bool paused = false;
  bool othersEnd = true;
  // The silent download mode starts at sdmFull until SetSilentMode changes it.
  SilentDownloadMode mode = sdmFull;
  std::vector<bool> launches;
  std::vector<std::wstring> restarts;
  std::vector<bool> notified;
  std::wstring status;
  int checksStarted = 0;
};

// StartUpdate is counted, and UpdateStarted turns true after the first call. IntAppChanges is
// always empty and LauncherReplaced always false; check, download, unpack and resume do nothing.
class FakeUpdate : public IUpdateControl {
 public:
  void StartUpdate() override { ++updates; }
  bool UpdateStarted() const override { return updates > 0; }
  void StartCheck() override {}
  void ContinueAfterInstall() override { ++continued; }
  void StartDownload() override {}
  void RequestUnpackFinish(bool) override {}
  void ResumeDownload() override {}
  bool LauncherReplaced() const override { return false; }
  void SetInstallFolder(const std::wstring& value) override { folder = value; }
  std::list<update::CCheckerThread::IntAppChange> IntAppChanges() override { return {}; }
  void RetryRequest(int kind) override { retried.push_back(kind); }
  std::vector<int> retried;
  int updates = 0;
  int continued = 0;
  std::wstring folder;
};

// Every report is logged in order of arrival, so a test checks what was passed on and how often.
class FakeChanges : public IServerChanges {
 public:
  void OnGaveUp(int kind, const std::wstring& text) override { gaveUp.push_back({kind, text}); }
  void OnClientUpdateDataFailed(const std::wstring& text) override { cudFailures.push_back(text); }
  void OnClientUpdateData(const std::string& body) override { cudAnswers.push_back(body); }
  void OfferRetry() override { ++retryOffers; }
  std::vector<std::pair<int, std::wstring>> gaveUp;
  std::vector<std::wstring> cudFailures;
  std::vector<std::string> cudAnswers;
  int retryOffers = 0;
};

// CheckRights counts and returns rightsGranted. ChooseInstallFolder logs the folder and always
// accepts it. The licence text and page requests are recorded for the test.
class FakeInstall : public IInstallControl {
 public:
  bool InstallBegun() const override { return begun; }
  bool CheckRights() override {
    ++rightsChecks;
    return rightsGranted;
  }
  void ShowTermsPage() override { ++termsPages; }
  void ShowInstallPage() override { ++installPages; }
  void UpdateDesktopIcons(bool) override {}
  bool ChooseInstallFolder(const std::wstring& value) override {
    chosen.push_back(value);
    return true;
  }
  void TakeLicence(const std::wstring& text) override { licences.push_back(text); }
  bool begun = false;
  bool rightsGranted = true;
  int rightsChecks = 0;
  int termsPages = 0;
  std::vector<std::wstring> licences;
  int installPages = 0;
  std::vector<std::wstring> chosen;
};

}  // namespace logic
