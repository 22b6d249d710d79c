#pragma once
// The game parts the shell calls: the level world's sound table, trig tables and texture cache,
// the layout file's images, the emitter templates and the dialogue set are the real ones; the
// screens of ids without a class of their own are placeholders.

#include <string>

#include "game/app/GameServices.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/menus/ScreenTable.h"

namespace Wexo {

class ProgramServices : public GameServices {
 public:
  void LoadPreloadImages() override { Wexo::LoadPreloadImages(); }
  Image* GetLayoutImage(const std::string& key) override { return Wexo::GetLayoutImage(key); }
  void LoadSoundTable() override;
  void InitTrigTables() override;
  void CreateTextureCache() override;
  void SetTextureCachePermanent(bool on) override;
  Image* GetTextureCacheImage(const std::string& name, bool permanent) override;
  void CreateEmitterTemplates() override;
  void DeleteEmitterTemplates() override;
  void LoadDialogueCharacters() override;
  void FreeSoundTable() override;
  void DeleteDialogueSet() override;
  void FreeTextureCache() override;
  void FreeIniText() override;
  CBaseMenu* CreateScreen(int id, const ScreenArgs& args) override;
};

}  // namespace Wexo
