/*
 * Measures a control's text frame in that control's window device context with the frame's font
 * selected. It records the face the font asks for, whether the system can enumerate that face, and
 * the face the context actually reports. The returned measure feeds Fits, RightFace and
 * DescribeMeasure.
 */
#include "logic/text_fit.h"

#include "core/handle.h"
#include "core/text.h"

namespace test {
namespace {

// Setting the flag and returning 0 ends the enumeration at the first family found.
int CALLBACK OnFontFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FaceAvailable(HDC dc, const std::wstring& face) {
  LOGFONTW font = {};
  font.lfCharSet = DEFAULT_CHARSET;
  // At most LF_FACESIZE - 1 characters are copied, so the zeroed array keeps its terminator; a
  // longer name is cut short.
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  ::EnumFontFamiliesExW(dc, &font, OnFontFamily, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

}  // namespace

bool TextMeasure::RightFace() const {
  // No asked face is never right; an unavailable face accepts whatever substitute drew it.
  return !asked.empty() && (!available || core::SameTextIgnoringCase(asked, face));
}

TextMeasure MeasureFrame(HWND window, const skin::TextFrame& frame) {
  TextMeasure measure;
  measure.room = {frame.room.right - frame.room.left, frame.room.bottom - frame.room.top};
  core::CScopedWindowDC dc(window);
  core::CScopedSelectObject selected(dc.Get(), frame.font);
  LOGFONTW font = {};
  if (frame.font && ::GetObjectW(frame.font, sizeof(font), &font) > 0)
    measure.asked = font.lfFaceName;
  measure.available = !measure.asked.empty() && FaceAvailable(dc.Get(), measure.asked);
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(dc.Get(), LF_FACESIZE, face);
  measure.face = face;
  // The height the text takes does not depend on where it sits in the
  // room; measured centred, a line taller than the room would come back
  // shortened by what sticks out at the top.
  RECT calc = frame.room;
  // DT_CALCRECT makes DrawTextW only resize calc, drawing nothing.
  const UINT format = (frame.format & ~static_cast<UINT>(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT;
  ::DrawTextW(dc.Get(), frame.text.c_str(), static_cast<int>(frame.text.size()), &calc, format);
  measure.needed = {calc.right - calc.left, calc.bottom - calc.top};
  return measure;
}

std::string DescribeMeasure(const TextMeasure& measure) {
  std::string font = core::WideToUtf8(measure.face);
  // For example: "120 x 16 px in Arial (the theme names Comfortaa, which this system lacks), room
  // 100 x 20".
  if (!core::SameTextIgnoringCase(measure.asked, measure.face))
    font += " (the theme names " + (measure.asked.empty() ? "no font" : core::WideToUtf8(measure.asked)) +
            (measure.available ? ")" : ", which this system lacks)");
  return std::to_string(measure.needed.cx) + " x " + std::to_string(measure.needed.cy) +
         " px in " + font + ", room " + std::to_string(measure.room.cx) + " x " +
         std::to_string(measure.room.cy);
}

}  // namespace test
