/*
 * Loads bonus records from one INI file and draws their glows. ReadBonusKind fills a record and
 * has ReadBonusGlow read its two glow layers; DrawBonusGlow later turns such a layer, a clock and
 * a phase into a colour and an angle. Glow periods are stored as 10 ms ticks, so the clock has to
 * count the same ticks. The texture cache must exist before the records are read, or the glows get
 * no image and are not drawn.
 */
#include "game/objects/BonusKind.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "game/world/Angles.h"
#include "game/world/IniReader.h"
#include "game/world/QuadDrawing.h"
#include "game/world/TextureCache.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

constexpr const char* kBonusFile = "data\\objects\\bonus\\bonus.ini";
// The sound key is read into a buffer this long; only the record's 127 characters are kept.
constexpr int kSoundReadSize = 512;

std::int32_t IntKey(const char* section, const char* key) {
  std::int32_t value = 0;
  if (!IniGetInt(section, key, kBonusFile, value)) value = 0;
  return value;
}

// Milliseconds of the file as 10 ms ticks; 64-bit so that a huge value cannot overflow.
std::int32_t TicksKey(const char* section, const char* key) {
  // 1500 ms gives 150 ticks; anything under 10 ms gives 0, which stops the motion.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(IntKey(section, key)) * 100 / 1000);
}

std::int32_t ClampChannel(long value) { return value < 0 ? 0 : value > 255 ? 255 : static_cast<std::int32_t>(value); }

// base + delta x f rounded to the nearest integer and limited to a colour channel; false when
// the value is not a number that fits.
bool Channel(std::int32_t base, std::int32_t delta, float f, std::int32_t& out) {
  // With base 200 and delta 100, f = 0.5 gives 250, while f = 1 gives 300, which is limited to
  // 255.
  const double value = static_cast<double>(base) + static_cast<double>(static_cast<float>(delta) * f);
  int fits = 0;
  if (!TruncToInt(value, fits)) return false;
  out = ClampChannel(RoundHalfEven(value));
  return true;
}

}  // namespace

const char* const kBonusKindNames[kBonusKindCount] = {
    "coin_small", "coin_big", "diamond1", "diamond2", "diamond3", "diamond4", "eye",
    "ring",       "crown",    "goblet",   "star1",    "star2",    "life",     "armor",
    "freeze",     "sleep",    "lava_boots", "ice_boots", "lucky_star",
};

BonusKind::BonusKind() = default;

// False only says that the second glow has no image; the rest of the record is filled all the
// same.
bool ReadBonusKind(int kind, const char* section, BonusKind& record) {
  record.mKind = static_cast<std::uint8_t>(kind);
  record.mScore = static_cast<std::int16_t>(IntKey(section, "score"));
  char sound[kSoundReadSize];
  IniGetString(kBonusFile, section, "sound", sound, sizeof sound);
  std::memcpy(record.mSound, sound, sizeof record.mSound - 1);
  // The copy has a fixed length, so a longer name arrives without its terminator.
  record.mSound[sizeof record.mSound - 1] = '\0';
  ReadAnimDesc(kBonusFile, section, record.mAnimation);
  // Kept in the file's own unit, unlike the glow periods, which become ticks.
  record.mDestroyTime = IntKey(section, "destroy_time");
  ReadBonusGlow(section, 0, record.mGlows[0]);
  return ReadBonusGlow(section, 1, record.mGlows[1]);
}

