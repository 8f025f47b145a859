// CLogic::OnBtnClicked: the table from a clicked control to its log name and
// the flow that handles it.
#include <windows.h>

#include <shellapi.h>

#include "core/text.h"
#include "logic/decisions.h"
#include "logic/logic.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"
#include "skin/form/waiting_kinds.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/string_numbers.h"

namespace logic {
namespace {

// Opens the address with the system's handler for it; the result is ignored.
void OpenAddress(const std::wstring& address) {
  // A failure leaves the launcher as it is; the player sees nothing open.
  ::ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

// A click is handled by the first table row with a matching id. The table is static and built on
// the first call. Its lambdas capture nothing, so they convert to plain function pointers and
// reach CLogic's private members through the CLogic& argument.
void CLogic::OnBtnClicked(int controlId) {
  using Handler = void (*)(CLogic& logic, int id);
  struct Row {
    int id;
    const wchar_t* name;  // null: the click is not logged by name
    Handler handler;
  };
  // The caption close and the pages' Cancel buttons: the decision names
  // the box that asks first, or the end.
  static const Handler kClose = [](CLogic& l, int id) {
    // cancelButton is true for every id except the two caption close ids. For example,
    // kCtlCancelDownload gives true, while kCtlCloseUninstall gives false.
    CloseFacts facts;
    facts.cancelButton = id != skin::kCtlClose && id != skin::kCtlCloseUninstall;
    facts.singlePage = l.context_.SinglePage();
    facts.page = l.pages_.CurrentPage();
    facts.waitKind = l.pages_.WaitKind();
    facts.guest = l.context_.runMode.guest;
    // The decision may quit, ask through one of two yes/no boxes, or do nothing; the box kind
    // tells the later answer what to do.
    switch (DecideClose(facts)) {
      case CloseStep::kQuit:
        l.Quit();
        break;
      case CloseStep::kConfirm:
        l.pages_.ShowMessageBoxById(skin::kStrAreYouSure, kBoxBack, MB_YESNO, false);
        break;
      case CloseStep::kConfirmDuringInstall:
        l.pages_.ShowMessageBoxById(skin::kStrAreYouSure, kBoxQuitDuringInstall, MB_YESNO, false);
        break;
      case CloseStep::kNothing:
        break;
    }
  };
  // The assistant is cancelled before quitting.
  static const Handler kCancelAssistantAndQuit = [](CLogic& l, int) {
    l.assistant_.CancelAssistant();
    l.Quit();
  };
  static const Handler kQuit = [](CLogic& l, int) { l.Quit(); };
  // The shortcut page's Next: the additional applications, or the end of
  // the choices as with the last application page's Next, pressed.
  static const Handler kNextIcons = [](CLogic& l, int) {
    // With no offered applications this acts as a click on the last application page's Next. That
    // click is logged again and may begin the installation.
    if (l.pages_.OfferedExtApps().empty()) l.OnBtnClicked(skin::kCtlNextExtApp);
    else l.pages_.ShowExtAppPage(0);
  };
  static const Handler kBrowse = [](CLogic& l, int) { l.install_.BrowseInstallFolder(); };
  static const Handler kLanguageButton = [](CLogic& l, int id) {
    l.languageSwitch_.OnLanguageButton(id);
  };
  static const Handler kExtAppHelp = [](CLogic& l, int id) {
    // The page index is the id minus kCtlButtonExtAppHelp1, so the first help button shows entry
    // 0.
    l.pages_.ShowMessageBoxText(l.pages_.ExtAppHelp(id - skin::kCtlButtonExtAppHelp1), kBoxBack,
                                MB_OK, false, 0);
  };
  // Several ids share a handler and a log name. A null name logs an empty text.
  static const Row kRows[] = {
      {skin::kCtlClose, L"ID_BTN_CAPTION_CLOSE", kClose},
      {skin::kCtlCloseUninstall, L"ID_BTN_CAPTION_CLOSE", kClose},
      {skin::kCtlDisagree, L"ID_BTN_DISAGREE", kQuit},
      {skin::kCtlAgree, L"ID_BTN_AGREE",
       [](CLogic& l, int) {
         l.install_.OnAgree();
         // A portable installation has no page of the assistant's work.
         l.pages_.RenumberChoicePages();
       }},
      {skin::kCtlBack, L"ID_BTN_BACK",
       [](CLogic& l, int) {
         l.install_.ShowTermsPage();
         // The terms control takes the focus after going back.
         l.pages_.FocusControl(skin::kCtlTerms);
       }},
      {skin::kCtlNext, L"ID_BTN_NEXT",
       [](CLogic& l, int id) {
         // Without the shortcut page the folder page's Next is that page's.
         if (l.context_.config.installer.skipIconsPage) kNextIcons(l, id);
         else l.install_.OnNext();
       }},
      {skin::kCtlSingleInstallButtonCancelUpdate, nullptr, kCancelAssistantAndQuit},
      {skin::kCtlSingleInstallButtonCancel, nullptr, kCancelAssistantAndQuit},
      {skin::kCtlSingleInstallButtonInstall, L"ID_SINGLEPAGEINSTALL_BTN_INSTALL",
       [](CLogic& l, int) {
         // Choices are locked and the language controls disabled before the installation starts,
         // so they cannot change while it runs.
         l.install_.LockInstallChoices();
         l.pageTexts_.SetLanguageControlsEnabled(false);
         l.pageTexts_.ShowInstallOptions(false);
         l.install_.BeginInstall();
       }},
      {skin::kCtlSingleInstallCheckboxTerms, L"ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_TERMS",
       [](CLogic& l, int) {
         // Themes without this checkbox ignore the click.
         if (!l.pages_.HasControl(skin::kCtlSingleInstallCheckboxTerms)) return;
         l.install_.OnTermsCheckBox();
         // The state is read after OnTermsCheckBox has handled the click. A checked box shows the
         // ready-to-install text; an unchecked one asks to read the terms.
         const bool accepted = l.pages_.IsChecked(skin::kCtlSingleInstallCheckboxTerms);
         l.pageTexts_.SetTextItem(
             skin::kCtlSingleInstallTextProgressInfo,
             TextItem::String(accepted ? skin::kStrReadyToInstall : skin::kStrReadTerms), {});
       }},
      {skin::kCtlSingleInstallCheckboxGuest, L"ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_GUEST",
       [](CLogic& l, int id) { l.install_.OnGuestCheckBox(id); }},
      {skin::kCtlSingleInstallCheckboxIconDesktop, L"ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_ICON_DESKTOP",
       [](CLogic& l, int id) { l.install_.OnDesktopCheckBox(id); }},
      {skin::kCtlSingleInstallCheckboxIconPrograms,
       L"ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_ICON_PROGRAMS",
       [](CLogic& l, int id) { l.install_.OnProgramsCheckBox(id); }},
      {skin::kCtlSingleInstallButtonTerms, nullptr,
       [](CLogic& l, int) {
         // The address is the selected server URL followed by "/terms?LANG=" and the chosen
         // language code, converted from UTF-8.
         OpenAddress(core::Utf8ToWide(l.network_.SelectedUrl() + "/terms?LANG=" +
                                      l.languages_.ChosenCode()));
       }},
      {skin::kCtlSingleInstallButtonBrowse, L"ID_BTN_CHANGE_FOLDER", kBrowse},
      {skin::kCtlChangeFolder, L"ID_BTN_CHANGE_FOLDER", kBrowse},
      {skin::kCtlButtonLang1, nullptr, kLanguageButton},
      {skin::kCtlButtonLang2, nullptr, kLanguageButton},
      {skin::kCtlButtonLang3, nullptr, kLanguageButton},
      {skin::kCtlButtonLang4, nullptr, kLanguageButton},
      {skin::kCtlButtonLang5, nullptr, kLanguageButton},
      {skin::kCtlButtonLang6, nullptr, kLanguageButton},
      {skin::kCtlButtonLang7, nullptr, kLanguageButton},
      {skin::kCtlButtonLang8, nullptr, kLanguageButton},
      {skin::kCtlBackIcons, L"ID_BTN_BACK_ICONS", [](CLogic& l, int) { l.install_.OnBackIcons(); }},
      {skin::kCtlNextIcons, L"ID_BTN_NEXT_ICONS", kNextIcons},
      {skin::kCtlCancelIcons, L"ID_BTN_CANCEL", kClose},
      {skin::kCtlPortableHelp, L"ID_BTN_PORTABLE_HELP",
       [](CLogic& l, int) {
         l.pages_.ShowMessageBoxText(skin::GetString(skin::kStrPortableHelp), kBoxBack, MB_OK,
                                     false, 0);
       }},
      {skin::kCtlBackExtApp, L"ID_BTN_BACK_EXTAPP",
       [](CLogic& l, int) { l.pages_.OnBackExtApp(); }},
      {skin::kCtlNextExtApp, L"ID_BTN_NEXT_EXTAPP",
       [](CLogic& l, int) {
         // The installation begins only when OnNextExtApp returns true.
         if (l.pages_.OnNextExtApp()) l.install_.BeginInstall();
       }},
      {skin::kCtlButtonExtAppHelp1, nullptr, kExtAppHelp},
      {skin::kCtlButtonExtAppHelp2, nullptr, kExtAppHelp},
      {skin::kCtlButtonExtAppHelp3, nullptr, kExtAppHelp},
      {skin::kCtlCancelExtApp, L"ID_BTN_CANCEL", kClose},
      {skin::kCtlCancelDestFolder, L"ID_BTN_CANCEL", kClose},
      {skin::kCtlCancelDownload, L"ID_BTN_CANCEL", kClose},
      {skin::kCtlCancelProgress, L"ID_BTN_CANCEL", kClose},
      {skin::kCtlCancelFirstPage, L"ID_BTN_CANCEL", kClose},
      {skin::kCtlCheckboxGuest, L"ID_BTN_CHECKBOX_GUEST",
       [](CLogic& l, int id) { l.install_.OnGuestCheckBox(id); }},
      {skin::kCtlLaunch, L"ID_BTN_LAUNCH",
       [](CLogic& l, int) {
         // The waiting page is shown first. The current directory is then set to the installation
         // folder with a trailing backslash before the client is launched.
         l.pages_.ShowWaitingPage(skin::kWaitLaunching);
         ::SetCurrentDirectoryW((l.context_.installFolder + L"\\").c_str());
         // The client is told whether the launcher was replaced.
         l.client_.Launch(l.update_.LauncherReplaced());
       }},
      {skin::kCtlUninstall, L"ID_BTN_UNINSTALL",
       [](CLogic& l, int) { l.uninstall_.ProcessUninstall(); }},
      {skin::kCtlCancelUninstall, L"ID_BTN_CANCEL_UNINSTALL", kQuit},
      {skin::kCtlCheckboxIconDesktop, L"ID_BTN_CHECKBOX_ICON_DESKTOP",
       [](CLogic& l, int id) { l.install_.OnDesktopCheckBox(id); }},
      {skin::kCtlCheckboxIconPrograms, L"ID_BTN_CHECKBOX_ICON_PROGRAMS",
       [](CLogic& l, int id) { l.install_.OnProgramsCheckBox(id); }},
      {skin::kCtlMboxYes, L"ID_MBOX_BTN_YES", [](CLogic& l, int) { l.messageBox_.OnYes(); }},
      {skin::kCtlMboxNo, L"ID_MBOX_BTN_NO", [](CLogic& l, int) { l.messageBox_.OnNo(); }},
      {skin::kCtlMboxOk, L"ID_MBOX_BTN_OK", [](CLogic& l, int) { l.messageBox_.OnOk(); }},
      {skin::kCtlMboxRetry, L"ID_MBOX_BTN_RETRY", [](CLogic& l, int) { l.messageBox_.OnRetry(); }},
      {skin::kCtlMboxCancel, L"ID_MBOX_BTN_CANCEL",
       [](CLogic& l, int) { l.messageBox_.OnCancel(); }},
      {skin::kCtlMboxLink, L"ID_MBOX_LINK",
       [](CLogic&, int) { OpenAddress(skin::GetString(skin::kStrKbLinkUrl)); }},
  };

  // Every path below writes once more after this prefix: a name, an empty text or the id.
  context_.Log(L"CLogic::OnBtnClicked: ", false);
  // The uninstaller check comes before the table, so in that mode the install button quits instead
  // of installing.
  const bool uninstaller = context_.Mode() == core::rmUninstaller;
  // The uninstaller's page uses the install button as its close button.
  if (uninstaller && controlId == skin::kCtlSingleInstallButtonInstall) {
    context_.Log(std::wstring());
    Quit();
    return;
  }
  for (const Row& row : kRows) {
    if (row.id != controlId) continue;
    context_.Log(row.name ? row.name : L"");
    row.handler(*this, controlId);
    return;
  }
  // Unlisted ids log their number. Only the application checkbox range (inclusive) is handled
  // further; other ids are ignored.
  context_.Log(L"ID = " + std::to_wstring(controlId));
  if (controlId >= skin::kCtlCheckboxExtApp1 && controlId <= skin::kCtlCheckboxExtApp3)
    pages_.OnExtAppCheckBox(controlId);
}

}  // namespace logic
