// The English texts the launcher must show at these string numbers.
// Where wholeText is false, the text given is only how the string
// begins; kQuotedFragments lists further wording that such a string
// must contain.
#pragma once

#include "skin/localisation/string_numbers.h"

namespace test {

// One expected English text, keyed by its position in the string table.
struct QuotedString {
  // A skin string constant or, at 23, 32, 40, 113 and 114, a plain number.
  int number;
  // Printf-style conversions such as %d, %s and %.1f appear here unfilled. "%%" stands for one
  // percent sign once values are filled, so "%.1f%%" with 99.95 becomes "100.0%". Each "\n" is a
  // real line break inside the string.
  const char* text;
  // Where true, the string must match the text exactly, including spelling and punctuation such as
  // "Cant't" and "Ok". Several partial entries stop at a "\n", before wording that follows the
  // line break.
  bool wholeText;  // false: the text is only the start of the string
};

// Some different numbers carry the same text. kStrFileErrorCode and kStrNetErrorCode are both
// "System error code", and the two description strings match each other too. Strings 113 and 114
// share their beginning. kStrAssistantDeclined and kStrAssistantNoUac begin alike as well, so
// their starts alone do not tell them apart. kStrPercentCompleted takes a number and a string, so
// 75 with " %" gives "75 % completed...".
inline const QuotedString kQuotedStrings[] = {
    {skin::kStrGameLauncher, "Game Launcher", true},
    {skin::kStrAreYouSure, "Are you sure?", true},
    {skin::kStrDownloadedOfTotalKb, "Downloading: %.1f KB of %.1f KB completed...", true},
    {skin::kStrDownloadedKb, "Downloading: %.1f KB completed...", true},
    {skin::kStrFileErrorCode, "System error code", true},
    {skin::kStrFileErrorDescription, "System error description", true},
    {skin::kStrTrayPercent, "%.1f%%", true},
    {skin::kStrTrayPercentPaused, "%.1f%% (Pause)", true},
    {skin::kStrTrayShow, "Show", true},
    {skin::kStrTrayHide, "Hide", true},
    {skin::kStrTrayExit, "Exit", true},
    {skin::kStrTrayPause, "Pause", true},
    {skin::kStrTrayContinue, "Continue", true},
    {skin::kStrBackgroundDownloadDone, "New version of game client downloaded successfully.\n", false},
    {skin::kStrUnpackingPercent, "Unpacking %d%s", true},
    {skin::kStrPercentCompleted, "%d%s completed...", true},
    {skin::kStrConnecting, "Connecting...", true},
    {skin::kStrInvalidUpdatePackage, "Invalid update package", true},
    {skin::kStrUnableToUnpack, "Unable to unpack updates", true},
    {skin::kStrInvalidUpdateInfo, "Invalid update information", true},
    {skin::kStrInsufficientDiskSpace, "Insufficient disk space", true},
    {23,
        "%s Game Client is taking too long to start and will be closed.\n",
        false},
    {skin::kStrSelectInstallFolder, "Select installation folder", true},
    {skin::kStrNetworkError, "Network error", true},
    {skin::kStrHttpStatusCode, "HTTP status code", true},
    {skin::kStrNetErrorCode, "System error code", true},
    {skin::kStrNetErrorDescription, "System error description", true},
    {skin::kStrUnexpectedAnswer, "Server answer is unexpected", true},
    {32,
        "The server is temporarily unable to service your request due to "
        "maintenance downtime or capacity problems. Please try again later.",
        true},
    {skin::kStrMaintenanceClosing, "We are working to bring the site back", true},
    {skin::kStrAttempt, "Attempt #%d", true},
    {skin::kStrPleaseWait, "Please wait...", true},
    {skin::kStrCannotCreateFile, "Cannot create file: %s", true},
    {40,
        "CRC check failed\n"
        "One or more files were corrupted during downloading.\n"
        "Press [RETRY] to download corrupted files again.",
        true},
    {skin::kStrStepNumber, "STEP %d/%d", true},
    {skin::kStrDisagree, "I disagree", true},
    {skin::kStrAgree, "I agree", true},
    {skin::kStrBackArrow, "< Back", true},
    {skin::kStrNextArrow, "Next >", true},
    {skin::kStrBack, "Back", true},
    {skin::kStrNext, "Next", true},
    {skin::kStrCancel, "Cancel", true},
    {skin::kStrChange, "Change", true},
    {skin::kStrPortable, "Portable", true},
    {skin::kStrDesktopShortcuts, "Create desktop shortcuts", true},
    {skin::kStrStartMenuShortcuts, "Create start menu shortcuts", true},
    {skin::kStrLaunch, "Launch", true},
    {skin::kStrYes, "Yes", true},
    {skin::kStrNo, "No", true},
    {skin::kStrOk, "Ok", true},
    {skin::kStrRetry, "Retry", true},
    {skin::kStrUninstall, "Uninstall", true},
    {skin::kStrClose, "Close", true},
    {skin::kStrHelp, "?", true},
    {skin::kStrInstallSettings, "Installation settings", true},
    {skin::kStrBrowse, "Browse", true},
    {skin::kStrInstall, "Install", true},
    {skin::kStrReadTerms, "Please read Terms and Conditions", true},
    {skin::kStrReadyToInstall, "Ready to install", true},
    {skin::kStrPortableHelp, "For portable installation", false},
    {skin::kStrNoRights, "You don't have rights\n", false},
    {skin::kStrUnableInitNet, "Unable init net transport", true},
    {skin::kStrTermsTitle, "Terms and Conditions", true},
    {skin::kStrCheckingForUpdates, "Checking for Updates", true},
    {skin::kStrDestFolderTitle, "Destination Folder", true},
    {skin::kStrDownloadingTitle, "Downloading", true},
    {skin::kStrLaunchTitle, "Launch", true},
    {skin::kStrLaunching, "Launching", true},
    {skin::kStrUninstalling, "Uninstalling", true},
    {skin::kStrCreateIconsTitle, "Create Icons", true},
    {skin::kStrPreparing, "Preparing", true},
    {skin::kStrExtAppsTitle, "Additional applications", true},
    {skin::kStrGettingServerInfo, "Getting Server Info", true},
    {skin::kStrUpdatingIcons, "Updating Icons", true},
    {skin::kStrRestarting, "Restarting", true},
    {skin::kStrInitializing, "Initializing", true},
    {skin::kStrInstallingTitle, "Installing", true},
    {skin::kStrUpdating, "Updating", true},
    {skin::kStrWaitingClientData, "Waiting Client Data", true},
    {skin::kStrClickLaunch, "Click [Launch] button to run application now.", true},
    {skin::kStrInstallCompleted, "Installation completed", true},
    {skin::kStrWillBeInstalledIn, "The Program will be installed in:", true},
    {skin::kStrWantUninstall, "Do you really want to uninstall?", true},
    {skin::kStrUnableCreateDestDir, "Unable to create destination directory", true},
    {skin::kStrCantStartUpdatedLauncher, "Can't start updated launcher", true},
    {skin::kStrCantCreateUninstallerCopy, "Can't create temporary installer copy.", true},
    {skin::kStrCantStartUninstallerCopy, "Can't start temporary installer copy.", true},
    {skin::kStrUninstaller, "Uninstaller", true},
    {skin::kStrUninstallWithErrors, "Uninstall completed with errors.", true},
    {skin::kStrUninstallCompleted, "Uninstall completed.", true},
    {skin::kStrInstallerError, "Installer error.", true},
    {skin::kStrAssistantDeclined, "Can't start launcher assistant.", false},
    {skin::kStrAssistantNoUac, "Can't start launcher assistant.", false},
    {skin::kStrCantPrepareData, "Cant't prepare data for install", true},
    {skin::kStrCantPrepareDestDir, "Cant't prepare destination directory", true},
    {skin::kStrTooManyClients, "You have reached maximum number of %s game clients: 10.\n", false},
    {skin::kStrCaptionSuffix, "Launcher", true},
    {skin::kStrServerUrlCaption, "Please check with our support an accessible server URL:", true},
    {113,
        "A required Windows Update KB2999226 is missing from your system.\n",
        false},
    {114,
        "A required Windows Update KB2999226 is missing from your system.\n",
        false},
    {skin::kStrKbDownloadFailed, "KB2999226 downloading failed.", true},
    {skin::kStrKbInstallFailed, "KB2999226 installation failed.", true},
    {skin::kStrKbLinkText, "Download KB2999226 from the website", true},
};

// Wording that must appear somewhere inside a string whose entry above has wholeText false.
struct QuotedFragment {
  // A number that also appears in kQuotedStrings with wholeText false.
  int number;
  const char* text;  // appears somewhere in the English string
};

// Both assistant strings start with "Can't start launcher assistant.", and these fragments are the
// wording that separates a refused administrator login from UAC being turned off.
inline const QuotedFragment kQuotedFragments[] = {
    {skin::kStrAssistantDeclined, "invalid administrator name or password."},
    {skin::kStrAssistantNoUac, "UAC service in your system has been turned off."},
};

}  // namespace test
