// Every row of the launcher's click table, reached by a real click on the
// shipped themes' controls (and, for a control the shipped themes hide or a
// table does not list, on a test theme's): the name the table logs for the
// click, and what the player then sees happen. Clicks that can follow one
// another share one start of the launcher (a run); a run ends with the case
// that ends the launcher, or is ended by the fixture. A box a run starts
// with (a request that gave up) is read before its first click.
//
// Not here: the message box's edit field (12417) takes typing, not clicks
// (message_box_test.cpp types a server address into it); its link (12418)
// shows only in the boxes of a Windows before 10 that lacks the universal C
// runtime, and under Wine every program has the runtime (Wine's own
// libraries load it), so no run shows them.
#include <windows.h>

#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/file.h"
#include "core/text.h"
#include "e2e/click_fixture.h"
#include "shell/shell_fixture.h"
#include "skin/form/control_ids.h"
#include "support/launcher_run.h"
#include "support/screen_pixels.h"

namespace e2e {
namespace {

using namespace skin;

// The launcher starts of the table.
enum class Run {
  kClassicPages,           // the multi-page installer's pages, up to the download page
  kClassicLaunch,          // an installation to its end and the launch
  kClassicDisagree,
  kClassicCloseOnTerms,
  kClassicUpdateClose,     // an update during its download
  kClassicVariant,         // no shortcut page; an unlisted check box
  kClassicExtApps,         // four additional applications offered
  kClassicManifestHeld,    // the waiting page while the manifest is held back
  kClassicNoManifest,      // an update whose manifest is missing
  kCompactPage,            // the single page, up to its installation
  kCompactCancel,
  kCompactUpdateVariant,   // an update, its page's Cancel shown
  kClassicUninstall,       // a portable installation removed
  kCompactCancelUninstall,
  kClassicUninstallStandard,  // a standard one, whose assistant cannot start
  kCompactUninstallStandard,
};

// The help of each application of the first page.
const Box kAppHelp[] = {{L"What Map Editor does.", false, MB_OK},
                        {L"What Voice Chat does.", false, MB_OK},
                        {L"What Replay Viewer does.", false, MB_OK}};

struct RunStart {
  Run run;
  const char* name;
  Start start;
  const wchar_t* theme;
  bool slow;          // the download crawls: waiting pages stay
  Serving serving;
  const char* ready;  // a log line the first click waits for (null: none)
  const Box* box;     // the box the run starts with (null: none)
};

// The run's name, for the test's output.
void PrintTo(const RunStart& run, std::ostream* out) { *out << run.name; }

const Serving kRelease = Serving::kRelease;

const RunStart kRuns[] = {
    {Run::kClassicPages, "ClassicPages", Start::kInstall, L"classic", true, kRelease, nullptr,
     nullptr},
    {Run::kClassicLaunch, "ClassicLaunch", Start::kInstall, L"classic", false, kRelease, nullptr,
     nullptr},
    {Run::kClassicDisagree, "ClassicDisagree", Start::kInstall, L"classic", false, kRelease,
     nullptr, nullptr},
    {Run::kClassicCloseOnTerms, "ClassicCloseOnTerms", Start::kInstall, L"classic", false,
     kRelease, nullptr, nullptr},
    {Run::kClassicUpdateClose, "ClassicUpdateClose", Start::kUpdate, L"classic", true, kRelease,
     nullptr, nullptr},
    {Run::kClassicVariant, "ClassicVariant", Start::kInstallVariant, L"classic", true, kRelease,
     nullptr, nullptr},
    {Run::kClassicExtApps, "ClassicExtApps", Start::kInstall, L"classic", true, Serving::kExtApps,
     nullptr, nullptr},
    // The licence has come, the manifest is asked for.
    {Run::kClassicManifestHeld, "ClassicManifestHeld", Start::kInstall, L"classic", false,
     Serving::kManifestHeld, "CDownloader::DownloadUpdateXml", nullptr},
    {Run::kClassicNoManifest, "ClassicNoManifest", Start::kUpdate, L"classic", false,
     Serving::kNoManifest, nullptr, &kNotFound},
    // The install page is offered once the release is known.
    {Run::kCompactPage, "CompactPage", Start::kInstall, L"compact", true, kRelease,
     "Server info ready", nullptr},
    {Run::kCompactCancel, "CompactCancel", Start::kInstall, L"compact", false, kRelease, nullptr,
     nullptr},
    {Run::kCompactUpdateVariant, "CompactUpdateVariant", Start::kUpdateVariant, L"compact", true,
     kRelease, "Server info ready", nullptr},
    {Run::kClassicUninstall, "ClassicUninstall", Start::kUninstallPortable, L"classic", false,
     kRelease, nullptr, nullptr},
    {Run::kCompactCancelUninstall, "CompactCancelUninstall", Start::kUninstallPortable,
     L"compact", false, kRelease, nullptr, nullptr},
    {Run::kClassicUninstallStandard, "ClassicUninstallStandard", Start::kUninstallStandard,
     L"classic", false, kRelease, nullptr, nullptr},
    {Run::kCompactUninstallStandard, "CompactUninstallStandard", Start::kUninstallStandard,
     L"compact", false, kRelease, nullptr, nullptr},
};

enum class Effect {
  kShowsPage,             // a control of the next page shows, one of the page before hides
  kQuits,                 // the launcher ends
  kToggles,               // the control's look changes; toggled again, it looks as before
  kLooksSame,             // the control's look and the page stay as they were
  kShowsBox,              // the message box shows over the page before
  kOpensFolderDialog,     // the system's folder dialog opens (cancelled: nothing changes)
  kOpensTermsAddress,     // the browser is given the server's terms in the chosen language
  kLocksInstallChoices,   // the options hide and the page shrinks, the rest is disabled;
                          // a portable installation is made
  kIgnored,               // a disabled control: the click reaches nothing
  kInstallsPortable,      // a portable installation is made, then the next page shows
  kLaunchesClient,        // the client starts in the installation; the launcher ends
  kUninstalls,            // the installation is removed and the result page shows
};

// Shortcuts a portable installation has, by the choices made.
const int kDesktopLink = 1;
const int kProgramsLink = 2;

// What a click leads to.
struct Outcome {
  Effect effect;
  int shows;            // kShowsPage, kInstallsPortable, kUninstalls (0: none)
  int hides;            // the same (0: nothing of the page before is gone)
  int textOf;           // a control whose text is then text (0: none)
  const wchar_t* text;
  const char* pressed;  // a button the handler presses in turn: its logged name
  int links;            // a portable installation's: kDesktopLink | kProgramsLink
  const Box* box;       // kShowsBox
};

Outcome Then(Effect effect) { return {effect, 0, 0, 0, nullptr, nullptr, 0, nullptr}; }
Outcome ShowsPage(int shows, int hides, int textOf = 0, const wchar_t* text = nullptr) {
  return {Effect::kShowsPage, shows, hides, textOf, text, nullptr, 0, nullptr};
}
Outcome ShowsBox(const Box& box) {
  return {Effect::kShowsBox, 0, 0, 0, nullptr, nullptr, 0, &box};
}
Outcome Toggles(int textOf = 0, const wchar_t* text = nullptr) {
  return {Effect::kToggles, 0, 0, textOf, text, nullptr, 0, nullptr};
}
Outcome LooksSame(int textOf = 0, const wchar_t* text = nullptr) {
  return {Effect::kLooksSame, 0, 0, textOf, text, nullptr, 0, nullptr};
}
// The choices end, with the last application page's Next pressed in turn
// when pressed is set.
Outcome InstallsPortable(int shows, int hides, int links, bool pressed = true) {
  return {Effect::kInstallsPortable, shows, hides, 0, nullptr,
          pressed ? "ID_BTN_NEXT_EXTAPP" : nullptr, links, nullptr};
}
Outcome LocksAndInstallsPortable(int links) {
  return {Effect::kLocksInstallChoices, 0, 0, 0, nullptr, nullptr, links, nullptr};
}
Outcome Uninstalls(int shows, int hides) {
  return {Effect::kUninstalls, shows, hides, 0, nullptr, nullptr, 0, nullptr};
}

struct ClickCase {
  Run run;
  const char* before;  // the page and state before, in words
  int id;              // the control clicked at its centre
  int page;            // a control of the page before, visible when clicked
  const char* logged;  // what the click table writes after "CLogic::OnBtnClicked: "
  Outcome then;
};

const wchar_t kReady[] = L"Ready to install";
const wchar_t kReadTerms[] = L"Please read Terms and Conditions";

// In run order; the rows of one run follow one another.
const ClickCase kCases[] = {
    // The multi-page installer, its download crawling.
    {Run::kClassicPages, "terms page, portable box clear", kCtlCheckboxGuest, kCtlAgree,
     "ID_BTN_CHECKBOX_GUEST", Toggles()},
    {Run::kClassicPages, "terms page, portable box checked", kCtlCheckboxGuest, kCtlAgree,
     "ID_BTN_CHECKBOX_GUEST", Toggles()},
    {Run::kClassicPages, "terms page, portable box clear", kCtlCheckboxGuest, kCtlAgree,
     "ID_BTN_CHECKBOX_GUEST", Toggles()},
    {Run::kClassicPages, "terms page", kCtlPortableHelp, kCtlAgree, "ID_BTN_PORTABLE_HELP",
     ShowsBox(kPortableHelp)},
    {Run::kClassicPages, "portable help over the terms page", kCtlMboxOk, kCtlMboxOk,
     "ID_MBOX_BTN_OK", ShowsPage(kCtlAgree, kCtlMboxOk)},
    {Run::kClassicPages, "terms page, portable box checked", kCtlAgree, kCtlAgree, "ID_BTN_AGREE",
     ShowsPage(kCtlFolder, kCtlTerms)},
    {Run::kClassicPages, "folder page", kCtlClose, kCtlFolder, "ID_BTN_CAPTION_CLOSE",
     ShowsBox(kConfirm)},
    {Run::kClassicPages, "confirmation over the folder page", kCtlMboxNo, kCtlMboxNo,
     "ID_MBOX_BTN_NO", ShowsPage(kCtlFolder, kCtlMboxNo)},
    {Run::kClassicPages, "folder page", kCtlCancelDestFolder, kCtlFolder, "ID_BTN_CANCEL",
     ShowsBox(kConfirm)},
    {Run::kClassicPages, "confirmation over the folder page", kCtlMboxNo, kCtlMboxNo,
     "ID_MBOX_BTN_NO", ShowsPage(kCtlFolder, kCtlMboxNo)},
    {Run::kClassicPages, "folder page", kCtlChangeFolder, kCtlFolder, "ID_BTN_CHANGE_FOLDER",
     Then(Effect::kOpensFolderDialog)},
    {Run::kClassicPages, "folder page", kCtlBack, kCtlFolder, "ID_BTN_BACK",
     ShowsPage(kCtlTerms, kCtlFolder)},
    {Run::kClassicPages, "terms page again", kCtlAgree, kCtlAgree, "ID_BTN_AGREE",
     ShowsPage(kCtlFolder, kCtlTerms)},
    {Run::kClassicPages, "folder page", kCtlNext, kCtlFolder, "ID_BTN_NEXT",
     ShowsPage(kCtlCheckboxIconDesktop, kCtlFolder)},
    {Run::kClassicPages, "shortcut page, desktop box checked", kCtlCheckboxIconDesktop,
     kCtlCheckboxIconDesktop, "ID_BTN_CHECKBOX_ICON_DESKTOP", Toggles()},
    {Run::kClassicPages, "shortcut page, programs box checked", kCtlCheckboxIconPrograms,
     kCtlCheckboxIconDesktop, "ID_BTN_CHECKBOX_ICON_PROGRAMS", Toggles()},
    {Run::kClassicPages, "shortcut page, programs box clear", kCtlCheckboxIconPrograms,
     kCtlCheckboxIconDesktop, "ID_BTN_CHECKBOX_ICON_PROGRAMS", Toggles()},
    {Run::kClassicPages, "shortcut page", kCtlClose, kCtlCheckboxIconDesktop,
     "ID_BTN_CAPTION_CLOSE", ShowsBox(kConfirm)},
    {Run::kClassicPages, "confirmation over the shortcut page", kCtlMboxNo, kCtlMboxNo,
     "ID_MBOX_BTN_NO", ShowsPage(kCtlCheckboxIconDesktop, kCtlMboxNo)},
    {Run::kClassicPages, "shortcut page", kCtlCancelIcons, kCtlCheckboxIconDesktop,
     "ID_BTN_CANCEL", ShowsBox(kConfirm)},
    {Run::kClassicPages, "confirmation over the shortcut page", kCtlMboxNo, kCtlMboxNo,
     "ID_MBOX_BTN_NO", ShowsPage(kCtlCheckboxIconDesktop, kCtlMboxNo)},
    {Run::kClassicPages, "shortcut page", kCtlBackIcons, kCtlCheckboxIconDesktop,
     "ID_BTN_BACK_ICONS", ShowsPage(kCtlFolder, kCtlCheckboxIconDesktop)},
    {Run::kClassicPages, "folder page again", kCtlNext, kCtlFolder, "ID_BTN_NEXT",
     ShowsPage(kCtlCheckboxIconDesktop, kCtlFolder)},
    // The desktop shortcut was declined, the programs one kept.
    {Run::kClassicPages, "shortcut page, desktop box clear", kCtlNextIcons,
     kCtlCheckboxIconDesktop, "ID_BTN_NEXT_ICONS",
     InstallsPortable(kCtlCancelDownload, kCtlCheckboxIconDesktop, kProgramsLink)},
    {Run::kClassicPages, "download page, the client downloading", kCtlClose,
     kCtlCancelDownload, "ID_BTN_CAPTION_CLOSE", ShowsBox(kConfirm)},
    {Run::kClassicPages, "confirmation over the download page", kCtlMboxNo, kCtlMboxNo,
     "ID_MBOX_BTN_NO", ShowsPage(kCtlCancelDownload, kCtlMboxNo)},
    {Run::kClassicPages, "download page, the client downloading", kCtlCancelDownload,
     kCtlCancelDownload, "ID_BTN_CANCEL", ShowsBox(kConfirm)},
    {Run::kClassicPages, "confirmation over the download page", kCtlMboxYes, kCtlMboxYes,
     "ID_MBOX_BTN_YES", Then(Effect::kQuits)},

    {Run::kClassicLaunch, "terms page, portable box clear", kCtlCheckboxGuest, kCtlAgree,
     "ID_BTN_CHECKBOX_GUEST", Toggles()},
    {Run::kClassicLaunch, "terms page, portable box checked", kCtlAgree, kCtlAgree,
     "ID_BTN_AGREE", ShowsPage(kCtlFolder, kCtlTerms)},
    {Run::kClassicLaunch, "folder page", kCtlNext, kCtlFolder, "ID_BTN_NEXT",
     ShowsPage(kCtlCheckboxIconDesktop, kCtlFolder)},
    {Run::kClassicLaunch, "shortcut page, both boxes checked", kCtlNextIcons,
     kCtlCheckboxIconDesktop, "ID_BTN_NEXT_ICONS",
     InstallsPortable(kCtlLaunch, kCtlCheckboxIconDesktop, kDesktopLink | kProgramsLink)},
    {Run::kClassicLaunch, "completion page", kCtlLaunch, kCtlLaunch, "ID_BTN_LAUNCH",
     Then(Effect::kLaunchesClient)},

    {Run::kClassicDisagree, "terms page", kCtlDisagree, kCtlAgree, "ID_BTN_DISAGREE",
     Then(Effect::kQuits)},
    {Run::kClassicCloseOnTerms, "terms page", kCtlClose, kCtlAgree, "ID_BTN_CAPTION_CLOSE",
     Then(Effect::kQuits)},
    {Run::kClassicUpdateClose, "download page, the update downloading", kCtlClose,
     kCtlCancelDownload, "ID_BTN_CAPTION_CLOSE", ShowsBox(kConfirm)},
    {Run::kClassicUpdateClose, "confirmation over the download page", kCtlMboxNo, kCtlMboxNo,
     "ID_MBOX_BTN_NO", ShowsPage(kCtlCancelDownload, kCtlMboxNo)},

    // The test theme's terms page shows a check box of the additional
    // applications' page, and the configuration leaves out the shortcut page.
    {Run::kClassicVariant, "terms page", kCtlCheckboxExtApp1, kCtlAgree, "ID = 12385",
     LooksSame()},
    {Run::kClassicVariant, "terms page, portable box clear", kCtlCheckboxGuest, kCtlAgree,
     "ID_BTN_CHECKBOX_GUEST", Toggles()},
    {Run::kClassicVariant, "terms page, portable box checked", kCtlAgree, kCtlAgree,
     "ID_BTN_AGREE", ShowsPage(kCtlFolder, kCtlTerms)},
    {Run::kClassicVariant, "folder page, no shortcut page", kCtlNext, kCtlFolder, "ID_BTN_NEXT",
     InstallsPortable(kCtlCancelDownload, kCtlFolder, kDesktopLink | kProgramsLink)},

    // Three applications to the first page, the fourth on the second.
    {Run::kClassicExtApps, "terms page, portable box clear", kCtlCheckboxGuest, kCtlAgree,
     "ID_BTN_CHECKBOX_GUEST", Toggles()},
    {Run::kClassicExtApps, "terms page, portable box checked", kCtlAgree, kCtlAgree,
     "ID_BTN_AGREE", ShowsPage(kCtlFolder, kCtlTerms)},
    {Run::kClassicExtApps, "folder page", kCtlNext, kCtlFolder, "ID_BTN_NEXT",
     ShowsPage(kCtlCheckboxIconDesktop, kCtlFolder)},
    {Run::kClassicExtApps, "shortcut page", kCtlNextIcons, kCtlCheckboxIconDesktop,
     "ID_BTN_NEXT_ICONS",
     ShowsPage(kCtlNextExtApp, kCtlCheckboxIconDesktop, kCtlCheckboxExtApp1, L"Map Editor")},
    {Run::kClassicExtApps, "first applications' page, none chosen", kCtlCheckboxExtApp1,
     kCtlNextExtApp, "ID = 12385", Toggles()},
    {Run::kClassicExtApps, "first application chosen", kCtlCheckboxExtApp1, kCtlNextExtApp,
     "ID = 12385", Toggles()},
    {Run::kClassicExtApps, "first applications' page", kCtlCheckboxExtApp2, kCtlNextExtApp,
     "ID = 12386", Toggles()},
    {Run::kClassicExtApps, "first applications' page", kCtlCheckboxExtApp3, kCtlNextExtApp,
     "ID = 12387", Toggles()},
    {Run::kClassicExtApps, "first applications' page", kCtlButtonExtAppHelp1, kCtlNextExtApp,
     "", ShowsBox(kAppHelp[0])},
    {Run::kClassicExtApps, "first application's help", kCtlMboxOk, kCtlMboxOk, "ID_MBOX_BTN_OK",
     ShowsPage(kCtlNextExtApp, kCtlMboxOk)},
    {Run::kClassicExtApps, "first applications' page", kCtlButtonExtAppHelp2, kCtlNextExtApp,
     "", ShowsBox(kAppHelp[1])},
    {Run::kClassicExtApps, "second application's help", kCtlMboxOk, kCtlMboxOk, "ID_MBOX_BTN_OK",
     ShowsPage(kCtlNextExtApp, kCtlMboxOk)},
    {Run::kClassicExtApps, "first applications' page", kCtlButtonExtAppHelp3, kCtlNextExtApp,
     "", ShowsBox(kAppHelp[2])},
    {Run::kClassicExtApps, "third application's help", kCtlMboxOk, kCtlMboxOk, "ID_MBOX_BTN_OK",
     ShowsPage(kCtlNextExtApp, kCtlMboxOk)},
    {Run::kClassicExtApps, "first applications' page", kCtlCancelExtApp, kCtlNextExtApp,
     "ID_BTN_CANCEL", ShowsBox(kConfirm)},
    {Run::kClassicExtApps, "confirmation over the applications' page", kCtlMboxNo, kCtlMboxNo,
     "ID_MBOX_BTN_NO", ShowsPage(kCtlNextExtApp, kCtlMboxNo)},
    {Run::kClassicExtApps, "first applications' page", kCtlNextExtApp, kCtlNextExtApp,
     "ID_BTN_NEXT_EXTAPP",
     ShowsPage(kCtlCheckboxExtApp1, kCtlCheckboxExtApp2, kCtlCheckboxExtApp1, L"Screenshot Tool")},
    {Run::kClassicExtApps, "second applications' page", kCtlBackExtApp, kCtlNextExtApp,
     "ID_BTN_BACK_EXTAPP",
     ShowsPage(kCtlCheckboxExtApp3, 0, kCtlCheckboxExtApp1, L"Map Editor")},
    {Run::kClassicExtApps, "first applications' page", kCtlBackExtApp, kCtlNextExtApp,
     "ID_BTN_BACK_EXTAPP", ShowsPage(kCtlCheckboxIconDesktop, kCtlNextExtApp)},
    {Run::kClassicExtApps, "shortcut page again", kCtlNextIcons, kCtlCheckboxIconDesktop,
     "ID_BTN_NEXT_ICONS", ShowsPage(kCtlNextExtApp, kCtlCheckboxIconDesktop)},
    {Run::kClassicExtApps, "first applications' page again", kCtlNextExtApp, kCtlNextExtApp,
     "ID_BTN_NEXT_EXTAPP", ShowsPage(kCtlCheckboxExtApp1, kCtlCheckboxExtApp2)},
    {Run::kClassicExtApps, "second applications' page", kCtlNextExtApp, kCtlNextExtApp,
     "ID_BTN_NEXT_EXTAPP",
     InstallsPortable(kCtlCancelDownload, kCtlNextExtApp, kDesktopLink | kProgramsLink, false)},

    {Run::kClassicManifestHeld, "waiting page, the manifest asked for", kCtlCancelFirstPage,
     kCtlCancelFirstPage, "ID_BTN_CANCEL", Then(Effect::kQuits)},

    // Retry asks again from the waiting page, which gives up once more.
    {Run::kClassicNoManifest, "retry box over the waiting page", kCtlMboxRetry, kCtlMboxRetry,
     "ID_MBOX_BTN_RETRY", ShowsPage(kCtlCancelFirstPage, kCtlMboxRetry)},
    {Run::kClassicNoManifest, "retry box again", kCtlMboxCancel, kCtlMboxCancel,
     "ID_MBOX_BTN_CANCEL", Then(Effect::kQuits)},

    // The single page once the release is known, its download crawling.
    {Run::kCompactPage, "English checked", kCtlButtonLang1, kCtlSingleInstallButtonInstall, "",
     LooksSame(kCtlSingleInstallButtonInstall, L"Install")},
    {Run::kCompactPage, "English checked", kCtlButtonLang3, kCtlSingleInstallButtonInstall, "",
     Toggles(kCtlSingleInstallButtonInstall, L"Installieren")},
    {Run::kCompactPage, "German checked", kCtlButtonLang1, kCtlSingleInstallButtonInstall, "",
     Toggles(kCtlSingleInstallButtonInstall, L"Install")},
    {Run::kCompactPage, "terms box clear", kCtlSingleInstallCheckboxTerms,
     kCtlSingleInstallButtonInstall, "ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_TERMS",
     Toggles(kCtlSingleInstallTextProgressInfo, kReady)},
    {Run::kCompactPage, "terms box checked", kCtlSingleInstallCheckboxTerms,
     kCtlSingleInstallButtonInstall, "ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_TERMS",
     Toggles(kCtlSingleInstallTextProgressInfo, kReadTerms)},
    {Run::kCompactPage, "terms box clear", kCtlSingleInstallButtonInstall,
     kCtlSingleInstallButtonInstall, nullptr, Then(Effect::kIgnored)},
    {Run::kCompactPage, "terms box clear", kCtlSingleInstallCheckboxTerms,
     kCtlSingleInstallButtonInstall, "ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_TERMS",
     Toggles(kCtlSingleInstallTextProgressInfo, kReady)},
    {Run::kCompactPage, "portable box clear", kCtlSingleInstallCheckboxGuest,
     kCtlSingleInstallButtonInstall, "ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_GUEST", Toggles()},
    {Run::kCompactPage, "desktop box checked", kCtlSingleInstallCheckboxIconDesktop,
     kCtlSingleInstallButtonInstall, "ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_ICON_DESKTOP", Toggles()},
    {Run::kCompactPage, "programs box checked", kCtlSingleInstallCheckboxIconPrograms,
     kCtlSingleInstallButtonInstall, "ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_ICON_PROGRAMS",
     Toggles()},
    {Run::kCompactPage, "programs box clear", kCtlSingleInstallCheckboxIconPrograms,
     kCtlSingleInstallButtonInstall, "ID_SINGLEPAGEINSTALL_BTN_CHECKBOX_ICON_PROGRAMS",
     Toggles()},
    {Run::kCompactPage, "English chosen", kCtlSingleInstallButtonTerms,
     kCtlSingleInstallButtonInstall, "", Then(Effect::kOpensTermsAddress)},
    {Run::kCompactPage, "install options shown", kCtlSingleInstallButtonBrowse,
     kCtlSingleInstallButtonInstall, "ID_BTN_CHANGE_FOLDER", Then(Effect::kOpensFolderDialog)},
    {Run::kCompactPage, "install options shown", kCtlPortableHelp,
     kCtlSingleInstallButtonInstall, "ID_BTN_PORTABLE_HELP", ShowsBox(kPortableHelp)},
    {Run::kCompactPage, "portable help over the page", kCtlMboxOk, kCtlMboxOk, "ID_MBOX_BTN_OK",
     ShowsPage(kCtlSingleInstallCheckboxGuest, kCtlMboxOk)},
    // The desktop shortcut was declined, the programs one kept.
    {Run::kCompactPage, "terms accepted, portable box checked", kCtlSingleInstallButtonInstall,
     kCtlSingleInstallButtonInstall, "ID_SINGLEPAGEINSTALL_BTN_INSTALL",
     LocksAndInstallsPortable(kProgramsLink)},
    {Run::kCompactPage, "installing", kCtlButtonLang3, kCtlSingleInstallButtonInstall, nullptr,
     Then(Effect::kIgnored)},
    {Run::kCompactPage, "installing", kCtlSingleInstallCheckboxTerms,
     kCtlSingleInstallButtonInstall, nullptr, Then(Effect::kIgnored)},
    {Run::kCompactPage, "installing", kCtlClose, kCtlSingleInstallButtonInstall,
     "ID_BTN_CAPTION_CLOSE", Then(Effect::kQuits)},

    {Run::kCompactCancel, "single page", kCtlSingleInstallButtonCancel,
     kCtlSingleInstallButtonCancel, "", Then(Effect::kQuits)},

    {Run::kCompactUpdateVariant, "single page, the update downloading",
     kCtlSingleInstallButtonCancelUpdate, kCtlSingleInstallButtonCancelUpdate, "",
     Then(Effect::kQuits)},

    {Run::kClassicUninstall, "uninstall question", kCtlUninstall, kCtlUninstall,
     "ID_BTN_UNINSTALL", Uninstalls(kCtlErrors, kCtlUninstall)},
    {Run::kClassicUninstall, "uninstall result", kCtlCloseUninstall, kCtlCloseUninstall,
     "ID_BTN_CAPTION_CLOSE", Then(Effect::kQuits)},
    {Run::kCompactCancelUninstall, "uninstall question", kCtlCancelUninstall, kCtlUninstall,
     "ID_BTN_CANCEL_UNINSTALL", Then(Effect::kQuits)},

    {Run::kClassicUninstallStandard, "uninstall question", kCtlUninstall, kCtlUninstall,
     "ID_BTN_UNINSTALL", ShowsPage(kCtlCancelProgress, kCtlUninstall)},
    {Run::kClassicUninstallStandard, "progress page, not portable", kCtlCancelProgress,
     kCtlCancelProgress, "ID_BTN_CANCEL", ShowsBox(kConfirm)},
    {Run::kClassicUninstallStandard, "confirmation over the progress page", kCtlMboxNo,
     kCtlMboxNo, "ID_MBOX_BTN_NO", ShowsPage(kCtlCancelProgress, kCtlMboxNo)},
    {Run::kClassicUninstallStandard, "progress page, not portable", kCtlClose,
     kCtlCancelProgress, "ID_BTN_CAPTION_CLOSE", ShowsBox(kConfirm)},
    {Run::kClassicUninstallStandard, "confirmation over the progress page", kCtlMboxYes,
     kCtlMboxYes, "ID_MBOX_BTN_YES", Then(Effect::kQuits)},

    // The single page shows the removal; its install button ends the
    // uninstaller.
    {Run::kCompactUninstallStandard, "uninstall question", kCtlUninstall, kCtlUninstall,
     "ID_BTN_UNINSTALL",
     ShowsPage(kCtlSingleInstallButtonInstall, kCtlUninstall, kCtlSingleInstallButtonInstall,
               L"Cancel")},
    {Run::kCompactUninstallStandard, "removing", kCtlSingleInstallButtonInstall,
     kCtlSingleInstallButtonInstall, "", Then(Effect::kQuits)},
};

// A guard against a hang only, for what a click shows at once.
const DWORD kShownLimitMs = 10000;
const char kFolderDialogCancelled[] = "Folder dialog: no folder chosen";
// The single page's install options, hidden once the installation starts.
const int kInstallOptions[] = {kCtlSingleInstallCheckboxIconDesktop,
                               kCtlSingleInstallCheckboxIconPrograms,
                               kCtlSingleInstallCheckboxGuest,
                               kCtlSingleInstallTextCreateShortcuts,
                               kCtlSingleInstallSpriteHide};

using Pixels = skin::BitmapPixels;

class ClickTable : public ClickTest, public ::testing::WithParamInterface<RunStart> {
 protected:
  void Play(const ClickCase& c);
  void Expect(const ClickCase& c, const Pixels& before, int heightBefore, size_t logBefore);
  void ExpectToggled(int id, const Pixels& before);
  void ExpectInstalled(const Outcome& then);

