#include "skin/images/picture_cache.h"

#include <utility>

namespace skin {
namespace {

thread_local CPictureCache* t_current = nullptr;

template <class Map>
const typename Map::mapped_type* Find(const Map& map, const std::string& key) {
  auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

CPictureCache::CPictureCache() : outer_(t_current) { t_current = this; }

CPictureCache::~CPictureCache() { t_current = outer_; }

CPictureCache* CPictureCache::Current() { return t_current; }

const CachedPicture* CPictureCache::FindPicture(const std::string& key) const {
  return Find(pictures_, key);
}

void CPictureCache::KeepPicture(const std::string& key, CachedPicture picture) {
  pictures_[key] = std::move(picture);
}

const CachedTexture* CPictureCache::FindTexture(const std::string& key) const {
  return Find(textures_, key);
}

void CPictureCache::KeepTexture(const std::string& key, CachedTexture texture) {
  textures_[key] = std::move(texture);
}

}  // namespace skin
