// bonus.ini of any bytes. The input becomes "data\objects\bonus\bonus.ini" in the target's folder,
// the INI cache dropped first; all 19 kinds are read, both glows of every kind are drawn at a few
// clocks (near 2^32 included) onto a memory image, with a fixed image standing in where the
// file named one that does not load, and a level sprays coins of every kind and runs them. No
// division by zero, no float-to-int conversion out of range, no read outside the records.

#include <cstdint>
#include <string>

#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzFiles.h"
#include "game/app/LevelObjectClasses.h"
#include "game/core/IniReader.h"
#include "game/objects/cDynamicCoin.h"
#include "game/world/BonusKind.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace {

using namespace Wexo;

struct Harness : wexo_fuzz::AppHarness {
  Harness() : AppHarness({"/data", "/data/objects", "/data/objects/bonus"}, 160, 120) {
    RegisterLevelObjectClasses();
    glow.Create(8, 8);
  }
  MemoryImage glow;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  wexo_fuzz::WriteInput(data, size, "data/objects/bonus/bonus.ini");
  Graphics graphics(&harness->target);
  gLevelGraphics = &graphics;
  wexo_fuzz::InFuzzFolder([&] {
    IniFreeCache();
    BonusKind kinds[kBonusKindCount];
    for (int kind = 0; kind < kBonusKindCount; ++kind) ReadBonusKind(kind, kBonusKindNames[kind], kinds[kind]);
    for (const BonusKind& kind : kinds) {
      for (int n = 0; n < 2; ++n) {
        BonusGlow glow = kind.mGlows[n];
        glow.mImage = &harness->glow;
        for (std::uint32_t clock : {0u, 1u, 12345u, 0x7FFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
          DrawBonusGlow(glow, n, clock, {80, 60}, {1, 1});
        }
      }
    }
    cContext context;
    context.NewLevel();
    cLevel* level = context.mLevel;
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
      auto* coin = dynamic_cast<cDynamicCoin*>(level->Spawn(cDynamicCoin::kTypeId));
      if (coin != nullptr) coin->SetKind(kind, 1, -2);
    }
    context.mLives = 2;
    SprayDynamicCoins(10, {80, 60}, level, {1, 3}, {2, 5}, nullptr, nullptr, 0, 3.1415927f);
    for (int tick = 0; tick < 3; ++tick) {
      level->Update();
      level->Draw(0, 0);
    }
  });
  gLevelGraphics = nullptr;
  return 0;
}
