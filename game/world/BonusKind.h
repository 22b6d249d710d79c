#pragma once
// The 19 kinds of bonus: how a bonus looks, what it is worth and what it sounds like, read from
// "data\objects\bonus\bonus.ini", one section per kind. The level context holds one record per
// kind, indexed by the kind number.

#include <cstdint>

#include "game/world/sAnimDesc.h"
#include "graphics/Point.h"

namespace Wexo {

class Image;

constexpr int kBonusKindCount = 19;
constexpr int kBonusKindCoinSmall = 0;
constexpr int kBonusKindCoinBig = 1;
constexpr int kBonusKindLife = 12;
constexpr int kBonusKindArmor = 13;
constexpr int kBonusKindLuckyStar = 18;

// The section names, by kind number.
extern const char* const kBonusKindNames[kBonusKindCount];

struct BonusGlow {
  // From the texture cache, not owned; null: the glow is not drawn.
  Image* mImage = nullptr;
  // Ticks of one full turn.
  std::int32_t mRotatePeriod = 0;
  std::int32_t mR = 0;
  std::int32_t mG = 0;
  std::int32_t mB = 0;
  std::int32_t mA = 0;
  std::int32_t mDeltaR = 0;
  std::int32_t mDeltaG = 0;
  std::int32_t mDeltaB = 0;
  std::int32_t mDeltaA = 0;
  // Ticks; half of one colour cycle.
  std::int32_t mColorPeriod = 0;
  float mSize = 0;
};

struct BonusKind {
  // An empty record: no animation, no glows, every image null.
  BonusKind();

  std::uint8_t mKind = 0;
  std::int16_t mScore = 0;
  char mSound[128] = {};
  sAnimDesc mAnimation;
  // Milliseconds a flying bonus may stay outside the active area.
  std::int32_t mDestroyTime = 0;
  BonusGlow mGlows[2];
};

// Fills the record from its section of the bonus file. A missing file, section or key leaves 0,
// empty or null. Answers what the last glow read answered.
bool ReadBonusKind(int kind, const char* section, BonusKind& record);

// Reads glow `glow` (0 or 1) of a section. Without an image name the record keeps what it held
// and the answer is false.
bool ReadBonusGlow(const char* section, int glow, BonusGlow& record);

// The glow's colour word at colour phase f (0 to 1): each channel base + delta x f, rounded
// half to even and limited to 0..255; false when a channel is not a number that fits an int,
// and then the glow is not drawn. The exact version works channel by channel in doubles; the
// other gives the same word in fewer steps and is the one drawing uses.
bool BonusGlowColor(const BonusGlow& glow, float f, std::uint32_t& color);
bool ExactBonusGlowColor(const BonusGlow& glow, float f, std::uint32_t& color);

// Draws one glow of a bonus whose clock reads `clock` ticks, centred on `position` and shifted by
// the parallax offset of the bonus's layer. `phase` is the glow number. A glow without an image
// draws nothing.
void DrawBonusGlow(const BonusGlow& glow, int phase, std::uint32_t clock, FPoint position, FPoint parallax);
// Both glows of a kind, glow 0 first, as two calls of DrawBonusGlow draw them.
void DrawBonusGlows(const BonusGlow (&glows)[2], std::uint32_t clock, FPoint position, FPoint parallax);

}  // namespace Wexo
