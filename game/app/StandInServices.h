#pragma once
// The game parts the shell calls: the level world's sound table, trig tables and texture cache
// and the layout file's images are the real ones; the emitter templates, the dialogue set and
// the screens are stand-ins that do the least that keeps the shell's calls meaningful.

#include <string>

#include "game/app/GameServices.h"
#include "game/screens/LayoutFile.h"
#include "game/screens/ScreenTable.h"

namespace Wexo {

struct EmitterTemplate;
constexpr int kEmitterTemplateCount = 84;
// Filled by the particle engine; its stand-in leaves every slot empty.
extern EmitterTemplate* EmitterTemplateTable[kEmitterTemplateCount];

class StandInServices : public GameServices {
 public:
  void LoadPreloadImages() override { Wexo::LoadPreloadImages(); }
  Image* GetLayoutImage(const std::string& key) override { return Wexo::GetLayoutImage(key); }
  void LoadSoundTable() override;
  void InitTrigTables() override;
  void CreateTextureCache() override;
  void SetTextureCachePermanent(bool on) override;
  Image* GetTextureCacheImage(const std::string& name, bool permanent) override;
  void CreateEmitterTemplates() override {}
  void LoadDialogueCharacters() override {}
  void DeleteEmitterTemplates() override {}
  void FreeSoundTable() override;
  void DeleteDialogueSet() override {}
  void FreeTextureCache() override;
  void FreeIniText() override;
  CBaseMenu* CreateScreen(int id, const ScreenArgs& args) override;
};

}  // namespace Wexo
