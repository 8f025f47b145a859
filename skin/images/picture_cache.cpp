/*
 * Keeps decoded pictures, cut textures and regions by key in a cache that registers itself as its
 * thread's current cache while it lives.
 */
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

// Regions are always copied in and out, so the cache and each caller own separate regions. A null
// region or a failed copy gives an empty one; RGN_COPY ignores the second source.
core::CScopedRegion CopyOf(HRGN region) {
  if (!region) return {};
  core::CScopedRegion copy(::CreateRectRgn(0, 0, 0, 0));
  if (!copy || ::CombineRgn(copy.Get(), region, nullptr, RGN_COPY) == ERROR) return {};
  return copy;
}

}  // namespace

// Each cache remembers the one it replaced and restores it when destroyed. Caches on one thread
// must therefore end in the reverse of the order they began.
CPictureCache::CPictureCache() : outer_(t_current) { t_current = this; }

CPictureCache::~CPictureCache() { t_current = outer_; }

CPictureCache* CPictureCache::Current() { return t_current; }

const CachedPicture* CPictureCache::FindPicture(const std::string& key) const {
  return Find(pictures_, key);
}

void CPictureCache::KeepPicture(const std::string& key, CachedPicture picture) {
  // A second keep under the same key replaces the first.
  pictures_[key] = std::move(picture);
}

const CachedTexture* CPictureCache::FindTexture(const std::string& key) const {
  return Find(textures_, key);
}

void CPictureCache::KeepTexture(const std::string& key, CachedTexture texture) {
  textures_[key] = std::move(texture);
}

bool CPictureCache::FindRegion(const std::string& key, core::CScopedRegion* copy) const {
  const core::CScopedRegion* kept = Find(regions_, key);
  if (!kept) return false;
  *copy = CopyOf(kept->Get());
  return true;
}

void CPictureCache::KeepRegion(const std::string& key, HRGN region) {
  regions_[key] = CopyOf(region);
}

}  // namespace skin
