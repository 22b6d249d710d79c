#pragma once
// What the application shell calls of the level engine, the particle effects and the game
// screens, all of which are built on top of it. The program forwards to the stand-ins of
// StandInServices until those parts exist; tests record the calls.

#include <string>

namespace Wexo {

class CBaseMenu;
class Image;

// What a screen is built from: its layout section and, for some, extra arguments.
struct ScreenArgs {
  std::string layout;
  std::string slideSet;  // slide screens only
  int ownId = -1;        // slide screens only
  int nextId = -1;       // slide screens only
  bool fromElsewhere = false;  // the shop: opened from any screen but the main menu
};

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
  // Particle effects: the program-wide templates, built by the loading thread and deleted by
  // the application's destruction.
  virtual void CreateEmitterTemplates() = 0;
  virtual void DeleteEmitterTemplates() = 0;
  // The story's dialogue set, created and filled.
  virtual void LoadDialogueCharacters() = 0;
  // The screen of id 0-14 built on its layout section; null when it cannot be built.
  virtual CBaseMenu* CreateScreen(int id, const ScreenArgs& args) = 0;
};

}  // namespace Wexo
