#pragma once
// What the application shell calls of the level engine, the particle effects and the game
// screens, all of which are built on top of it. The program's ProgramServices forwards each call
// to the game's own code; tests record the calls.

#include <string>

#include "game/screens/menus/ScreenArgs.h"

namespace Wexo {

class CBaseMenu;
class Image;

class GameServices {
 public:
  virtual ~GameServices() = default;

  // Layout file: the images flagged for preloading, and one image by key (null if unknown).
  virtual void LoadPreloadImages() = 0;
  virtual Image* GetLayoutImage(const std::string& key) = 0;
  // Level engine.
  virtual void LoadSoundTable() = 0;
  virtual void InitTrigTables() = 0;
  virtual void CreateTextureCache() = 0;
  virtual void SetTextureCachePermanent(bool on) = 0;
  virtual Image* GetTextureCacheImage(const std::string& name, bool permanent) = 0;
  // Particle effects: the program-wide templates, built by the loading thread.
  virtual void CreateEmitterTemplates() = 0;
  // The story's dialogue set, created and filled.
  virtual void LoadDialogueCharacters() = 0;
  // Releases at the application's end, in the order it calls them: the emitter templates, the
  // sound table, the dialogue set, the texture cache and the INI reader's cached text.
  virtual void DeleteEmitterTemplates() = 0;
  virtual void FreeSoundTable() = 0;
  virtual void DeleteDialogueSet() = 0;
  virtual void FreeTextureCache() = 0;
  virtual void FreeIniText() = 0;
  // The screen of id 0-14 built on its layout section; null when it cannot be built.
  virtual CBaseMenu* CreateScreen(int id, const ScreenArgs& args) = 0;
};

}  // namespace Wexo
