// The skinned drop-down list (the language choice): a system "COMBOBOX"
// drawn by its owner, with a closed look per state, an icon per item (for
// example a flag per language) and a framed list.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/controls/control_fonts.h"
#include "skin/form/control_kinds.h"
#include "skin/form/skin_control.h"
#include "skin/images/sprites.h"

namespace skin {

// What an item of the box stands for; the box owns it.
struct SkinComboItem {
  std::string code;  // for example the language code
  int icon = -1;     // index into textureIconItem; -1: the item's own index
  int font = 0;      // the language's font number
};

class CSkinComboBox : public CSkinControl {
 public:
  CSkinComboBox() : CSkinControl(kKindComboBox) {}
  // Common attributes (a usable size), offsets, borderColor, the four state
  // fonts, the icon textures and texture (at least six sprites). False
  // when the texture or a required font is missing or a font fails.
  bool LoadFromTheme(const tinyxml2::XMLElement* element,
                     const tinyxml2::XMLElement* profiles) override;
  bool ReloadImages() override { return true; }
  // An enabled box takes the keyboard focus.
  bool TakesFocus() const override { return Window() && ::IsWindowEnabled(Window()); }

  // Adds a line with its item (kept by the box); its index, or -1 when the
  // box has no window or refuses it.
  int AddItem(const std::wstring& text, std::unique_ptr<SkinComboItem> item);
  // The item of a line, null for a line added without one. Kept by the box.
  const SkinComboItem* Item(int index) const;
  bool IsHovered() const { return hover_; }
  // Clears the hover look and closes the list (when the box is disabled).
  void ResetLook();

 protected:
  bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  enum Sprite { kNormal, kHover, kDropped, kDisabled, kListItem, kHotItem, kSpriteCount };
  bool LoadFonts(const CThemeAttributes& attributes);
  void OnCreate();
  void FitDroppedHeight();
  void PaintClosed(HDC dc);
  void PaintSelection(HDC dc, const SIZE& box, bool enabled);
  void DrawListItem(const DRAWITEMSTRUCT& item);
  void FrameList() const;
  int IconOf(int index, ULONG_PTR data) const;
  std::wstring LineText(int index) const;
  void DrawLine(HDC dc, const std::wstring& text, RECT area, const StateFont& font) const;

  POINT textOffset_ = {5, 0};
  POINT iconOffsetItem_ = {0, 0};
  POINT iconOffsetMain_ = {0, 0};
  COLORREF border_ = RGB(0, 0, 0);
  StateFont fontN_, fontH_, fontP_, fontD_;
  SpriteList itemIcons_;
  SpriteList mainIcons_;
  SpriteList sprites_;
  std::vector<std::unique_ptr<SkinComboItem>> items_;
  bool hover_ = false;
};

}  // namespace skin
