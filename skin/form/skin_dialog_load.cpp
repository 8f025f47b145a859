// CDialog: loading the theme when the dialog is made.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "core/config/config_query.h"
#include "core/startup_times.h"
#include "core/text.h"
#include "skin/controls/control_factory.h"
#include "skin/form/control_kinds.h"
#include "skin/form/skin_dialog.h"
#include "skin/images/picture_cache.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/string_numbers.h"

namespace skin {
namespace {

const int kIconResource = 101;
const int kDefaultAlphaSense = 50;
const UINT kMinTimerElapse = 10;
const UINT kMaxTimerElapse = 5000;
// WS_BORDER | WS_DLGFRAME: the caption bits.
const LONG kCaptionBits = 0x00C00000;

}  // namespace

bool CDialog::OnInitDialog(LPARAM initParam) {
  themeError_ = LoadTheme(reinterpret_cast<const tinyxml2::XMLElement*>(initParam));
  if (themeError_ == ThemeError::kNone) return true;
  ClearTheme();
  return false;
}

ThemeError CDialog::LoadTheme(const tinyxml2::XMLElement* root) {
  // Steps share backgrounds and profiles share textures: each is decoded once.
  CPictureCache pictures;
  ::ShowWindow(Window(), SW_HIDE);
  SetIcons();
  const tinyxml2::XMLElement* profiles = root ? root->FirstChildElement("profiles") : nullptr;
  const tinyxml2::XMLElement* region = core::QueryElement(root, "common/region");
  if (!region) return ThemeError::kNoRegion;
  ReadRegionSettings(region);
  const tinyxml2::XMLElement* forms = root->FirstChildElement("forms");
  if (!forms || !forms->FirstChildElement("step")) return ThemeError::kNoSteps;
  ThemeError error = LoadForms(forms, profiles);
  core::MarkStartupStage(L"steps and pictures");
  if (error == ThemeError::kNone) error = CreateControlWindows();
  core::MarkStartupStage(L"control windows");
  if (error != ThemeError::kNone) return error;
  LoadSpecialControls(forms, profiles);
  ::SetWindowTextW(Window(), title_.c_str());
  StartAnimation(root);
  MakePopup();
  return ThemeError::kNone;
}

// Without the icon resource (tools, tests) the dialog keeps the class icon.
void CDialog::SetIcons() {
  bigIcon_.Reset(static_cast<HICON>(
      ::LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 32, 32, 0)));
  smallIcon_.Reset(static_cast<HICON>(
      ::LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 16, 16, 0)));
  if (bigIcon_) ::SendMessageW(Window(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.Get()));
  if (smallIcon_)
    ::SendMessageW(Window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.Get()));
}

void CDialog::ReadRegionSettings(const tinyxml2::XMLElement* region) {
  regionSettings_ = RegionSettings();
  ParseThemeColour(region->Attribute("clrTrans"), &regionSettings_.clrTrans);
  ParseThemeBool(region->Attribute("useAlpha"), &regionSettings_.useAlpha);
  int sense = kDefaultAlphaSense;
  ParseThemeInt(region->Attribute("alphaSense"), &sense);
  if (sense < 0 || sense > 255) sense = kDefaultAlphaSense;
  regionSettings_.alphaSense = static_cast<uint8_t>(sense);
}

ThemeError CDialog::LoadForms(const tinyxml2::XMLElement* forms,
                              const tinyxml2::XMLElement* profiles) {
  for (auto* step = forms->FirstChildElement("step"); step;
       step = step->NextSiblingElement("step")) {
    auto form = std::make_unique<CSkinForm>(regionSettings_);
    if (!form->LoadFromTheme(step, profiles)) return ThemeError::kBadStep;
    forms_.push_back(std::move(form));
    pageNumbers_.push_back(0);
  }
  return ThemeError::kNone;
}

