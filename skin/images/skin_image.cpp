#include "skin/images/skin_image.h"

#include "core/config/launcher_config.h"
#include "skin/images/alpha.h"
#include "skin/images/decode_image.h"
#include "skin/localisation/current_language.h"
#include "core/archive/archive_helper_rar.h"

namespace skin {
namespace {

const char kMaskSuffix[] = "_a";

// The value of attribute, or null when absent or empty.
const char* AttributeValue(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value && *value ? value : nullptr;
}

core::CScopedBitmap DecodeBytes(const std::vector<uint8_t>& bytes) {
  return DecodeImage(bytes.data(), bytes.size(), false);
}

bool ApplyMask(const ThemeFileLookup& files, const std::string& archivePrefix,
               const std::string& languagePrefix, const std::string& maskName, HBITMAP image) {
  std::vector<uint8_t> bytes;
  if (!FindThemePicture(files, archivePrefix, languagePrefix, maskName, bytes)) return false;
  core::CScopedBitmap mask = DecodeBytes(bytes);
  return mask && ApplyAlphaMask(image, mask.Get());
}

// The process's embedded archive as a file store.
bool FindInProcessArchive(const std::string& name, std::vector<uint8_t>& bytes) {
  core::singleton_ptr<core::CArchiveHelperRar> archive;
  return archive && archive->GetFile(name, bytes);
}

}  // namespace

std::string LocalisedImageName(const std::string& name, const std::string& languagePrefix) {
  const size_t slash = name.rfind('\\');
  if (slash == std::string::npos) return languagePrefix + name;
  return name.substr(0, slash + 1) + languagePrefix + name.substr(slash + 1);
}

bool FindThemePicture(const ThemeFileLookup& files, const std::string& archivePrefix,
                      const std::string& languagePrefix, const std::string& name,
                      std::vector<uint8_t>& bytes) {
  return files(archivePrefix + LocalisedImageName(name, languagePrefix), bytes) ||
         files(archivePrefix + name, bytes);
}

bool LoadSkinImage(const ThemeFileLookup& files, const std::string& archivePrefix,
                   const std::string& languagePrefix, const tinyxml2::XMLElement* element,
                   const char* attribute, core::CScopedBitmap& slot) {
  const char* value = AttributeValue(element, attribute);
  if (!value) return false;
  const std::string maskAttribute = std::string(attribute) + kMaskSuffix;
  const char* maskValue = element->Attribute(maskAttribute.c_str());
  std::vector<uint8_t> bytes;
  if (!FindThemePicture(files, archivePrefix, languagePrefix, value, bytes)) return false;
  slot = DecodeBytes(bytes);
  if (!slot) return false;
  if (!maskValue) return true;
  return ApplyMask(files, archivePrefix, languagePrefix, maskValue, slot.Get());
}

bool LoadSkinImage(const tinyxml2::XMLElement* element, const char* attribute,
                   core::CScopedBitmap& slot) {
  return LoadSkinImage(FindInProcessArchive, core::ArchivePrefix(), ImageLanguagePrefix(), element,
                       attribute, slot);
}

}  // namespace skin
