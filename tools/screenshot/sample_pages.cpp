#include "tools/screenshot/sample_pages.h"

#include <string>

#include "core/config/config_query.h"
#include "core/text.h"
#include "logic/install_folder.h"
#include "skin/controls/control_interfaces.h"
#include "skin/form/control_ids.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/string_numbers.h"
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
const float kTotalKb = 5242880.0f;
const int kPercent = 40;
// Additional applications offered on the first page of them; its third
// row stays empty.
const wchar_t* const kExtApps[] = {L"Talvex Voice Chat", L"Talvex Map Companion"};
const int kExtAppRows[] = {kCtlCheckboxExtApp1, kCtlCheckboxExtApp2, kCtlCheckboxExtApp3};
const int kExtAppHelp[] = {kCtlButtonExtAppHelp1, kCtlButtonExtAppHelp2, kCtlButtonExtAppHelp3};
const int kShortcutBoxes[] = {kCtlCheckboxIconDesktop, kCtlCheckboxIconPrograms,
                              kCtlSingleInstallCheckboxIconDesktop,
                              kCtlSingleInstallCheckboxIconPrograms};

// The folder a first installation suggests on a 64-bit system.
std::wstring SuggestedFolder(const core::CLauncherConfig& config) {
  logic::InstallFolderSources sources;
  sources.programFiles = L"C:\\Program Files (x86)";
  sources.fullName = core::Utf8ToWide(core::TextOr(config.Common(), "fullName/text()", ""));
  return logic::SuggestInstallFolder(sources);
}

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
      languageSwitch_(context, dialog, languages, texts_) {
  texts_.SetNeighbours(&pages_, &languageSwitch_);
}

void CSamplePages::Fill() {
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
  RenderInto(dialog_, kCtlTerms, SampleLicence(languages_.ChosenCode()), kTermsLineLength);
  RenderInto(dialog_, kCtlMbListBox, core::WideToUtf8(GetString(kStrUnableCreateDestDir)),
             kMessageLineLength);
  pages_.AddListLine(kCtlErrors, GetString(kStrUninstallCompleted));
}

// The download, the assistant's work and the waiting page part way.
void CSamplePages::FillProgress() {
  const bool single = context_.SinglePage();
  if (single) {
    texts_.SetTextItem(kCtlSingleInstallTextProgressInfo, TextItem::String(kStrReadTerms), {});
    return;
  }
  texts_.SetTextItem(kCtlDownloadInfo, TextItem::String(kStrDownloadedOfTotalKb),
                     {TextItem::Fraction(kReceivedKb), TextItem::Fraction(kTotalKb)});
  pages_.SetProgressPos(kCtlDownloadProgress, kPercent);
  texts_.SetTextItem(kCtlProgressInfo, TextItem::String(kStrPercentCompleted),
                     {TextItem::Number(kPercent), TextItem::Text(L"%")});
  pages_.SetProgressPos(kCtlProgressProgress, kPercent);
  texts_.SetTextItem(kCtlHeadlineFirstPageInfo, TextItem::String(kStrGettingServerInfo), {});
}

// The shortcuts chosen as the launcher proposes them, and two additional
// applications.
void CSamplePages::FillChoices() {
  for (int id : kShortcutBoxes) pages_.SetChecked(id, true);
  const size_t apps = sizeof(kExtApps) / sizeof(kExtApps[0]);
  for (size_t row = 0; row < sizeof(kExtAppRows) / sizeof(kExtAppRows[0]); ++row) {
    const bool shown = row < apps;
    if (shown) {
      pages_.SetControlText(kExtAppRows[row], kExtApps[row]);
      pages_.SetChecked(kExtAppRows[row], true);
    }
    for (int id : {kExtAppRows[row], kExtAppHelp[row]})
      if (ISkinable* control = dialog_.GetControlById(id)) control->SetVisible(shown);
  }
}

}  // namespace screenshot
