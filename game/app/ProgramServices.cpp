/*
 * Connects the shell's service interface to the game's own functions and globals. Most methods
 * forward a single call; the texture cache methods also cope with the cache not existing. Where a
 * method shares its name with a free function, the Wexo:: prefix is required: without it the
 * member would be found first and would call itself.
 */
#include "game/app/ProgramServices.h"

#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/screens/story/DialogueSet.h"
#include "game/world/SoundTable.h"
#include "graphics/Trig.h"

namespace Wexo {

void ProgramServices::FreeSoundTable() { Wexo::FreeSoundTable(); }

void ProgramServices::FreeTextureCache() { Wexo::FreeTextureCache(); }

void ProgramServices::FreeIniText() { IniFreeCache(); }

void ProgramServices::LoadSoundTable() { Wexo::LoadSoundTable(); }

void ProgramServices::InitTrigTables() { Wexo::InitTrigTables(); }

void ProgramServices::CreateTextureCache() { Wexo::CreateTextureCache(); }

void ProgramServices::SetTextureCachePermanent(bool on) {
  // Without a cache the setting is dropped, not remembered, so CreateTextureCache has to come
  // first.
  if (gTextureCache != nullptr) gTextureCache->mStickyPermanent = on;
}

Image* ProgramServices::GetTextureCacheImage(const std::string& name, bool permanent) {
  if (gTextureCache == nullptr) return nullptr;
  // The caller gets the entry's image, not the entry. Null can mean no cache, no entry, or an
  // entry without an image.
  const TextureCacheEntry* entry = gTextureCache->GetImage(name.c_str(), permanent);
  return entry != nullptr ? entry->mImage : nullptr;
}

void ProgramServices::CreateEmitterTemplates() {
  // Image lookups go through this object's virtual GetLayoutImage, so a derived class that
  // overrides it also changes which images the templates get.
  Wexo::CreateEmitterTemplates([this](const std::string& key) { return GetLayoutImage(key); });
}

void ProgramServices::DeleteEmitterTemplates() { Wexo::DeleteEmitterTemplates(); }

void ProgramServices::LoadDialogueCharacters() { TheDialogueSet.LoadDialogueCharacters(); }

void ProgramServices::DeleteDialogueSet() { TheDialogueSet.Release(); }

CBaseMenu* ProgramServices::CreateScreen(int id, const ScreenArgs& args) {
  return CreateScreenById(id, args);
}

}  // namespace Wexo
