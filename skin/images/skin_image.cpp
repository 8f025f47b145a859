#include "skin/images/skin_image.h"

#include <utility>

#include "core/config/launcher_config.h"
#include "skin/images/alpha.h"
#include "skin/images/decode_image.h"
#include "skin/images/picture_cache.h"
#include "skin/images/skin_bitmap.h"
#include "skin/localisation/current_language.h"
#include "core/archive/archive_helper_rar.h"

namespace skin {
namespace {

const char kMaskSuffix[] = "_a";

// How loading a named picture ended.
enum class PictureLoad {
  kNotFound,     // no such file: the slot is untouched
  kUndecodable,  // the slot is emptied
  kLoaded,       // the slot holds the picture (masked when a mask is named)
  kMaskFailed,   // the slot holds the picture without its mask
};

// The value of attribute, or null when absent or empty.
const char* AttributeValue(const tinyxml2::XMLElement* element, const char* name) {
  const char* value = element ? element->Attribute(name) : nullptr;
  return value && *value ? value : nullptr;
}

// The value of the mask attribute that goes with attribute, or null.
const char* MaskValue(const tinyxml2::XMLElement* element, const char* attribute) {
  return element->Attribute((std::string(attribute) + kMaskSuffix).c_str());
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

PictureLoad LoadPicture(const ThemeFileLookup& files, const std::string& archivePrefix,
                        const std::string& languagePrefix, const char* value,
                        const char* maskValue, core::CScopedBitmap& slot) {
  std::vector<uint8_t> bytes;
  if (!FindThemePicture(files, archivePrefix, languagePrefix, value, bytes))
    return PictureLoad::kNotFound;
  slot = DecodeBytes(bytes);
  if (!slot) return PictureLoad::kUndecodable;
  if (!maskValue) return PictureLoad::kLoaded;
  return ApplyMask(files, archivePrefix, languagePrefix, maskValue, slot.Get())
             ? PictureLoad::kLoaded
             : PictureLoad::kMaskFailed;
}

// The process's embedded archive as a file store.
bool FindInProcessArchive(const std::string& name, std::vector<uint8_t>& bytes) {
  core::singleton_ptr<core::CArchiveHelperRar> archive;
  return archive && archive->GetFile(name, bytes);
}

// What the picture named by value (and its mask) is kept under: the names
// and prefixes that decide which files load.
std::string PictureKey(const char* value, const char* maskValue) {
  std::string key = core::ArchivePrefix() + '\n' + ImageLanguagePrefix() + '\n' + value;
  return maskValue ? key + '\n' + maskValue : key;
}

// The slot as a load that ended in result left it.
CachedPicture Outcome(PictureLoad result, const core::CScopedBitmap& slot) {
  CachedPicture outcome;
  outcome.loaded = result == PictureLoad::kLoaded;
  outcome.filled = slot && ReadBitmapPixels(slot.Get(), outcome.pixels);
  return outcome;
}

bool Restore(const CachedPicture& kept, core::CScopedBitmap& slot) {
  slot = kept.filled ? CreateSkinBitmap(kept.pixels.width, kept.pixels.height,
                                        kept.pixels.bytes.data())
                     : core::CScopedBitmap();
  return kept.loaded && slot;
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
  return LoadPicture(files, archivePrefix, languagePrefix, value, MaskValue(element, attribute),
                     slot) == PictureLoad::kLoaded;
}

bool LoadSkinImage(const tinyxml2::XMLElement* element, const char* attribute,
                   core::CScopedBitmap& slot) {
  const char* value = AttributeValue(element, attribute);
  if (!value) return false;
  const char* maskValue = MaskValue(element, attribute);
  CPictureCache* cache = CPictureCache::Current();
  const std::string key = cache ? PictureKey(value, maskValue) : std::string();
  if (cache) {
    if (const CachedPicture* kept = cache->FindPicture(key)) return Restore(*kept, slot);
  }
  const PictureLoad result = LoadPicture(FindInProcessArchive, core::ArchivePrefix(),
                                         ImageLanguagePrefix(), value, maskValue, slot);
  // A missing file leaves the slot as it was, which differs from slot to
  // slot: that is not kept.
  if (cache && result != PictureLoad::kNotFound) cache->KeepPicture(key, Outcome(result, slot));
  return result == PictureLoad::kLoaded;
}

std::string SkinImageKey(const tinyxml2::XMLElement* element, const char* attribute) {
  const char* value = AttributeValue(element, attribute);
  return value ? PictureKey(value, MaskValue(element, attribute)) : std::string();
}

}  // namespace skin
