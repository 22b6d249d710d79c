/*
 * Implements the shell's services by passing calls to the level world, emitter template, dialogue
 * and screen table code. Nothing is kept in the object itself: the texture cache methods work on
 * the global gTextureCache, and the dialogue methods on the one shared set.
 */
#include "game/app/StandInServices.h"

#include "game/effects/EmitterTemplateTable.h"
#include "game/screens/DialogueSet.h"
#include "game/world/IniReader.h"
#include "game/world/SoundTable.h"
#include "game/world/TextureCache.h"
#include "graphics/Trig.h"

namespace Wexo {

void StandInServices::FreeSoundTable() { Wexo::FreeSoundTable(); }

void StandInServices::FreeTextureCache() { Wexo::FreeTextureCache(); }

void StandInServices::FreeIniText() { IniFreeCache(); }

void StandInServices::LoadSoundTable() { Wexo::LoadSoundTable(); }

void StandInServices::InitTrigTables() { Wexo::InitTrigTables(); }

void StandInServices::CreateTextureCache() { Wexo::CreateTextureCache(); }

void StandInServices::SetTextureCachePermanent(bool on) {
  // The flag lives in the cache object, so a call made while there is none has no later effect.
  if (gTextureCache != nullptr) gTextureCache->mStickyPermanent = on;
}

Image* StandInServices::GetTextureCacheImage(const std::string& name, bool permanent) {
  // A missing cache and an unknown name both end in null, so callers need just one check.
  if (gTextureCache == nullptr) return nullptr;
  const TextureCacheEntry* entry = gTextureCache->GetImage(name.c_str(), permanent);
  return entry != nullptr ? entry->mImage : nullptr;
}

void StandInServices::CreateEmitterTemplates() {
  // The Wexo:: prefix picks the free function over this member, while the unqualified
  // GetLayoutImage inside the lambda is the member, reached through the captured this.
  Wexo::CreateEmitterTemplates([this](const std::string& key) { return GetLayoutImage(key); });
}

void StandInServices::DeleteEmitterTemplates() { Wexo::DeleteEmitterTemplates(); }

void StandInServices::LoadDialogueCharacters() { TheDialogueSet.LoadDialogueCharacters(); }

void StandInServices::DeleteDialogueSet() { TheDialogueSet.Release(); }

CBaseMenu* StandInServices::CreateScreen(int id, const ScreenArgs& args) {
  return CreateScreenById(id, args);
}

}  // namespace Wexo
