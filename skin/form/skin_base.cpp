/*
 * Fills the data shared by skinned objects from theme attributes.
 */
#include "skin/form/skin_base.h"

namespace skin {

void CSkinCommon::ReadCommonAttributes(const CThemeAttributes& attributes) {
  // Starting from the current rect lets pt or size be absent and keep that part.
  POINT corner = {rect.left, rect.top};
  POINT size = {rect.right - rect.left, rect.bottom - rect.top};
  attributes.Pair("pt", &corner);
  attributes.Pair("size", &size);
  rect = {corner.x, corner.y, corner.x + size.x, corner.y + size.y};
  if (const char* func = attributes.Find("func")) name = func;
  attributes.Bool("visible", &visible);
}

}  // namespace skin
