// CLogic::run: the dialog, the start of the work and the message loop.
#include "core/config/executable_crc.h"
#include "core/executable_version.h"
#include "core/file.h"
#include "core/run_command.h"
#include "core/text.h"
#include "logic/logic.h"
#include "logic/messages.h"
#include "resources/resource_ids.h"
#include "skin/localisation/current_language.h"

namespace logic {
namespace {

// Tries and pause of the wait for the clients of this installation to end.
const int kClientCloseTries = 20;
const DWORD kClientClosePauseMs = 1000;


}  // namespace

bool CLogic::run() {
  // A migration handed the work to another process during init.
  if (quitting_) return true;

  if (startedByClientCritical_ && !WaitForClientsToClose()) return true;

  silentMode_ = DecideSilentDownloadMode();
  if (silentMode_ == sdmExit) {
    LogLine(L"run(): SilentDownloadMode == sdmExit");
    return true;
  }

  const int mode = runMode_.mode;
  if (!config_.debugMode && !config_.multiRun && mode != core::rmDownload &&
      (silentMode_ != sdmFull || mode == core::rmInstall)) {
    if (HWND client = FindClientWindow()) {
      BringToFront(client);
      return true;
    }
  }

  caption_ = DialogCaption();
  if (config_.debugMode) captionVersion_ = L"v" + core::ExecutableVersion();
  LogLine(L"Set dialog title: " + caption_);
  CreateDialogWindow();
  LogLine(L"Dialog successfully created");

  if (!CheckSkinControls()) throw L"Check skin controls failed";
  PrepareDialogControls();
  LogLine(L"Dialog skin controls .. OK");

  const bool folderGiven = (mode == core::rmUninstaller && (rc_ == core::rcUninstallFrom ||
                                                      rc_ == core::rcUninstallGuest)) ||
                           mode == core::rmSetLongName;
  ChooseInstallFolder(folderGiven ? installFolder_ : std::wstring());
  ShowWaitingPage(mode == core::rmSetLongName ? 7 : 2);
  if (mode != core::rmInstall) SetTaskbarIdentity();

  if (startedByClient_ && !startedByClientCritical_) {
    SetSilentDownload(true);
  } else {
    ::ShowWindow(dialog_.Window(), SW_SHOWDEFAULT);
    ::UpdateWindow(dialog_.Window());
    windowShown_ = true;
  }

  if (!ucrtPresent_) ShowRuntimeMissingBox();
  else if (CheckRights()) StartWork();

  LogLine(L"Msg cycle - start");
  RunMessageLoop();
  LogLine(L"Msg cycle - finish");

  for (UINT_PTR id = kTimerClientUpdateData; id <= kTimerFile; ++id)
    ::KillTimer(dialog_.Window(), id);
  dialog_.Destroy();
  ::PostQuitMessage(0);
  return true;
}

// Started by the client in its critical variant: the clients of this
// installation must end first. False when they still run.
bool CLogic::WaitForClientsToClose() {
  LogBlankLine();
  LogLine(L"Run by client:");
  LogLine(L"  .. waiting for clients closing...");
  installFolder_ = core::FolderOf(core::ModulePath());
  bool running = true;
  for (int i = 0; i < kClientCloseTries; ++i) {
    if (i > 0) ::Sleep(kClientClosePauseMs);
    running = IsClientRunning();
    if (!running) break;
  }
  installFolder_.clear();
  LogLine(running ? L"    .. not all clients closed, exit"
                  : L"    .. all clients closed, continue run launcher");
  return !running;
}

std::wstring CLogic::DialogCaption() const {
  if (!config_.installer.taskbarCaption.empty())
    return core::Utf8ToWide(config_.installer.taskbarCaption);
  return skin::GetString(2);
}

void CLogic::CreateDialogWindow() {
  dialog_.SetMessageCallback(&CLogic::DialogMessage, this);
  dialog_.SetTimerCallback(&CLogic::DialogTimer, this);
  dialog_.SetNotify(this);
  dialog_.SetTitle(caption_);
  dialog_.SetCaptionText(core::WideToUtf8(caption_));
  dialog_.SetVersionText(captionVersion_);
  if (!dialog_.Create(::GetModuleHandleW(nullptr), IDD_LAUNCHER, config_.ThemeRoot())) {
    if (dialog_.ThemeFailure() != skin::ThemeError::kNone)
      LogLine(L"Theme load failed, code " +
              std::to_wstring(static_cast<int>(dialog_.ThemeFailure())));
    throw L"Unable to create dialog";
  }
}

// A page the theme does not have changes nothing on screen.
void CLogic::ShowStep(int step) {
  if (!dialog_.ShowStep(step, formSizeIndex_)) LogLine(L"No step " + std::to_wstring(step));
}

void CLogic::SetCaption(const std::wstring& caption) {
  caption_ = caption;
  if (dialog_.Window()) ::SetWindowTextW(dialog_.Window(), caption_.c_str());
}

void CLogic::RunMessageLoop() {
  MSG message;
  while (!stopLoop_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (OnLoopMessage(message) || dialog_.PreTranslateMessage(&message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
}

// The tray menu's commands and the single-page installer's Escape key;
// true when the message was used up.
bool CLogic::OnLoopMessage(const MSG& message) {
  if (message.message == WM_COMMAND) {
    switch (LOWORD(message.wParam)) {
      case kTrayCommandExit:
        ::PostMessageW(dialog_.Window(), core::eWindowsMessage_ExitRequest, core::eExit_SilentDownload, 0);
        return true;
      case kTrayCommandPause:
        paused_ = !paused_;
        if (!paused_) ResumeDownload();
        return true;
      case kTrayCommandShow:
        ShowLauncherWindow(!windowShown_);
        return true;
      default:
        return false;
    }
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE &&
      config_.theme.singlePageMode && runMode_.mode != core::rmSetLongName) {
    SaveInstallerState();
    Quit();
    return true;
  }
  return false;
}

bool CLogic::StartWork() {
  const int mode = runMode_.mode;
  if (mode != core::rmDownload && mode != core::rmSetLongName && ReplaceLauncherIfNeeded()) return true;

  if (mode == core::rmUninstaller) {
    if (rc_ == core::rcUninstall) ShowWaitingPage(1);
    else ShowStep(config_.theme.singlePageMode ? 2 : 6);
    SetCaption(skin::GetString(98));
    if (rc_ == core::rcUninstall && StartTemporaryUninstaller()) Quit();
  }
  if (mode == core::rmSetLongName) {
    LogLine(L"Process SetLongName Started");
    StartRenaming();
  }
  if (!runMode_.usesNetwork) return true;

  ShowWaitingPage(3);
  if (!networkUp_) networkUp_ = StartNetwork();
  if (!networkUp_) {
    ShowMessageBoxById(71, 0, MB_OK, true);
    return true;
  }
  if (!ucrtPresent_) DownloadRuntimeUpdate();
  else if (mode != core::rmInstall || config_.theme.singlePageMode) StartUpdate();
  else DownloadLicense();
  return true;
}

}  // namespace logic
