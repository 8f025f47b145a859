/*
 * Fills CLauncherConfig from the archive embedded as a resource. LoadLauncherConfig opens the
 * archive, LoadFromArchive parses its config.xml and picks the theme folder, LoadTheme parses that
 * theme's config.xml, and the Read methods copy keys into the public fields. root_ and common_
 * point into document_, so the Read methods that use them need a successful LoadFromArchive first,
 * and ReadThemeSwitches needs LoadTheme. The archive prefix is one process-wide string kept in a
 * function-local static.
 */
#include "core/config/launcher_config.h"

#include "core/config/config_query.h"
#include "core/config/slots.h"
#include "core/crc32.h"
#include "core/registry.h"
#include "core/startup_times.h"
#include "core/text.h"

namespace core {
namespace {

std::string& PrefixStorage() {
  // Built on first use and shared by every CLauncherConfig, so the last SetArchivePrefix call
  // applies to all later lookups.
  static std::string prefix;
  return prefix;
}

// Parses bytes as an XML document; an empty file is an error too.
bool Parse(tinyxml2::XMLDocument& document, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return false;
  return document.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) ==
         tinyxml2::XML_SUCCESS;
}

// The text of a required key, or the thrown text of its absence.
std::string Required(const tinyxml2::XMLElement* start, const char* path, const wchar_t* error) {
  std::string value;
  // The pointer to the message is what is thrown; ReadLauncherKeys lets it propagate to its
  // caller.
  if (!QueryText(start, path, &value)) throw error;
  return value;
}

}  // namespace

const std::string& ArchivePrefix() { return PrefixStorage(); }
void SetArchivePrefix(const std::string& prefix) { PrefixStorage() = prefix; }

bool DesktopIconDefault(bool configured, bool automaticInstall, DWORD major, DWORD minor) {
  // Example: major 6, minor 2, not automatic gives false whatever the configuration says; an
  // automatic installation always keeps the configured value.
  if (!automaticInstall && major > 5 && minor > 1) return false;
  return configured;
}

std::wstring DebugSwitchKey(const std::wstring& regPath) {
  const size_t slash = regPath.rfind(L'\\');
  // A backslash at position 0 would leave an empty key, so such a path is used whole; "A\B\C"
  // gives "A\B".
  if (slash == std::wstring::npos || slash == 0) return regPath;
  return regPath.substr(0, slash);
}

CLauncherConfig::CLauncherConfig() = default;

bool CLauncherConfig::LoadLauncherConfig(HMODULE module) {
  HRSRC info = ::FindResourceW(module, MAKEINTRESOURCEW(kArchiveResourceId), kArchiveResourceType);
  HGLOBAL loaded = info ? ::LoadResource(module, info) : nullptr;
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  const DWORD size = info ? ::SizeofResource(module, info) : 0;
  if (!bytes || !size || !archive_) return false;
  if (!archive_->Load(bytes, size)) return false;
  MarkStartupStage(L"embedded archive");
  return LoadFromArchive();
}

