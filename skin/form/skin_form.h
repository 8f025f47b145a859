// One step (page) of the skinned dialog: its background picture, the sizes
// it can be shown in with a window shape per size cut from the
// background's alpha, and its controls in theme order. A form is not a
// window; the dialog paints its background and shapes itself after it.
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "core/handle.h"
#include "skin/form/skin_base.h"
#include "skin/form/skin_control.h"
#include "skin/form/skin_interfaces.h"

namespace skin {

class CDialog;

// The theme's window-shape settings (common/region).
struct RegionSettings {
  bool useAlpha = true;
  uint8_t alphaSense = 50;  // alpha at or above it is inside the shape
  COLORREF clrTrans = RGB(250, 150, 250);  // kept; nothing draws with it
};

class CSkinForm : public CSkinBase<CDialog, ISkinForm> {
 public:
  explicit CSkinForm(const RegionSettings& settings) : settings_(settings) {}

  // Reads the step: common attributes, num, background, sizes and shapes,
  // then its controls. False when num is missing or there is no
  // background; a control that fails to load is left out.
  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;
  void Update() override;
  HWND GetWindow() const override { return nullptr; }
  // The background and imgDown again (a language change); the sizes and
  // shapes of the first load stay. Then every control's pictures.
  bool ReloadImages() override;

  int32_t GetNum() const override { return num_; }
  HBITMAP GetBackground() const override { return background_.Get(); }
  unsigned GetControlCount() const override { return static_cast<unsigned>(controls_.size()); }
  ISkinable* GetControl(unsigned index) const override;
  void SelectSize(int index) override;
  HBITMAP GetDownPicture() const override { return downPicture_.Get(); }
  int32_t GetDown() const override { return down_; }
  SIZE GetSize() const override { return currentSize_; }

  // The sizes kept from the theme, in order.
  const std::vector<SIZE>& Sizes() const { return sizes_; }
  // The controls with their windows (owned by the form).
  CSkinControl* Control(unsigned index) const;
  // The background as the dialog copies it onto the window: straight
  // colours, opaque. Edge pixels of the shape are partly transparent in the
  // picture; copied premultiplied they would draw a dark fringe. Made on
  // first use (a step that never shows needs none); null without a
  // background. The form owns it.
  HBITMAP PaintPicture();
  // The background's size (0, 0 without one).
  SIZE BackgroundSize() const { return backgroundSize_; }

 private:
  bool LoadBackground();
  void ReadSizes(const CThemeAttributes& attributes);
  // The window shape of every size, from the background of the first load;
  // made when a size is first selected.
  void BuildShapes();
  void LoadControls(const tinyxml2::XMLElement* element, const tinyxml2::XMLElement* profiles);

  RegionSettings settings_;
  std::vector<SIZE> sizes_;
  std::vector<core::CScopedRegion> shapes_;  // one per size, once built
  bool shapesBuilt_ = false;
  core::CScopedBitmap background_;
  core::CScopedBitmap paintPicture_;  // empty until PaintPicture asks
  const tinyxml2::XMLElement* element_ = nullptr;  // the step, for ReloadImages
  core::CScopedBitmap downPicture_;
  int32_t down_ = 0;
  int32_t num_ = -1;
  SIZE currentSize_ = {0, 0};
  SIZE backgroundSize_ = {0, 0};
  std::vector<std::unique_ptr<CSkinControl>> controls_;
};

// The window shape of a size (width, height) of a background shape full of
// backgroundSize: the top and left edges from the background's top-left,
// the bottom and right edges from its bottom-right. A new region owned by
// the caller; empty when full is null or a region cannot be made.
core::CScopedRegion ShapeForSize(HRGN full, SIZE backgroundSize, SIZE size);

// An opaque copy of a premultiplied skin bitmap with its colours turned back
// to straight ones (transparent pixels black). Owned by the caller; empty
// when the bitmap cannot be read or made.
core::CScopedBitmap OpaqueStraightCopy(HBITMAP premultiplied);

}  // namespace skin
