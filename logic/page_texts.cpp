/*
 * Fills the dialog's controls with their texts from the string table and checks that the controls
 * the launcher needs exist. InitPageTexts does the work in a fixed order: single-page texts and
 * the tooltip for a single-page theme, then the common texts, then the language box's lines, then
 * a one-time selection of the chosen language, and finally every text that carries values. Texts
 * with values are kept in items_ as a format plus its arguments, so ApplyTextItems can render them
 * again after a language change. SetCommonTexts applies editCaptionString_ again for the same
 * reason.
 */
#include "logic/page_texts.h"

#include <commctrl.h>

#include <algorithm>
#include <memory>

#include "core/run_mode.h"
#include "core/text.h"
#include "skin/controls/control_interfaces.h"
#include "skin/controls/skin_combobox.h"
#include "skin/form/control_ids.h"
#include "skin/form/steps.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/string_numbers.h"

namespace logic {

// Returned for a missing progress control or message box button; the required lists carry their
// own failure texts.
const wchar_t kSkinCheckFailed[] = L"Check skin controls failed";

namespace {

using namespace skin;

// A control and the string it shows.
struct TextRow {
  int id;
  int number;
};

// The lists a multi-page theme cannot do without, and what the launcher
// ends with when one is missing.
struct RequiredList {
  int id;
  const wchar_t* failure;
};
// Checked in this order, so the first missing list's text is returned; with both the terms and
// errors lists missing, the terms text is the one the launcher ends with.
const RequiredList kMultiPageLists[] = {
    {kCtlTerms, L"Failed create terms listbox"},
    {kCtlErrors, L"Failed create errors listbox"},
    {kCtlFolder, L"Failed"},
};
// The download page's line and bar of a multi-page theme.
const int kMultiPageProgress[] = {kCtlDownloadInfo, kCtlProgressInfo, kCtlDownloadProgress};
// Unlike the lists above, these buttons are required by single-page themes as well.
const int kMessageBoxButtons[] = {kCtlMboxNo, kCtlMboxYes, kCtlMboxOk, kCtlMboxRetry,
                                  kCtlMboxCancel};

// The single install page; its install button is the uninstaller's close.
const TextRow kSinglePageTexts[] = {
    {kCtlSingleInstallCheckboxTerms, kStrAgree},
    {kCtlSingleInstallButtonTerms, kStrTermsTitle},
    {kCtlSingleInstallButtonBrowse, kStrBrowse},
    {kCtlSingleInstallButtonCancel, kStrCancel},
    {kCtlSingleInstallButtonCancelUpdate, kStrCancel},
    {kCtlSingleInstallCheckboxIconDesktop, kStrDesktopShortcuts},
    {kCtlSingleInstallCheckboxIconPrograms, kStrStartMenuShortcuts},
    {kCtlSingleInstallCheckboxGuest, kStrPortable},
    {kCtlSingleInstallTextCreateShortcuts, kStrInstallSettings},
};

// Applied after the back and next buttons, in table order; a missing control is skipped without
// failing.
const TextRow kCommonTexts[] = {
    {kCtlDisagree, kStrDisagree},
    {kCtlAgree, kStrAgree},
    {kCtlFirstPageInfo, kStrPleaseWait},
    {kCtlPortableHelp, kStrHelp},
    {kCtlButtonExtAppHelp1, kStrHelp},
    {kCtlButtonExtAppHelp2, kStrHelp},
    {kCtlButtonExtAppHelp3, kStrHelp},
    {kCtlChangeFolder, kStrChange},
    {kCtlCheckboxGuest, kStrPortable},
    {kCtlCheckboxIconDesktop, kStrDesktopShortcuts},
    {kCtlCheckboxIconPrograms, kStrStartMenuShortcuts},
    {kCtlLaunch, kStrLaunch},
    {kCtlUninstall, kStrUninstall},
    {kCtlCancelIcons, kStrCancel},
    {kCtlCancelExtApp, kStrCancel},
    {kCtlCancelUninstall, kStrCancel},
    {kCtlCancelDestFolder, kStrCancel},
    {kCtlCancelDownload, kStrCancel},
    {kCtlCancelProgress, kStrCancel},
    {kCtlCancelFirstPage, kStrCancel},
    {kCtlCloseUninstall, kStrClose},
    {kCtlMboxCancel, kStrCancel},
    {kCtlMboxYes, kStrYes},
    {kCtlMboxNo, kStrNo},
    {kCtlMboxOk, kStrOk},
    {kCtlMboxRetry, kStrRetry},
    {kCtlHeadlineTermsInfo, kStrTermsTitle},
    {kCtlHeadlineIconsInfo, kStrCreateIconsTitle},
    {kCtlHeadlineDestInfo, kStrDestFolderTitle},
    {kCtlHeadlineDownloadLaunchInfo, kStrLaunchTitle},
    {kCtlHeadlineUninstallInfo, kStrUninstalling},
    {kCtlHeadlineUninstallCloseInfo, kStrUninstalling},
    {kCtlHeadlineProgressInfo, kStrPreparing},
    {kCtlHeadlineExtAppInfo, kStrExtAppsTitle},
    {kCtlHeadlineFirstPageInfo, kStrGettingServerInfo},
    {kCtlTextClickLaunch, kStrClickLaunch},
    {kCtlTextDownloadCompleted, kStrInstallCompleted},
    {kCtlTextProgramWill, kStrWillBeInstalledIn},
    {kCtlTextWantUninstall, kStrWantUninstall},
};

// The language buttons "button_lang1" to "button_lang8".
const size_t kLanguageButtonCount = kCtlButtonLang8 - kCtlButtonLang1 + 1;

// Each list shares one text, and the theme's backNextArrowsInText flag picks the arrow variant for
// all of them at once.
const int kBackButtons[] = {kCtlBack, kCtlBackIcons, kCtlBackExtApp};
const int kNextButtons[] = {kCtlNext, kCtlNextIcons, kCtlNextExtApp};

// The portable check box's tooltip.
const int kTooltipWidth = 800;
// The single install page of a first installation, with and without its
// options.
const int kSizeWithOptions = 3;
// Passed to SetPageSize only when the run mode is install; other modes keep their page size.
const int kSizeWithoutOptions = 0;
const int kInstallOptionControls[] = {
    kCtlSingleInstallCheckboxIconDesktop, kCtlSingleInstallCheckboxIconPrograms,
    kCtlSingleInstallTextCreateShortcuts, kCtlSingleInstallCheckboxGuest,
    kCtlSingleInstallSpriteHide};

// The headline of the download page says what the run does.
int DownloadHeadline(int mode) {
  // Any mode other than install or download, an update for instance, gets the updating headline.
  if (mode == core::rmInstall) return kStrInstallingTitle;
  if (mode == core::rmDownload) return kStrDownloadingTitle;
  return kStrUpdating;
}

}  // namespace

// The message box list is required by every theme; the multi-page lists and progress controls only
// when the theme is not a single page. The first missing control decides the returned text.
const wchar_t* CPageTexts::CheckSkinControls() const {
  if (!HasControl(kCtlMbListBox)) return L"Failed create mbox listbox";
  if (!context_.SinglePage()) {
    for (const RequiredList& list : kMultiPageLists)
      if (!HasControl(list.id)) return list.failure;
    for (int id : kMultiPageProgress)
      if (!HasControl(id)) return kSkinCheckFailed;
  }
  for (int id : kMessageBoxButtons)
    if (!HasControl(id)) return kSkinCheckFailed;
  return nullptr;
}

HWND CPageTexts::ControlWindow(int id) const {
  ISkinable* control = dialog_.GetControlById(id);
  return control ? control->GetWindow() : nullptr;
}

void CPageTexts::SetWindowText(int id, const std::wstring& text) const {
  HWND window = ControlWindow(id);
  if (!window) return;
  ::SetWindowTextW(window, text.c_str());
  ::InvalidateRect(window, nullptr, TRUE);
}

// Always true, because SetWindowText returns quietly when the control or its window is missing.
bool CPageTexts::SetControlText(int id, int number) {
  SetWindowText(id, GetString(number));
  return true;
}

// Runs again on each language refresh; the language box is filled before the chosen language is
// set, so there is a line to select.
bool CPageTexts::InitPageTexts() {
  context_.Log(L"Init text controls .. ", false);
  if (context_.SinglePage()) {
    SetSinglePageTexts();
    InitTooltips();
  }
  SetCommonTexts();
  context_.Log(L"OK");
  FillLanguageBox();
  // Once: a refresh runs inside a language change, which does the rest.
  const int chosen = languages_.ChosenPosition();
  if (!startLanguageShown_ && chosen >= 0) {
    startLanguageShown_ = true;
    languages_.SetLanguage(chosen, true, languageView_);
  }
  // Last, so a control that also appears in a plain-text table ends with its rendered value text
  // rather than the bare string.
  ApplyTextItems(-1);
  return true;
}

void CPageTexts::SetSinglePageTexts() {
  for (const TextRow& row : kSinglePageTexts) SetControlText(row.id, row.number);
  SetControlText(kCtlSingleInstallButtonInstall,
                 context_.Mode() == core::rmUninstaller ? kStrCancel : kStrInstall);
}

void CPageTexts::SetCommonTexts() {
  const bool arrows = context_.config.theme.backNextArrowsInText;
  for (int id : kBackButtons) SetControlText(id, arrows ? kStrBackArrow : kStrBack);
  for (int id : kNextButtons) SetControlText(id, arrows ? kStrNextArrow : kStrNext);
  for (const TextRow& row : kCommonTexts) SetControlText(row.id, row.number);
  SetControlText(kCtlHeadlineDownloadInfo, DownloadHeadline(context_.Mode()));
  SetWindowText(kCtlTextWantUninstallPath, context_.installFolder);
  SetControlText(kCtlMboxTextEditCaption, editCaptionString_);
}

// Each line carries its language's code, icon and font; the box keeps them.
void CPageTexts::FillLanguageBox() {
  // A box that already has lines is left alone, so repeated calls after a language change do not
  // add the languages a second time.
  auto* box = dynamic_cast<CSkinComboBox*>(dialog_.GetControlById(kCtlLanguage));
  if (!box || !box->Window() || ::SendMessageW(box->Window(), CB_GETCOUNT, 0, 0) != 0) return;
  for (const LanguageRecord& record : languages_.Records()) {
    auto item = std::make_unique<SkinComboItem>();
    item->code = record.code;
    item->icon = record.icon;
    item->font = record.font;
    box->AddItem(core::Utf8ToWide(record.longName), std::move(item));
  }
}

// Replaces any earlier entry for id: element 0 is the format, followed by at most
// kMaxTextArguments arguments; any arguments beyond that are dropped. The control is then rendered
// straight away.
void CPageTexts::SetTextItem(int id, const TextItem& format, std::initializer_list<TextItem> args) {
  std::vector<TextItem>& items = items_[id];
  items.assign(1, format);
  const size_t count = std::min(args.size(), kMaxTextArguments);
  items.insert(items.end(), args.begin(), args.begin() + count);
  ApplyTextItems(id);
}

// With -1 every stored control is rendered; otherwise only the matching entry is. When rendering
// fails, the control keeps whatever text it had.
void CPageTexts::ApplyTextItems(int id) {
  for (const auto& entry : items_) {
    if (id != -1 && entry.first != id) continue;
    std::wstring text;
    if (RenderTextItems(entry.second, &text)) SetWindowText(entry.first, text);
  }
}

// Remembered so that SetCommonTexts shows the same caption in the new language after a language
// change.
void CPageTexts::SetEditCaptionString(int number) {
  editCaptionString_ = number;
  SetControlText(kCtlMboxTextEditCaption, number);
}

// Resetting before creating destroys the previous tooltip window, so a second call replaces the
// tip instead of adding another.
bool CPageTexts::InitTooltips() {
  HWND box = ControlWindow(kCtlSingleInstallCheckboxGuest);
  if (!box) return false;
  tooltip_.Reset();
  INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&classes);
  tooltip_.Reset(::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                   WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                   CW_USEDEFAULT, CW_USEDEFAULT, dialog_.Window(), nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr));
  if (!tooltip_) return false;
  std::wstring text = GetString(kStrPortableHelp);
  TTTOOLINFOW tool = {};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;  // understood by every version of the common controls
  // TTF_IDISHWND makes uId the check box's window, and TTF_SUBCLASS lets the tooltip watch that
  // window's mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_CENTERTIP | TTF_SUBCLASS;
  tool.hwnd = dialog_.Window();
  tool.uId = reinterpret_cast<UINT_PTR>(box);
  tool.lpszText = &text[0];
  ::SendMessageW(tooltip_.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  ::SendMessageW(tooltip_.Get(), TTM_SETMAXTIPWIDTH, 0, kTooltipWidth);
  return true;
}

