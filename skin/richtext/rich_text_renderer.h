// Turns a text in the HTML subset of licences and message boxes into
// wrapped, indented lines of wide text: words, spaces, paragraphs, breaks,
// headings, ordered and unordered lists, three entities; other tags vanish.
// Works without a window (the list filling is rich_text_list.h) and without
// system headers, so its benchmark also builds natively.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skin {

// The marker of an unordered list item ("circle" and "square" use it too):
// a bullet that the shipped fonts (Comfortaa, Tahoma) carry, and a space.
extern const wchar_t kRichBullet[];

// Limits against hostile texts; none is reached by a real licence.
// Lists nested deeper than this count as the innermost one they are in.
const size_t kRichMaxListDepth = 8;
// A line never grows past this many UTF-16 units: a longer word (or run of
// entities) goes on lines of its own, cut at this length.
const size_t kRichMaxLineUnits = 1024;
// Rendering stops after this many lines.
const size_t kRichMaxLines = 50000;

// Receives each line as it is made, in order.
using RichLineSink = std::function<void(const std::wstring& line)>;

// Renders utf8 (up to its size or its first NUL) into lines of about
// maxLineLength UTF-16 units and hands each to sink. False when the text
// was cut at kRichMaxLines.
bool RenderRichTextLines(std::string_view utf8, int maxLineLength, const RichLineSink& sink);

// The lines of utf8, as RenderRichTextLines makes them.
std::vector<std::wstring> RichTextLines(std::string_view utf8, int maxLineLength);

}  // namespace skin
