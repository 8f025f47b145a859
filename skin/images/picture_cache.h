// Pictures kept while a theme loads: a picture that several steps and
// controls name is decoded (and masked, and a texture cut into sprites)
// once, and every slot still gets a bitmap of its own made from the kept
// pixels. Likewise a region cut from a render that several controls share.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/handle.h"
#include "skin/images/skin_bitmap.h"

namespace skin {

// What loading one named picture left in its slot, and the result.
struct CachedPicture {
  bool loaded = false;  // the result of the load
  bool filled = false;  // the slot held a picture afterwards
  BitmapPixels pixels;  // that picture's pixels, premultiplied
};

// The sprites one texture was cut into, in order; cut false when the cut
// failed (no sprites then).
struct CachedTexture {
  bool cut = false;
  std::vector<BitmapPixels> sprites;
};

// While one lives, theme pictures loaded on its thread are kept in it; a
// cache lives for the span of one theme load. Caches nest: the innermost
// serves. Not for sharing between threads.
class CPictureCache {
 public:
  CPictureCache();
  ~CPictureCache();
  CPictureCache(const CPictureCache&) = delete;
  CPictureCache& operator=(const CPictureCache&) = delete;

  // The calling thread's innermost cache; null when none lives.
  static CPictureCache* Current();

  // Null when nothing is kept under key; the entry stays the cache's.
  const CachedPicture* FindPicture(const std::string& key) const;
  void KeepPicture(const std::string& key, CachedPicture picture);
  const CachedTexture* FindTexture(const std::string& key) const;
  void KeepTexture(const std::string& key, CachedTexture texture);
  // True when a region is kept under key; *copy then gets a copy of it
  // (owned by the caller), empty when the kept region was empty or cannot
  // be copied.
  bool FindRegion(const std::string& key, core::CScopedRegion* copy) const;
  // Keeps a copy of region (null: an empty one) under key.
  void KeepRegion(const std::string& key, HRGN region);

 private:
  CPictureCache* outer_;
  std::map<std::string, CachedPicture> pictures_;
  std::map<std::string, CachedTexture> textures_;
  std::map<std::string, core::CScopedRegion> regions_;
};

}  // namespace skin
