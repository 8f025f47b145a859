/*
 * Loads a step from the theme, turns its background into one window shape per allowed size, and
 * keeps an opaque copy of the background for painting. LoadFromTheme reads the common attributes,
 * num, the background, the sizes and then the controls, in that order, because the sizes are
 * checked against the background's size. Shapes are built lazily and only once, on the first
 * SelectSize or ReloadImages. SelectSize then copies the shape for the chosen index into region
 * and resizes rect. PaintPicture caches an OpaqueStraightCopy until ReloadImages closes it.
 */
#include "skin/form/skin_form.h"

#include <algorithm>
#include <string>

#include "skin/controls/control_factory.h"
#include "skin/images/region.h"
#include "skin/images/skin_bitmap.h"
#include "skin/images/skin_image.h"

namespace skin {
namespace {

// A copy of region moved by (dx, dy); empty when a region cannot be made.
core::CScopedRegion MovedCopy(HRGN region, int dx, int dy) {
  // CombineRgn needs an existing destination region, so an empty one is made first.
  core::CScopedRegion copy(::CreateRectRgn(0, 0, 0, 0));
  if (!copy || ::CombineRgn(copy.Get(), region, nullptr, RGN_COPY) == ERROR) return {};
  ::OffsetRgn(copy.Get(), dx, dy);
  return copy;
}

}  // namespace

core::CScopedRegion ShapeForSize(HRGN full, SIZE backgroundSize, SIZE size) {
  if (!full) return {};
  // Moving the shape up by the height difference lines the background's bottom edge up with the
  // size's bottom edge. The AND keeps a point only if it is inside the shape both there and
  // unmoved. For example, with a background 400 high and a size 300 high, row y is kept where rows
  // y and y+100 are both inside, which limits the result to rows 0..299.
  core::CScopedRegion shape = MovedCopy(full, 0, -(backgroundSize.cy - size.cy));
  if (!shape || ::CombineRgn(shape.Get(), shape.Get(), full, RGN_AND) == ERROR) return {};
  // Equal widths skip this; a narrower size cuts the right edge from the background's right side
  // in the same way.
  if (size.cx < backgroundSize.cx) {
    core::CScopedRegion left = MovedCopy(shape.Get(), -(backgroundSize.cx - size.cx), 0);
    if (!left || ::CombineRgn(shape.Get(), shape.Get(), left.Get(), RGN_AND) == ERROR) return {};
  }
  return shape;
}

core::CScopedBitmap OpaqueStraightCopy(HBITMAP premultiplied) {
  BitmapPixels pixels;
  if (!premultiplied || !ReadBitmapPixels(premultiplied, pixels)) return {};
  // The i + 3 bound stops at the last whole pixel if the buffer has trailing bytes.
  for (size_t i = 0; i + 3 < pixels.bytes.size(); i += kBytesPerPixel) {
    uint8_t* pixel = &pixels.bytes[i];
    const unsigned alpha = pixel[3];
    // This undoes the premultiplication with rounding: c = 64 and alpha = 128 give (16320 + 64) /
    // 128 = 128. Alpha 0 and 255 leave the colours as they are, and the min clamps any result
    // above 255.
    for (int c = 0; c < 3 && alpha > 0 && alpha < 255; ++c)
      pixel[c] = static_cast<uint8_t>(std::min(255u, (pixel[c] * 255u + alpha / 2) / alpha));
    // The alpha is forced to 255 so the copy paints opaque.
    pixel[3] = 255;
  }
  return CreateSkinBitmap(pixels.width, pixels.height, pixels.bytes.data());
}

bool CSkinForm::LoadFromTheme(const tinyxml2::XMLElement* element,
                              const tinyxml2::XMLElement* profiles) {
  if (!element) return false;
  element_ = element;
  const CThemeAttributes attributes(element, profiles);
  ReadCommonAttributes(attributes);
  // A missing or malformed num rejects the whole step.
  if (!ParseThemeInt(element->Attribute("num"), &num_)) return false;
  if (!LoadBackground()) return false;
  ReadSizes(attributes);
  // Until a size is selected, rect covers the whole background.
  rect.right = rect.left + backgroundSize_.cx;
  rect.bottom = rect.top + backgroundSize_.cy;
  // Controls are read last; one that fails to load is dropped without failing the step.
  LoadControls(element, profiles);
  return true;
}

// The background with its size, imgDown and down.
bool CSkinForm::LoadBackground() {
  if (!LoadSkinImage(element_, "img", background_)) return false;
  int width = 0, height = 0;
  if (!GetBitmapSize(background_.Get(), width, height)) return false;
  backgroundSize_ = {width, height};
  // imgDown and down are optional, so their results are ignored.
  LoadSkinImage(element_, "imgDown", downPicture_);
  ParseThemeInt(element_->Attribute("down"), &down_);
  return true;
}

// size0, size1, ... up to the first missing or malformed one; sizes that do
// not fit the background are skipped.
void CSkinForm::ReadSizes(const CThemeAttributes& attributes) {
  // With size0, size1 and size3, size3 is never read. A size that parses but does not fit is
  // skipped without ending the loop, which shifts the indexes SelectSize sees for later sizes.
  for (int i = 0;; ++i) {
    POINT pair;
    if (!attributes.Pair(("size" + std::to_string(i)).c_str(), &pair)) break;
    if (pair.x >= 1 && pair.x <= backgroundSize_.cx && pair.y >= 1 &&
        pair.y <= backgroundSize_.cy)
      sizes_.push_back({pair.x, pair.y});
  }
}

// Without useAlpha the background gives no shape; each size is then a
// plain rectangle, so the window is still shown whole.
void CSkinForm::BuildShapes() {
  if (shapesBuilt_) return;
  // The flag is set before the work, so a failed build is not retried. Even a null full shape
  // still pushes one empty entry per size, which keeps shapes_ the same length as sizes_ for
  // SelectSize.
  shapesBuilt_ = true;
  core::CScopedRegion full;
  if (settings_.useAlpha) {
    // The result is not checked; a failure leaves full empty and every shape empty.
    RegionFromAlpha(background_.Get(), settings_.alphaSense, full);
  } else {
    full.Reset(::CreateRectRgn(0, 0, backgroundSize_.cx, backgroundSize_.cy));
  }
  for (const SIZE& size : sizes_) shapes_.push_back(ShapeForSize(full.Get(), backgroundSize_, size));
}

void CSkinForm::LoadControls(const tinyxml2::XMLElement* element,
                             const tinyxml2::XMLElement* profiles) {
  for (auto* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    std::unique_ptr<CSkinControl> control = CreateControlForElement(child->Name());
    if (control && control->LoadFromTheme(child, profiles)) controls_.push_back(std::move(control));
  }
}

void CSkinForm::Update() {
  for (auto& control : controls_) control->Update();
}

bool CSkinForm::ReloadImages() {
  if (!element_) return false;
  // Shapes are built before the new background is loaded, so they keep coming from the first one.
  BuildShapes();  // from the first background, as they were
  // Only img decides the result; imgDown stays optional.
  bool loaded = LoadSkinImage(element_, "img", background_);
  // The cached paint copy is dropped, so the next PaintPicture rebuilds it from the new
  // background.
  paintPicture_.Close();
  LoadSkinImage(element_, "imgDown", downPicture_);
  ParseThemeInt(element_->Attribute("down"), &down_);
  for (auto& control : controls_) control->ReloadImages();
  return loaded;
}

ISkinable* CSkinForm::GetControl(unsigned index) const { return Control(index); }

CSkinControl* CSkinForm::Control(unsigned index) const {
  return index < controls_.size() ? controls_[index].get() : nullptr;
}

HBITMAP CSkinForm::PaintPicture() {
  // The copy is made on first call and reused until ReloadImages closes it.
  if (!paintPicture_) paintPicture_ = OpaqueStraightCopy(background_.Get());
  return paintPicture_.Get();
}

void CSkinForm::SelectSize(int index) {
  // An index out of range leaves the size, rect and region as they were.
  if (index < 0 || index >= static_cast<int>(sizes_.size())) return;
  BuildShapes();
  currentSize_ = sizes_[index];
  rect.right = rect.left + currentSize_.cx;
  rect.bottom = rect.top + currentSize_.cy;
  // The shape is copied so the stored one can be reused for later selections. If the copy fails or
  // the shape is empty, region is closed so no shape from an earlier size remains.
  core::CScopedRegion copy(::CreateRectRgn(0, 0, 0, 0));
  if (copy && shapes_[index] &&
      ::CombineRgn(copy.Get(), shapes_[index].Get(), nullptr, RGN_COPY) != ERROR)
    region = std::move(copy);
  else
    region.Close();
}

}  // namespace skin
