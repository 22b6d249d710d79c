#pragma once
// The ordinary (not permanent) texture-cache lookup the level objects of this folder share.

#include "game/core/TextureCache.h"

namespace Wexo {

// The cached image of the name; null without a cache or when the file cannot be loaded.
inline Image* CachedObjectImage(const char* name) {
  TextureCacheEntry* entry = gTextureCache != nullptr ? gTextureCache->GetImage(name, false) : nullptr;
  return entry != nullptr ? entry->mImage : nullptr;
}

}  // namespace Wexo
