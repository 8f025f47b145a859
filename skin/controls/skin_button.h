// The button family of the skinned dialog: owner-drawn "BUTTON" windows
// whose looks come from a texture of state sprites (four, or four nine-part
// frames) or from separate state pictures, with a font and colour per state
// and language, hover and pushed looks that follow the real mouse, and a
// hit region that lets clicks on transparent parts reach the dialog.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "core/handle.h"
#include "skin/controls/control_fonts.h"
#include "skin/controls/control_interfaces.h"
#include "skin/controls/control_pictures.h"
#include "skin/form/control_kinds.h"
#include "skin/form/skin_control.h"
#include "skin/images/sprites.h"

namespace skin {

// The drawing states; also the order of the four-sprite texture.
enum ButtonState { kStateNormal = 0, kStateHover = 1, kStatePressed = 2, kStateDisabled = 3 };
// Sprites per state in a nine-part (frame) texture.
const int kFrameParts = 9;
const int kStateCount = 4;

class CSkinButtonTextCommon : public CSkinControl,
                              public ISkinButton,
                              public ISkinTextFrames,
                              protected CThemeSource {
 public:
  CSkinButtonTextCommon() : CSkinControl(kKindButton) {}

  // Fonts, offset, text and pictures. False when there is no fontD, a font
  // cannot be made, or a picture the button names does not load or cut.
  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;
  // The pictures again (the language's variants); text buttons and check
  // boxes are sized to their text again.
  bool ReloadImages() override;

  void SetEnabled(bool enabled) override;
  bool IsEnabled() const override { return enabled_; }
  void SetChecked(bool) override {}
  bool ToggleChecked() override { return false; }
  bool IsChecked() const override { return false; }

  // Enabled buttons and check boxes take the keyboard focus.
  bool TakesFocus() const override;

  bool IsHovered() const { return hover_; }
  bool IsPressed() const { return pressed_; }
  const std::wstring& Text() const { return text_; }
  // The fonts and colour of a state (kept by the button).
  const StateFont& StateFontOf(ButtonState state) const { return fonts_[state]; }
  // True for a button without pictures, sized to its text.
  bool IsTextButton() const { return noRegion_; }
  // The text in each state font that draws it, over the text's room in the
  // button's client area; none when the text is ignored or empty, the
  // button has no window or its kind draws no text.
  std::vector<TextFrame> TextFrames() const override;

 protected:
  // The outcome of reading a button's pictures.
  enum class Pictures { kLoaded, kNone, kFailed };

  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Common attributes, the four state fonts and the text offset.
  virtual bool LoadFonts(const CThemeAttributes& attributes);
  virtual Pictures LoadImages(const CThemeAttributes& attributes);
  virtual void OnDrawItem(const DRAWITEMSTRUCT& item);
  virtual void DrawBackground(int state, HDC dc, const RECT& rect, bool noText);
  virtual void DrawText(int state, HDC dc, const RECT& rect);
  // Where the text of a button drawn in rect goes and the DrawTextW format
  // that draws it; false for kinds that draw no text.
  virtual bool TextRoom(const RECT& rect, RECT* room, UINT* format) const;
  // The states whose fonts draw the text.
  virtual std::vector<int> TextStates() const;
  // The width of the picture left of the text (check boxes: the box).
  virtual int TextureWidth() const { return 0; }
  // Where the focus mark goes in the button's rectangle rect.
  virtual RECT FocusMarkRect(const RECT& rect) const;
  // ignoreText and text (with the case mode), also the window's text.
  void ReadText(const CThemeAttributes& attributes);
  // Resizes a text button or check box to its text in every state font.
  void FitToText();
  // Selects state's font of the current language and sets state's colour
  // (any other state: the normal font, colour untouched). Null when there
  // is no font for it.
  std::unique_ptr<core::CScopedSelectObject> SelectStateFont(HDC dc, int state) const;
  // Repaints the button and the dialog under it.
  void InvalidateButton() const;
  void ApplyRect();
  // The sprite index of a state: the state itself with four sprites, nine
  // times it otherwise.
  int SpriteIndex(int state) const;
  bool CursorOverButton() const;
  bool HasCapture() const { return Window() && ::GetCapture() == Window(); }

  bool pressed_ = false;
  bool hover_ = false;
  bool enabled_ = true;
  POINT offset_ = {0, -1};
  core::CScopedBitmap imgN_, imgH_, imgP_;
  SpriteList sprites_;
  bool ignoreText_ = false;
  std::wstring text_;
  StateFont fonts_[kStateCount];  // by ButtonState
  CaseMode caseMode_ = CaseMode::kNone;
  SIZE buttonSize_ = {0, 0};
  SIZE textureSize_ = {0, 0};
  bool noRegion_ = false;
  // Check boxes follow their text on every WM_SETTEXT, with or without a
  // hit region.
  bool fitsText_ = false;

 private:
  Pictures LoadTextureForm(const CThemeAttributes& attributes);
  Pictures LoadPictureForm(const CThemeAttributes& attributes);
  // textureKey: what the texture is kept under in a picture cache.
  void BuildTextureRegion(const std::string& textureKey);
  void DrawWithoutSprites(const DRAWITEMSTRUCT& item);
  bool StateChangeWhilePressed();
  void OnLButtonDown();
  void OnLButtonUp();
  void OnMouseMove(POINT point);
  void OnMouseLeave();
  void OnKillFocus();
  bool OnSpaceWhileDisabled(UINT message);
  LRESULT OnNcHitTest(POINT screen) const;
  void OnSetText(const wchar_t* text);
};

// The buttons with a checked flag. The flag changes only when the launcher
// logic sets it.
class CSkinCheckable : public CSkinButtonTextCommon {
 public:
  void SetChecked(bool checked) override;
  bool ToggleChecked() override;
  bool IsChecked() const override { return checked_; }