bool CLauncherConfig::LoadFromArchive() {
  // Cleared first so that a failed load never leaves pointers into a document that is being parsed
  // again.
  root_ = common_ = nullptr;
  std::vector<uint8_t> config;
  if (!archive_ || !archive_->GetFile("config.xml", config)) return false;
  // The checksum is over the raw bytes and taken before parsing, so it is set even when the XML
  // then fails to parse.
  configCrc = Crc32(config.data(), config.size());
  if (!Parse(document_, config)) return false;
  root_ = document_.FirstChildElement();
  common_ = root_ ? root_->FirstChildElement("common") : nullptr;
  if (!common_) return false;

  // regPathWide must be set here because ChosenThemeName below builds its registry key from it.
  if (!QueryText(common_, "regPath/text()", &regPath)) return false;
  regPathWide = Utf8ToWide(regPath);
  logLauncher = BoolOr(common_, "log/logLauncher/@enable", false);
  logHttp = BoolOr(common_, "log/logHTTP/@enable", false);
  multiRun = BoolOr(common_, "multiRun/@value", false);
  insecureTls = BoolOr(common_, "insecureTls/@value", false);

  // The theme: the first listed, or the one the player chose by name.
  const std::string chosen = ChosenThemeName();
  themePath.clear();
  bool first = true;
  const tinyxml2::XMLElement* themes = root_->FirstChildElement("themes");
  // The first theme's path is the fallback; a theme whose name matches the chosen one replaces it
  // and ends the loop, though a match without a path keeps the fallback. With no themes or no path
  // the load fails.
  for (const tinyxml2::XMLElement* theme = themes ? themes->FirstChildElement("theme") : nullptr;
       theme; theme = theme->NextSiblingElement("theme")) {
    const char* path = theme->Attribute("path");
    const char* name = theme->Attribute("name");
    if (first && path) themePath = path;
    first = false;
    if (!chosen.empty() && chosen == (name ? name : "")) {
      if (path) themePath = path;
      break;
    }
  }
  if (themePath.empty()) return false;
  SetArchivePrefix(themePath + "\\");
  return true;
}

bool CLauncherConfig::LoadTheme() {
  std::vector<uint8_t> bytes;
  return archive_ && archive_->GetFile(ArchivePrefix() + "config.xml", bytes) &&
         Parse(themeDocument_, bytes);
}

const tinyxml2::XMLElement* CLauncherConfig::ThemeCommon() const {
  const tinyxml2::XMLElement* root = themeDocument_.FirstChildElement();
  return root ? root->FirstChildElement("common") : nullptr;
}

std::string CLauncherConfig::ChosenThemeName() const {
  CRegKey key;
  std::wstring name;
  if (!key.Open(HKEY_CURRENT_USER, regPathWide + L"\\Themes") ||
      !key.ReadString(L"Theme", &name, 50))
    return std::string();
  return WideToUtf8(name);
}

bool CLauncherConfig::ReadDebugMode() const {
  CRegKey key;
  DWORD value = 0;
  // Only the low byte counts: a stored 0x100 reads as off, 0x101 as on.
  return key.Open(HKEY_CURRENT_USER, DebugSwitchKey(regPathWide)) &&
         key.ReadDword(L"TalvexDebugMode", &value) && (value & 0xFF) != 0;
}

