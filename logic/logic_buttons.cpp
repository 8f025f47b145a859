// CLogic::OnBtnClicked: the table from a clicked control to its log name and
// the flow that handles it.
#include "logic/logic.h"
#include "skin/form/control_ids.h"
#include "skin/form/waiting_kinds.h"

namespace logic {

void CLogic::OnBtnClicked(int controlId) {
  using Handler = void (*)(CLogic& logic, int id);
  struct Row {
    int id;
    const wchar_t* name;  // null: the click is not logged by name
    Handler handler;
  };
  // Closing asks nothing until the message box exists.
  static const Row kRows[] = {
      {skin::kCtlClose, L"ID_BTN_CAPTION_CLOSE", [](CLogic& l, int) { l.Quit(); }},
      {skin::kCtlCloseUninstall, L"ID_BTN_CAPTION_CLOSE", [](CLogic& l, int) { l.Quit(); }},
      {skin::kCtlDisagree, L"ID_BTN_DISAGREE", [](CLogic& l, int) { l.Quit(); }},
      {skin::kCtlAgree, L"ID_BTN_AGREE", [](CLogic& l, int) { l.install_.OnAgree(); }},
      {skin::kCtlNext, L"ID_BTN_NEXT", [](CLogic& l, int) { l.install_.OnNext(); }},
      {skin::kCtlSingleInstallButtonCancelUpdate, nullptr,
       [](CLogic& l, int) {
         l.assistant_.CancelAssistant();
         l.Quit();
       }},
      {skin::kCtlSingleInstallButtonCancel, nullptr,
       [](CLogic& l, int) {
         l.assistant_.CancelAssistant();
         l.Quit();
       }},
      {skin::kCtlSingleInstallButtonInstall, L"ID_SINGLEPAGEINSTALL_BTN_INSTALL",
       [](CLogic& l, int) { l.install_.OnInstallButton(); }},
      {skin::kCtlSingleInstallCheckboxTerms, L"ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_TERMS",
       [](CLogic& l, int) { l.install_.OnTermsCheckBox(); }},
      {skin::kCtlSingleInstallCheckboxGuest, L"ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_GUEST",
       [](CLogic& l, int id) { l.install_.OnGuestCheckBox(id); }},
      {skin::kCtlSingleInstallCheckboxIconDesktop, L"ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_ICON_DESKTOP",
       [](CLogic& l, int id) { l.install_.OnDesktopCheckBox(id); }},
      {skin::kCtlSingleInstallCheckboxIconPrograms,
       L"ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_ICON_PROGRAMS",
       [](CLogic& l, int id) { l.install_.OnProgramsCheckBox(id); }},
      {skin::kCtlBackIcons, L"ID_BTN_BACK_ICONS", [](CLogic& l, int) { l.install_.OnBackIcons(); }},
      // No additional-application pages yet: the choices end here.
      {skin::kCtlNextIcons, L"ID_BTN_NEXT_ICONS", [](CLogic& l, int) { l.install_.BeginInstall(); }},
      {skin::kCtlNextExtApp, L"ID_BTN_NEXT_EXTAPP",
       [](CLogic& l, int) { l.install_.BeginInstall(); }},
      {skin::kCtlCheckboxGuest, L"ID_BTN_CHECKBOX_GUEST",
       [](CLogic& l, int id) { l.install_.OnGuestCheckBox(id); }},
      {skin::kCtlLaunch, L"ID_BTN_LAUNCH",
       [](CLogic& l, int) {
         l.pages_.ShowWaitingPage(skin::kWaitLaunching);
         ::SetCurrentDirectoryW((l.context_.installFolder + L"\\").c_str());
         l.client_.Launch(l.update_.LauncherReplaced());
       }},
      {skin::kCtlUninstall, L"ID_BTN_UNINSTALL",
       [](CLogic& l, int) { l.uninstall_.ProcessUninstall(); }},
      {skin::kCtlCancelUninstall, L"ID_BTN_CANCEL_UNINSTALL", [](CLogic& l, int) { l.Quit(); }},
      {skin::kCtlCheckboxIconDesktop, L"ID_BTN_CHECKBOX_ICON_DESKTOP",
       [](CLogic& l, int id) { l.install_.OnDesktopCheckBox(id); }},
      {skin::kCtlCheckboxIconPrograms, L"ID_BTN_CHECKBOX_ICON_PROGRAMS",
       [](CLogic& l, int id) { l.install_.OnProgramsCheckBox(id); }},
  };

  context_.Log(L"CLogic::OnBtnClicked: ", false);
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
    // The uninstaller's buttons mean nothing in another run mode.
    if (controlId == skin::kCtlUninstall && !uninstaller) return;
    row.handler(*this, controlId);
    return;
  }
  context_.Log(L"ID = " + std::to_wstring(controlId));
}

}  // namespace logic
