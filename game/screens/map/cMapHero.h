#pragma once
// The token of the world map: it appears in a shower of sparks, walks to the point the map
// chose, and vanishes in sparks when a level is opened.

#include <cstdint>

#include "game/world/cActionUnit.h"
#include "game/world/sAnimDesc.h"

namespace Wexo {

class cMapHero : public cActionUnit {
 public:
  enum State { WALKING = 0, APPEARING = 1, VANISHING = 2, GONE = 3 };
  static constexpr int kFadeTicks = 150;
  static constexpr const char* kIniPath = "DATA\\OBJECTS\\MAP_HERO\\map_hero.ini";

  cMapHero();

  void Init() override;
  void Draw() override;
  void Update() override;
  void Move() override;

  void SpawnBurst();
  void SpawnAppearBurst();
  // The corner alpha of the top and bottom edges while appearing or vanishing.
  static void FadeAlphas(int state, int timer, int& top, int& bottom);

  sAnimDesc mAnims[2];
  float mTargetX = 0;
  float mTargetY = 0;
  bool mArrived = true;
  int mMapState = APPEARING;
  int mTimer = 0;
};

}  // namespace Wexo
