/*
 * Paints the dialog's display-only controls. CSkinText reads its font, text, colours, alignment
 * and margins from the theme and keeps its case-adjusted text in step with WM_SETTEXT. It paints
 * either one clipped line with ExtTextOutW or lines broken between words with DrawTextW, both
 * placed in the room that TextRoom gives. The picture controls share the WM_PAINT of
 * CSkinPictureControl, which draws the dialog's background and then the subclass's PaintPictures:
 * a plain picture, a progress bar cut at a percentage, or a bar that slides back and forth as the
 * phase changes. Each change invalidates both the control and the area under it in the parent.
 */
#include "skin/controls/skin_static.h"

#include <algorithm>

#include "core/text.h"
#include "skin/controls/control_pictures.h"
#include "skin/form/theme_values.h"
#include "skin/images/font_set.h"

namespace skin {
namespace {

const int kPercentMax = 100;
// A vertically centred line sits this many pixels above the middle.
const int kCentreRaise = 1;

// The parent's copy of the control's rect is erased and repainted too. These controls draw the
// dialog's background under themselves, so a change of text or picture must show what lies
// beneath.
void InvalidateInDialog(HWND window, const RECT& rect) {
  if (!window) return;
  if (HWND dialog = ::GetParent(window)) ::InvalidateRect(dialog, &rect, TRUE);
  ::InvalidateRect(window, nullptr, FALSE);
}

}  // namespace

bool CSkinText::LoadFromTheme(const tinyxml2::XMLElement* element,
                              const tinyxml2::XMLElement* profiles) {
  // The element and profiles are kept so that ReloadImages can read imgBg again later.
  if (!Remember(element, profiles)) return false;
  const CThemeAttributes attributes = Attributes();
  ReadCommonAttributes(attributes);
  if (!ReadStateFont(attributes, &font_)) return false;
  caseMode_ = ReadCaseMode(attributes.Find("fontUpCase"));
  if (const char* text = attributes.Find("text"))
    text_ = ApplyCaseMode(core::AnsiToWide(text), caseMode_);
  windowText = text_;
  attributes.Bool("transparentBg", &transparent_);
  const char* align = attributes.Find("align");
  if (align && std::string(align) == "center") align_ = kAlignCenter;
  if (align && std::string(align) == "right") align_ = kAlignRight;
  attributes.Colour("bgColor", &background_);
  // The brush takes the colour read just above, or the default black when the theme gives none;
  // PaintLines fills with it.
  backgroundBrush_.Reset(::CreateSolidBrush(background_));
  attributes.Pair("borderLR", &borders_);
  attributes.Bool("bgClip", &backgroundClip_);
  const char* vertical = attributes.Find("alignVertical");
  centreVertically_ = vertical && std::string(vertical) == "center";
  attributes.Bool("wordBreak", &wordBreak_);
  ReloadImages();
  return true;
}

bool CSkinText::ReloadImages() {
  if (!Remembered()) return false;
  // Without imgBg the control keeps the size from its common attributes, and the reload still
  // counts as a success. With imgBg the control takes the picture's size.
  if (!LoadControlPicture(Attributes(), "imgBg", picture_)) return true;
  const SIZE size = PictureSize(picture_.Get());
  rect.right = rect.left + size.cx;
  rect.bottom = rect.top + size.cy;
  return true;
}

bool CSkinText::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (PaintMessage(Window(), message, result, [this](HDC dc) { Paint(dc); })) return true;
  switch (message) {
    case WM_SETTEXT: {
      const wchar_t* text = reinterpret_cast<const wchar_t*>(lParam);
      // A null text is stored as empty. The system receives the case-adjusted copy, so the window
      // text and text_ agree.
      text_ = ApplyCaseMode(text ? text : L"", caseMode_);
      *result = CallSystemProc(message, wParam, reinterpret_cast<LPARAM>(text_.c_str()));
      InvalidateInDialog(Window(), rect);
      return true;
    }
    default:
      return false;
  }
}

