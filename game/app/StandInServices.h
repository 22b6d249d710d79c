#pragma once
// The game parts the shell calls: the level world's sound table, trig tables and texture cache,
// the layout file's images and the emitter templates are the real ones; the dialogue set and
// the screens are stand-ins that do the least that keeps the shell's calls meaningful.

#include <string>
#include <utility>

#include "game/app/GameServices.h"
#include "game/screens/CBaseMenu.h"
#include "game/screens/LayoutFile.h"

namespace Wexo {

// A screen that only remembers what it was built from.
class PlaceholderScreen : public CBaseMenu {
 public:
  PlaceholderScreen(int id, ScreenArgs args) : mId(id), mArgs(std::move(args)) {}

  int mId;
  ScreenArgs mArgs;
};

class StandInServices : public GameServices {
 public:
  // Frees what the level world keeps for the whole run: the INI reader's file, the sound
  // table and the texture cache.
  ~StandInServices() override;

  void LoadPreloadImages() override { Wexo::LoadPreloadImages(); }
  Image* GetLayoutImage(const std::string& key) override { return Wexo::GetLayoutImage(key); }
  void LoadSoundTable() override;
  void InitTrigTables() override;
  void CreateTextureCache() override;
  void SetTextureCachePermanent(bool on) override;
  Image* GetTextureCacheImage(const std::string& name, bool permanent) override;
  void CreateEmitterTemplates() override;
  void DeleteEmitterTemplates() override;
  void LoadDialogueCharacters() override {}
  CBaseMenu* CreateScreen(int id, const ScreenArgs& args) override;
};

}  // namespace Wexo