 protected:
  bool checked_ = false;
};

// The theme's "buttontext": a centred single-line text over the state
// pictures.
class CSkinButtonText : public CSkinButtonTextCommon {
 protected:
  void DrawText(int state, HDC dc, const RECT& rect) override;
  // The whole button moved by the offset, centred on one line.
  bool TextRoom(const RECT& rect, RECT* room, UINT* format) const override;
};

// The theme's "button": a picture button; its "text" names a picture of
// state sprites drawn centred over the background.
class CSkinButton : public CSkinButtonTextCommon {
 public:
  // Common attributes and pictures only (no fonts); false when the
  // pictures do not load.
  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;

 protected:
  void DrawText(int state, HDC dc, const RECT& rect) override;

 private:
  SpriteList foreground_;
};

// The theme's "buttoncheck": a picture button with a checked look (sprite
// 2), for example the language buttons.
class CSkinButtonCheck : public CSkinCheckable {
 protected:
  void DrawBackground(int state, HDC dc, const RECT& rect, bool noText) override;
};

// The theme's "checkbox": a box of eight sprites (unchecked and checked for
// each state) at the left and a left-aligned text. It never toggles by
// itself: the launcher logic decides.
class CSkinCheckBox : public CSkinCheckable {
 public:
  // Fonts, checked, text, the texture (required, eight sprites) and a
  // non-zero size; false otherwise.
  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;

 protected:
  // The box: the texture of eight sprites and the size, both required.
  Pictures LoadImages(const CThemeAttributes& attributes) override;
  void DrawBackground(int state, HDC dc, const RECT& rect, bool noText) override;
  void DrawText(int state, HDC dc, const RECT& rect) override;
  // Right of the box, moved by the offset, left-aligned on one line.
  bool TextRoom(const RECT& rect, RECT* room, UINT* format) const override;
  // The hover, pressed and disabled fonts (see DrawText).
  std::vector<int> TextStates() const override;
  int TextureWidth() const override { return textureSize_.cx; }
  // Around the text, right of the box.
  RECT FocusMarkRect(const RECT& rect) const override;
};

// The theme's "buttonicontext": a text button with an icon per state.
class CSkinIconButtonText : public CSkinButtonTextCommon {
 public:
  // As the text button, and textureIcon (required), iconBorder, textAlign
  // and iconAlign.
  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;

 protected:
  void DrawText(int state, HDC dc, const RECT& rect) override;
  // What the icon and its gaps leave of the button, centred on one line.
  bool TextRoom(const RECT& rect, RECT* room, UINT* format) const override;

 private:
  enum Align { kAlignNone = 0, kAlignLeft = 1, kAlignRight = 2 };
  static Align ReadAlign(const char* value);

  SpriteList icons_;
  int iconBorder_ = 0;
  Align textAlign_ = kAlignNone;
  Align iconAlign_ = kAlignNone;
};

}  // namespace skin
