// The launcher's configuration: the "config.xml" of the archive in the
// executable's resources, the theme it names, the distributor slots and the
// launcher's registry values.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "core/archive/archive_helper_rar.h"

namespace core {

// The resource that holds the embedded archive.
const wchar_t kArchiveResourceType[] = L"ZIP";
const WORD kArchiveResourceId = 130;

// Every later lookup of a theme file puts this before the file's name: the
// theme's folder in the archive and a backslash.
const std::string& ArchivePrefix();
void SetArchivePrefix(const std::string& prefix);

// The switches of the installer from the launcher's "config.xml".
struct InstallerSwitches {
  bool skipIconsPage = false;
  bool automaticInstall = false;
  std::string promoUrl;  // opened during start-up when this key enabled automatic installation
  bool silentDownload = true;
  bool progressFromZero = false;
  bool iconCreateDesktop = true;
  bool iconCreatePrograms = true;
  bool iconCreateProgramsFolder = false;
  std::string taskbarCaption;
  std::string shortcutFile = "Launcher.exe";
  std::string helpLink, urlInfoAbout, urlUpdateInfo;
};

// The switches of the theme's "config.xml".
struct ThemeSwitches {
  bool backNextArrowsInText = true;
  bool pageNumeration = true;
  bool singlePageMode = false;
  int mbLineLength = 40;
};

// A renaming of an older installation listed in the configuration.
struct Migration {
  std::string shortName, fullName, regPath, iconName;
};

class CLauncherConfig {
 public:
  CLauncherConfig();
  CLauncherConfig(const CLauncherConfig&) = delete;
  CLauncherConfig& operator=(const CLauncherConfig&) = delete;

  // Opens the archive in module's resources (null: the running executable)
  // and reads it as LoadFromArchive does.
  bool LoadLauncherConfig(HMODULE module = nullptr);
  // "config.xml" of the archive: registry path, logs, theme choice. False
  // on anything missing or unparsable.
  bool LoadFromArchive();
  // The theme's "config.xml" at the archive prefix.
  bool LoadTheme();

  // The keys read during start-up; throws the text of a missing required
  // key (a const wchar_t*). automaticFromCommandLine: "/auto" was given.
  // windowsMajor/Minor: the system's version, for the shortcut defaults.
  void ReadLauncherKeys(bool automaticFromCommandLine, DWORD windowsMajor, DWORD windowsMinor);
  // common/migrations: its first "migration" child and every element after
  // it, each with the texts of shortName, fullName, regPath and iconName;
  // an entry without shortName, fullName or regPath is dropped. False when
  // the configuration has no common/migrations (the list is then empty).
  bool LoadMigrations();
  // The theme's switches; throws "theme: config/common" without them.
  void ReadThemeSwitches();
  // The distributor's server list from the SERVER_URL slot.
  void ReadServerUrls();

  // HKEY_CURRENT_USER\<regPath>\Themes "Theme", empty when not chosen.
  std::string ChosenThemeName() const;
  // TalvexDebugMode under the key above regPath: its lowest byte.
  bool ReadDebugMode() const;

  const tinyxml2::XMLElement* Root() const { return root_; }
  const tinyxml2::XMLElement* Common() const { return common_; }
  const tinyxml2::XMLElement* ThemeCommon() const;
  // The theme document's root element; null before LoadTheme.
  const tinyxml2::XMLElement* ThemeRoot() const { return themeDocument_.FirstChildElement(); }
  core::CArchiveHelperRar& Archive() { return *archive_; }
  const core::CArchiveHelperRar& Archive() const { return *archive_; }

  // Values (empty or default until read).
  std::string regPath;
  std::wstring regPathWide;  // regPath for the registry calls
  bool logLauncher = false;
  bool logHttp = false;
  bool multiRun = false;
  // common/insecureTls/@value: accept any server certificate (unknown
  // authority, wrong host name, expired), for a distributor whose servers
  // cannot present a valid one. Off unless the configuration sets it; the
  // shipped configuration does not.
  bool insecureTls = false;
  uint32_t configCrc = 0;
  std::string themePath;
  std::wstring clientWindowClass;
  std::string shortName, fullName, iconName, urlLicense = "/client/license";
  std::wstring fullNameWide;
  std::string clientProcess, clientCommand;
  // "ProcessArgs" alone, empty when not given.
  std::string clientArguments;
  std::string updatePath;
  std::vector<std::string> serverUrls;
  bool debugMode = false;
  InstallerSwitches installer;
  ThemeSwitches theme;
  std::vector<Migration> migrations;

 private:
  core::singleton_ptr<core::CArchiveHelperRar> archive_;
  tinyxml2::XMLDocument document_;
  tinyxml2::XMLDocument themeDocument_;
  const tinyxml2::XMLElement* root_ = nullptr;
  const tinyxml2::XMLElement* common_ = nullptr;
};

// The desktop shortcut is not offered by default on Windows 8 and 8.1
// unless the installation runs unattended.
bool DesktopIconDefault(bool configured, bool automaticInstall, DWORD major, DWORD minor);

// The registry key that holds the debug switch: regPath up to its last
// backslash, or all of it when it has none or only a leading one.
std::wstring DebugSwitchKey(const std::wstring& regPath);

}  // namespace core
