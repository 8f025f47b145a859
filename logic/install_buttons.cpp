// The buttons of the shipped themes' installer pages: what a click on each
// does, and the installer's pages and check boxes as far as the
// installation needs them.
#include <string>

#include "logic/logic.h"
#include "skin/controls/control_interfaces.h"

namespace logic {
namespace {

// Control ids of the theme functions that the installation uses.
enum ButtonId {
  kCloseUninstall = skin::kCloseButtonId + 1,
  kDisagree = 12347,
  kAgree = 12348,
  kNext = 12350,
  kSingleCancelUpdate = 12351,
  kSingleCancel = 12352,
  kSingleInstall = 12354,
  kSingleTerms = 12355,
  kSingleGuest = 12356,
  kSingleDesktop = 12357,
  kSinglePrograms = 12358,
  kBackIcons = 12375,
  kNextIcons = 12376,
  kNextExtApp = 12380,
  kGuest = 12393,
  kLaunch = 12394,
  kCancelUninstall = 12396,
  kDesktop = 12397,
  kPrograms = 12398,
};

// Installer steps of the multi-page theme and the single page.
const int kFolderStep = 2;
const int kIconsStep = 8;
const int kSinglePageStep = 4;
// The single page's size with its install options shown.
const int kInstallOptionsSize = 3;
const int kWaitingBeforeLaunch = 5;

struct ButtonName {
  int id;
  const wchar_t* name;  // null: the click is not logged by name
};

const ButtonName kButtonNames[] = {
    {skin::kCloseButtonId, L"ID_BTN_CAPTION_CLOSE"},
    {kCloseUninstall, L"ID_BTN_CAPTION_CLOSE"},
    {kDisagree, L"ID_BTN_DISAGREE"},
    {kAgree, L"ID_BTN_AGREE"},
    {kNext, L"ID_BTN_NEXT"},
    {kSingleCancelUpdate, nullptr},
    {kSingleCancel, nullptr},
    {kSingleInstall, L"ID_SINGLEPAGEINSTALL_BTN_INSTALL"},
    {kSingleTerms, L"ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_TERMS"},
    {kSingleGuest, L"ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_GUEST"},
    {kSingleDesktop, L"ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_ICON_DESKTOP"},
    {kSinglePrograms, L"ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_ICON_PROGRAMS"},
    {kBackIcons, L"ID_BTN_BACK_ICONS"},
    {kNextIcons, L"ID_BTN_NEXT_ICONS"},
    {kNextExtApp, L"ID_BTN_NEXT_EXTAPP"},
    {kGuest, L"ID_BTN_CHECKBOX_GUEST"},
    {kLaunch, L"ID_BTN_LAUNCH"},
    {kCancelUninstall, L"ID_BTN_CANCEL_UNINSTALL"},
    {kDesktop, L"ID_BTN_CHECKBOX_ICON_DESKTOP"},
    {kPrograms, L"ID_BTN_CHECKBOX_ICON_PROGRAMS"},
};

std::wstring LogName(int id) {
  for (const ButtonName& button : kButtonNames)
    if (button.id == id) return button.name ? button.name : L"";
  return L"ID = " + std::to_wstring(id);
}

}  // namespace

void CLogic::OnBtnClicked(int controlId) {
  LogLine(L"CLogic::OnBtnClicked: ", false);
  if (OnUninstallButton(controlId)) return;
  // The uninstaller's page uses the install button as its close button.
  LogLine(controlId == kSingleInstall && runMode_.mode == core::rmUninstaller
              ? std::wstring()
              : LogName(controlId));
  // Closing asks nothing until the message box exists.
  switch (controlId) {
    case skin::kCloseButtonId:
    case kCloseUninstall:
    case kDisagree:
    case kCancelUninstall:
      Quit();
      break;
    case kSingleCancelUpdate:
    case kSingleCancel:
      assistant_.CancelAssistant();
      Quit();
      break;
    case kAgree:
      runMode_.guest = IsControlChecked(kGuest);
      ShowPage(kFolderStep);
      ShowFolderText();
      break;
    case kNext:
      TakeFolderFromField();
      if (config_.installer.skipIconsPage) {
        BeginInstall();
        break;
      }
      ShowPage(kIconsStep);
      SetControlChecked(kDesktop, config_.installer.iconCreateDesktop);
      SetControlChecked(kPrograms, config_.installer.iconCreatePrograms);
      break;
    case kBackIcons:
      ShowPage(kFolderStep);
      break;
    case kNextIcons:
    case kNextExtApp:
      // No additional-application pages yet: the choices end here.
      BeginInstall();
      break;
    case kSingleInstall:
      if (runMode_.mode == core::rmUninstaller) {
        Quit();
      } else {
        if (auto* install = skin::AsControl<skin::ISkinButton>(dialog_.GetControlById(controlId)))
          install->SetEnabled(false);
        BeginInstall();
      }
      break;
    case kSingleTerms:
      if (auto* install = skin::AsControl<skin::ISkinButton>(dialog_.GetControlById(kSingleInstall)))
        install->SetEnabled(ToggleControl(kSingleTerms));
      break;
    case kSingleGuest:
    case kGuest:
      runMode_.guest = ToggleControl(controlId);
      break;
    case kSingleDesktop:
    case kDesktop:
      config_.installer.iconCreateDesktop = ToggleControl(controlId);
      break;
    case kSinglePrograms:
    case kPrograms:
      config_.installer.iconCreatePrograms = ToggleControl(controlId);
      break;
    case kLaunch:
      ShowWaitingPage(kWaitingBeforeLaunch);
      ::SetCurrentDirectoryW((installFolder_ + L"\\").c_str());
      if (launcherReplaced_) RestartLauncher(L"Launcher.tmp.exe");
      else RunClient();
      break;
    default:
      break;
  }
}

bool CLogic::IsControlChecked(int id) const {
  auto* box = skin::AsControl<skin::ISkinButton>(dialog_.GetControlById(id));
  return box && box->IsChecked();
}

void CLogic::SetControlChecked(int id, bool checked) {
  if (auto* box = skin::AsControl<skin::ISkinButton>(dialog_.GetControlById(id)))
    box->SetChecked(checked);
}

bool CLogic::ToggleControl(int id) {
  auto* box = skin::AsControl<skin::ISkinButton>(dialog_.GetControlById(id));
  return box && box->ToggleChecked();
}

void CLogic::ShowPage(int step) { ShowStep(step); }

// The single page offers its options and the install button, enabled when
// the terms are accepted (always when the theme asks for none).
void CLogic::ShowInstallPage() {
  if (!config_.theme.singlePageMode) return;
  formSizeIndex_ = kInstallOptionsSize;
  ShowStep(kSinglePageStep);
  SetControlChecked(kSingleDesktop, config_.installer.iconCreateDesktop);
  SetControlChecked(kSinglePrograms, config_.installer.iconCreatePrograms);
  const bool terms = dialog_.GetControlById(kSingleTerms) != nullptr;
  if (auto* install = skin::AsControl<skin::ISkinButton>(dialog_.GetControlById(kSingleInstall)))
    install->SetEnabled(!installBegun_ && (!terms || IsControlChecked(kSingleTerms)));
}

}  // namespace logic
