// ThemeShot.exe: screenshots of the skinned dialog as the launcher builds it
// from its embedded archive: a chosen theme, step and language, shown on the
// display (the virtual one under Wine) and captured from the screen into a
// PNG that keeps the window's shape (transparent outside its region).
//
//   ThemeShot.exe <output folder> <language> [theme [step [size index]]]
//
// Without a theme every theme of the configuration is written; without a
// step every step, in each of its different sizes. Files are named
// <theme>_step<NN>[_size<k>]_<language>.png. Exit code 0 when every picture
// was written, 1 when one failed, 2 for bad usage.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/config/launcher_config.h"
#include "core/text.h"
#include "skin/form/skin_dialog.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/launcher_lang_table.h"
#include "skin/localisation/private_fonts.h"
#include "tools/screenshot/screen_capture.h"

namespace {

struct Request {
  std::wstring folder;
  std::string language;
  std::string theme;  // empty: every theme
  int step = -1;      // -1: every step
  int size = -1;      // -1: every different size
};

bool ParseArguments(int argc, wchar_t** argv, Request* request) {
  if (argc < 3 || argc > 6) return false;
  request->folder = argv[1];
  request->language = core::WideToUtf8(argv[2]);
  if (argc > 3) request->theme = core::WideToUtf8(argv[3]);
  if (argc > 4) request->step = _wtoi(argv[4]);
  if (argc > 5) request->size = _wtoi(argv[5]);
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

// The string table and the picture prefix of language; false when the
// archive has no table for it.
bool UseLanguage(const core::CLauncherConfig& config, const std::string& language,
                 skin::CLauncherLangTable* table) {
  if (!table->AddLanguage(config.Archive(), language + ".lso", language, language, "", 0))
    return false;
  skin::SetProcessLangTable(table);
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

// Writes the pictures of one theme; the number of failures.
int ShootTheme(core::CLauncherConfig& config, const Request& request, const std::string& theme) {
  core::SetArchivePrefix("skins\\" + theme + "\\");
  std::vector<uint8_t> bytes;
  tinyxml2::XMLDocument document;
  if (!config.Archive().GetFile(core::ArchivePrefix() + "config.xml", bytes) ||
      document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) !=
          tinyxml2::XML_SUCCESS) {
    std::fwprintf(stderr, L"ThemeShot: no theme %hs\n", theme.c_str());
    return 1;
  }
  skin::CPrivateFonts fonts;
  if (fonts.UnpackFonts(config.Archive(), core::ArchivePrefix(), nullptr)) fonts.InitFonts(nullptr);
  skin::CDialog dialog;
  dialog.SetTitle(L"Launcher");
  if (!dialog.CreateEmpty(::GetModuleHandleW(nullptr), document.RootElement())) {
    std::fwprintf(stderr, L"ThemeShot: theme %hs failed with code %d\n", theme.c_str(),
                  static_cast<int>(dialog.ThemeFailure()));
    return 1;
  }
  int failures = 0;
  for (size_t i = 0; i < dialog.FormCount(); ++i) {
    const skin::CSkinForm& form = *dialog.Form(i);
    if (request.step >= 0 && form.GetNum() != request.step) continue;
    std::vector<int> sizes = request.size >= 0 ? std::vector<int>{request.size} : DistinctSizes(form);
    for (int size : sizes) {
      const std::wstring path = OutputPath(request, theme, form.GetNum(), size);
      const bool written = dialog.ShowStep(form.GetNum(), size) &&
                           screenshot::CaptureWindow(dialog.Window(), path);
      std::fwprintf(written ? stdout : stderr, L"%ls %ls\n", written ? L"wrote" : L"failed",
                    path.c_str());
      failures += written ? 0 : 1;
    }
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
    std::fwprintf(stderr, L"usage: ThemeShot.exe <output folder> <language> [theme [step [size]]]\n");
    return 2;
  }
  core::CLauncherConfig config;
  skin::CLauncherLangTable table;
  if (!config.LoadLauncherConfig() || !UseLanguage(config, request.language, &table)) {
    std::fwprintf(stderr, L"ThemeShot: no configuration or no language %hs\n",
                  request.language.c_str());
    return 2;
  }
  ::CreateDirectoryW(request.folder.c_str(), nullptr);
  int failures = 0;
  const std::vector<std::string> themes =
      request.theme.empty() ? ThemeNames(config) : std::vector<std::string>{request.theme};
  for (const std::string& theme : themes) failures += ShootTheme(config, request, theme);
  skin::SetProcessLangTable(nullptr);
  return failures ? 1 : 0;
}
