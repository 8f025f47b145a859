#include "skin/images/picture_cache.h"

#include <gtest/gtest.h>

#include "core/archive/archive_helper_rar.h"
#include "core/config/launcher_config.h"
#include "skin/controls/control_pictures.h"
#include "skin/images/image_test_support.h"
#include "skin/images/skin_image.h"
#include "skin/localisation/current_language.h"
#include "support/png_writer.h"

namespace {

using test::Argb;

const char kPrefix[] = "skins\\cache test\\";

std::string OnePixel(uint32_t rgba) { return test::RgbaPng(1, 1, test::RgbaBytes({rgba})); }

// Pictures in the process's archive under a theme folder of their own, with
// no language prefix; the old prefixes come back afterwards.
class PictureCacheTest : public ::testing::Test {
 protected:
  PictureCacheTest() : oldPrefix_(core::ArchivePrefix()), oldLanguage_(skin::ImageLanguagePrefix()) {
    core::SetArchivePrefix(kPrefix);
    skin::SetImageLanguagePrefix("");
  }
  ~PictureCacheTest() override {
    core::SetArchivePrefix(oldPrefix_);
    skin::SetImageLanguagePrefix(oldLanguage_);
  }
  void Put(const std::string& name, const std::string& bytes) {
    archive_->Put(kPrefix + name, test::Bytes(bytes));
  }
  tinyxml2::XMLElement* Parse(const char* xml) {
    document_.Parse(xml);
    return document_.RootElement();
  }

  core::singleton_ptr<core::CArchiveHelperRar> archive_;
  tinyxml2::XMLDocument document_;

 private:
  std::string oldPrefix_, oldLanguage_;
};

// The second load of a name under a cache takes what the first left: the
// file changed in between does not show until the cache is gone. Every
// slot owns a bitmap of its own.
TEST_F(PictureCacheTest, APictureIsDecodedOnceWhileTheCacheLivesAndEachSlotOwnsACopy) {
  Put("bg.png", OnePixel(0xFF0000FF));
  tinyxml2::XMLElement* step = Parse("<step img='bg.png'/>");
  core::CScopedBitmap first, second, after;
  {
    skin::CPictureCache cache;
    ASSERT_TRUE(skin::LoadSkinImage(step, "img", first));
    Put("bg.png", OnePixel(0x00FF00FF));
    ASSERT_TRUE(skin::LoadSkinImage(step, "img", second));
  }
  ASSERT_TRUE(skin::LoadSkinImage(step, "img", after));
  EXPECT_NE(first.Get(), second.Get());
  EXPECT_EQ(test::PixelsOf(first.Get()), std::vector<uint32_t>{Argb(255, 255, 0, 0)});
  EXPECT_EQ(test::PixelsOf(second.Get()), test::PixelsOf(first.Get()));
  EXPECT_EQ(test::PixelsOf(after.Get()), std::vector<uint32_t>{Argb(255, 0, 255, 0)});
}

// Whatever a load ends in, a load served by the cache ends the same: the
// result, and the slot emptied, filled or left as it was.
TEST_F(PictureCacheTest, EveryOutcomeRepeatsFromTheCache) {
  Put("red.png", OnePixel(0xC86400FF));
  Put("mask.png", OnePixel(0x000080FF));
  Put("bad.png", "not a picture");
  const struct {
    const char* element;
    bool loaded;
    std::vector<uint32_t> pixels;  // empty: no picture in the slot
    bool untouched;                // the slot keeps what it held
  } cases[] = {
      {"<c img='red.png'/>", true, {Argb(255, 200, 100, 0)}, false},
      {"<c img='red.png' img_a='mask.png'/>", true, {Argb(128, 100, 50, 0)}, false},
      {"<c img='red.png' img_a='gone.png'/>", false, {Argb(255, 200, 100, 0)}, false},
      {"<c img='bad.png'/>", false, {}, false},
      {"<c img='gone.png'/>", false, {Argb(255, 1, 1, 1)}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    tinyxml2::XMLElement* element = Parse(c.element);
    skin::CPictureCache cache;
    for (int load = 0; load < 2; ++load) {
      core::CScopedBitmap slot = test::BitmapOf(1, 1, {Argb(255, 1, 1, 1)});
      const HBITMAP before = slot.Get();
      EXPECT_EQ(c.loaded, skin::LoadSkinImage(element, "img", slot)) << "load " << load;
      EXPECT_EQ(c.pixels, test::PixelsOf(slot.Get())) << "load " << load;
      EXPECT_EQ(c.untouched, slot.Get() == before) << "load " << load;
    }
  }
}

// Two controls of one profile share its texture: it is cut once, and each
// gets the same sprites as bitmaps of its own.
TEST_F(PictureCacheTest, ATextureIsCutOnceAndEveryControlGetsItsOwnSprites) {
  const uint32_t background = 0xFAFAFAFF;
  Put("tex.png", test::RgbaPng(4, 1, test::RgbaBytes({background, 0xFF0000FF, background,
                                                      0x00FF00FF})));
  tinyxml2::XMLElement* root =
      Parse("<t><profiles><p texture='tex.png'/></profiles><button profile='p'/></t>");
  const skin::CThemeAttributes attributes(root->FirstChildElement("button"),
                                          root->FirstChildElement("profiles"));
  skin::SpriteList first, second;
  {
    skin::CPictureCache cache;
    ASSERT_TRUE(skin::LoadControlTexture(attributes, "texture", first));
    Put("tex.png", OnePixel(0x0000FFFF));
    ASSERT_TRUE(skin::LoadControlTexture(attributes, "texture", second));
  }
  ASSERT_EQ(2u, first.size());
  ASSERT_EQ(2u, second.size());
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_NE(first[i].Get(), second[i].Get());
    EXPECT_EQ(test::PixelsOf(first[i].Get()), test::PixelsOf(second[i].Get()));
  }
  EXPECT_EQ(test::PixelsOf(first[1].Get()), std::vector<uint32_t>{Argb(255, 0, 255, 0)});
}

// Controls that render alike share one render within a cache; an empty
// key, or no cache, renders each time. Every caller owns its region.
TEST(SharedRegionOfRender, ARenderIsSharedByItsKeyWhileTheCacheLives) {
  int draws = 0;
  const auto draw = [&draws](HDC dc) {
    ++draws;
    const RECT left = {0, 0, 2, 3};
    core::CScopedBrush brush(::CreateSolidBrush(RGB(255, 0, 0)));
    ::FillRect(dc, &left, brush.Get());
  };
  const SIZE size = {4, 3};
  const auto regions = [&](const std::string& key) {
    std::vector<core::CScopedRegion> made;
    for (int i = 0; i < 2; ++i) made.push_back(skin::SharedRegionOfRender(key, size, 0, draw));
    return made;
  };
  std::vector<core::CScopedRegion> shared, unkeyed, uncached;
  {
    skin::CPictureCache cache;
    shared = regions("texture");
    EXPECT_EQ(1, draws);
    unkeyed = regions("");
    EXPECT_EQ(3, draws);
  }
  uncached = regions("texture");
  EXPECT_EQ(5, draws);
  for (const auto* pair : {&shared, &unkeyed, &uncached}) {
    ASSERT_TRUE((*pair)[0] && (*pair)[1]);
    EXPECT_NE((*pair)[0].Get(), (*pair)[1].Get());
    EXPECT_TRUE(::EqualRgn((*pair)[0].Get(), (*pair)[1].Get()));
  }
}

}  // namespace
