/*
 * Maps a theme element's name to a new control through a fixed table of factory functions,
 * searched in order; a switch covers the two kind numbers that have a class of their own.
 */
#include "skin/controls/control_factory.h"

#include <cstring>

#include "skin/controls/skin_button.h"
#include "skin/controls/skin_combobox.h"
#include "skin/controls/skin_edit.h"
#include "skin/controls/skin_listbox.h"
#include "skin/controls/skin_static.h"

namespace skin {
namespace {

// Each instantiation is a plain function, so its address can fill the table's make field.
template <class T>
std::unique_ptr<CSkinControl> Make() {
  return std::make_unique<T>();
}

struct ElementClass {
  const char* element;
  std::unique_ptr<CSkinControl> (*make)();
};

const ElementClass kElementClasses[] = {
    {"button", &Make<CSkinButton>},
    {"buttontext", &Make<CSkinButtonText>},
    {"buttoncheck", &Make<CSkinButtonCheck>},
    {"checkbox", &Make<CSkinCheckBox>},
    {"buttonicontext", &Make<CSkinIconButtonText>},
    {"sprite", &Make<CSkinSprite>},
    {"progress", &Make<CSkinProgress>},
    {"edit", &Make<CSkinEdit>},
    {"listbox", &Make<CSkinListBox>},
    {"text", &Make<CSkinText>},
    {"spriteRange", &Make<CSkinSpriteRange>},
    {"combobox", &Make<CSkinComboBox>},
};

}  // namespace

std::unique_ptr<CSkinControl> CreateControlForElement(const char* elementName) {
  if (!elementName) return nullptr;
  for (const ElementClass& entry : kElementClasses)
    if (!std::strcmp(entry.element, elementName)) return entry.make();
  return nullptr;
}

std::unique_ptr<CSkinControl> CreateControlOfKind(int32_t kind) {
  switch (kind) {
    case kKindText: return Make<CSkinText>();
    case kKindSprite: return Make<CSkinSprite>();
    default: return nullptr;
  }
}

}  // namespace skin
