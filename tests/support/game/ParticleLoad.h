#pragma once
// A full particle system as the benchmarks, the instruction counter and the allocation test
// measure it: 5,000 live particles spread over an 800 x 600 screen in four templates (plain,
// rotated, scaled with keyframe colour, matrix), none of them wobbling, and 20 endless rate
// emitters in a system of 250 emitters. Particles stand still and live for days, so every tick
// costs the same. Header-only: the benchmarks link no test library.

#include "base/MersenneTwister.h"
#include "game/particles/EmitterArea.h"
#include "game/particles/EmitterTemplate.h"
#include "game/particles/cParticleSystem.h"
#include "graphics/Image.h"
#include "graphics/Trig.h"

namespace Wexo::testing {

class ParticleLoad {
 public:
  static constexpr int kParticles = 5000;
  static constexpr int kEmitters = 250;
  static constexpr int kRateEmitters = 20;
  static constexpr int kTemplates = 4;

  ParticleLoad() {
    mImage.Resize(16, 32);
    const std::uint16_t flags[kTemplates] = {0x01, 0x09, 0x15, 0x211};
    for (int i = 0; i < kTemplates; ++i) {
      mTemplates[i].Init(&mImage, 0, 0, flags[i], 1, 0.3f, 1);
      mTemplates[i].mStart = {0.5f, 0, 255, 255, 255, 0};
      mTemplates[i].mCentreKey = {1, 1, 255, 200, 100, 255};
      mTemplates[i].mFinish = {2, 2, 0, 0, 255, 0};
    }
    InitTrigTables();
    mSystem.Init(kEmitters, 0);
  }

  // Empties the system and fills it: one burst of 1,250 per template, then the rate emitters.
  void Fill() {
    SeedGlobalRandom(4357);
    mSystem.Init(kEmitters, kParticles);
    StartBursts();
    mSystem.Update();
    EmitterArea screen;
    screen.SetRect(0, 0, 800, 600);
    EmitterArea still;
    still.SetPoint(0, 0);
    for (int i = 0; i < kRateEmitters; ++i) {
      mSystem.FindFreeEmitter()->Start(-1, screen, still, 50, &mTemplates[i % kTemplates],
                                       1 << 30, 0, 0);
    }
  }

  // Four bursts that together take every particle of an empty system.
  void StartBursts() {
    EmitterArea screen;
    screen.SetRect(0, 0, 800, 600);
    EmitterArea still;
    still.SetPoint(0, 0);
    for (int i = 0; i < kTemplates; ++i) {
      mSystem.FindFreeEmitter()->Start(0, screen, still, kParticles / kTemplates, &mTemplates[i],
                                       1 << 30, 0, 0);
    }
  }

  cParticleSystem& System() { return mSystem; }
  EmitterTemplate* Templates() { return mTemplates; }

 private:
  // A source image with two cels of 16 x 16 and no pixels.
  class CelImage : public Image {
   public:
    void Resize(int width, int height) {
      mWidth = width;
      mHeight = height;
      SetRows(2);
    }
  };

  CelImage mImage;
  EmitterTemplate mTemplates[kTemplates];
  cParticleSystem mSystem;
};

}  // namespace Wexo::testing