ThemeError CDialog::CreateControlWindows() {
  // The list view is a common control: its class exists only once asked for.
  INITCOMMONCONTROLSEX classes = {};
  classes.dwSize = sizeof(classes);
  classes.dwICC = ICC_LISTVIEW_CLASSES;
  ::InitCommonControlsEx(&classes);
  // Hidden at first: ShowStep shows the controls of the step it shows, and
  // none has to be hidden again.
  for (auto& form : forms_) {
    for (unsigned i = 0; i < form->GetControlCount(); ++i) {
      if (!form->Control(i)->CreateControlWindow(Window(), instance_, false))
        return ThemeError::kNoWindow;
    }
  }
  return ThemeError::kNone;
}

// The caption gets the caption text and the product name; the version text
// exists only when there is a version to show.
void CDialog::LoadSpecialControls(const tinyxml2::XMLElement* forms,
                                  const tinyxml2::XMLElement* profiles) {
  stepBackground_ = LoadSpecial(forms->FirstChildElement("sprite_stepbg"), profiles, kKindSprite);
  captionText_ = LoadSpecial(forms->FirstChildElement("text_caption"), profiles, kKindText);
  if (captionText_) {
    const std::wstring text = core::Utf8ToWide(caption_) + L" " + GetString(kStrCaptionSuffix);
    ::SetWindowTextW(captionText_->Window(), text.c_str());
  }
  stepText_ = LoadSpecial(forms->FirstChildElement("text_step"), profiles, kKindText);
  if (!version_.empty()) {
    versionText_ = LoadSpecial(forms->FirstChildElement("text_version"), profiles, kKindText);
    if (versionText_) ::SetWindowTextW(versionText_->Window(), version_.c_str());
  }
}

// A special control whose element is absent, fails to load or gets no
// window stays absent. Its window is a "STATIC" of style 0x50000000.
std::unique_ptr<CSkinControl> CDialog::LoadSpecial(const tinyxml2::XMLElement* element,
                                                   const tinyxml2::XMLElement* profiles,
                                                   int32_t kind) {
  if (!element) return nullptr;
  std::unique_ptr<CSkinControl> control = CreateControlOfKind(kind);
  if (!control || !control->LoadFromTheme(element, profiles)) return nullptr;
  if (!control->CreateControlWindow(Window(), instance_)) return nullptr;
  return control;
}

void CDialog::StartAnimation(const tinyxml2::XMLElement* root) {
  const tinyxml2::XMLElement* animation = core::QueryElement(root, "common/animation");
  bool use = false;
  if (!animation || !ParseThemeBool(animation->Attribute("use"), &use) || !use) return;
  int elapse = static_cast<int>(kMinTimerElapse);
  ParseThemeInt(animation->Attribute("timerElapse"), &elapse);
  animationElapse_ = static_cast<UINT>(
      std::max<int>(kMinTimerElapse, std::min<int>(kMaxTimerElapse, elapse)));
  animation_ = true;
  ::SetTimer(Window(), kAnimationTimerId, animationElapse_, nullptr);
}

void CDialog::MakePopup() {
  const LONG style = ::GetWindowLongW(Window(), GWL_STYLE);
  ::SetWindowLongW(Window(), GWL_STYLE, (style & ~kCaptionBits) | WS_POPUP | WS_SYSMENU);
  const LONG extended = ::GetWindowLongW(Window(), GWL_EXSTYLE);
  ::SetWindowLongW(Window(), GWL_EXSTYLE, extended | WS_EX_TOPMOST);
}

// Forms destroy their controls (and so the control windows) and pictures.
void CDialog::ClearTheme() {
  if (Window()) ::KillTimer(Window(), kAnimationTimerId);
  captionText_.reset();
  versionText_.reset();
  stepText_.reset();
  stepBackground_.reset();
  forms_.clear();
  pageNumbers_.clear();
  currentStep_ = -1;
  animation_ = false;
}

}  // namespace skin
