// The bullet of unordered list items is a glyph of both fonts the shipped
// themes name: the theme font they carry (Comfortaa), and the font the
// system gives for Tahoma (Tahoma on Windows, a stand-in under Wine).
#include "skin/richtext/rich_text_renderer.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "core/handle.h"
#include "test_paths.h"

namespace {

// The glyph index of the bullet in the font the system gives for face,
// 0xFFFF when that font lacks it; *given is that font's name.
WORD BulletGlyph(const wchar_t* face, std::wstring* given) {
  LOGFONTW description = {};
  description.lfHeight = -13;
  wcscpy_s(description.lfFaceName, face);
  core::CScopedFont font(::CreateFontIndirectW(&description));
  core::CScopedCreatedDC dc(::CreateCompatibleDC(nullptr));
  core::CScopedSelectObject selected(dc.Get(), font.Get());
  wchar_t name[LF_FACESIZE] = {};
  ::GetTextFaceW(dc.Get(), LF_FACESIZE, name);
  *given = name;
  WORD glyph = 0xFFFF;
  ::GetGlyphIndicesW(dc.Get(), skin::kRichBullet, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
  return glyph;
}

TEST(RichTextBullet, TheThemeFontsHaveTheBulletGlyph) {
  ASSERT_EQ(::AddFontResourceExW(THEME_FONT_PATH, FR_PRIVATE, nullptr), 1);
  std::wstring given;
  EXPECT_NE(BulletGlyph(L"Comfortaa", &given), 0xFFFF);
  EXPECT_EQ(given, L"Comfortaa");
  EXPECT_NE(BulletGlyph(L"Tahoma", &given), 0xFFFF) << given;
  ::RemoveFontResourceExW(THEME_FONT_PATH, FR_PRIVATE, nullptr);
}

}  // namespace
