// The kinds of skin controls: which theme element names make which kind,
// and the system window class and style of each kind's window.
#pragma once

#include <windows.h>

#include <cstdint>

namespace skin {

enum ControlKind : int32_t {
  kKindButton = 1,
  kKindSprite = 2,
  kKindProgress = 3,
  kKindScrollBar = 5,
  kKindEdit = 6,
  kKindListBox = 7,
  kKindText = 8,
  kKindSpriteRange = 9,
  kKindComboBox = 10,
};

struct ControlWindowClass {
  const wchar_t* systemClass;
  DWORD style;
};

// The kind a step's child element makes, by its exact (case-sensitive)
// name; 0 for an element that is not a control.
int32_t KindOfElement(const char* elementName);

// The window of a kind; a kind not in the table gets a "STATIC" of style
// 0x50000001.
ControlWindowClass WindowClassOfKind(int32_t kind);

}  // namespace skin
