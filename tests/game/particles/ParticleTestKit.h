#pragma once
// Shared by the particle tests: an independent oracle of GlobalRandom's draws and small helpers
// that start emitters and read the live list.

#include <cstdint>
#include <random>
#include <vector>

#include "game/particles/EmitterArea.h"
#include "game/particles/Particle.h"
#include "game/particles/cParticleSystem.h"

namespace wexo_particle_test {

// The generator's outputs recomputed with the standard library: MT19937 cut to 31 bits.
class RandomOracle {
 public:
  explicit RandomOracle(std::uint32_t seed) : mTwister(seed) {}
  std::uint32_t Next() { return static_cast<std::uint32_t>(mTwister()) & 0x7FFFFFFFu; }
  float Fraction() { return static_cast<float>(Next() % 10000) / 10000.0f; }
  int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }
  void Skip(int count) {
    for (int i = 0; i < count; ++i) Next();
  }

 private:
  std::mt19937 mTwister;
};

inline Wexo::EmitterArea PointArea(float x, float y) {
  Wexo::EmitterArea area;
  area.SetPoint(x, y);
  return area;
}

inline std::vector<const Wexo::Particle*> LiveParticles(const Wexo::cParticleSystem& system) {
  std::vector<const Wexo::Particle*> live;
  for (const Wexo::Particle* p = system.GetLiveHead(); p != nullptr; p = p->mNext) {
    live.push_back(p);
  }
  return live;
}

}  // namespace wexo_particle_test