// The combo box and the language buttons are switched together, and each is invalidated so its
// enabled or disabled look is repainted.
void CPageTexts::SetLanguageControlsEnabled(bool enabled) {
  if (auto* box = dynamic_cast<CSkinComboBox*>(dialog_.GetControlById(kCtlLanguage))) {
    ::EnableWindow(box->Window(), enabled ? TRUE : FALSE);
    box->ResetLook();
    ::InvalidateRect(box->Window(), nullptr, TRUE);
  }
  // Only as many buttons as there are languages, with at most eight; with three languages, lang1
  // to lang3 change and the rest are left untouched.
  const size_t buttons = std::min(languages_.Records().size(), kLanguageButtonCount);
  for (size_t i = 0; i < buttons; ++i) {
    const int id = kCtlButtonLang1 + static_cast<int>(i);
    auto* button = AsControl<ISkinButton>(dialog_.GetControlById(id));
    if (!button) continue;
    button->SetEnabled(enabled);
    ::InvalidateRect(ControlWindow(id), nullptr, TRUE);
  }
}

// Options that a theme lacks are skipped. Without a view, only their visibility changes; the page
// size and step are not touched.
void CPageTexts::ShowInstallOptions(bool show) {
  for (int id : kInstallOptionControls)
    if (ISkinable* control = dialog_.GetControlById(id)) control->SetVisible(show);
  if (!view_) return;
  if (context_.Mode() == core::rmInstall)
    view_->SetPageSize(show ? kSizeWithOptions : kSizeWithoutOptions);
  view_->ShowStep(kStepSingleInstall);
}

}  // namespace logic
