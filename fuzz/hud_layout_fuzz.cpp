// The heads-up display's "game_menu.ini" of any bytes. The input becomes "DATA\game_menu.ini"
// in the target's folder; the layout is read into a level screen over an empty level, and one
// display frame is drawn into a 64 x 64 memory image with every element active: power-ups in
// every phase, a fractional armor, the oxygen bar, the stars, and both plates of a bonus level.
// Wild positions, sizes and steps must neither crash nor draw out of range.

#include <cstdint>
#include <string>

#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzFiles.h"
#include "game/core/IniReader.h"
#include "game/screens/level/cGame.h"
#include "graphics/Graphics.h"

namespace {

using namespace Wexo;

struct Harness : wexo_fuzz::AppHarness {
  Harness() : AppHarness({"/DATA"}, 64, 64) {
    wexo_fuzz::InFuzzFolder([&] { game = new cGame("mnGame", false, false, "missing.map", false); });
  }
  cGame* game = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  wexo_fuzz::WriteInput(data, size, "DATA/game_menu.ini");
  cGame& game = *harness->game;
  wexo_fuzz::InFuzzFolder([&] {
    IniFreeCache();
    ReadHudLayout(game.mHud, kHudIniPath);
  });
  game.mActivePowerUps.clear();
  const std::uint32_t left[kPowerUpCount] = {10000, 9990, 950, 1};
  for (int i = 0; i < kPowerUpCount; ++i) {
    game.mPowerUps[i].Init(nullptr, game.mHud.bonusIconW, game.mHud.bonusIconH, game.mHud.bonusFontX,
                           game.mHud.bonusFontY, game.mHud.bonusIconX, game.mHud.bonusIconY, game.mHud.bonusPlateX,
                           game.mHud.bonusPlateY, game.mHud.bonusPlate, game.mHud.bonusFont);
    game.mPowerUps[i].duration = 10000;
    game.mPowerUps[i].timeLeft = left[i];
    game.mActivePowerUps.push_back(&game.mPowerUps[i]);
  }
  game.mArmor = 2.5f;
  game.mArmorMax = 5.0f;
  game.mOxygen = 123.0f;
  game.mOxygenMax = 400.0f;
  game.mOxygenFade = 20;
  game.mScore = 2147483647;
  Graphics graphics(&harness->target);
  for (std::uint8_t bonus : {0, 1}) {
    game.mBonusLevel = bonus;
    game.DrawHud(&graphics);
  }
  IniFreeCache();
  return 0;
}
