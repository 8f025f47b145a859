/*
 * Checks how skin pictures are loaded from element attributes. skin::LoadSkinImage reads a file
 * name from an XML attribute. It asks the lookup for the language-prefixed name under the theme
 * prefix, then for the plain name, and decodes the first file found into the slot. A second file,
 * named by the attribute name plus "_a", supplies alpha from its blue channel. CRecordingStore
 * serves as the lookup and records every requested name in order. The last test covers the short
 * overload, which takes archive prefix and language from process-wide settings.
 */
#include "skin/images/skin_image.h"

#include <gtest/gtest.h>

#include <map>

#include "core/config/launcher_config.h"
#include "skin/images/image_test_support.h"
#include "skin/localisation/current_language.h"
#include "support/png_writer.h"
#include "core/archive/archive_helper_rar.h"

namespace {

using test::Argb;

// Theme directory; every lookup name is this prefix plus the localised or plain relative name.
const char kPrefix[] = "skins\\t\\";

// A file store that remembers every name asked for.
class CRecordingStore {
 public:
  void Put(const std::string& name, const std::string& bytes) { files_[name] = test::Bytes(bytes); }
  // The lambda captures this, so the store must outlive the lookup; the name is recorded before
  // the search, so failed lookups appear in asked too.
  skin::ThemeFileLookup Lookup() {
    return [this](const std::string& name, std::vector<uint8_t>& bytes) {
      asked.push_back(name);
      auto found = files_.find(name);
      if (found == files_.end()) return false;
      bytes = found->second;
      return true;
    };
  }
  std::vector<std::string> asked;

 private:
  std::map<std::string, std::vector<uint8_t>> files_;
};

// A 1 x 1 opaque PNG of one colour.
std::string OnePixel(uint32_t rgba) { return test::RgbaPng(1, 1, test::RgbaBytes({rgba})); }

class SkinImageTest : public ::testing::Test {
 protected:
  // One empty <step/> root to which each test adds the attributes it needs.
  SkinImageTest() { document_.Parse("<step/>"); }
  tinyxml2::XMLElement* Element() { return document_.RootElement(); }
  // Defaults to the "es_" language prefix used by most tests.
  bool Load(const char* attribute, core::CScopedBitmap& slot, const std::string& language = "es_") {
    return skin::LoadSkinImage(store_.Lookup(), kPrefix, language, Element(), attribute, slot);
  }

