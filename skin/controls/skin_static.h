// The skinned controls that only show something: texts, pictures, the
// progress bar and the busy bar that moves with the dialog's timer. Each is
// a "STATIC" window that paints the dialog's background under itself first.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "core/handle.h"
#include "skin/controls/control_fonts.h"
#include "skin/controls/control_pictures.h"
#include "skin/controls/control_interfaces.h"
#include "skin/form/control_kinds.h"
#include "skin/form/skin_control.h"

namespace skin {

// A text in the theme's font and colour, optionally on a background colour
// or picture: one clipped line, or lines broken between words where the
// theme asks for it (wordBreak).
class CSkinText : public CSkinControl, public ISkinTextFrames, private CThemeSource {
 public:
  CSkinText() : CSkinControl(kKindText) {}
  // Fonts and the text's attributes; false only when a font cannot be made.
  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;
  bool ReloadImages() override;
  const std::wstring& Text() const { return text_; }
  // The text in the language's font over the client area (right of the
  // left margin when left-aligned); none without text or window.
  std::vector<TextFrame> TextFrames() const override;

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  enum Align { kAlignLeft, kAlignCenter, kAlignRight };
  void Paint(HDC dc);
  // The lines of a text that breaks between words, in room.
  void PaintLines(HDC dc, const RECT& client);
  // Where the text may go in client: from the left margin when
  // left-aligned, else the whole width; it is clipped at the right edge.
  RECT TextRoom(const RECT& client) const;
  // The DrawTextW format of the text (ExtTextOutW draws a single line the
  // same way).
  UINT TextFormat() const;
  void DrawBackgroundPicture(HDC dc, const RECT& paint, int textWidth);

  StateFont font_;
  CaseMode caseMode_ = CaseMode::kNone;
  std::wstring text_;
  bool transparent_ = true;
  Align align_ = kAlignLeft;
  COLORREF background_ = RGB(0, 0, 0);
  core::CScopedBrush backgroundBrush_;
  POINT borders_ = {0, 0};  // left and right inner margins
  bool backgroundClip_ = false;
  bool centreVertically_ = false;
  bool wordBreak_ = false;
  core::CScopedBitmap picture_;
};

// The painting every picture control shares: the dialog's background under
// the window, then the control's own pictures (skipped while invisible).
class CSkinPictureControl : public CSkinControl {
 public:
  using CSkinControl::CSkinControl;

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  virtual void PaintPictures(HDC dc) = 0;
  // Loads two same-sized required pictures imgBg and imgBar; the control
  // takes their size. False when either is missing or they differ.
  bool LoadBackgroundAndBar(const CThemeAttributes& attributes, bool sameSize);

  core::CScopedBitmap backgroundPicture_;
  core::CScopedBitmap barPicture_;
};

// A picture at its natural size; its language variant after a language
// change.
class CSkinSprite : public CSkinPictureControl, private CThemeSource {
 public:
  CSkinSprite() : CSkinPictureControl(kKindSprite) {}
  // Common attributes and img (required).
  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;
  // Loads the control again from the element and profile it was made from.
  bool ReloadImages() override;

 protected:
  void PaintPictures(HDC dc) override;

 private:
  core::CScopedBitmap picture_;
};

// A picture control made of a background and a bar over it.
class CSkinBarControl : public CSkinPictureControl {
 public:
  // sameSize: the bar must have the background's size.
  CSkinBarControl(int32_t controlKind, bool sameSize)
      : CSkinPictureControl(controlKind), sameSize_(sameSize) {}
  // Common attributes, imgBg and imgBar (both required); the control takes
  // the background's size.
  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;
  bool ReloadImages() override { return true; }

 private:
  bool sameSize_;
};

// A bar over a background: the left position percent of the bar shows.
class CSkinProgress : public CSkinBarControl, public ISkinProgress {
 public:
  CSkinProgress() : CSkinBarControl(kKindProgress, true) {}
  void SetPos(int percent) override;
  int GetPos() const override { return position_; }
  // The width of the bar drawn at the current position.
  int BarWidth() const;

 protected:
  void PaintPictures(HDC dc) override;

 private:
  int position_ = 0;
};

// A busy bar: the bar slides over the background to the right end and
// back, one step per tick of the dialog's timer.
class CSkinSpriteRange : public CSkinBarControl {
 public:
  CSkinSpriteRange() : CSkinBarControl(kKindSpriteRange, false) {}
  void SetAnimationPhase(int phase) override;
  // Where the bar is drawn for the current phase (0 .. travel).
  int BarOffset() const;

 protected:
  void PaintPictures(HDC dc) override;

 private:
  int phase_ = 0;
};

}  // namespace skin