bool ReadBonusGlow(const char* section, int glow, BonusGlow& record) {
  char key[64];
  char name[kSoundReadSize];
  std::snprintf(key, sizeof key, "glow%d", glow);
  // Without a name the record stays untouched, including an image it already had.
  if (!IniGetString(kBonusFile, section, key, name, sizeof name) || name[0] == '\0') return false;
  record.mImage = nullptr;
  if (gTextureCache != nullptr) {
    if (TextureCacheEntry* entry = gTextureCache->GetImage(name, false)) record.mImage = entry->mImage;
  }
  // The helpers share one key buffer, so each key must be read before the next one is formatted.
  auto intKey = [&](const char* format) {
    std::snprintf(key, sizeof key, format, glow);
    return IntKey(section, key);
  };
  auto realKey = [&](const char* format) {
    std::snprintf(key, sizeof key, format, glow);
    float value = 0;
    if (!IniGetFloat(section, key, kBonusFile, value)) value = 0;
    return value;
  };
  // Drops the fraction, so 12.9 becomes 12; a value that does not fit an int becomes 0.
  auto truncatedKey = [&](const char* format) {
    int value = 0;
    return TruncToInt(realKey(format), value) ? value : 0;
  };
  std::snprintf(key, sizeof key, "glow_rotate_period%d", glow);
  record.mRotatePeriod = TicksKey(section, key);
  record.mR = intKey("glow_r%d");
  record.mG = intKey("glow_g%d");
  record.mB = intKey("glow_b%d");
  record.mA = intKey("glow_a%d");
  record.mDeltaR = truncatedKey("glow_delta_r%d");
  record.mDeltaG = truncatedKey("glow_delta_g%d");
  record.mDeltaB = truncatedKey("glow_delta_b%d");
  record.mDeltaA = truncatedKey("glow_delta_a%d");
  std::snprintf(key, sizeof key, "glow_color_period%d", glow);
  record.mColorPeriod = TicksKey(section, key);
  record.mSize = realKey("glow_size%d");
  return record.mImage != nullptr;
}

// The phase counts quarter turns and shifts both motions: phase 1 adds 90 degrees to the angle and
// half of pi to the colour wave.
void DrawBonusGlow(const BonusGlow& glow, int phase, std::uint32_t clock, FPoint position, FPoint parallax) {
  if (glow.mImage == nullptr) return;
  // A period of 0 ticks stands that motion still at its phase.
  const float quarter = static_cast<float>(phase) * kPiF / 2;
  float s = 0;
  // The colour period is half a wave: with period 100 and phase 0, s is 1 at clock 0, -1 at 100
  // and 1 again at 200.
  if (glow.mColorPeriod != 0) {
    s = std::cos(static_cast<float>(clock) * kPiF / static_cast<float>(glow.mColorPeriod) + quarter);
  } else {
    s = std::cos(quarter);
  }
  // Maps -1..1 to 0..1, so a channel swings between its base and base plus delta.
  const float f = 0.5f * s + 0.5f;
  std::int32_t r = 0;
  std::int32_t g = 0;
  std::int32_t b = 0;
  std::int32_t a = 0;
  // One channel that does not fit drops the whole glow for this call.
  if (!Channel(glow.mA, glow.mDeltaA, f, a) || !Channel(glow.mB, glow.mDeltaB, f, b) ||
      !Channel(glow.mG, glow.mDeltaG, f, g) || !Channel(glow.mR, glow.mDeltaR, f, r)) {
    return;
  }
  std::uint32_t color = 0;
  PackColor(color, r, g, b, a);
  std::int64_t turn = 0;
  // Past UINT32_MAX / 360 the 32-bit product would wrap. The rotation period is a full turn: clock
  // 50 with period 200 gives 90 degrees.
  if (glow.mRotatePeriod > 0 && clock <= UINT32_MAX / 360) {
    // The same quotient in 32 bits, where a 64-bit division costs several times as much.
    turn = clock * 360u / static_cast<std::uint32_t>(glow.mRotatePeriod);
  } else if (glow.mRotatePeriod != 0) {
    // Also takes negative periods, which turn the glow the other way.
    turn = static_cast<std::int64_t>(clock) * 360 / glow.mRotatePeriod;
  }
  // Whole turns change nothing; dropping them keeps the angle exact as a float.
  const std::int64_t degrees = (turn + static_cast<std::int64_t>(phase) * 90) % 360;
  const float size = glow.mSize;
  if (!std::isfinite(size)) return;
  // The offset of minus half the size centres the quad on the position.
  DrawRotatedQuad(glow.mImage, {-size / 2, -size / 2}, size, size, position, static_cast<float>(degrees), parallax,
                  color, 0);
}

}  // namespace Wexo
