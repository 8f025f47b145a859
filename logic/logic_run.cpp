// CLogic::run: the dialog, the start of the work and the message loop.
#include "core/executable_version.h"
#include "core/run_command.h"
#include "core/startup_times.h"
#include "core/text.h"
#include "logic/decisions.h"
#include "logic/logic.h"
#include "logic/messages.h"
#include "resources/resource_ids.h"
#include "skin/localisation/current_language.h"
#include "skin/form/steps.h"
#include "skin/form/waiting_kinds.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

// The waiting page's kinds at the start of a run.
// The uninstaller's confirmation page in multi-page and single-page themes.

}  // namespace

bool CLogic::run() {
  // A migration handed the work to another process during init.
  if (quitting_) return true;

  const core::CLauncherConfig& config = context_.config;
  if (context_.flags.startedByClientCritical && !client_.WaitForClientsToClose()) return true;

  const SilentDownloadMode silentMode = client_.DecideStartMode();
  if (silentMode == sdmExit) {
    context_.Log(L"run(): SilentDownloadMode == sdmExit");
    return true;
  }

  const int mode = context_.Mode();
  if (!config.debugMode && !config.multiRun && mode != core::rmDownload &&
      (silentMode != sdmFull || mode == core::rmInstall)) {
    if (HWND client = client_.FindClientWindow()) {
      client_.BringToFront(client);
      return true;
    }
  }

  core::MarkStartupStage(L"client window search");
  CreateDialogWindow();
  core::MarkStartupStage(L"dialog");
  context_.Log(L"Dialog successfully created");
  if (const wchar_t* failure = pageTexts_.CheckSkinControls()) throw failure;
  pageTexts_.InitPageTexts();
  context_.Log(L"Dialog skin controls .. OK");
  core::MarkStartupStage(L"page texts");

  const bool folderGiven = (mode == core::rmUninstaller && (context_.rc == core::rcUninstallFrom ||
                                                           context_.rc == core::rcUninstallGuest)) ||
                           mode == core::rmSetLongName;
  install_.ChooseInstallFolder(folderGiven ? context_.installFolder : std::wstring());
  pages_.ShowWaitingPage(mode == core::rmSetLongName ? skin::kWaitUpdating : skin::kWaitInitializing);
  if (mode != core::rmInstall) client_.SetTaskbarIdentity();
  core::MarkStartupStage(L"first page");
  // The work starts once the first page is painted; posted before the
  // dialog shows, it goes ahead of anything posted to the dialog after.
  ::PostMessageW(dialog_.Window(), kMessageBeginWork, 0, 0);
  ShowDialog();
  core::MarkStartupStage(L"painted");
  core::WriteStartupTimes();

  context_.Log(L"Msg cycle - start");
  RunMessageLoop();
  context_.Log(L"Msg cycle - finish");

  for (UINT_PTR id = kTimerClientUpdateData; id <= kTimerReplaceDelete; ++id)
    ::KillTimer(dialog_.Window(), id);
  pageTexts_.DestroyTooltips();
  dialog_.Destroy();
  ::PostQuitMessage(0);
  return true;
}

// With the Windows update that brings the universal C runtime missing, the
// player is asked first; otherwise the work starts when the rights allow.
// Once: the message may also come from another program.
void CLogic::BeginWork() {
  if (quitting_ || workBegun_) return;
  workBegun_ = true;
  if (!context_.ucrtPresent) {
    // The link of the box leads to the update's page.
    pageTexts_.SetTextItem(skin::kCtlMboxLink, TextItem::String(skin::kStrKbLinkText), {});
    if (kbUrl_.empty())
      pages_.ShowMessageBoxText(skin::GetString(skin::kStrKbMissingNoUrl), kBoxRuntime, MB_OK,
                                false, kExtraLink);
    else
      pages_.ShowMessageBoxText(skin::GetString(skin::kStrKbMissingAsk), kBoxRuntime, MB_YESNO,
                                false, kExtraLink);
  }
  else if (install_.CheckRights())
    StartWork();
}

