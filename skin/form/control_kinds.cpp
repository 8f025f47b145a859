#include "skin/form/control_kinds.h"

#include <cstring>

namespace skin {
namespace {

struct ElementKind {
  const char* element;
  int32_t kind;
};

const ElementKind kElementKinds[] = {
    {"button", kKindButton},     {"buttontext", kKindButton},   {"buttoncheck", kKindButton},
    {"checkbox", kKindButton},   {"buttonicontext", kKindButton}, {"sprite", kKindSprite},
    {"progress", kKindProgress}, {"edit", kKindEdit},           {"listbox", kKindListBox},
    {"text", kKindText},         {"spriteRange", kKindSpriteRange}, {"combobox", kKindComboBox},
};

struct KindWindow {
  int32_t kind;
  ControlWindowClass window;
};

// Child and visible (0x50000000) and each kind's own bits: buttons a tab
// stop and owner-drawn, the edit a tab stop with ES_WANTRETURN and
// ES_AUTOHSCROLL, the scroll bar vertical starting a group, the combo box a
// drop-down list drawn by its owner that keeps its strings.
const KindWindow kKindWindows[] = {
    {kKindButton, {L"BUTTON", 0x5001000B}},
    {kKindSprite, {L"STATIC", 0x50000000}},
    {kKindProgress, {L"STATIC", 0x50000001}},
    {kKindScrollBar, {L"SCROLLBAR", 0x50020001}},
    {kKindEdit, {L"EDIT", 0x50011080}},
    {kKindListBox, {L"SysListView32", 0x50000000}},
    {kKindText, {L"STATIC", 0x50000000}},
    {kKindSpriteRange, {L"STATIC", 0x50000000}},
    {kKindComboBox, {L"COMBOBOX", 0x50000223}},
};

const ControlWindowClass kUnknownKindWindow = {L"STATIC", 0x50000001};

}  // namespace

int32_t KindOfElement(const char* elementName) {
  if (!elementName) return 0;
  for (const ElementKind& entry : kElementKinds)
    if (!std::strcmp(entry.element, elementName)) return entry.kind;
  return 0;
}

ControlWindowClass WindowClassOfKind(int32_t kind) {
  for (const KindWindow& entry : kKindWindows)
    if (entry.kind == kind) return entry.window;
  return kUnknownKindWindow;
}

}  // namespace skin
