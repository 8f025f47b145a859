// Texts that carry values (progress, paths): a control's text kept as a
// string number or literal format with its argument values, so that it can
// be rendered again in another language; and the small interfaces through
// which the flows set such texts and the install page's options.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace logic {

// One item of a text: the format (first item) or one of its arguments.
struct TextItem {
  enum Kind : int32_t {
    kString = 0,    // value is a string number of the current language
    kFraction = 1,  // value holds the bits of a 32-bit float
    kNumber = 2,    // value is a whole number
    kText = 3,      // text is the literal text
  };

  int32_t value = 0;
  std::wstring text;
  int32_t kind = kNumber;

  static TextItem String(int number) { return {number, std::wstring(), kString}; }
  static TextItem Number(int32_t number) { return {number, std::wstring(), kNumber}; }
  static TextItem Fraction(float fraction);
  static TextItem Text(const std::wstring& literal) { return {0, literal, kText}; }
  // The float of a kFraction item.
  float AsFloat() const;
};

// The most arguments a text takes; SetTextItem drops the rest.
const size_t kMaxTextArguments = 3;

// The text of items: the format (a string number in the current language,
// or a literal) filled with the arguments in order, the English text
// standing in for a translation whose conversions do not fit them. A
// format alone is the text as it is. False, and text untouched, when there
// is no item or the format is neither kind.
bool RenderTextItems(const std::vector<TextItem>& items, std::wstring* text);

// Texts with values, set by the flows and rendered again after a language
// change.
class ITextItems {
 public:
  virtual ~ITextItems() = default;
  // Replaces the text of control id with format and up to three args and
  // shows it now (when the control exists).
  virtual void SetTextItem(int id, const TextItem& format, std::initializer_list<TextItem> args) = 0;
  // The string number of the message box's edit caption, shown now and
  // after every language change.
  virtual void SetEditCaptionString(int number) = 0;
};

// The install page's options, as the install flow changes them.
class IPageControls {
 public:
  virtual ~IPageControls() = default;
  // The language combo box and buttons take input (true) or not.
  virtual void SetLanguageControlsEnabled(bool enabled) = 0;
  // The shortcut, portable and settings controls of the single install
  // page are shown or hidden; the first installation's page grows or
  // shrinks with them, and the install page is shown.
  virtual void ShowInstallOptions(bool show) = 0;
};

}  // namespace logic
