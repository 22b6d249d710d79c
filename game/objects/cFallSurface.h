#pragma once
// A plate that gives way: the first touch sets it shaking, after its delay it drops with its
// collision edges switched off, and once out of sight for a while it fades back in at its place.

#include <cstdint>

#include "game/world/cUnit.h"

namespace Wexo {

class cFallSurface : public cUnit {
 public:
  static constexpr std::int16_t kTypeId = kTypeFallPlate;
  static constexpr std::uint32_t kGoneTime = 5000;
  static constexpr std::uint32_t kFadeInStart = 4000;
  static constexpr float kGravity = 0.3f;

  cFallSurface() { mCategory = 0; }

  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  void Draw() override;
  void Update() override;
  void Move() override;
  void Deactivate() override;
  // The first call starts the shaking. Always true.
  bool Hit(float amount, cInstance* source, FPoint push, int share) override;

  // At rest at the start place again, its edges switched on.
  void Restore();

  // Hundredths of a pixel.
  std::int16_t mShakeX = 0;
  std::int16_t mShakeY = 0;
  std::uint32_t mFallDelay = 0;
  std::uint8_t mTriggered = 0;
  std::uint8_t mFalling = 0;
  std::uint8_t mGone = 0;
  std::uint32_t mTimer = 0;

 private:
  // The prototype's image, cell 0, unturned, with its box at `position`.
  void DrawAt(FPoint position);
};

}  // namespace Wexo
