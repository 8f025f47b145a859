/*
 * Turns the control names written in theme files into the numeric control ids the dialogs use. The
 * names sit in one fixed table that ControlIdFromName searches in order. Any name the table lacks
 * yields kNoControlId.
 */
#include "skin/form/control_ids.h"

#include <cstring>

namespace skin {
namespace {

// One row of the table, pairing a name with its id; both are fixed at compile time.
struct NamedId {
  const char* name;
  ControlId id;
};

// The row order matters only if a name appears twice, in which case the first row wins. Names are
// compared byte for byte, so case counts: "cancelUninstall" must be written exactly that way in a
// theme. A name such as "single_install_button_cancel" is told apart from
// "single_install_button_cancel_update" by the whole string, not by a prefix.
const NamedId kControlIds[] = {
    {"close", kCtlClose},
    {"close_uninstall", kCtlCloseUninstall},
    {"disagree", kCtlDisagree},
    {"agree", kCtlAgree},
    {"back", kCtlBack},
    {"next", kCtlNext},
    {"single_install_button_cancel_update", kCtlSingleInstallButtonCancelUpdate},
    {"single_install_button_cancel", kCtlSingleInstallButtonCancel},
    {"single_install_button_browse", kCtlSingleInstallButtonBrowse},
    {"single_install_button_install", kCtlSingleInstallButtonInstall},
    {"single_install_checkbox_terms", kCtlSingleInstallCheckboxTerms},
    {"single_install_checkbox_guest", kCtlSingleInstallCheckboxGuest},
    {"single_install_checkbox_icon_desktop", kCtlSingleInstallCheckboxIconDesktop},
    {"single_install_checkbox_icon_programs", kCtlSingleInstallCheckboxIconPrograms},
    {"single_install_button_terms", kCtlSingleInstallButtonTerms},
    {"single_install_progress", kCtlSingleInstallProgress},
    {"single_install_text_progress_info", kCtlSingleInstallTextProgressInfo},
    {"single_install_text_folder", kCtlSingleInstallTextFolder},
    {"single_install_sprite_hide", kCtlSingleInstallSpriteHide},
    {"single_install_spriterange_wait", kCtlSingleInstallSpriteRangeWait},
    {"single_install_text_create_shortcuts", kCtlSingleInstallTextCreateShortcuts},
    {"language", kCtlLanguage},
    {"button_lang1", kCtlButtonLang1},
    {"button_lang2", kCtlButtonLang2},
    {"button_lang3", kCtlButtonLang3},
    {"button_lang4", kCtlButtonLang4},
    {"button_lang5", kCtlButtonLang5},
    {"button_lang6", kCtlButtonLang6},
    {"button_lang7", kCtlButtonLang7},
    {"button_lang8", kCtlButtonLang8},
    {"back_icons", kCtlBackIcons},
    {"next_icons", kCtlNextIcons},
    {"cancel_icons", kCtlCancelIcons},
    {"portable_help", kCtlPortableHelp},
    {"back_extapp", kCtlBackExtApp},
    {"next_extapp", kCtlNextExtApp},
    {"cancel_extapp", kCtlCancelExtApp},
    {"button_extapp_help_1", kCtlButtonExtAppHelp1},
    {"button_extapp_help_2", kCtlButtonExtAppHelp2},
    {"button_extapp_help_3", kCtlButtonExtAppHelp3},
    {"checkbox_extapp_1", kCtlCheckboxExtApp1},
    {"checkbox_extapp_2", kCtlCheckboxExtApp2},
    {"checkbox_extapp_3", kCtlCheckboxExtApp3},
    {"cancel_destfolder", kCtlCancelDestFolder},
    {"cancel_download", kCtlCancelDownload},
    {"cancel_progress", kCtlCancelProgress},
    {"cancel_firstpage", kCtlCancelFirstPage},
    {"change_folder", kCtlChangeFolder},
    {"checkbox_guest", kCtlCheckboxGuest},
    {"launch", kCtlLaunch},
    {"uninstall", kCtlUninstall},
    {"cancelUninstall", kCtlCancelUninstall},
    {"checkbox_icon_desktop", kCtlCheckboxIconDesktop},
    {"checkbox_icon_programs", kCtlCheckboxIconPrograms},
    {"mblistbox", kCtlMbListBox},
    {"mblistbox_error", kCtlMbListBoxError},
    {"mblistbox_sprite_error", kCtlMbListBoxSpriteError},
    {"terms", kCtlTerms},
    {"errors", kCtlErrors},
    {"folder", kCtlFolder},
    {"download_info", kCtlDownloadInfo},
    {"progress_info", kCtlProgressInfo},
    {"download_progress", kCtlDownloadProgress},
    {"progress_progress", kCtlProgressProgress},
    {"applyupdate_info", kCtlApplyUpdateInfo},
    {"launching_info", kCtlLaunchingInfo},
    {"firstpage_info", kCtlFirstPageInfo},
    {"mbox_yes", kCtlMboxYes},
    {"mbox_no", kCtlMboxNo},
    {"mbox_ok", kCtlMboxOk},
    {"mbox_retry", kCtlMboxRetry},
    {"mbox_cancel", kCtlMboxCancel},
    {"mbox_edit", kCtlMboxEdit},
    {"mbox_link", kCtlMboxLink},
    {"mbox_text_edit_caption", kCtlMboxTextEditCaption},
    {"caption", kCtlCaption},
    {"headline_terms_info", kCtlHeadlineTermsInfo},
    {"headline_icons_info", kCtlHeadlineIconsInfo},
    {"headline_dest_info", kCtlHeadlineDestInfo},
    {"headline_download_info", kCtlHeadlineDownloadInfo},
    {"headline_download_launch_info", kCtlHeadlineDownloadLaunchInfo},
    {"headline_uninstall_info", kCtlHeadlineUninstallInfo},
    {"headline_uninstall_close_info", kCtlHeadlineUninstallCloseInfo},
    {"headline_progress_info", kCtlHeadlineProgressInfo},
    {"headline_extapp_info", kCtlHeadlineExtAppInfo},
    {"headline_firstpage_info", kCtlHeadlineFirstPageInfo},
    {"text_clicklaunch", kCtlTextClickLaunch},
    {"text_downloadcompleted", kCtlTextDownloadCompleted},
    {"text_programwill", kCtlTextProgramWill},
    {"text_wantuninstall", kCtlTextWantUninstall},
    {"text_wantuninstall_path", kCtlTextWantUninstallPath},
};

}  // namespace

int ControlIdFromName(const char* name) {
  // A null or empty name is answered before the search, so strcmp never receives null and an empty
  // name never matches a row.
  if (!name || !*name) return kNoControlId;
  // Each call walks the table row by row, so the cost grows with the table's length; the first
  // exact match returns its id.
  for (const NamedId& entry : kControlIds)
    if (!std::strcmp(entry.name, name)) return entry.id;
  // Any name not in the table, including one that differs only in case or has extra spaces, gives
  // kNoControlId.
  return kNoControlId;
}

}  // namespace skin