void CLogic::CreateDialogWindow() {
  const core::CLauncherConfig& config = context_.config;
  const std::wstring caption = config.installer.taskbarCaption.empty()
                                   ? skin::GetString(skin::kStrGameLauncher)
                                   : core::Utf8ToWide(config.installer.taskbarCaption);
  context_.Log(L"Set dialog title: " + caption);
  dialog_.SetMessageCallback(
      [](void* logic, UINT message, WPARAM wParam, LPARAM lParam) {
        return static_cast<CLogic*>(logic)->OnUserMessage(message, wParam, lParam);
      },
      this);
  dialog_.SetTimerCallback(
      [](void* logic, UINT_PTR id) { return static_cast<CLogic*>(logic)->OnTimer(id); }, this);
  dialog_.SetNotify(this);
  dialog_.SetTitle(caption);
  dialog_.SetCaptionText(core::WideToUtf8(caption));
  dialog_.SetVersionText(config.debugMode ? L"v" + core::ExecutableVersion() : std::wstring());
  if (!dialog_.Create(::GetModuleHandleW(nullptr), IDD_LAUNCHER, config.ThemeRoot())) {
    if (dialog_.ThemeFailure() != skin::ThemeError::kNone)
      context_.Log(L"Theme load failed, code " +
                   std::to_wstring(static_cast<int>(dialog_.ThemeFailure())));
    throw L"Unable to create dialog";
  }
}

// Started by the client for a silent download, the launcher goes to the
// tray; otherwise the player sees it.
void CLogic::ShowDialog() {
  if (context_.flags.startedByClient && !context_.flags.startedByClientCritical) {
    client_.SetSilentDownload(true);
    return;
  }
  ::ShowWindow(dialog_.Window(), SW_SHOWDEFAULT);
  ::UpdateWindow(dialog_.Window());
  client_.ShowLauncherWindow(true);
}

void CLogic::RunMessageLoop() {
  MSG message;
  while (!quitting_ && ::GetMessageW(&message, nullptr, 0, 0) > 0) {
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
        ::PostMessageW(dialog_.Window(), core::eWindowsMessage_ExitRequest,
                       core::eExit_SilentDownload, 0);
        return true;
      case kTrayCommandPause:
        client_.TogglePause();
        return true;
      case kTrayCommandShow:
        client_.ShowLauncherWindow(!client_.WindowShown());
        return true;
      default:
        return false;
    }
  }
  if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && context_.SinglePage() &&
      context_.Mode() != core::rmSetLongName) {
    NotBuilt(L"Installer state");
    Quit();
    return true;
  }
  return false;
}

bool CLogic::StartWork() {
  const int mode = context_.Mode();
  if (mode != core::rmDownload && mode != core::rmSetLongName && update_.ReplaceLauncherIfNeeded())
    return true;

  if (mode == core::rmUninstaller) {
    if (context_.rc == core::rcUninstall) pages_.ShowWaitingPage(skin::kWaitRestarting);
    else pages_.ShowStep(context_.SinglePage() ? skin::kStepSingleUninstallQuestion : skin::kStepUninstallQuestion);
    pages_.SetCaption(skin::GetString(skin::kStrUninstaller));
    if (context_.rc == core::rcUninstall && uninstall_.StartTemporaryUninstaller()) Quit();
  }
  if (mode == core::rmSetLongName) install_.StartRenaming();
  if (!context_.runMode.usesNetwork) return true;

  pages_.ShowWaitingPage(skin::kWaitServerInfo);
  if (!network_.Start(dialog_.Window())) {
    pages_.ShowMessageBoxById(skin::kStrUnableInitNet, kBoxQuit, MB_OK, false);
    return true;
  }
  switch (DecideFirstJob({mode, context_.SinglePage(), context_.ucrtPresent})) {
    case FirstJob::kRuntimeUpdate:
      pages_.ShowDownloadPage();
      if (!network_.DownloadRuntimeUpdate(kbUrl_))
        pages_.ShowMessageBoxById(skin::kStrKbDownloadFailed, kBoxQuit, MB_OK, false);
      break;
    case FirstJob::kUpdate:
      update_.StartUpdate();
      break;
    case FirstJob::kLicence:
      // The manifest follows the licence; the terms show with both.
      network_.DownloadLicense();
      break;
  }
  return true;
}

}  // namespace logic