  // Click lines the cases so far led to, counted from the first case's
  // page on (an update presses buttons of its own before).
  size_t lines_ = 0;
  bool counting_ = false;
  // The last toggle of each control: its look before and after.
  std::map<int, std::pair<Pixels, Pixels>> toggles_;
};

bool NeedsLook(Effect effect) { return effect == Effect::kToggles || effect == Effect::kLooksSame; }

void ClickTable::Play(const ClickCase& c) {
  ASSERT_TRUE(WaitForControl(c.page)) << "the page before is not shown\n" << Log();
  if (!counting_) {
    lines_ = ClickedNames().size();
    counting_ = true;
  }
  const Pixels before = NeedsLook(c.then.effect) ? Look(c.id) : Pixels();
  if (NeedsLook(c.then.effect)) {
    ASSERT_FALSE(before.bytes.empty());
  }
  const int heightBefore = WindowHeight();
  const size_t logBefore = Log().size();
  Click(c.id);
  // A click that reaches nothing writes no line: the next case's line
  // comes next.
  if (c.then.effect == Effect::kIgnored) return;
  ASSERT_TRUE(WaitForClicks(lines_ + 1)) << Log();
  EXPECT_EQ(c.logged, ClickedNames()[lines_]);
  ++lines_;
  if (c.then.pressed) {
    ASSERT_TRUE(WaitForClicks(lines_ + 1)) << Log();
    EXPECT_EQ(c.then.pressed, ClickedNames()[lines_]);
    ++lines_;
  }
  Expect(c, before, heightBefore, logBefore);
  if (c.then.textOf) {
    const std::wstring expected = c.then.text;
    test::WaitUntil([&] { return ControlText(c.then.textOf) == expected; }, kShownLimitMs);
    EXPECT_EQ(core::WideToUtf8(expected), core::WideToUtf8(ControlText(c.then.textOf)));
  }
}

void ClickTable::Expect(const ClickCase& c, const Pixels& before, int heightBefore,
                        size_t logBefore) {
  const Outcome& then = c.then;
  switch (then.effect) {
    case Effect::kShowsPage:
    case Effect::kUninstalls:
      EXPECT_TRUE(WaitForControl(then.shows));
      if (then.hides) {
        EXPECT_TRUE(WaitHidden(then.hides));
      }
      if (then.effect == Effect::kUninstalls) {
        EXPECT_TRUE(test::WaitUntil([&] { return !core::PathExists(InstallFolder()); }));
      }
      return;
    case Effect::kQuits:
      EXPECT_EQ(0, WaitForEnd()) << Log();
      EXPECT_FALSE(::IsWindow(dialog_));
      return;
    case Effect::kToggles:
      ExpectToggled(c.id, before);
      return;
    case Effect::kLooksSame:
      EXPECT_EQ(0, test::DifferingPixels(before, Look(c.id)));
      EXPECT_TRUE(VisibleControl(c.page));
      return;
    case Effect::kShowsBox:
      ExpectBox(*then.box);
      EXPECT_FALSE(VisibleControl(c.page));
      return;
    case Effect::kOpensFolderDialog:
      EXPECT_TRUE(CancelFolderDialog());
      EXPECT_NE(std::string::npos, WaitForLog(kFolderDialogCancelled, logBefore)) << Log();
      EXPECT_TRUE(VisibleControl(c.page));
      return;
    case Effect::kOpensTermsAddress:
      // The selected server's address as the slot gives it, then the page.
      EXPECT_EQ(std::vector<std::string>{server_.Url("/") + "/terms?LANG=en"},
                OpenedAddresses(1));
      return;
    case Effect::kLocksInstallChoices:
      test::WaitUntil([&] { return WindowHeight() < heightBefore; }, kShownLimitMs);
      EXPECT_LT(WindowHeight(), heightBefore);
      for (int id : kInstallOptions) EXPECT_FALSE(VisibleControl(id)) << id;
      ExpectInstalled(then);
      return;
    case Effect::kIgnored:
      return;
    case Effect::kInstallsPortable:
      ExpectInstalled(then);
      return;
    case Effect::kLaunchesClient: {
      EXPECT_EQ(0, WaitForEnd()) << Log();
      const std::string commandLine = ClientCommandLine();
      EXPECT_NE(std::string::npos,
                commandLine.find(core::WideToUtf8(InstallFolder() + L"\\GameClient.exe")))
          << commandLine;
      return;
    }
  }
}

// The look changes; toggled back (nothing else changed it since), it is the
// look before the last toggle.
void ClickTable::ExpectToggled(int id, const Pixels& before) {
  const Pixels after = Look(id);
  EXPECT_GT(test::DifferingPixels(before, after), 0);
  auto last = toggles_.find(id);
  if (last != toggles_.end() && test::DifferingPixels(last->second.second, before) == 0) {
    EXPECT_EQ(0, test::DifferingPixels(last->second.first, after));
  }
  toggles_[id] = {before, after};
}

// Portable: the marker file in the folder, the shortcuts chosen (made before
// the launcher copies itself there), and the page that follows.
void ClickTable::ExpectInstalled(const Outcome& then) {
  if (then.shows) {
    EXPECT_TRUE(WaitForControl(then.shows)) << Log();
    EXPECT_TRUE(WaitHidden(then.hides));
  }
  EXPECT_TRUE(test::WaitUntil([&] { return core::FileExists(InstallFolder() + L"\\Launcher.exe"); },
                              kShownLimitMs));
  EXPECT_TRUE(core::FileExists(InstallFolder() + L"\\guest.dat"));
  const std::wstring link = std::wstring(L"\\") + kFullName + L".lnk";
  EXPECT_EQ((then.links & kDesktopLink) != 0,
            core::FileExists(test::SpecialFolder(CSIDL_DESKTOPDIRECTORY) + link));
  EXPECT_EQ((then.links & kProgramsLink) != 0,
            core::FileExists(test::SpecialFolder(CSIDL_PROGRAMS) + link));
}

TEST_P(ClickTable, EachClickLogsItsNameAndDoesWhatItsRowSays) {
  const RunStart& run = GetParam();
  ASSERT_TRUE(StartLauncher(run.start, run.theme, run.slow, run.serving)) << Log();
  if (run.ready) {
    ASSERT_NE(std::string::npos, WaitForLog(run.ready)) << Log();
  }
  if (run.box) {
    ExpectBox(*run.box);
    if (HasFailure()) FAIL() << Log();
  }
  for (const ClickCase& c : kCases) {
    if (c.run != run.run) continue;
    SCOPED_TRACE(std::string(c.before) + ": click " + std::to_string(c.id) + " (" +
                 (c.logged ? c.logged : "ignored") + ")");
    Play(c);
    if (HasFatalFailure()) return;
  }
}

std::string RunName(const ::testing::TestParamInfo<RunStart>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Runs, ClickTable, ::testing::ValuesIn(kRuns), RunName);

}  // namespace
}  // namespace e2e
