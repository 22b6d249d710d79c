#include "game/world/sAnimDesc.h"

#include "game/world/IniReader.h"
#include "game/world/TextureCache.h"
#include "graphics/Image.h"

namespace Wexo {

void ReadAnimDesc(const char* file, const char* section, sAnimDesc& desc) {
  char name[512];
  IniGetString(file, section, "name", name, sizeof name);
  desc.mImage = nullptr;
  if (gTextureCache != nullptr) {
    if (TextureCacheEntry* entry = gTextureCache->GetImage(name, false); entry != nullptr) {
      desc.mImage = entry->mImage;
    }
  }
  desc.mFrames = static_cast<std::uint16_t>(IniGetIntOrDefault(file, section, "frames"));
  desc.mTime = static_cast<std::uint16_t>(IniGetIntOrDefault(file, section, "time") / 10);
  if (desc.mFrames != 0 && desc.mImage != nullptr) desc.mImage->SetRows(desc.mFrames);
  desc.mBbx = IniGetIntOrDefault(file, section, "bbx");
  desc.mBby = IniGetIntOrDefault(file, section, "bby");
  desc.mBbxs = IniGetIntOrDefault(file, section, "bbxs");
  desc.mBbys = IniGetIntOrDefault(file, section, "bbys");
  desc.mSprX = IniGetIntOrDefault(file, section, "sprx");
  desc.mSprY = IniGetIntOrDefault(file, section, "spry");
  desc.mFlipDx = IniGetIntOrDefault(file, section, "flip_dx");
  desc.mFlipDy = IniGetIntOrDefault(file, section, "flip_dy");
  desc.mReverse = static_cast<std::uint8_t>(IniGetIntOrDefault(file, section, "reverse"));
}

}  // namespace Wexo