void CSkinText::Paint(HDC dc) {
  RECT client;
  ::GetClientRect(Window(), &client);
  PaintParentBackground(Window(), dc);
  auto font = SelectLanguageFont(dc, font_.fonts);
  SIZE extent = {0, 0};
  ::GetTextExtentPoint32W(dc, text_.c_str(), static_cast<int>(text_.size()), &extent);
  DrawBackgroundPicture(dc, client, extent.cx);
  ::SetBkMode(dc, transparent_ ? TRANSPARENT : OPAQUE);
  ::SetBkColor(dc, background_);
  ::SetTextColor(dc, font_.colour);
  if (wordBreak_) {
    PaintLines(dc, client);
    return;
  }
  int x = TextRoom(client).left;
  UINT textAlign = TA_LEFT;
  if (align_ == kAlignCenter) {
    // Centre and right alignment anchor at the middle or the right edge of the whole client area
    // and ignore the left margin.
    x = client.right / 2;
    textAlign = TA_CENTER;
  } else if (align_ == kAlignRight) {
    x = client.right;
    textAlign = TA_RIGHT;
  }
  ::SetTextAlign(dc, textAlign | TA_TOP);
  const int y = centreVertically_ ? (client.bottom - extent.cy) / 2 - kCentreRaise : 0;
  const UINT options = ETO_CLIPPED | (transparent_ ? 0 : ETO_OPAQUE);
  ::ExtTextOutW(dc, x, y, options, &client, text_.c_str(), static_cast<UINT>(text_.size()),
                nullptr);
}

// Lines centred vertically share what the room leaves above and below.
void CSkinText::PaintLines(HDC dc, const RECT& client) {
  // Transparent text lets the parent's background, painted earlier, show through; otherwise the
  // whole client area is filled first.
  if (!transparent_) ::FillRect(dc, &client, backgroundBrush_.Get());
  RECT room = TextRoom(client);
  const UINT format = TextFormat();
  const int length = static_cast<int>(text_.size());
  if (centreVertically_) {
    RECT lines = room;
    ::DrawTextW(dc, text_.c_str(), length, &lines, format | DT_CALCRECT);
    room.top += std::max<int>(0, (room.bottom - room.top - (lines.bottom - lines.top)) / 2);
  }
  ::DrawTextW(dc, text_.c_str(), length, &room, format);
}

// A centred line is drawn kCentreRaise above the middle: its room loses
// twice that at the bottom, so that the line centred in the room is where
// it is drawn, and a line taller than the room loses its top row.
RECT CSkinText::TextRoom(const RECT& client) const {
  RECT room = client;
  if (align_ == kAlignLeft) room.left += borders_.x;
  if (centreVertically_ && !wordBreak_) room.bottom -= 2 * kCentreRaise;
  return room;
}

// ExtTextOutW draws a single line as DrawTextW would with this format: no
// prefix characters, the alignment, the vertical centring.
UINT CSkinText::TextFormat() const {
  UINT format = DT_NOPREFIX;
  if (wordBreak_) format |= DT_WORDBREAK;
  else format |= DT_SINGLELINE | (centreVertically_ ? DT_VCENTER : DT_TOP);
  if (align_ == kAlignCenter) format |= DT_CENTER;
  if (align_ == kAlignRight) format |= DT_RIGHT;
  return format;
}

std::vector<TextFrame> CSkinText::TextFrames() const {
  RECT client;
  // No frames are given when there is no text, no window, or the client area cannot be read.
  if (text_.empty() || !Window() || !::GetClientRect(Window(), &client)) return {};
  TextFrame frame;
  frame.text = text_;
  frame.room = TextRoom(client);
  frame.format = TextFormat();
  frame.font = ChooseLanguageFont(font_.fonts);
  return {frame};
}

void CSkinText::DrawBackgroundPicture(HDC dc, const RECT& paint, int textWidth) {
  if (!picture_) return;
  RECT area = paint;
  // With bgClip the picture covers only the left margin, the text and the right margin, e.g.
  // margins of 4 and 6 around text 50 wide clip it to 60 pixels.
  if (backgroundClip_) area.right = area.left + borders_.x + textWidth + borders_.y;
  // SaveDC and RestoreDC undo the clip, so the text drawn afterwards is not cut to it.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  DrawPicture(dc, picture_.Get(), 0, 0, alpha);
  ::RestoreDC(dc, saved);
}

bool CSkinPictureControl::OnMessage(UINT message, WPARAM, LPARAM, LRESULT* result) {
  if (message == WM_ERASEBKGND) {
    *result = 1;
    return true;
  }
  if (message != WM_PAINT) return false;
  PaintWindow(Window(), [this](HDC dc) {
    // While invisible, the paint callback draws nothing.
    if (!visible) return;
    PaintParentBackground(Window(), dc);
    PaintPictures(dc);
  });
  *result = 0;
  return true;
}

