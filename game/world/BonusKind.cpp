#include "game/world/BonusKind.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/core/Angles.h"
#include "game/core/IniReader.h"
#include "game/core/QuadDrawing.h"
#include "game/core/TextureCache.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

constexpr const char* kBonusFile = "data\\objects\\bonus\\bonus.ini";
// A glow's image name is read into a buffer this long; a longer name is cut to fit.
constexpr int kGlowNameSize = 512;

std::int32_t IntKey(const char* section, const char* key) {
  std::int32_t value = 0;
  if (!IniGetInt(section, key, kBonusFile, value)) value = 0;
  return value;
}

// Milliseconds of the file as 10 ms ticks; 64-bit so that a huge value cannot overflow.
std::int32_t TicksKey(const char* section, const char* key) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(IntKey(section, key)) * 100 / 1000);
}

}  // namespace

bool ExactBonusGlowColor(const BonusGlow& glow, float f, std::uint32_t& color) {
  // base + delta x f (the product in float) as a double, rounded half to even and limited to
  // 0..255; a channel whose value does not fit an int fails the glow.
  auto channel = [f](std::int32_t base, std::int32_t delta, std::int32_t& out) {
    const double value = static_cast<double>(base) + static_cast<double>(static_cast<float>(delta) * f);
    int fits = 0;
    if (!TruncToInt(value, fits)) return false;
    const long rounded = RoundHalfEven(value);
    out = rounded < 0 ? 0 : rounded > 255 ? 255 : static_cast<std::int32_t>(rounded);
    return true;
  };
  std::int32_t r = 0;
  std::int32_t g = 0;
  std::int32_t b = 0;
  std::int32_t a = 0;
  if (!channel(glow.mA, glow.mDeltaA, a) || !channel(glow.mB, glow.mDeltaB, b) || !channel(glow.mG, glow.mDeltaG, g) ||
      !channel(glow.mR, glow.mDeltaR, r)) {
    return false;
  }
  PackColor(color, r, g, b, a);
  return true;
}

bool BonusGlowColor(const BonusGlow& glow, float f, std::uint32_t& color) {
#if defined(__SSE2__)
  // The four channels side by side, each step the same operation as in the exact version, so
  // every colour comes out the same; lanes in the colour word's byte order: b, g, r, a.
  const __m128i base = _mm_setr_epi32(glow.mB, glow.mG, glow.mR, glow.mA);
  const __m128i delta = _mm_setr_epi32(glow.mDeltaB, glow.mDeltaG, glow.mDeltaR, glow.mDeltaA);
  const __m128 product = _mm_mul_ps(_mm_cvtepi32_ps(delta), _mm_set1_ps(f));
  const __m128d low = _mm_add_pd(_mm_cvtepi32_pd(base), _mm_cvtps_pd(product));
  const __m128d high = _mm_add_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(base, base)),
                                  _mm_cvtps_pd(_mm_movehl_ps(product, product)));
  // The int range of TruncToInt; NaN fails both comparisons.
  const __m128d below = _mm_set1_pd(-2147483649.0);
  const __m128d above = _mm_set1_pd(2147483648.0);
  const __m128d fits = _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(low, below), _mm_cmplt_pd(low, above)),
                                  _mm_and_pd(_mm_cmpgt_pd(high, below), _mm_cmplt_pd(high, above)));
  if (_mm_movemask_pd(fits) != 3) return false;
  // Anything below -1 or above 256 rounds to a value the limits turn into 0 or 255 anyway;
  // inside those bounds the rounding fits 32 bits.
  const __m128d least = _mm_set1_pd(-1.0);
  const __m128d most = _mm_set1_pd(256.0);
  const __m128i lowInts = _mm_cvtpd_epi32(_mm_min_pd(_mm_max_pd(low, least), most));
  const __m128i highInts = _mm_cvtpd_epi32(_mm_min_pd(_mm_max_pd(high, least), most));
  // The saturating packs are the limits to 0..255.
  const __m128i words = _mm_packs_epi32(_mm_unpacklo_epi64(lowInts, highInts), _mm_setzero_si128());
  color = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, _mm_setzero_si128())));
  return true;
#else
  return ExactBonusGlowColor(glow, f, color);
#endif
}

