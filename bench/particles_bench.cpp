// The particle engine on a full system (5,000 live particles over four templates, 20 rate
// emitters in 250): one tick and one draw, beside a plain loop over an array of the same
// records in the same order doing the same arithmetic, interpolation and paint calls; and
// filling an empty system with bursts, beside the same random draws and area samples written
// into an array. The gaps are what the live list, the emitters and the free-slot search cost.
// Draws go to a destination that counts paints and stores nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/MersenneTwister.h"
#include "game/particles/EmitterArea.h"
#include "game/particles/EmitterTemplate.h"
#include "game/particles/Particle.h"
#include "game/particles/cParticleSystem.h"
#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageTransform.h"
#include "graphics/IntConvert.h"
#include "graphics/Matrix3x3.h"
#include "tests/support/game/CountingImage.h"
#include "tests/support/game/ParticleLoad.h"

namespace {

using namespace Wexo;

// ---- Tick and draw ------------------------------------------------------------------------------

void BM_ParticleTickDraw5000(benchmark::State& state) {
  testing::ParticleLoad load;
  load.Fill();
  testing::CountingImage screen(800, 600);
  Graphics graphics(&screen);
  for (auto _ : state) {
    load.System().Update();
    load.System().Draw(&graphics);
  }
  // Items are particles, so the reported rate is particles ticked and drawn per second. The live
  // count is read once, after the loop, and stands for every iteration.
  state.SetItemsProcessed(state.iterations() * load.System().GetLiveCount());
}
BENCHMARK(BM_ParticleTickDraw5000);

int Byte(float value) {
  // The negated test sends NaN to 0 along with zero and negatives, so the cast below only sees
  // values between 0 and 255.
  if (!(value > 0)) return 0;
  if (value >= 255) return 255;
  return static_cast<int>(RoundHalfEven(value));
}

// Kept out of line so the compiler can't merge the tick with PlainDraw or fold it into the
// benchmark loop.
[[gnu::noinline]] void PlainTick(std::vector<Particle>& particles) {
  for (Particle& p : particles) {
    p.mAge += 10;
    // An expired particle stays in the array with its advanced age; the tick merely stops moving
    // it, and PlainDraw still visits it.
    if (p.mAge > p.mLife) continue;
    p.mX += p.mVX;
    p.mY += p.mVY;
    const EmitterTemplate& t = *p.mTemplate;
    // Y grows downwards, so being past the floor means a larger mY. At floor 100, a particle at
    // 103 with speed 4 is put back to 100 with speed -4. Without the clamp it could still be below
    // the floor next tick and have its speed flipped again.
    if ((p.mFlags & kParticleFloorBounce) && p.mY > t.mFloorY) {
      p.mVY = -p.mVY;
      p.mY = t.mFloorY;
    }
    if ((p.mFlags & kParticleDiesAbove) && p.mY < t.mFloorY) continue;
    // Force and damping come after the move, so they first show in the next tick: speed 2, force 1
    // and damping 0.5 move the particle by 2 now and by 1.5 next time.
    p.mVX = (p.mVX + t.mForceX) * t.mDamping;
    p.mVY = (p.mVY + t.mForceY) * t.mDamping;
  }
}

[[gnu::noinline]] void PlainDraw(Graphics& g, const std::vector<Particle>& particles,
                                 float offsetX, float offsetY) {
  for (const Particle& p : particles) {
    const EmitterTemplate& t = *p.mTemplate;
    Image* image = t.mImage;
    const float x = p.mX + offsetX;
    const float y = p.mY + offsetY;
    // The keyframe cycle runs mRepeat times per life: repeat 2 at age 750 of 1000 gives 1.5, which
    // wraps to 0.5.
    const float cycle = std::fmod(static_cast<float>(t.mRepeat * p.mAge) / p.mLife, 1.0f);
    // Strict, so a cycle exactly at the centre ends the first half with f = 1. As the cycle stays
    // below 1, a centre of 1 never reaches the division by 1 - mCentre.
    const bool late = t.mCentre < cycle;
    const ParticleKeyframe& a = late ? t.mCentreKey : t.mStart;
    const ParticleKeyframe& b = late ? t.mFinish : t.mCentreKey;
    // Rescales the cycle to 0..1 within its half: with centre 0.25, cycle 0.125 gives 0.5 in the
    // first half and cycle 0.5 gives a third in the second.
    const float f = late ? (cycle - t.mCentre) / (1 - t.mCentre) : cycle / t.mCentre;
    const float scale = a.mScale + f * (b.mScale - a.mScale);
    const float angle = p.mAngle + a.mRotation + f * (b.mRotation - a.mRotation);
    g.SetDrawMode(DRAWMODE_NORMAL);
    if (t.mFlags & kParticleTinted) {
      g.SetTintImages(true);
      // The particle's own colour scales red, green and blue but not alpha, which comes from the
      // keyframes alone.
      g.SetColor(Color(Byte((a.mR + f * (b.mR - a.mR)) * p.mColorR),
                       Byte((a.mG + f * (b.mG - a.mG)) * p.mColorG),
                       Byte((a.mB + f * (b.mB - a.mB)) * p.mColorB),
                       Byte(a.mA + f * (b.mA - a.mA))));
    } else {
      g.SetTintImages(false);
    }
    const int rows = image->GetRows();
    // Multiplied before dividing because this is integer arithmetic: 4 rows at age 500 of 1000
    // give cel 2. mRepeat plays no part, so the cels advance once over the whole life.
    const int cel = rows * p.mAge / p.mLife;
    const int width = image->GetWidth();
    const int celHeight = image->GetHeight() / rows;
    // The order sets precedence when several flags are set. Only the matrix branch applies both
    // angle and scale, and it passes no cel; the scaled branch drops the angle and the rotated one
    // drops the scale.
    if (t.mFlags & kParticleMatrix) {
      Matrix3x3 m;
      m.Translate(static_cast<float>(image->GetWidth()) * t.mStretchX,
                  static_cast<float>(image->GetHeight()) * t.mStretchY);
      m.Rotate(angle);
      m.Scale(scale, scale);
      g.DrawWithMatrix(image, m, x, y);
    } else if (t.mFlags & kParticleScaled) {
      ImageTransform transform;
      transform.Scale(scale, scale);
      g.DrawTileWithTransform(image, cel, transform, x, y);
    } else if (t.mFlags & kParticleRotated) {
      g.DrawTileRotated(image, cel, x - width / 2, y - celHeight * 0.5f, angle, width / 2,
                        celHeight / 2);
    } else {
      g.DrawTileSubpixel(image, cel, x - width / 2, y - celHeight * 0.5f);
    }
  }
  // Draw mode and tint persist on the Graphics object, so the last particle's settings are cleared
  // for whoever draws next.
  g.SetDrawMode(DRAWMODE_NORMAL);
  g.SetTintImages(false);
}

void BM_PlainLoopTickDraw5000(benchmark::State& state) {
  testing::ParticleLoad load;
  load.Fill();
  std::vector<Particle> particles;
  // Copying along the live list keeps its order. The copies hold plain pointers to their
  // templates, so load has to outlive the loop.
  for (const Particle* p = load.System().GetLiveHead(); p != nullptr; p = p->mNext) {
    particles.push_back(*p);
  }
  testing::CountingImage screen(800, 600);
  Graphics graphics(&screen);
  for (auto _ : state) {
    PlainTick(particles);
    PlainDraw(graphics, particles, load.System().mDrawOffsetX, load.System().mDrawOffsetY);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(particles.size()));
}
BENCHMARK(BM_PlainLoopTickDraw5000);

// ---- Bursts -------------------------------------------------------------------------------------

void BM_ParticleBurst5000(benchmark::State& state) {
  testing::ParticleLoad load;
  load.Fill();
  for (auto _ : state) {
    // Emptying the system is part of the timed work, and has to precede the bursts so that each
    // iteration fills from nothing.
    load.System().Clear();
    load.StartBursts();
    load.System().Update();
  }
  state.SetItemsProcessed(state.iterations() * testing::ParticleLoad::kParticles);
}
BENCHMARK(BM_ParticleBurst5000);

void BM_PlainLoopSpawn5000(benchmark::State& state) {
  testing::ParticleLoad load;
  EmitterArea screen;
  screen.SetRect(0, 0, 800, 600);
  EmitterArea still;
  still.SetPoint(0, 0);
  std::vector<Particle> particles(testing::ParticleLoad::kParticles);
  for (auto _ : state) {
    for (int i = 0; i < testing::ParticleLoad::kParticles; ++i) {
      Particle& p = particles[i];
      // The result is 1 whatever is drawn; the multiplication by 0 keeps the cost of the random
      // call without changing the colour.
      p.mColorR = std::clamp(1 + 0 * RandomFraction(), 0.0f, 1.0f);
      p.mColorG = std::clamp(1 + 0 * RandomFraction(), 0.0f, 1.0f);
      p.mColorB = std::clamp(1 + 0 * RandomFraction(), 0.0f, 1.0f);
      // Splits the array into equal runs, one per template: with 5,000 particles and four
      // templates, index 1249 gives 0 and index 1250 gives 1.
      p.mTemplate = &load.Templates()[i * testing::ParticleLoad::kTemplates /
                                      testing::ParticleLoad::kParticles +
                                      GlobalRandomBelow(1)];
      p.mFlags = p.mTemplate->mFlags;
      p.mAge = 0;
      p.mLife = 1 << 30;
      // Velocity is sampled from a single-point area, so every particle pays for two area samples.
      const FPoint velocity = still.RandomPoint();
      const FPoint position = screen.RandomPoint();
      p.mVX = velocity.mX;
      p.mVY = velocity.mY;
      p.mX = position.mX;
      p.mY = position.mY;
      p.mAngle = 6.2831855f * RandomFraction();
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * testing::ParticleLoad::kParticles);
}
BENCHMARK(BM_PlainLoopSpawn5000);

}  // namespace

BENCHMARK_MAIN();
