/*
 * Fills the launcher's dialog with sample content for screenshots. The constructor connects the
 * page, text, language-switch and message-box helpers to each other. Fill sets up the page texts,
 * then puts in a suggested install folder, the licence and list lines, a download part way
 * through, and the shortcut and extra-application choices. ShowBox shows one of a fixed set of
 * message boxes by index, and BoxName lets a caller step through them until it returns null.
 */
#include "tools/screenshot/sample_pages.h"

#include <string>

#include "core/config/config_query.h"
#include "core/text.h"
#include "download/downloader.h"
#include "logic/download_rate.h"
#include "logic/error_texts.h"
#include "logic/install_folder.h"
#include "skin/controls/control_interfaces.h"
#include "skin/form/control_ids.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/string_numbers.h"
#include "skin/localisation/text_format.h"
#include "skin/richtext/rich_text_list.h"
#include "tools/screenshot/sample_licence.h"

namespace screenshot {
namespace {

using namespace skin;
using logic::TextItem;

// The line length of the terms page's licence.
const int kTermsLineLength = 57;
// The message box's line length when its list does not name one.
const int kMessageLineLength = 45;
// Two of five GB received, in KB.
const float kReceivedKb = 2097152.0f;
// 2097152 / 5242880 is 0.4, the 40 that kPercent repeats for both progress bars.
const float kTotalKb = 5242880.0f;
const int kPercent = 40;
// Additional applications offered on the first page of them; its third
// row stays empty.
const wchar_t* const kExtApps[] = {L"Talvex Voice Chat", L"Talvex Map Companion"};
// The rows, their help buttons and kExtApps line up by index; FillChoices hides every row past the
// count of kExtApps.
const int kExtAppRows[] = {kCtlCheckboxExtApp1, kCtlCheckboxExtApp2, kCtlCheckboxExtApp3};
const int kExtAppHelp[] = {kCtlButtonExtAppHelp1, kCtlButtonExtAppHelp2, kCtlButtonExtAppHelp3};
const int kShortcutBoxes[] = {kCtlCheckboxIconDesktop, kCtlCheckboxIconPrograms,
                              kCtlSingleInstallCheckboxIconDesktop,
                              kCtlSingleInstallCheckboxIconPrograms};

// The folder a first installation suggests on a 64-bit system.
std::wstring SuggestedFolder(const core::CLauncherConfig& config) {
  // Only the program-files folder and the config's full name are given; a missing fullName element
  // gives an empty name.
  logic::InstallFolderSources sources;
  sources.programFiles = L"C:\\Program Files (x86)";
  sources.fullName = core::Utf8ToWide(core::TextOr(config.Common(), "fullName/text()", ""));
  return logic::SuggestInstallFolder(sources);
}

// Renders UTF-8 rich text into a list control. A list box's own MaxCharsInLine is used when it is
// positive, else the given length. A control that is missing or has no window is skipped silently.
void RenderInto(const CDialog& dialog, int id, const std::string& utf8, int lineLength) {
  ISkinable* list = dialog.GetControlById(id);
  if (!list || !list->GetWindow()) return;
  if (auto* box = AsControl<ISkinListBox>(list))
    if (box->MaxCharsInLine() > 0) lineLength = box->MaxCharsInLine();
  RenderRichText(list->GetWindow(), utf8, lineLength, nullptr);
}

}  // namespace

CSamplePages::CSamplePages(logic::LaunchContext& context, CDialog& dialog, CLanguages& languages)
    : context_(context),
      dialog_(dialog),
      languages_(languages),
      pages_(context, dialog),
      texts_(context, dialog, languages),
      languageSwitch_(context, dialog, languages, texts_),
      box_(context) {
  // The text helper gets the pages and the language switch. The pages get the message box as their
  // only flow. The box gets the pages as its view, so each helper reaches its siblings through
  // these pointers.
  texts_.SetNeighbours(&pages_, &languageSwitch_);
  pages_.SetFlows(&box_, nullptr, nullptr);
  logic::MessageBoxNeighbours neighbours;
  neighbours.view = &pages_;
  box_.SetNeighbours(neighbours);
}

namespace {

// A maintenance notice of the servers, ending at noon of a day to come.
const char kMaintenanceNotice[] =
    "<div id=\"time\"><i class=\"year\">2100</i><i class=\"month\">6</i>"
    "<i class=\"day\">15</i><i class=\"hour\">12</i><i class=\"minute\">0</i></div>"
    "<div id=\"en\"><h1 class=\"title\">Maintenance</h1>"
    "<p class=\"line1\">The servers are being updated.</p>"
    "<p class=\"line2\">Back at <b class=\"time\"/>.</p></div>"
    "<div id=\"de\"><h1 class=\"title\">Wartung</h1>"
    "<p class=\"line1\">Die Server werden aktualisiert.</p>"
    "<p class=\"line2\">Zur\xC3\xBC" "ck am <b class=\"time\"/>.</p></div>"
    "<div id=\"es\"><h1 class=\"title\">Mantenimiento</h1>"
    "<p class=\"line1\">Los servidores se est\xC3\xA1n actualizando.</p>"
    "<p class=\"line2\">De vuelta el <b class=\"time\"/>.</p></div>";

const DWORD kCannotConnect = 12029;  // ERROR_INTERNET_CANNOT_CONNECT

// One sample box: the name BoxName returns, then the kind, the MB_ button set, the error style
// flag and the extra control that box_.Show gets.
struct SampleBox {
  const char* name;
  int kind;
  int buttons;
  bool errorStyle;
  int extra;
};

// ShowBox chooses the text by the same index, so entries and its switch cases must move together.
const SampleBox kBoxes[] = {
    {"question", logic::kBoxBack, MB_YESNO, false, logic::kExtraNone},
    {"network", logic::kBoxRetryManifest, MB_RETRYCANCEL, true, logic::kExtraNone},
    {"maintenance", logic::kBoxRetryManifest, MB_RETRYCANCEL, true, logic::kExtraNone},
    {"server", logic::kBoxServerPrompt, MB_OK, false, logic::kExtraEdit},
    {"runtime", logic::kBoxRuntime, MB_YESNO, false, logic::kExtraLink},
    {"notice", logic::kBoxQuit, MB_OK, false, logic::kExtraNone},
};

}  // namespace

// Null past the end ends a caller's enumeration and also serves as ShowBox's range check.
const char* CSamplePages::BoxName(size_t index) {
  return index < sizeof(kBoxes) / sizeof(kBoxes[0]) ? kBoxes[index].name : nullptr;
}

bool CSamplePages::ShowBox(size_t index) {
  if (!BoxName(index)) return false;
  const SampleBox& box = kBoxes[index];
  const std::wstring description = logic::WinInetDescription(kCannotConnect);
  std::wstring text;
  switch (index) {
    case 0: text = GetString(kStrAreYouSure); break;
    case 1:
    // The network and server boxes share the connection-failure text; the server box adds an edit
    // field.
    case 3:
      text = logic::ComposeDownloadFailure(download::CDownloader::eJob_UpdateXml, kCannotConnect,
                                           0, std::string(), description);
      break;
    // An HTTP 503 carrying the maintenance notice as its body, with no WinINet error code, so the
    // notice's own text is what is composed.
    case 2:
      text = logic::ComposeDownloadFailure(download::CDownloader::eJob_UpdateXml, 0, 503,
                                           kMaintenanceNotice, std::wstring());
      break;
    case 4: text = GetString(kStrKbMissingAsk); break;
    // Index 5, the notice box, lands here.
    default: text = GetString(kStrInvalidUpdateInfo); break;
  }
  box_.Show(text, box.kind, box.buttons, box.errorStyle, box.extra);
  // Only the server box has an edit field and only the runtime box a link; their texts are set
  // once the box is shown.
  if (box.extra == logic::kExtraEdit) {
    texts_.SetTextItem(kCtlMboxTextEditCaption, TextItem::String(kStrServerUrlCaption), {});
    box_.SetEditText(L"https://127.0.0.1/");
  }
  if (box.extra == logic::kExtraLink)
    texts_.SetTextItem(kCtlMboxLink, TextItem::String(kStrKbLinkText), {});
  return true;
}

void CSamplePages::Fill() {
  // The context's folder is replaced by the suggestion, so every page showing it shows the sample
  // path.
  context_.installFolder = SuggestedFolder(context_.config);
  texts_.InitPageTexts();
  pages_.SetControlText(context_.SinglePage() ? kCtlSingleInstallTextFolder : kCtlFolder,
                        context_.installFolder);
  FillLists();
  FillProgress();
  FillChoices();
}

// The licence, a message the box shows with its OK button, and the
// uninstallation's result.
void CSamplePages::FillLists() {
  // The licence follows the chosen language, with English for any code without its own text.
  RenderInto(dialog_, kCtlTerms, SampleLicence(languages_.ChosenCode()), kTermsLineLength);
  RenderInto(dialog_, kCtlMbListBox, core::WideToUtf8(GetString(kStrUnableCreateDestDir)),
             kMessageLineLength);
  pages_.AddListLine(kCtlErrors, GetString(kStrUninstallCompleted));
}

// The download, the assistant's work and the waiting page part way.
void CSamplePages::FillProgress() {
  const bool single = context_.SinglePage();
  // The single-page install only gets a text line; no progress bars are set there.
  if (single) {
    texts_.SetTextItem(kCtlSingleInstallTextProgressInfo, TextItem::String(kStrReadTerms), {});
    return;
  }
  // The line as the update run writes it, with the speed and time left of
  // 12.5 MB/s.
  const double bytesPerSecond = 12.5 * 1024 * 1024;
  // (5242880 - 2097152) KB times 1024 gives 3221225472 bytes left.
  const uint64_t remaining = static_cast<uint64_t>((kTotalKb - kReceivedKb) * 1024.0f);
  // The speed is 13107200 bytes a second, so the time left is 3221225472 / 13107200 = 245.76,
  // truncated to 245 seconds.
  pages_.SetControlText(
      kCtlDownloadInfo,
      FormatString(kStrDownloadedOfTotalKb, static_cast<double>(kReceivedKb),
                   static_cast<double>(kTotalKb)) +
          L"\n" + logic::RateText(bytesPerSecond) + L", " +
          logic::TimeLeftText(static_cast<uint64_t>(remaining / bytesPerSecond)));
  pages_.SetProgressPos(kCtlDownloadProgress, kPercent);
  // The string gets the number 40 and a literal "%" as its two arguments.
  texts_.SetTextItem(kCtlProgressInfo, TextItem::String(kStrPercentCompleted),
                     {TextItem::Number(kPercent), TextItem::Text(L"%")});
  pages_.SetProgressPos(kCtlProgressProgress, kPercent);
  texts_.SetTextItem(kCtlHeadlineFirstPageInfo, TextItem::String(kStrGettingServerInfo), {});
}

// The shortcuts chosen as the launcher proposes them, and two additional
// applications.
void CSamplePages::FillChoices() {
  // Both the multi-page and single-page installs' shortcut boxes are ticked.
  for (int id : kShortcutBoxes) pages_.SetChecked(id, true);
  const size_t apps = sizeof(kExtApps) / sizeof(kExtApps[0]);
  for (size_t row = 0; row < sizeof(kExtAppRows) / sizeof(kExtAppRows[0]); ++row) {
    const bool shown = row < apps;
    if (shown) {
      pages_.SetControlText(kExtAppRows[row], kExtApps[row]);
      pages_.SetChecked(kExtAppRows[row], true);
    }
    // Rows 0 and 1 get a name, a tick and are shown; row 2 and its help button are hidden.
    for (int id : {kExtAppRows[row], kExtAppHelp[row]})
      if (ISkinable* control = dialog_.GetControlById(id)) control->SetVisible(shown);
  }
}

}  // namespace screenshot
