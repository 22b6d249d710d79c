#include "game/app/StandInServices.h"

#include "game/effects/EmitterTemplateTable.h"
#include "game/world/IniReader.h"
#include "game/world/SoundTable.h"
#include "game/world/TextureCache.h"
#include "graphics/Trig.h"

namespace Wexo {

StandInServices::~StandInServices() {
  IniFreeCache();
  FreeSoundTable();
  FreeTextureCache();
}

void StandInServices::LoadSoundTable() { Wexo::LoadSoundTable(); }

void StandInServices::InitTrigTables() { Wexo::InitTrigTables(); }

void StandInServices::CreateTextureCache() { Wexo::CreateTextureCache(); }

void StandInServices::SetTextureCachePermanent(bool on) {
  if (gTextureCache != nullptr) gTextureCache->mStickyPermanent = on;
}

Image* StandInServices::GetTextureCacheImage(const std::string& name, bool permanent) {
  if (gTextureCache == nullptr) return nullptr;
  const TextureCacheEntry* entry = gTextureCache->GetImage(name.c_str(), permanent);
  return entry != nullptr ? entry->mImage : nullptr;
}

void StandInServices::CreateEmitterTemplates() {
  Wexo::CreateEmitterTemplates([this](const std::string& key) { return GetLayoutImage(key); });
}

void StandInServices::DeleteEmitterTemplates() { Wexo::DeleteEmitterTemplates(); }

CBaseMenu* StandInServices::CreateScreen(int id, const ScreenArgs& args) {
  return new PlaceholderScreen(id, args);
}

}  // namespace Wexo
