#include "skin/images/sprites.h"

#include <gtest/gtest.h>

#include "skin/images/image_test_support.h"

namespace {

using test::Argb;

const uint32_t kBackground = Argb(255, 250, 150, 250);

// A texture drawn as text: '.' is background, letters are colours of their
// own (each letter one colour), so a test reads like the picture.
struct Texture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bytes;  // B, G, R, A
};

uint32_t ColourOf(char letter) {
  return letter == '.' ? kBackground : Argb(255, static_cast<uint8_t>(letter), 10, 20);
}

Texture Draw(const std::vector<std::string>& rows) {
  Texture texture;
  texture.height = static_cast<int>(rows.size());
  texture.width = static_cast<int>(rows[0].size());
  for (const std::string& row : rows) {
    for (char letter : row) {
      const uint32_t argb = ColourOf(letter);
      for (int c = 0; c < 4; ++c) texture.bytes.push_back(static_cast<uint8_t>(argb >> (8 * c)));
    }
  }
  return texture;
}

bool Cut(const Texture& texture, skin::SpriteList& sprites) {
  return skin::CutSprites(texture.bytes.data(), texture.width, texture.height, texture.width * 4,
                          sprites);
}

// The first colour of a sprite that is not transparent: which letter it is.
char LetterOf(HBITMAP sprite) {
  for (uint32_t pixel : test::PixelsOf(sprite)) {
    if (pixel) return static_cast<char>((pixel >> 16) & 0xFF);
  }
  return '?';
}

std::string Letters(const skin::SpriteList& sprites) {
  std::string letters;
  for (const auto& sprite : sprites) letters += LetterOf(sprite.Get());
  return letters;
}

TEST(CutSprites, FourStackedStatesComeOutTopToBottom) {
  skin::SpriteList sprites;
  ASSERT_TRUE(Cut(Draw({"......",
                        ".aaaa.",
                        ".aaaa.",
                        "......",
                        ".bbbb.",
                        ".bbbb.",
                        "......",
                        ".cccc.",
                        ".cccc.",
                        "......",
                        ".dddd.",
                        ".dddd."}),
                  sprites));
  EXPECT_EQ(Letters(sprites), "abcd");
  for (const auto& sprite : sprites) EXPECT_EQ(test::SizeOf(sprite.Get()), std::make_pair(4, 2));
}

TEST(CutSprites, SpritesComeOutInTheOrderOfTheirFirstPixel) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::string letters;
  };
  const Case cases[] = {
      {"side by side: left first", {".......", ".ll.rr.", ".ll.rr.", "......."}, "lr"},
      // r starts higher than l although l reaches further left and down.
      {"first pixel decides", {"....rr", ".l..rr", "ll....", "ll...."}, "rl"},
      {"diagonal neighbours are apart", {"...", ".a.", "..b"}, "ab"},
  };
  for (const Case& c : cases) {
    skin::SpriteList sprites;
    ASSERT_TRUE(Cut(Draw(c.rows), sprites)) << c.name;
    EXPECT_EQ(Letters(sprites), c.letters) << c.name;
  }
}

TEST(CutSprites, ShapesJoinedLowerDownAreOneSprite) {
  // A U: two arms that meet only in the last row, and a bar whose
  // bounding box overlaps the U's; the U's box shows no bar pixel.
  skin::SpriteList sprites;
  ASSERT_TRUE(Cut(Draw({"......",
                        ".u...u",
                        ".u.b.u",
                        ".u...u",
                        ".uuuuu"}),
                  sprites));
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(test::SizeOf(sprites[0].Get()), std::make_pair(5, 4));
  const std::vector<uint32_t> u = test::PixelsOf(sprites[0].Get());
  const uint32_t U = ColourOf('u');
  EXPECT_EQ(u, (std::vector<uint32_t>{U, 0, 0, 0, U,
                                      U, 0, 0, 0, U,
                                      U, 0, 0, 0, U,
                                      U, U, U, U, U}));
  EXPECT_EQ(test::PixelsOf(sprites[1].Get()), std::vector<uint32_t>{ColourOf('b')});
}

TEST(CutSprites, ForegroundInTheTopLeftCornerIsTakenForBackground) {
  skin::SpriteList sprites;
  ASSERT_TRUE(Cut(Draw({"aa..",
                        "aa.b",
                        "...."}),
                  sprites));
  // 'a' is the background now: the '.' pixels and the 'b' touching them
  // are one piece covering the picture, with holes where 'a' was.
  ASSERT_EQ(sprites.size(), 1u);
  const uint32_t D = ColourOf('.'), B = ColourOf('b');
  EXPECT_EQ(test::PixelsOf(sprites[0].Get()), (std::vector<uint32_t>{0, 0, D, D,
                                                                      0, 0, D, B,
                                                                      D, D, D, D}));
}

// n separate one-pixel blobs in a row, each followed by a background pixel.
Texture Blobs(int n) {
  std::string row = ".";
  for (int i = 0; i < n; ++i) row += "x.";
  return Draw({row});
}

TEST(CutSprites, TwoHundredFiftyFiveBlobsFailTheWholeCut) {
  skin::SpriteList sprites;
  sprites.emplace_back(test::BitmapOf(1, 1, {1}).Release());
  EXPECT_FALSE(Cut(Blobs(255), sprites));
  EXPECT_EQ(sprites.size(), 1u) << "nothing appended";
  EXPECT_FALSE(Cut(Blobs(300), sprites));
  skin::ClearSprites(sprites);
  EXPECT_TRUE(sprites.empty());
  EXPECT_TRUE(Cut(Blobs(254), sprites));
  EXPECT_EQ(sprites.size(), 254u);
}

TEST(CutSprites, StrideMayBeWiderThanTheRow) {
  const Texture texture = Draw({"..a.", "...."});
  std::vector<uint8_t> padded;
  for (int y = 0; y < 2; ++y) {
    padded.insert(padded.end(), texture.bytes.begin() + y * 16, texture.bytes.begin() + y * 16 + 12);
    padded.insert(padded.end(), 8, 0x77);  // beyond width 3: never read
  }
  skin::SpriteList sprites;
  ASSERT_TRUE(skin::CutSprites(padded.data(), 3, 2, 20, sprites));
  EXPECT_EQ(Letters(sprites), "a");
}

TEST(CutSprites, BadArgumentsAreRefused) {
  const Texture texture = Draw({".a"});
  skin::SpriteList sprites;
  EXPECT_FALSE(skin::CutSprites(nullptr, 2, 1, 8, sprites));
  EXPECT_FALSE(skin::CutSprites(texture.bytes.data(), 0, 1, 8, sprites));
  EXPECT_FALSE(skin::CutSprites(texture.bytes.data(), 2, 1, 4, sprites));
  EXPECT_TRUE(sprites.empty());
}

}  // namespace
