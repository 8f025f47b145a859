/*
 * Loads one shipped theme: the launcher config and its archive, the archive and picture language
 * prefixes, then the theme's config.xml parsed with tinyxml2.
 */
#include "skin/form/shipped_theme.h"

#include <vector>

#include "skin/localisation/current_language.h"

namespace test {

bool ShippedTheme::Load(const std::string& name, const std::string& languagePrefix) {
  if (!config_.LoadLauncherConfig()) return false;
  // This prefix must be set before the config.xml lookup below, because that path is built from
  // it.
  core::SetArchivePrefix("skins\\" + name + "\\");
  skin::SetImageLanguagePrefix(languagePrefix);
  std::vector<uint8_t> bytes;
  if (!config_.Archive().GetFile(core::ArchivePrefix() + "config.xml", bytes)) return false;
  return document_.Parse(reinterpret_cast<const char*>(bytes.data()), bytes.size()) ==
         tinyxml2::XML_SUCCESS;
}

}  // namespace test