  tinyxml2::XMLDocument document_;
  CRecordingStore store_;
};

// The prefix goes after the last backslash; an empty prefix leaves the name as it is.
TEST(LocalisedName, PrefixGoesBeforeTheFilePart) {
  EXPECT_EQ(skin::LocalisedImageName("buttons\\b.png", "es_"), "buttons\\es_b.png");
  EXPECT_EQ(skin::LocalisedImageName("b.png", "es_"), "es_b.png");
  EXPECT_EQ(skin::LocalisedImageName("a\\b\\c.png", "de_"), "a\\b\\de_c.png");
  EXPECT_EQ(skin::LocalisedImageName("b.png", ""), "b.png");
}

TEST_F(SkinImageTest, LanguageVariantIsAskedForFirstThenThePictureAsNamed) {
  struct Case {
    const char* value;
    std::vector<std::string> expected;
  };
  // With an empty store both lookups fail, so asked shows the full search order and Load returns
  // false.
  const Case cases[] = {
      {"buttons\\b.png", {"skins\\t\\buttons\\es_b.png", "skins\\t\\buttons\\b.png"}},
      {"b.png", {"skins\\t\\es_b.png", "skins\\t\\b.png"}},
  };
  for (const Case& c : cases) {
    store_.asked.clear();
    Element()->SetAttribute("img", c.value);
    core::CScopedBitmap slot;
    EXPECT_FALSE(Load("img", slot));
    EXPECT_EQ(store_.asked, c.expected) << c.value;
  }
}

TEST_F(SkinImageTest, LanguageVariantWinsWhenPresent) {
  // Plain file opaque blue, "es_" variant opaque red; the "de_" load finds no de_ file and falls
  // back to the blue plain picture in the same slot.
  store_.Put("skins\\t\\buttons\\b.png", OnePixel(0x0000FFFF));
  store_.Put("skins\\t\\buttons\\es_b.png", OnePixel(0xFF0000FF));
  Element()->SetAttribute("img", "buttons\\b.png");
  core::CScopedBitmap slot;
  ASSERT_TRUE(Load("img", slot));
  EXPECT_EQ(test::PixelsOf(slot.Get()), std::vector<uint32_t>{Argb(255, 255, 0, 0)});
  ASSERT_TRUE(Load("img", slot, "de_"));
  EXPECT_EQ(test::PixelsOf(slot.Get()), std::vector<uint32_t>{Argb(255, 0, 0, 255)});
}

TEST_F(SkinImageTest, MissingAttributeOrFileLeavesTheSlot) {
  // Prefilled so the test can tell that the handle is left alone: "absent" has no attribute,
  // "empty" has an empty value, "gone" names no stored file.
  core::CScopedBitmap slot = test::BitmapOf(1, 1, {Argb(255, 1, 1, 1)});
  const HBITMAP before = slot.Get();
  Element()->SetAttribute("empty", "");
  Element()->SetAttribute("gone", "gone.png");
  for (const char* attribute : {"absent", "empty", "gone"}) {
    EXPECT_FALSE(Load(attribute, slot)) << attribute;
    EXPECT_EQ(slot.Get(), before) << attribute;
  }
}

TEST_F(SkinImageTest, PictureThatDoesNotDecodeEmptiesTheSlot) {
  store_.Put("skins\\t\\bad.png", "not a picture");
  Element()->SetAttribute("img", "bad.png");
  core::CScopedBitmap slot = test::BitmapOf(1, 1, {Argb(255, 1, 1, 1)});
  EXPECT_FALSE(Load("img", slot));
  // Unlike a missing file, a file that fails to decode clears the slot.
  EXPECT_FALSE(slot);
}

TEST_F(SkinImageTest, MaskSetsAlphaFromItsBlueChannel) {
  // Picture R 200, G 100, B 0; mask blue is 0x80, so alpha becomes 128 and the premultiplied
  // colours are 200*128/255 ≈ 100 and 100*128/255 ≈ 50.
  store_.Put("skins\\t\\b.png", OnePixel(0xC86400FF));
  store_.Put("skins\\t\\mask.png", OnePixel(0x000080FF));
  Element()->SetAttribute("imgN", "b.png");
  Element()->SetAttribute("imgN_a", "mask.png");
  core::CScopedBitmap slot;
  EXPECT_TRUE(Load("imgN", slot));
  EXPECT_EQ(test::PixelsOf(slot.Get()), std::vector<uint32_t>{Argb(128, 100, 50, 0)});
}

TEST_F(SkinImageTest, MissingMaskKeepsTheUnmaskedPictureButFails) {
  store_.Put("skins\\t\\b.png", OnePixel(0xC86400FF));
  Element()->SetAttribute("img", "b.png");
  Element()->SetAttribute("img_a", "missing_mask.png");
  core::CScopedBitmap slot;
  // The call fails, yet the picture stays loaded, opaque and unmasked.
  EXPECT_FALSE(Load("img", slot));
  ASSERT_TRUE(slot);
  EXPECT_EQ(test::PixelsOf(slot.Get()), std::vector<uint32_t>{Argb(255, 200, 100, 0)});
}

TEST_F(SkinImageTest, MaskOfAnotherSizeFailsAndKeepsThePicture) {
  store_.Put("skins\\t\\b.png", OnePixel(0xC86400FF));
  // A 2 x 1 mask against the 1 x 1 picture: the size check fails and the unmasked picture is kept.
  store_.Put("skins\\t\\wide.png", test::RgbaPng(2, 1, test::RgbaBytes({0x000080FF, 0x000080FF})));
  Element()->SetAttribute("img", "b.png");
  Element()->SetAttribute("img_a", "wide.png");
  core::CScopedBitmap slot;
  EXPECT_FALSE(Load("img", slot));
  EXPECT_EQ(test::PixelsOf(slot.Get()), std::vector<uint32_t>{Argb(255, 200, 100, 0)});
}

// The short form reads the process's archive with its archive prefix and
// the current language's prefix.
TEST(SkinImageProcess, ShortFormUsesTheEmbeddedArchiveAndLanguage) {
  core::singleton_ptr<core::CArchiveHelperRar> archive;
  // Process-wide prefix and language are saved here and put back at the end, so later tests see
  // them unchanged.
  const std::string oldPrefix = core::ArchivePrefix();
  const std::string oldLanguage = skin::ImageLanguagePrefix();
  core::SetArchivePrefix("skins\\process test\\");
  skin::SetImageLanguagePrefix("de_");
  // Both names go into the singleton archive; with language "de_" the green de_header.png wins
  // over the blue plain one.
  archive->Put("skins\\process test\\header.png", test::Bytes(OnePixel(0x0000FFFF)));
  archive->Put("skins\\process test\\de_header.png", test::Bytes(OnePixel(0x00FF00FF)));
  tinyxml2::XMLDocument document;
  document.Parse("<step img='header.png'/>");
  core::CScopedBitmap slot;
  EXPECT_TRUE(skin::LoadSkinImage(document.RootElement(), "img", slot));
  EXPECT_EQ(test::PixelsOf(slot.Get()), std::vector<uint32_t>{Argb(255, 0, 255, 0)});
  core::SetArchivePrefix(oldPrefix);
  skin::SetImageLanguagePrefix(oldLanguage);
}

}  // namespace
