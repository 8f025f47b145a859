// ThemeShot.exe: screenshots of the skinned dialog as the launcher builds it
// from its embedded archive: a chosen theme, step and language, with the
// texts the launcher writes on every page in that language and samples of
// what a run shows (licence, message, folder, progress), shown on the
// display (the virtual one under Wine) and captured from the screen into a
// PNG that keeps the window's shape (transparent outside its region).
//
//   ThemeShot.exe <output folder> <language> [theme [step [size index]]]
//   ThemeShot.exe <output folder> <language> theme box [name]
//
// Without a theme every theme of the configuration is written; without a
// step every step, in each of its different sizes, and every message box.
// "box" writes the message boxes only (or the one named). Files are named
// <theme>_step<NN>[_size<k>]_<language>.png and
// <theme>_box_<name>_<language>.png. Exit code 0 when every picture was
// written, 1 when one failed, 2 for bad usage.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/config/config_query.h"
#include "core/config/launcher_config.h"
#include "core/run_mode.h"
#include "core/text.h"
#include "logic/launch_context.h"
#include "skin/form/skin_dialog.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/languages.h"
#include "skin/localisation/private_fonts.h"
#include "tools/screenshot/sample_pages.h"
#include "tools/screenshot/screen_capture.h"

namespace {

const int kBoxesOnly = -2;

struct Request {
  std::wstring folder;
  std::string language;
  std::string theme;  // empty: every theme
  int step = -1;      // -1: every step and box, kBoxesOnly: the boxes
  int size = -1;      // -1: every different size
  std::string box;    // the message box named; empty: every one
};

bool ParseArguments(int argc, wchar_t** argv, Request* request) {
  if (argc < 3 || argc > 6) return false;
  request->folder = argv[1];
  request->language = core::WideToUtf8(argv[2]);
  if (argc > 3) request->theme = core::WideToUtf8(argv[3]);
  if (argc > 4) request->step = std::wstring(argv[4]) == L"box" ? kBoxesOnly : _wtoi(argv[4]);
  if (argc > 5 && request->step == kBoxesOnly) request->box = core::WideToUtf8(argv[5]);
  else if (argc > 5) request->size = _wtoi(argv[5]);
  return !request->folder.empty() && !request->language.empty();
}

// The theme names of the configuration, in order.
std::vector<std::string> ThemeNames(const core::CLauncherConfig& config) {
  std::vector<std::string> names;
  const tinyxml2::XMLElement* themes = config.Root()->FirstChildElement("themes");
  for (auto* theme = themes ? themes->FirstChildElement("theme") : nullptr; theme;
       theme = theme->NextSiblingElement("theme")) {
    if (const char* name = theme->Attribute("name")) names.push_back(name);
  }
  return names;
}

// The shipped languages with language chosen, as the launcher starts in
// it: its string table and its picture prefix. False when the
// configuration does not list it.
bool UseLanguage(const core::CLauncherConfig& config, const std::string& language,
                 skin::CLanguages* languages) {
  if (!languages->ReadLanguages(core::QueryElement(config.Root(), "common/languages"),
                                config.Archive()))
    return false;
  const auto found = languages->Codes().find(language);
  if (found == languages->Codes().end()) return false;
  languages->SetLanguage(found->second, true, nullptr);
  skin::SetImageLanguagePrefix(language + "_");
  return true;
}

// The size indexes of a form whose sizes differ from every earlier one.
std::vector<int> DistinctSizes(const skin::CSkinForm& form) {
  std::vector<int> indexes;
  const std::vector<SIZE>& sizes = form.Sizes();
  for (size_t i = 0; i < sizes.size(); ++i) {
    bool seen = false;
    for (int earlier : indexes)
      seen = seen || (sizes[earlier].cx == sizes[i].cx && sizes[earlier].cy == sizes[i].cy);
    if (!seen) indexes.push_back(static_cast<int>(i));
  }
  if (indexes.empty()) indexes.push_back(0);
  return indexes;
}

std::wstring OutputPath(const Request& request, const std::string& theme, int step, int size) {
  wchar_t name[128];
  std::swprintf(name, 128, L"%ls_step%02d%ls_%ls.png", core::Utf8ToWide(theme).c_str(), step,
                size > 0 ? (L"_size" + std::to_wstring(size)).c_str() : L"",
                core::Utf8ToWide(request.language).c_str());
  return request.folder + L"\\" + name;
}

// Writes one picture of the dialog as it shows; false when it failed.
bool Capture(const skin::CDialog& dialog, const std::wstring& path) {
  const bool written = screenshot::CaptureWindow(dialog.Window(), path);
  std::fwprintf(written ? stdout : stderr, L"%ls %ls\n", written ? L"wrote" : L"failed",
                path.c_str());
  return written;
}

// The message boxes over the page; the number of pictures that failed.
int ShootBoxes(skin::CDialog& dialog, screenshot::CSamplePages& pages, const Request& request,
               const std::string& theme) {
  int failures = 0;
  for (size_t index = 0; screenshot::CSamplePages::BoxName(index); ++index) {
    if (!request.box.empty() && request.box != screenshot::CSamplePages::BoxName(index)) continue;
    pages.ShowBox(index);
    const std::wstring name = core::Utf8ToWide(theme) + L"_box_" +
                              core::Utf8ToWide(screenshot::CSamplePages::BoxName(index)) + L"_" +
                              core::Utf8ToWide(request.language) + L".png";
    failures += Capture(dialog, request.folder + L"\\" + name) ? 0 : 1;
  }
  return failures;
}

// The theme and its switches as the launcher reads them; false when the
// archive has no such theme.
bool LoadTheme(core::CLauncherConfig& config, const std::string& theme) {
  core::SetArchivePrefix("skins\\" + theme + "\\");
  if (!config.LoadTheme() || !config.ThemeCommon()) return false;
  config.ReadThemeSwitches();
  return true;
}

// Captures the steps the request names, in each size; the number of
// pictures that failed.
int ShootSteps(skin::CDialog& dialog, const Request& request, const std::string& theme) {
  int failures = 0;
  for (size_t i = 0; i < dialog.FormCount(); ++i) {
    const skin::CSkinForm& form = *dialog.Form(i);
    if (request.step >= 0 && form.GetNum() != request.step) continue;
    std::vector<int> sizes = request.size >= 0 ? std::vector<int>{request.size} : DistinctSizes(form);
    for (int size : sizes) {
      const std::wstring path = OutputPath(request, theme, form.GetNum(), size);
      failures += dialog.ShowStep(form.GetNum(), size) && Capture(dialog, path) ? 0 : 1;
    }
  }
  return failures;
}

// Writes the pictures of one theme; the number of failures.
int ShootTheme(logic::LaunchContext& context, skin::CLanguages& languages, const Request& request,
               const std::string& theme) {
  if (!LoadTheme(context.config, theme)) {
    std::fwprintf(stderr, L"ThemeShot: no theme %hs\n", theme.c_str());
    return 1;
  }
  skin::CPrivateFonts fonts;
  if (fonts.UnpackFonts(context.config.Archive(), core::ArchivePrefix(), nullptr))
    fonts.InitFonts(nullptr);
  skin::CDialog dialog;
  dialog.SetTitle(L"Launcher");
  if (!dialog.CreateEmpty(::GetModuleHandleW(nullptr), context.config.ThemeRoot())) {
    std::fwprintf(stderr, L"ThemeShot: theme %hs failed with code %d\n", theme.c_str(),
                  static_cast<int>(dialog.ThemeFailure()));
    return 1;
  }
  int failures = 0;
  {
    // The page texts and their tooltip go before the dialog.
    screenshot::CSamplePages pages(context, dialog, languages);
    pages.Fill();
    if (request.step != kBoxesOnly) failures = ShootSteps(dialog, request, theme);
    if (request.step < 0) failures += ShootBoxes(dialog, pages, request, theme);
  }
  dialog.Destroy();
  fonts.UninitFonts(nullptr);
  fonts.DeleteFontFolder(nullptr);
  return failures;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  Request request;
  if (!ParseArguments(argc, argv, &request)) {
    std::fwprintf(stderr,
                  L"usage: ThemeShot.exe <output folder> <language> [theme [step [size]]]\n"
                  L"       ThemeShot.exe <output folder> <language> theme box [name]\n");
    return 2;
  }
  // A first installation, whose pages show every choice.
  logic::LaunchContext context;
  context.runMode.mode = core::rmInstall;
  skin::CLanguages languages;
  if (!context.config.LoadLauncherConfig() ||
      !UseLanguage(context.config, request.language, &languages)) {
    std::fwprintf(stderr, L"ThemeShot: no configuration or no language %hs\n",
                  request.language.c_str());
    return 2;
  }
  ::CreateDirectoryW(request.folder.c_str(), nullptr);
  int failures = 0;
  const std::vector<std::string> themes =
      request.theme.empty() ? ThemeNames(context.config) : std::vector<std::string>{request.theme};
  for (const std::string& theme : themes) failures += ShootTheme(context, languages, request, theme);
  languages.Release();
  return failures ? 1 : 0;
}
