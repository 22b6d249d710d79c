#pragma once
// The win screen the benchmarks and the instruction counter measure: its fireworks running on a
// particle system of the host's size, 151 updates in (one salvo cycle of warm-up), where salvos
// of three climbing rockets follow the bursts of the ones before them. Step() is one update as
// the host runs it: the screen, then the particle system's own tick.

#include "game/core/GameRandom.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/screens/story/CWinMenu.h"

namespace wexo_bench {

struct WinScreenFixture {
  WinScreenFixture() : screen("mnNone") {
    Wexo::CreateEmitterTemplates([](const std::string&) { return nullptr; });
    system.Init(300, 4000);
    screen.mFirework = &system;
    screen.mRockets.reserve(64);
    Wexo::gGameRandom.mState = Wexo::GameRandom::kInitialState;
    for (int i = 0; i < 151; ++i) Step();
  }
  ~WinScreenFixture() { Wexo::DeleteEmitterTemplates(); }
  WinScreenFixture(const WinScreenFixture&) = delete;
  WinScreenFixture& operator=(const WinScreenFixture&) = delete;
  void Step() {
    screen.Update();
    system.Update();
  }
  Wexo::cParticleSystem system;
  Wexo::CWinMenu screen;
};

}  // namespace wexo_bench
