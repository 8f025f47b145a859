// The interfaces of every skinned object: the steps (forms) of the dialog
// and the controls on them. A form is not a window; a control has one.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include <tinyxml2.h>

namespace skin {

class IUnk {
 public:
  virtual ~IUnk() = default;
};

class ISkinable : public IUnk {
 public:
  // Reads the object's theme element (and its profile from profiles, which
  // may be null); false when the object cannot be made from it.
  virtual bool LoadFromTheme(const tinyxml2::XMLElement* element,
                             const tinyxml2::XMLElement* profiles) = 0;
  // A form passes it to each of its controls; no effect on controls.
  virtual void Update() = 0;
  virtual void GetRect(RECT* rect) const = 0;
  // The control's window; null for a form or before it is created.
  virtual HWND GetWindow() const = 0;
  virtual int32_t GetKind() const = 0;
  // The object's region, still owned by the object (null: none).
  virtual HRGN GetRegion() const = 0;
  // Stores the constant alpha; true (and the window repainted) when it
  // changed.
  virtual bool SetAlpha(uint8_t alpha) = 0;
  virtual std::string GetFuncName() const = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  // Loads the pictures again, for a language change; false when one that
  // the object needs is missing.
  virtual bool ReloadImages() = 0;
};

class ISkinForm : public ISkinable {
 public:
  virtual int32_t GetNum() const = 0;
  // The background picture, still owned by the form (null: none).
  virtual HBITMAP GetBackground() const = 0;
  virtual unsigned GetControlCount() const = 0;
  // The control at index (owned by the form), null when out of range.
  virtual ISkinable* GetControl(unsigned index) const = 0;
  // Ignored unless 0 <= index < number of sizes.
  virtual void SelectSize(int index) = 0;
  // The imgDown picture, still owned by the form (null: none).
  virtual HBITMAP GetDownPicture() const = 0;
  virtual int32_t GetDown() const = 0;
  virtual SIZE GetSize() const = 0;
};

}  // namespace skin