const char* const kBonusKindNames[kBonusKindCount] = {
    "coin_small", "coin_big", "diamond1", "diamond2", "diamond3", "diamond4", "eye",
    "ring",       "crown",    "goblet",   "star1",    "star2",    "life",     "armor",
    "freeze",     "sleep",    "lava_boots", "ice_boots", "lucky_star",
};

BonusKind::BonusKind() = default;

bool ReadBonusKind(int kind, const char* section, BonusKind& record) {
  record.mKind = static_cast<std::uint8_t>(kind);
  record.mScore = static_cast<std::int16_t>(IntKey(section, "score"));
  IniGetCutString(kBonusFile, section, "sound", record.mSound, sizeof record.mSound);
  ReadAnimDesc(kBonusFile, section, record.mAnimation);
  record.mDestroyTime = IntKey(section, "destroy_time");
  ReadBonusGlow(section, 0, record.mGlows[0]);
  return ReadBonusGlow(section, 1, record.mGlows[1]);
}

bool ReadBonusGlow(const char* section, int glow, BonusGlow& record) {
  char key[64];
  char name[kGlowNameSize];
  std::snprintf(key, sizeof key, "glow%d", glow);
  if (!IniGetCutString(kBonusFile, section, key, name, sizeof name) || name[0] == '\0') return false;
  record.mImage = nullptr;
  if (gTextureCache != nullptr) {
    if (TextureCacheEntry* entry = gTextureCache->GetImage(name, false)) record.mImage = entry->mImage;
  }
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

namespace {

// What a glow's quad needs beyond its record: the colour word and the turn in whole degrees.
struct GlowQuad {
  std::uint32_t mColor = 0;
  float mDegrees = 0;
};

// False when the glow draws nothing.
bool GlowQuadAt(const BonusGlow& glow, int phase, std::uint32_t clock, GlowQuad& quad) {
  if (glow.mImage == nullptr || !std::isfinite(glow.mSize)) return false;
  // The turn first: its division then runs while the cosine is computed.
  std::int64_t turn = 0;
  if (glow.mRotatePeriod > 0 && clock <= UINT32_MAX / 360) {
    // The same quotient in 32 bits, where a 64-bit division costs several times as much.
    turn = clock * 360u / static_cast<std::uint32_t>(glow.mRotatePeriod);
  } else if (glow.mRotatePeriod != 0) {
    turn = static_cast<std::int64_t>(clock) * 360 / glow.mRotatePeriod;
  }
  // Whole turns change nothing; dropping them keeps the angle exact as a float.
  quad.mDegrees = static_cast<float>((turn + static_cast<std::int64_t>(phase) * 90) % 360);
  // A period of 0 ticks stands that motion still at its phase.
  const float quarter = static_cast<float>(phase) * kPiF / 2;
  float s = 0;
  if (glow.mColorPeriod != 0) {
    s = std::cos(static_cast<float>(clock) * kPiF / static_cast<float>(glow.mColorPeriod) + quarter);
  } else {
    s = std::cos(quarter);
  }
  return BonusGlowColor(glow, 0.5f * s + 0.5f, quad.mColor);
}

void DrawGlowQuad(const BonusGlow& glow, const GlowQuad& quad, FPoint position, FPoint parallax) {
  const float size = glow.mSize;
  DrawRotatedQuad(glow.mImage, {-size / 2, -size / 2}, size, size, position, quad.mDegrees, parallax, quad.mColor,
                  0);
}

}  // namespace

void DrawBonusGlow(const BonusGlow& glow, int phase, std::uint32_t clock, FPoint position, FPoint parallax) {
  GlowQuad quad;
  if (GlowQuadAt(glow, phase, clock, quad)) DrawGlowQuad(glow, quad, position, parallax);
}

void DrawBonusGlows(const BonusGlow (&glows)[2], std::uint32_t clock, FPoint position, FPoint parallax) {
  // Both colours and turns before either quad: a quad's vertices are read back right after
  // they are written, which waits for the cosine behind the colour; computed together, the
  // two cosines overlap instead of following each other.
  GlowQuad quads[2];
  const bool drawn[2] = {GlowQuadAt(glows[0], 0, clock, quads[0]), GlowQuadAt(glows[1], 1, clock, quads[1])};
  for (int n = 0; n < 2; ++n) {
    if (drawn[n]) DrawGlowQuad(glows[n], quads[n], position, parallax);
  }
}

}  // namespace Wexo
