/*
 * Fills an animation descriptor from an INI section and hands its frame count to the cached image
 * as the row count.
 */
#include "game/world/sAnimDesc.h"

#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "graphics/Image.h"

namespace Wexo {

void ReadAnimDesc(const char* file, const char* section, sAnimDesc& desc) {
  IniSection ini(file, section);
  char name[512];
  ini.GetString("name", name, sizeof name);
  // Cleared first, so a reused descriptor does not keep its former image when the look-up fails.
  desc.mImage = nullptr;
  if (gTextureCache != nullptr) {
    if (TextureCacheEntry* entry = gTextureCache->GetImage(name, false); entry != nullptr) {
      desc.mImage = entry->mImage;
    }
  }
  desc.mFrames = static_cast<std::uint16_t>(ini.GetIntOrDefault("frames"));
  // Whole division drops the remainder: 1000 gives 100 ticks, 15 gives 1, and anything from 0 to 9
  // gives 0.
  desc.mTime = static_cast<std::uint16_t>(ini.GetIntOrDefault("time") / 10);
  if (desc.mFrames != 0 && desc.mImage != nullptr) desc.mImage->SetRows(desc.mFrames);
  desc.mBbx = ini.GetIntOrDefault("bbx");
  desc.mBby = ini.GetIntOrDefault("bby");
  desc.mBbxs = ini.GetIntOrDefault("bbxs");
  desc.mBbys = ini.GetIntOrDefault("bbys");
  desc.mSprX = ini.GetIntOrDefault("sprx");
  desc.mSprY = ini.GetIntOrDefault("spry");
  desc.mFlipDx = ini.GetIntOrDefault("flip_dx");
  desc.mFlipDy = ini.GetIntOrDefault("flip_dy");
  desc.mReverse = static_cast<std::uint8_t>(ini.GetIntOrDefault("reverse"));
}

}  // namespace Wexo
