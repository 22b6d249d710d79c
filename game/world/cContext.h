#pragma once
// The level context: what the screens that run a level share with the level's objects. Only
// the part the level world reads so far.

#include <cstdint>

namespace Wexo {

class cInstance;

class cContext {
 public:
  virtual ~cContext() = default;

  // Milliseconds of play, advanced by the level play screen; 0 at a new level.
  std::uint32_t mGameTime = 0;
  // The level's own random seed, stepped by cLevel::RandomFloat; tests may set it.
  std::int32_t mRandomSeed = 125423;
  // The level's hero; null while it has none. Not owned.
  cInstance* mHero = nullptr;
  std::int32_t mSecretsFound = 0;

  // A secret area was entered.
  virtual void OnSecret() { ++mSecretsFound; }
};

// The running level play screen's context, set by that screen; null while none runs.
extern cContext* gRunningLevel;

}  // namespace Wexo
