#pragma once
// The screen after the final story: salvos of coloured rockets climb from one point, slow
// down and burst into sparks, a ring and a flash that lights a full-screen sprite. Its one
// button enters the score and shows the high-score table.

#include <cstdint>
#include <string>
#include <vector>

#include "game/screens/menus/CBaseMenu.h"
#include "graphics/Point.h"

namespace Wexo {

class ParticleEmitter;
class cParticleSystem;
struct sSprite;

struct FireworkRocket {
  std::int32_t colour = 0;  // index into the firework colours
  std::int32_t part = 0;    // 0 to 2; only part 0 bursts
  ParticleEmitter* emitter = nullptr;  // the firework system's
};

class CWinMenu : public CBaseMenu {
 public:
  // Finds the particle host "firework" and the sprite "sprAddPlane" among the layout objects;
  // either may be missing.
  explicit CWinMenu(const std::string& layout);

  void Update() override;
  void OnClick(std::string name) override;

  void LaunchRockets(int count);
  void LaunchRocket(const FPoint& start, int colour, float angle, int delay);
  void Explode(int colour, const FPoint& point);

  cParticleSystem* mFirework = nullptr;
  std::int32_t mSalvoCountdown = 0;
  // 0 to 50.
  std::int32_t mFlash = 0;
  sSprite* mFlashSprite = nullptr;
  std::vector<FireworkRocket> mRockets;
};

}  // namespace Wexo
