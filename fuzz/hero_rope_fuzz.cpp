// The hero among a rope or ladder chain, a turning pad and a cannon of any geometry: the input
// (HeroRopeInput.h) places them, picks the chain's kind and the points held on every tick, the
// hero's start and the water, and gives the key timeline (a timeline that does not parse is
// dropped whole). The level runs up to 300 ticks, drawn every few ticks onto a memory image.
// Coincident, reversed, vertical or far-apart points, points held anywhere, and pads and barrels
// at any angle must neither crash nor make the hero's or a point's position not a number.
// The input's last byte picks how long the run is (RunLength.h).

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/FuzzLevelRun.h"
#include "fuzz/HeroRopeInput.h"
#include "fuzz/RunLength.h"
#include "game/objects/cStair.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "tools/levelrun/LevelRunner.h"

namespace {

using namespace Wexo;

constexpr int kTicks = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* harness = new wexo_fuzz::LevelHarness({});
  const int ticks = wexo_fuzz::TakeRunTicks(data, size, kTicks);
  const wexo_fuzz::HeroRopeInput input = wexo_fuzz::DecodeHeroRopeInput(data, size);
  if (!wexo_fuzz::WriteHeroRopeMap(input, harness->mapPath)) return 0;
  std::vector<TimelineEvent> events;
  TimelineError error;
  if (!ParseTimeline(input.timeline, events, error)) events.clear();
  std::vector<cStair*> points;
  auto hold = [&](LevelRunner& runner, int) {
    // Gathered anew each tick, so that a point the level has let go of is never touched. The
    // type id picks the candidates first: a cast of every object on every tick compared type
    // names and took a tenth of the run.
    points.clear();
    if (const cLevel* level = runner.context().mLevel) {
      for (cInstance* object : level->mObjects) {
        if (object == nullptr || object->TypeId() != cStair::kTypeId) continue;
        if (auto* point = dynamic_cast<cStair*>(object)) points.push_back(point);
      }
    }
    const cHero* holder = runner.context().mHero;
    for (std::size_t k = 0; k < points.size() && k < 16; ++k) {
      if ((input.heldPoints >> k & 1) == 0) continue;
      if (holder != nullptr) points[k]->SetPosition(holder->GetPosition());
      points[k]->SetHeld(true);
    }
  };
  auto check = [&points](LevelRunner& runner) {
    const cHero* hero = runner.context().mHero;
    if (hero != nullptr && !(std::isfinite(hero->mX) && std::isfinite(hero->mY))) std::abort();
    for (const cStair* point : points) {
      if (!(std::isfinite(point->mX) && std::isfinite(point->mY))) std::abort();
    }
  };
  harness->Run(ticks, std::move(events), hold, check);
  return 0;
}
