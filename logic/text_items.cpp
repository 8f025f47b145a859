/*
 * Turns a list of TextItems into a displayed string. The first item supplies the format: a string
 * number looked up in the current and the English language, or a literal. The items after it
 * become arguments for skin::FormatText. TextItem keeps a float argument as the raw bits of its
 * 32-bit value field.
 */
#include "logic/text_items.h"

#include <cstring>

#include "skin/localisation/current_language.h"
#include "skin/localisation/text_format.h"

namespace logic {
namespace {

// The format and its English stand-in; false for an inactive entry.
bool FormatOf(const TextItem& item, std::wstring* format, std::wstring* fallback) {
  // For kString the English text goes with the translation so that FormatText has a fallback; a
  // literal is its own fallback.
  switch (item.kind) {
    case TextItem::kString:
      *format = skin::GetString(item.value);
      *fallback = skin::EnglishString(item.value);
      return true;
    case TextItem::kText:
      *format = item.text;
      *fallback = item.text;
      return true;
    default:
      return false;
  }
}

// Refers to item's text, which lives in the caller's list.
skin::TextArg ArgumentOf(const TextItem& item) {
  switch (item.kind) {
    case TextItem::kFraction:
      // A fraction goes to the formatter as a double built from its float bits.
      return static_cast<double>(item.AsFloat());
    case TextItem::kText:
      return item.text;
    default:
      // kString and kNumber arguments are both passed as the plain number, so a string number used
      // as an argument is not looked up.
      return item.value;
  }
}

}  // namespace

TextItem TextItem::Fraction(float fraction) {
  TextItem item{0, std::wstring(), kFraction};
  static_assert(sizeof(item.value) == sizeof(fraction), "a float fills the value");
  // memcpy copies the float's bits without breaking aliasing rules; AsFloat reverses it the same
  // way.
  std::memcpy(&item.value, &fraction, sizeof(fraction));
  return item;
}

float TextItem::AsFloat() const {
  float fraction = 0;
  std::memcpy(&fraction, &value, sizeof(fraction));
  return fraction;
}

bool RenderTextItems(const std::vector<TextItem>& items, std::wstring* text) {
  std::wstring format, fallback;
  if (items.empty() || !FormatOf(items[0], &format, &fallback)) return false;
  // Only the first three arguments are used: five items go through the default branch with items 1
  // to 3, and item 4 is dropped.
  switch (items.size()) {
    case 1:
      *text = format;
      break;
    case 2:
      *text = skin::FormatText(format, fallback, {ArgumentOf(items[1])});
      break;
    case 3:
      *text = skin::FormatText(format, fallback, {ArgumentOf(items[1]), ArgumentOf(items[2])});
      break;
    default:
      *text = skin::FormatText(format, fallback,
                               {ArgumentOf(items[1]), ArgumentOf(items[2]), ArgumentOf(items[3])});
      break;
  }
  return true;
}

}  // namespace logic
