/*
 * Builds the small themes that the form tests use: one-colour PNGs with transparent rounded
 * corners, theme text wrapped in config, common and forms elements, and string tables. All files
 * go into one archive store that lives for the whole run, so a file put by one test stays readable
 * by later ones. ThemeDialog keeps the parsed document next to its dialog, and Create hands the
 * dialog the parsed root, so Parse comes first. StringTableGuard installs its table as the process
 * table for as long as it lives.
 */
#include "skin/form/theme_fixture.h"

#include "core/config/launcher_config.h"
#include "skin/localisation/current_language.h"
#include "skin/localisation/localisation_fixture.h"
#include "support/png_writer.h"

namespace test {
namespace {

// Clamps the point into the rectangle inset by radius and measures the distance to that clamped
// centre, so away from the corners dx and dy are zero. Example: width 10, radius 3, point (9, 0):
// cx = 10 - 3 - 1 = 6 and cy = 3, giving dx = 3 and dy = -3; 18 > 9, so the point is outside.
bool InsideRounded(int x, int y, int width, int height, int radius) {
  const int cx = x < radius ? radius : (x >= width - radius ? width - radius - 1 : x);
  const int cy = y < radius ? radius : (y >= height - radius ? height - radius - 1 : y);
  const int dx = x - cx, dy = y - cy;
  return dx * dx + dy * dy <= radius * radius;
}

// The process's archive store, held for the whole test run: the store lives
// only while someone holds it.
core::CArchiveHelperRar& TestArchive() {
  static core::singleton_ptr<core::CArchiveHelperRar> archive;
  return *archive;
}

}  // namespace

std::string RoundedPng(int width, int height, int radius, uint32_t rgb) {
  std::vector<uint8_t> rgba;
  rgba.reserve(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Red, green and blue are taken from 0xRRGGBB in that order, and the fourth byte is the
      // alpha.
      rgba.push_back(static_cast<uint8_t>(rgb >> 16));
      rgba.push_back(static_cast<uint8_t>(rgb >> 8));
      rgba.push_back(static_cast<uint8_t>(rgb));
      rgba.push_back(InsideRounded(x, y, width, height, radius) ? 255 : 0);
    }
  }
  return RgbaPng(width, height, rgba);
}

void PutThemeFile(const std::string& name, const std::string& bytes) {
  // The prefix is set again after each put, so later lookups by bare name resolve inside the test
  // theme folder.
  TestArchive().Put(kTestThemePrefix + name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  core::SetArchivePrefix(kTestThemePrefix);
}

bool ThemeDialog::Parse(const std::string& text) {
  return document_.Parse(text.c_str(), text.size()) == tinyxml2::XML_SUCCESS;
}

bool ThemeDialog::Create() {
  return dialog_.CreateEmpty(::GetModuleHandleW(nullptr), document_.RootElement());
}

std::string ThemeText(const std::string& region, const std::string& forms,
                      const std::string& commonExtra) {
  return "<config><common>" + region + commonExtra + "</common><forms>" + forms +
         "</forms></config>";
}

namespace {

// Adds a table of numbered texts with text at index.
void AddTable(skin::CLauncherLangTable& table, const std::string& code, int index,
              const std::string& text) {
  // The table holds 120 numbered texts, so index must be below 120.
  std::vector<std::string> texts = NumberedTexts(120, code);
  texts[index] = text;
  const std::string file = "test_strings_" + code + ".lso";
  TestArchive().Put(file, LsoBytes(texts));
  // AddLanguage reads the .lso file that was just put into the store.
  table.AddLanguage(TestArchive(), file, code, code, "", 0);
}

}  // namespace

StringTableGuard::StringTableGuard(int index, const std::string& text) {
  AddTable(table_, "en", index, text);
  skin::SetProcessLangTable(&table_);
}

StringTableGuard::StringTableGuard(int index, const std::string& text,
                                   const std::string& translation)
    : StringTableGuard(index, text) {
  AddTable(table_, "de", index, translation);
  // The delegating constructor has already added "en" as entry 0, so entry 1 is the "de" table.
  table_.SetCurrentLanguage(1);
}

// The process pointer is cleared before table_ is destroyed.
StringTableGuard::~StringTableGuard() { skin::SetProcessLangTable(nullptr); }

}  // namespace test
