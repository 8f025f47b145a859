// A CUrlSelector with its log in a string and "CUD.dat" in a fresh folder,
// initialised from a configuration text.
#pragma once

#include <string>

#include <tinyxml2.h>

#include "download/url_selector.h"
#include "support/temp_folder.h"

namespace test {

extern const char kCudKey[];

// "ClientUpdateData" with face "talvex" and the given children of Face, then
// the given elements after it (ReplaceURLs).
std::string ConfigCud(const std::string& faceChildren, const std::string& after = "");

class SelectorFixture {
 public:
  SelectorFixture();
  SelectorFixture(const SelectorFixture&) = delete;
  SelectorFixture& operator=(const SelectorFixture&) = delete;

  // Initialises selector from config (a "ClientUpdateData" text) with the
  // file in folder; slotUrls replace the configuration's list when given.
  bool Init(const std::string& config, bool debug = false, const download::UrlList* slotUrls = nullptr);
  // Writes "CUD.dat" as plain text.
  bool WriteCud(const std::string& text) const;
  std::wstring CudPath() const { return folder / L"CUD.dat"; }
  // The log lines since the last call.
  std::string TakeLog();

  TempFolder folder;
  download::CUrlSelector selector;
  std::string log;

 private:
  static void Collect(void* fixture, const std::string& text, bool endOfLine);
  tinyxml2::XMLDocument config_;
};

}  // namespace test
