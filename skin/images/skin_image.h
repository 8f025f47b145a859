// Theme pictures named by attributes of theme elements: the current
// language's variant first, the picture as named second, and an optional
// alpha mask named by the same attribute with "_a" appended.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "core/handle.h"

namespace skin {

// Finds a theme file by its full name in the archive; true with its bytes,
// false when there is no such file.
using ThemeFileLookup = std::function<bool(const std::string& name, std::vector<uint8_t>& bytes)>;

// The language variant of a picture name: languagePrefix put before the
// file part, after the last backslash ("buttons\b.png" with "es_" gives
// "buttons\es_b.png"; "b.png" gives "es_b.png").
std::string LocalisedImageName(const std::string& name, const std::string& languagePrefix);

// Finds archivePrefix + the localised name, else archivePrefix + name.
// False, bytes untouched, when neither is there.
bool FindThemePicture(const ThemeFileLookup& files, const std::string& archivePrefix,
                      const std::string& languagePrefix, const std::string& name,
                      std::vector<uint8_t>& bytes);

// Loads the picture that attribute of element names into slot, replacing
// (and deleting) what the slot held. Pictures are looked up with the
// process's archive prefix and image language prefix.
// - No attribute, an empty value or no such file: false, slot untouched.
// - A picture that does not decode: false, slot emptied.
// - attribute + "_a" names a mask: a missing or undecodable mask, or one of
//   another size, gives false with the unmasked picture kept in the slot;
//   otherwise the mask's blue channel becomes the picture's alpha.
// The slot owns the bitmap. While a CPictureCache lives on the calling
// thread, what each load that found its file left in its slot is kept
// there, and a later load of the same names under the same prefixes gives
// its slot a copy of that without decoding again.
bool LoadSkinImage(const tinyxml2::XMLElement* element, const char* attribute,
                   core::CScopedBitmap& slot);

// What LoadSkinImage (element, attribute) keeps its picture under in a
// CPictureCache: the names and the prefixes that decide which files load.
// Empty when the attribute is absent or empty.
std::string SkinImageKey(const tinyxml2::XMLElement* element, const char* attribute);

// The same over any file store (the process's archive in the form above).
bool LoadSkinImage(const ThemeFileLookup& files, const std::string& archivePrefix,
                   const std::string& languagePrefix, const tinyxml2::XMLElement* element,
                   const char* attribute, core::CScopedBitmap& slot);

}  // namespace skin
