#pragma once
// Stand-ins for the parts of the game the shell calls before they exist: the texture cache,
// the emitter templates, the dialogue set and the screens. Each does the least that keeps the
// shell's calls meaningful; the real parts replace them.

#include <map>
#include <string>
#include <utility>

#include "game/app/GameServices.h"
#include "game/screens/CBaseMenu.h"
#include "game/screens/LayoutFile.h"

namespace Wexo {

// The cosine and sine of i x 2 pi / 1024.
extern float gCosTable[1024];
extern float gSinTable[1024];
void InitTrigTables();

struct EmitterTemplate;
constexpr int kEmitterTemplateCount = 84;
// Filled by the particle engine; its stand-in leaves every slot empty.
extern EmitterTemplate* EmitterTemplateTable[kEmitterTemplateCount];

class TextureCache {
 public:
  struct Entry {
    Image* image = nullptr;
    bool permanent = false;
  };
  // Records the entry under the first 128 characters of the name; the stand-in loads nothing.
  Image* GetImage(const std::string& name, bool permanent);

  bool mPermanentMode = false;
  std::map<std::string, Entry> mEntries;
};

// A screen that only remembers what it was built from.
class PlaceholderScreen : public CBaseMenu {
 public:
  PlaceholderScreen(int id, ScreenArgs args) : mId(id), mArgs(std::move(args)) {}

  int mId;
  ScreenArgs mArgs;
};

class StandInServices : public GameServices {
 public:
  ~StandInServices() override;

  void LoadPreloadImages() override { Wexo::LoadPreloadImages(); }
  Image* GetLayoutImage(const std::string& key) override { return Wexo::GetLayoutImage(key); }
  void LoadSoundTable() override {}
  void InitTrigTables() override { Wexo::InitTrigTables(); }
  void CreateTextureCache() override;
  void SetTextureCachePermanent(bool on) override;
  Image* GetTextureCacheImage(const std::string& name, bool permanent) override;
  void CreateEmitterTemplates() override {}
  void LoadDialogueCharacters() override {}
  CBaseMenu* CreateScreen(int id, const ScreenArgs& args) override;

  TextureCache* mTextureCache = nullptr;
};

}  // namespace Wexo