void CLauncherConfig::ReadLauncherKeys(bool automaticFromCommandLine, DWORD windowsMajor,
                                       DWORD windowsMinor) {
  debugMode = ReadDebugMode();
  // root_ is dereferenced below, so this needs a successful LoadFromArchive; a missing required
  // key throws with the fields before it already set and the rest unchanged.
  clientWindowClass = AnsiToWide(
      Required(root_, "launch/WindowClassName/text()", L"Unable to load window class name"));
  shortName = Required(common_, "shortName/text()", L"Unable to load short clone name");
  fullName = Required(common_, "fullName/text()", L"Unable to load full clone name");
  fullNameWide = Utf8ToWide(fullName);
  // Optional keys: QueryText leaves the field as it was, so urlLicense keeps its default when the
  // key is absent.
  QueryText(common_, "iconName/text()", &iconName);
  QueryText(common_, "urlLicense/text()", &urlLicense);

  const tinyxml2::XMLElement* launch = root_->FirstChildElement("launch");
  if (!launch) throw L"config/launch";
  if (!QueryText(launch, "Process/text()", &clientProcess) || clientProcess.empty())
    throw L"Unable load client file name";
  LoadMigrations();
  clientArguments.clear();
  QueryText(launch, "ProcessArgs/text()", &clientArguments);
  // Process "game.exe" with ProcessArgs "-w" gives "game.exe -w"; without arguments no trailing
  // blank is added.
  clientCommand =
      clientArguments.empty() ? clientProcess : clientProcess + " " + clientArguments;

  InstallerSwitches& s = installer;
  s.skipIconsPage = BoolOr(common_, "skipIconsPage/@value", false);
  s.automaticInstall = automaticFromCommandLine;
  // The configuration's automatic mode and its promo URL are read only when the command line did
  // not already ask for automatic installation, so in that case promoUrl is never read.
  if (!automaticFromCommandLine &&
      BoolOr(common_, "automaticInstallMode/@enable", false)) {
    s.automaticInstall = true;
    QueryText(common_, "automaticInstallMode/@promoURL", &s.promoUrl);
  }
  s.silentDownload = BoolOr(common_, "silentDownload/@value", true);
  s.progressFromZero = BoolOr(common_, "progressFromZero/@value", false);
  s.iconCreateDesktop = DesktopIconDefault(BoolOr(common_, "iconCreateDesctop/@value", true),
                                           s.automaticInstall, windowsMajor, windowsMinor);
  s.iconCreatePrograms = BoolOr(common_, "iconCreatePrograms/@value", true);
  // Defaults to the final automaticInstall value, so this must follow the lines that settle it.
  s.iconCreateProgramsFolder =
      BoolOr(common_, "iconCreateProgramsFolder/@value", s.automaticInstall);
  s.taskbarCaption = TextOr(root_, "common/taskbarCaption/text()", "");
  s.shortcutFile = TextOr(root_, "common/shortcut/@file", "Launcher.exe");
  // The test is for ".exe" anywhere in the name: "Play" becomes "Play.exe".
  if (s.shortcutFile.find(".exe") == std::string::npos) s.shortcutFile += ".exe";
  s.helpLink = TextOr(common_, "uninstall/@HelpLink", "");
  s.urlInfoAbout = TextOr(common_, "uninstall/@URLInfoAbout", "");
  s.urlUpdateInfo = TextOr(common_, "uninstall/@URLUpdateInfo", "");

  // A distributor value in the slot wins; the configuration's urlUpdate is read only when the slot
  // is empty.
  updatePath = SlotValue(UPDATE_PATH);
  if (updatePath.empty()) QueryText(common_, "urlUpdate/text()", &updatePath);
}

bool CLauncherConfig::LoadMigrations() {
  migrations.clear();
  const tinyxml2::XMLElement* list = QueryElement(root_, "common/migrations");
  if (!list) return false;
  for (const tinyxml2::XMLElement* m = list->FirstChildElement("migration"); m;
       m = m->NextSiblingElement()) {
    Migration migration;
    if (QueryText(m, "shortName/text()", &migration.shortName) &&
        QueryText(m, "fullName/text()", &migration.fullName) &&
        QueryText(m, "regPath/text()", &migration.regPath)) {
      QueryText(m, "iconName/text()", &migration.iconName);
      migrations.push_back(migration);
    }
  }
  return true;
}

void CLauncherConfig::ReadThemeSwitches() {
  // Reads from themeDocument_, so LoadTheme must have succeeded for these values to come from the
  // theme.
  const tinyxml2::XMLElement* common = ThemeCommon();
  if (!common) throw L"theme: config/common";
  theme.backNextArrowsInText = BoolOr(common, "backNextArrowsInText/@value", true);
  theme.pageNumeration = BoolOr(common, "pageNumeration/@value", true);
  theme.singlePageMode = BoolOr(common, "singlePageMode/@value", false);
  theme.mbLineLength = IntOr(common, "MBLineLength/@value", 40);
}

void CLauncherConfig::ReadServerUrls() {
  const SlotInfo& slot = GetSlotInfo(SERVER_URL);
  uint32_t size = 0;
  const uint8_t* bytes = ReadSlot(slot.typeName, slot.id, &size);
  serverUrls = SlotValueList(bytes, size, SlotMarker(SERVER_URL));
}

}  // namespace core
