// The shipped themes as the launcher finds them: the embedded archive of
// the test executable (linked with the launcher's resources), one theme
// chosen by name, parsed, and dialogs made from it.
#pragma once

#include <windows.h>

#include <string>

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include "core/config/launcher_config.h"
#include "skin/form/skin_dialog.h"

namespace test {

class ShippedTheme {
 public:
  // Opens the embedded archive and parses skins\<name>\config.xml, which
  // becomes the archive prefix of every picture lookup; languagePrefix is
  // the picture language prefix ("de_" for German pictures). False when any
  // step fails.
  bool Load(const std::string& name, const std::string& languagePrefix = "");
  const tinyxml2::XMLElement* Root() const { return document_.RootElement(); }
  core::CLauncherConfig& Config() { return config_; }

 private:
  core::CLauncherConfig config_;
  tinyxml2::XMLDocument document_;
};

}  // namespace test
