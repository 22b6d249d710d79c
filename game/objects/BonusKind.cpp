#include "game/objects/BonusKind.h"

#include "game/world/IniReader.h"

namespace Wexo {

namespace {
constexpr const char* kBonusFile = "data\\objects\\bonus\\bonus.ini";
}  // namespace

const char* const kBonusKindNames[kBonusKindCount] = {
    "coin_small", "coin_big", "diamond1", "diamond2", "diamond3", "diamond4", "eye",
    "ring",       "crown",    "goblet",   "star1",    "star2",    "life",     "armor",
    "freeze",     "sleep",    "lava_boots", "ice_boots", "lucky_star",
};

BonusKind::BonusKind() = default;

bool ReadBonusKind(int kind, const char* section, BonusKind& record) {
  record.mKind = static_cast<std::uint8_t>(kind);
  std::int32_t score = 0;
  if (!IniGetInt(section, "score", kBonusFile, score)) score = 0;
  record.mScore = static_cast<std::int16_t>(score);
  return false;
}

bool ReadBonusGlow(const char* /*section*/, int /*glow*/, BonusGlow& /*record*/) { return false; }

void DrawBonusGlow(const BonusGlow& /*glow*/, int /*phase*/, std::uint32_t /*clock*/, FPoint /*position*/,
                   FPoint /*parallax*/) {}

}  // namespace Wexo