bool CSkinPictureControl::LoadBackgroundAndBar(const CThemeAttributes& attributes, bool sameSize) {
  if (!LoadControlPicture(attributes, "imgBg", backgroundPicture_) ||
      !LoadControlPicture(attributes, "imgBar", barPicture_))
    return false;
  const SIZE background = PictureSize(backgroundPicture_.Get());
  const SIZE bar = PictureSize(barPicture_.Get());
  // The progress bar passes sameSize, so its cut bar lines up with the background. The busy bar
  // does not, which allows a narrower bar to slide.
  if (sameSize && (background.cx != bar.cx || background.cy != bar.cy)) return false;
  rect.right = rect.left + background.cx;
  rect.bottom = rect.top + background.cy;
  return true;
}

bool CSkinSprite::LoadFromTheme(const tinyxml2::XMLElement* element,
                                const tinyxml2::XMLElement* profiles) {
  if (!Remember(element, profiles)) return false;
  const CThemeAttributes attributes = Attributes();
  ReadCommonAttributes(attributes);
  if (!LoadControlPicture(attributes, "img", picture_)) return false;
  const SIZE size = PictureSize(picture_.Get());
  rect.right = rect.left + size.cx;
  rect.bottom = rect.top + size.cy;
  return true;
}

bool CSkinSprite::ReloadImages() {
  if (!Remembered()) return false;
  // Everything is read again from the remembered source, and the area under the control is then
  // repainted at its new size.
  const bool loaded = LoadFromTheme(SourceElement(), SourceProfiles());
  InvalidateInDialog(Window(), rect);
  return loaded;
}

// The picture is drawn fully opaque at the top-left corner.
void CSkinSprite::PaintPictures(HDC dc) { DrawPicture(dc, picture_.Get(), 0, 0, 255); }

bool CSkinBarControl::LoadFromTheme(const tinyxml2::XMLElement* element,
                                    const tinyxml2::XMLElement* profiles) {
  if (!element) return false;
  const CThemeAttributes attributes(element, profiles);
  ReadCommonAttributes(attributes);
  return LoadBackgroundAndBar(attributes, sameSize_);
}

void CSkinProgress::SetPos(int percent) {
  // The position is clamped to 0 .. 100, so a request of 150 shows the full bar.
  position_ = std::max(0, std::min(kPercentMax, percent));
  InvalidateInDialog(Window(), rect);
}

int CSkinProgress::BarWidth() const {
  // E.g. position 40 with a bar 200 wide shows the bar's left 80 pixels.
  return position_ * PictureSize(barPicture_.Get()).cx / kPercentMax;
}

void CSkinProgress::PaintPictures(HDC dc) {
  DrawPicture(dc, backgroundPicture_.Get(), 0, 0, 255);
  DrawPictureLeft(dc, barPicture_.Get(), 0, 0, BarWidth(), 255);
}

void CSkinSpriteRange::SetAnimationPhase(int phase) {
  phase_ = phase;
  // It repaints only when there is a bar wide enough to move and a window to draw in.
  if (PictureSize(barPicture_.Get()).cx > 0 && Window()) ::InvalidateRect(Window(), nullptr, FALSE);
}

// Right for one travel, back for the next.
int CSkinSpriteRange::BarOffset() const {
  // E.g. a background 130 wide and a bar 100 wide give a travel of 30 and a period of 60. Phase 45
  // gives 60 - 45 = 15, and phase -5 wraps to 55, giving 5.
  const int travel = PictureSize(backgroundPicture_.Get()).cx - PictureSize(barPicture_.Get()).cx;
  if (travel <= 0) return 0;
  const int period = 2 * travel;
  // The double modulo keeps negative phases inside 0 .. period - 1.
  const int place = ((phase_ % period) + period) % period;
  return place < travel ? place : period - place;
}

void CSkinSpriteRange::PaintPictures(HDC dc) {
  DrawPicture(dc, backgroundPicture_.Get(), 0, 0, 255);
  DrawPicture(dc, barPicture_.Get(), BarOffset(), 0, 255);
}

}  // namespace skin
