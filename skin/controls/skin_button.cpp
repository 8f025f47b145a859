// The button family: loading fonts, texts and pictures, and sizing text
// buttons and check boxes to their text.
#include "skin/controls/skin_button.h"

#include <algorithm>

#include "core/text.h"
#include "skin/controls/control_pictures.h"
#include "skin/images/region.h"

namespace skin {
namespace {

// One sprite per ButtonState, in enum order.
const size_t kFourSprites = 4;
// 9 parts times 4 states gives 36 sprites.
const size_t kFrameSprites = kFrameParts * kStateCount;
// The gap GetTextExtentPoint32W does not count: the text's last pixel.
const int kTextSlack = 3;

}  // namespace

bool CSkinButtonTextCommon::LoadFromTheme(const tinyxml2::XMLElement* element,
                                          const tinyxml2::XMLElement* profiles) {
  // The element and profile are kept first so that ReloadImages can read the same attributes again
  // later.
  if (!Remember(element, profiles)) return false;
  const CThemeAttributes attributes = Attributes();
  if (!LoadFonts(attributes)) return false;
  ReadText(attributes);
  if (LoadImages(attributes) == Pictures::kFailed) return false;
  // No picture set a hit region, as with a button that names neither texture nor imgN, so it
  // becomes a text button sized to its text.
  if (!region) {
    noRegion_ = true;
    FitToText();
  }
  return true;
}

// fontD is required; without a profile the others copy it (fontP copies
// fontH).
bool CSkinButtonTextCommon::LoadFonts(const CThemeAttributes& attributes) {
  ReadCommonAttributes(attributes);
  // The size from the common attributes stands unless a picture form replaces it.
  buttonSize_ = {rect.right - rect.left, rect.bottom - rect.top};
  const tinyxml2::XMLElement* disabled = FindNested(attributes, "fontD");
  if (!disabled || !ReadStateFont(disabled, &fonts_[kStateDisabled])) return false;
  caseMode_ = ReadCaseMode(disabled->Attribute("fontUpCase"));
  struct Inherit {
    const char* name;
    ButtonState state;
    ButtonState from;
  };
  // The order matters: fontP copies fontH, so hover must already be filled. With only fontD and no
  // profile, H and N copy D, and P copies H, which is D.
  const Inherit order[] = {{"fontH", kStateHover, kStateDisabled},
                           {"fontN", kStateNormal, kStateDisabled},
                           {"fontP", kStatePressed, kStateHover}};
  for (const Inherit& font : order) {
    if (const tinyxml2::XMLElement* nested = FindNested(attributes, font.name)) {
      if (!ReadStateFont(nested, &fonts_[font.state])) return false;
    } else if (!attributes.Profile()) {
      CopyStateFont(fonts_[font.state], fonts_[font.from]);
    }
  }
  attributes.Pair("offset", &offset_);
  return true;
}

void CSkinButtonTextCommon::ReadText(const CThemeAttributes& attributes) {
  attributes.Bool("ignoreText", &ignoreText_);
  const char* text = attributes.Find("text");
  // A missing text attribute gives an empty text, which FitToText and TextFrames then skip.
  text_ = ApplyCaseMode(text ? core::AnsiToWide(text) : std::wstring(), caseMode_);
  windowText = text_;
}

CSkinButtonTextCommon::Pictures CSkinButtonTextCommon::LoadImages(
    const CThemeAttributes& attributes) {
  // When a button names both, texture wins over imgN.
  if (attributes.Find("texture")) return LoadTextureForm(attributes);
  if (attributes.Find("imgN")) return LoadPictureForm(attributes);
  return Pictures::kNone;
}

// Without a size the texture must be the four state sprites, and the
// button takes the first one's size.
CSkinButtonTextCommon::Pictures CSkinButtonTextCommon::LoadTextureForm(
    const CThemeAttributes& attributes) {
  if (!LoadControlTexture(attributes, "texture", sprites_)) return Pictures::kFailed;
  POINT size = {0, 0};
  attributes.Pair("size", &size);
  if (size.x == 0 || size.y == 0) {
    // A frame texture without an explicit size stays at 0 by 0 and fails at IsUsableSize below.
    if (sprites_.size() != kFourSprites) size = {0, 0};
    else size = {PictureSize(sprites_[0].Get()).cx, PictureSize(sprites_[0].Get()).cy};
  }
  // Only the 4-sprite and 36-sprite layouts can be drawn; any other count clears the list and
  // fails.
  const bool layout = sprites_.size() == kFourSprites || sprites_.size() == kFrameSprites;
  if (!layout || !IsUsableSize({size.x, size.y})) {
    ClearSprites(sprites_);
    return Pictures::kFailed;
  }
  buttonSize_ = {size.x, size.y};
  // The first sprite's size serves as the picture width of check boxes, through TextureWidth.
  textureSize_ = PictureSize(sprites_[0].Get());
  rect = {rect.left, rect.top, rect.left + size.x, rect.top + size.y};
  BuildTextureRegion(ControlPictureKey(attributes, "texture"));
  return Pictures::kLoaded;
}

// Only fully opaque pixels of the normal look take clicks. The look depends
// on the texture, the size and the constant alpha alone, so buttons alike
// share the render.
void CSkinButtonTextCommon::BuildTextureRegion(const std::string& textureKey) {
  const RECT whole = {0, 0, buttonSize_.cx, buttonSize_.cy};
  // The render depends on alpha, so a key K becomes K plus a newline and "alpha 200" for alpha
  // 200. An empty key stays empty and renders every time.
  const std::string key = textureKey.empty() ? textureKey : textureKey + "\nalpha " + std::to_string(alpha);
  // The lambda runs inside this call, so capturing whole and this by reference holds. The noText
  // argument true keeps the text out of the hit region.
  region = SharedRegionOfRender(key, buttonSize_, 255, [&](HDC dc) {
    DrawBackground(SpriteIndex(kStateNormal), dc, whole, true);
  });
}

CSkinButtonTextCommon::Pictures CSkinButtonTextCommon::LoadPictureForm(
    const CThemeAttributes& attributes) {
  if (!LoadControlPicture(attributes, "imgN", imgN_)) return Pictures::kFailed;
  // The pressed and hover pictures are optional, and their failures are ignored.
  // DrawWithoutSprites falls back when they are missing.
  LoadControlPicture(attributes, "imgP", imgP_);
  LoadControlPicture(attributes, "imgH", imgH_);
  const SIZE size = PictureSize(imgN_.Get());
  if (!IsUsableSize(size)) return Pictures::kFailed;
  buttonSize_ = size;
  rect = {rect.left, rect.top, rect.left + size.cx, rect.top + size.cy};
  core::CScopedRegion shape;
  // Only fully opaque pixels of the normal picture take clicks.
  RegionFromAlpha(imgN_.Get(), 255, shape);
  region = std::move(shape);
  return Pictures::kLoaded;
}

bool CSkinButtonTextCommon::ReloadImages() {
  if (!Remembered()) return false;
  const Pictures pictures = LoadImages(Attributes());
  // Loading may reset rect to the picture size, so buttons sized to their text are fitted again.
  if (noRegion_ || fitsText_) FitToText();
  ApplyRect();
  InvalidateButton();
  // A button with no pictures (kNone) still counts as reloaded.
  return pictures != Pictures::kFailed;
}

// The widest of the four state fonts decides, within the button's width
// when it has one (a text button without a size grows with its text).
void CSkinButtonTextCommon::FitToText() {
  int width = 0;
  bool measured = false;
  // A memory DC compatible with the screen is used only to measure the text.
  core::CScopedCreatedDC dc(::CreateCompatibleDC(nullptr));
  const ButtonState order[] = {kStateNormal, kStatePressed, kStateHover, kStateDisabled};
  for (ButtonState state : order) {
    auto selection = SelectLanguageFont(dc.Get(), fonts_[state].fonts);
    SIZE extent = {0, 0};
    // A state is skipped when it has no font, the text is empty or the measurement fails.
    if (!selection || text_.empty() ||
        !::GetTextExtentPoint32W(dc.Get(), text_.c_str(), static_cast<int>(text_.size()), &extent) ||
        extent.cx < 1)
      continue;
    // Example: a check box with a 16-pixel box, offset x 0 and text 50 pixels wide gives 16 + 0 +
    // 50 + 3 = 69. With a size of 60 it is capped at 60.
    int candidate = TextureWidth() + offset_.x + extent.cx + kTextSlack;
    if (buttonSize_.cx > 0) candidate = std::min<int>(candidate, buttonSize_.cx);
    width = measured ? std::max(width, candidate) : candidate;
    measured = true;
  }
  // When no state measured, the width stays the button's own, which can be 0 for a text button
  // without a size.
  if (!measured) width = buttonSize_.cx;
  rect.right = rect.left + width;
  rect.bottom = rect.top + buttonSize_.cy;
  // The hit region becomes the whole rectangle, so clicks land anywhere in a text-sized button.
  region.Reset(::CreateRectRgn(0, 0, width, buttonSize_.cy));
  ApplyRect();
}

// Moving a window costs a round trip to the system even when nothing
// moves, and texts are set on every button at start: only a change moves.
void CSkinButtonTextCommon::ApplyRect() {
  // Without a window, rect is only kept, for a later ApplyRect.
  if (!Window()) return;
  RECT placed;
  ::GetWindowRect(Window(), &placed);
  ::MapWindowPoints(nullptr, ::GetParent(Window()), reinterpret_cast<POINT*>(&placed), 2);
  if (::EqualRect(&placed, &rect)) return;
  ::SetWindowPos(Window(), nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

int CSkinButtonTextCommon::SpriteIndex(int state) const {
  // Example: kStatePressed (2) is sprite 2 with four sprites and sprite 18 with 36.
  return sprites_.size() == kFourSprites ? state : state * kFrameParts;
}

void CSkinButtonTextCommon::SetEnabled(bool enabled) {
  enabled_ = enabled;
  // Hover is cleared so that a change of enabled state never keeps a hover look from before it.
  hover_ = false;
  InvalidateButton();
}

bool CSkinButtonTextCommon::TakesFocus() const {
  return enabled_ && Window() && ::IsWindowEnabled(Window());
}

void CSkinButtonTextCommon::InvalidateButton() const {
  if (!Window()) return;
  // Transparent parts show the dialog, so the dialog's area under rect is repainted with erase,
  // and the button's own area is repainted without it.
  if (HWND dialog = ::GetParent(Window())) ::InvalidateRect(dialog, &rect, TRUE);
  ::InvalidateRect(Window(), nullptr, FALSE);
}

bool CSkinButton::LoadFromTheme(const tinyxml2::XMLElement* element,
                                const tinyxml2::XMLElement* profiles) {
  // A picture button reads no fonts, and kNone fails as well as kFailed.
  if (!Remember(element, profiles)) return false;
  const CThemeAttributes attributes = Attributes();
  ReadCommonAttributes(attributes);
  buttonSize_ = {rect.right - rect.left, rect.bottom - rect.top};
  attributes.Bool("ignoreText", &ignoreText_);
  if (LoadImages(attributes) != Pictures::kLoaded) return false;
  // The foreground sprites are optional: a failed load leaves the list for DrawText to skip.
  if (attributes.Find("text")) LoadControlTexture(attributes, "text", foreground_);
  return true;
}

void CSkinCheckable::SetChecked(bool checked) {
  // InvalidateRect only queues a repaint, and that repaint sees the new flag set on the next line.
  InvalidateButton();
  checked_ = checked;
}

bool CSkinCheckable::ToggleChecked() {
  // Returns the flag after the toggle.
  SetChecked(!checked_);
  return checked_;
}

bool CSkinCheckBox::LoadFromTheme(const tinyxml2::XMLElement* element,
                                  const tinyxml2::XMLElement* profiles) {
  if (!Remember(element, profiles)) return false;
  const CThemeAttributes attributes = Attributes();
  if (!LoadFonts(attributes)) return false;
  attributes.Bool("checked", &checked_);
  ReadText(attributes);
  if (LoadImages(attributes) != Pictures::kLoaded) return false;
  // The flag makes ReloadImages fit the box to its text again.
  fitsText_ = true;
  FitToText();
  return true;
}

CSkinButtonTextCommon::Pictures CSkinCheckBox::LoadImages(const CThemeAttributes& attributes) {
  // An unchecked and a checked box for each of the four states.
  const size_t kBoxSprites = 8;
  POINT size = {0, 0};
  // The size is required here and is never taken from a sprite.
  attributes.Pair("size", &size);
  if (!LoadControlTexture(attributes, "texture", sprites_)) return Pictures::kFailed;
  if (sprites_.size() != kBoxSprites || !IsUsableSize({size.x, size.y})) {
    ClearSprites(sprites_);
    return Pictures::kFailed;
  }
  buttonSize_ = {size.x, size.y};
  textureSize_ = PictureSize(sprites_[0].Get());
  rect = {rect.left, rect.top, rect.left + size.x, rect.top + size.y};
  return Pictures::kLoaded;
}

bool CSkinIconButtonText::LoadFromTheme(const tinyxml2::XMLElement* element,
                                        const tinyxml2::XMLElement* profiles) {
  if (!CSkinButtonTextCommon::LoadFromTheme(element, profiles)) return false;
  // Reads the same element and profile that the base LoadFromTheme remembered.
  const CThemeAttributes attributes(element, profiles);
  // The icon texture is required: without it the whole load fails even though the text button
  // loaded.
  if (!LoadControlTexture(attributes, "textureIcon", icons_)) return false;
  attributes.Int("iconBorder", &iconBorder_);
  textAlign_ = ReadAlign(attributes.Find("textAlign"));
  iconAlign_ = ReadAlign(attributes.Find("iconAlign"));
  return true;
}

// A missing value or any text other than exactly "left" or "right" gives kAlignNone.
CSkinIconButtonText::Align CSkinIconButtonText::ReadAlign(const char* value) {
  if (!value) return kAlignNone;
  if (std::string(value) == "left") return kAlignLeft;
  if (std::string(value) == "right") return kAlignRight;
  return kAlignNone;
}

}  // namespace skin
