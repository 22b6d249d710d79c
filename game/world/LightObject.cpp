/*
 * Recomputes the colours of an object's four corners from its prototype and the level's lights.
 * Both colour sets are reset first, so nothing builds up between calls. Lights that pass the flag,
 * layer, parallax and overlap tests add to two sums per corner, and the final loop applies them:
 * shade darkens the corner colour, while glow pulls the additive colour towards the light's.
 */
#include "game/world/LightObject.h"

#include <algorithm>
#include <cmath>

#include "game/world/cInstance.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

// Channels in the order red, green, blue and their shifts in a colour word.
constexpr int kShifts[3] = {16, 8, 0};

// Channels saturate at 1, so overlapping lights can't exceed full strength. mCount is separate
// because a black light adds nothing to the sum yet must still take effect.
struct LightSum {
  float mChannel[3] = {};
  int mCount = 0;

  void Accumulate(std::uint32_t color, float weight) {
    ++mCount;
    for (int c = 0; c < 3; ++c) {
      mChannel[c] = std::min(1.0f, mChannel[c] + weight * static_cast<float>(color >> kShifts[c] & 0xFF) / 255.0f);
    }
  }
};

int ChannelOf(std::uint32_t color, int c) { return static_cast<int>(color >> kShifts[c] & 0xFF); }

std::uint32_t WithChannel(std::uint32_t color, int c, float value) {
  // Clamping before the shift keeps an out-of-range value from spilling into the neighbouring
  // channels.
  const long rounded = std::clamp(RoundHalfEven(static_cast<double>(value)), 0L, 255L);
  return (color & ~(0xFFu << kShifts[c])) | static_cast<std::uint32_t>(rounded) << kShifts[c];
}

int LayerIndex(const cInstance& object) { return object.mLayer != nullptr ? object.mLayer->mIndex : 0; }

// Overlap of [aMin, aMax) and [bMin, bMax) as the light test reads it.
bool AxisOverlaps(float lightMin, float lightMax, float objectMin, float objectMax) {
  // Touching edges don't overlap: a light over 0 to 10 misses an object over 10 to 20.
  return lightMin > objectMin ? lightMin < objectMax : objectMin < lightMax;
}

}  // namespace

void LightObject(cInstance& object) {
  cProto* proto = object.mProto;
  if (proto == nullptr || object.TypeId() < kTypeScenery) return;
  for (int k = 0; k < 4; ++k) {
    object.mCornerColor[k] = proto->mColorA;
    object.mAdditiveColor[k] = proto->mColorB;
  }
  LightSum shade[4];
  LightSum glow[4];
  const std::uint32_t take = proto->mColorC;
  const cLevel* level = object.mLevel;
  // The colour channels of mColorC are the object's strengths of response; with all three at 0 no
  // light could change it, so the scan is skipped.
  if (level != nullptr && (take & 0x00FFFFFFu) != 0) {
    const float ox = object.mX + object.mBoxX;
    const float oy = object.mY + object.mBoxY;
    const FPoint corners[4] = {
        {ox, oy}, {ox + object.mBoxW, oy}, {ox + object.mBoxW, oy + object.mBoxH}, {ox, oy + object.mBoxH}};
    const FPoint parallax = object.Parallax();
    const int layerIndex = LayerIndex(object);
    for (int i = 0; i < level->mLights.Count(); ++i) {
      const cInstance* light = level->mLights[i];
      if (light == nullptr || light->mProto == nullptr) continue;
      if ((light->ProtoFlags() & object.ProtoFlags() & kProtoLightChannels) == 0) continue;
      // A light reaches objects on its own layer or on lower-numbered ones.
      if (layerIndex > LayerIndex(*light)) continue;
      const FPoint lightParallax = light->Parallax();
      if (lightParallax.mX != parallax.mX || lightParallax.mY != parallax.mY) continue;
      const float w = light->mBoxW;
      const float lx = light->mX + light->mBoxX;
      const float ly = light->mY + light->mBoxY;
      if (!AxisOverlaps(lx, lx + w, ox, ox + object.mBoxW) || !AxisOverlaps(ly, ly + w, oy, oy + object.mBoxH)) {
        continue;
      }
      const float cx = lx + w / 2;
      const float cy = ly + w / 2;
      // The light is a circle with the box width as its diameter; its box height is not used.
      const float radiusSquared = w * w / 4;
      const int falloff = static_cast<int>(light->mProto->mColorA >> 24);
      for (int k = 0; k < 4; ++k) {
        const float dx = corners[k].mX - cx;
        const float dy = corners[k].mY - cy;
        const float d = dx * dx + dy * dy;
        if (!(d <= radiusSquared)) continue;
        float weight = 1;
        // The falloff is an exponent in eighths, with 0 meaning flat. Halfway to the rim t is
        // 0.75, so a falloff of 16 gives 0.5625. The d > 0 test also avoids dividing by zero for a
        // light of zero width.
        if (d > 0 && falloff != 0) {
          const float t = 1 - d / radiusSquared;
          weight = falloff == 8 ? t : std::pow(t, static_cast<float>(falloff) / 8.0f);
        }
        if (!(weight > 0.001f)) continue;
        shade[k].Accumulate(light->mProto->mColorA, weight);
        glow[k].Accumulate(light->mProto->mColorB, weight);
      }
    }
  }
  for (int k = 0; k < 4; ++k) {
    std::uint32_t& color = object.mCornerColor[k];
    std::uint32_t& additive = object.mAdditiveColor[k];
    for (int c = 0; c < 3; ++c) {
      const float strength = static_cast<float>(ChannelOf(take, c));
      if (shade[k].mCount > 0) {
        const float channel = static_cast<float>(ChannelOf(color, c));
        // At strength 255, a sum of 0.5 turns a channel of 200 into 100.
        color = WithChannel(color, c, (1 - strength / 255.0f * shade[k].mChannel[c]) * channel);
      }
      if (glow[k].mCount > 0) {
        const float channel = static_cast<float>(ChannelOf(additive, c));
        additive = WithChannel(additive, c, channel + (glow[k].mChannel[c] - channel / 255.0f) * strength);
      }
    }
    // Runs even for unlit corners: an alpha of 255 with a multiplier of 128 becomes 127.
    const std::uint32_t alpha = (color >> 24) * proto->mAlphaMultiplier[k] / 256;
    color = (color & 0x00FFFFFFu) | alpha << 24;
  }
}

}  // namespace Wexo
