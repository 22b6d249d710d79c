// The instruction counter: `instr_count <region>` prepares the region's fixture, runs its work once
// unmeasured, then once more inside MeasuredRegion(), the one function callgrind collects in
// (scripts/count_instructions.sh). Instruction counts do not drift with the machine's load, so a
// budget in instructions can be checked where a time cannot.
//
// To add a region: write its prepare (fixtures, outside the count), its run (`units` units of
// the work) and its finish (tear-down, outside the count), and add a row to kRegions.

#include <cstdio>
#include <cstring>
#include <memory>

#include "bench/LayoutSectionFixture.h"
#include "game/screens/LayoutFile.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "tools/levelrun/GeneratedLevelRun.h"

namespace {

struct Region {
  const char* name;
  const char* unit;  // what one unit of the work is, for "N instructions per UNIT"
  int units;         // units done by one run
  void (*prepare)();
  void (*run)();
  void (*finish)();
  // Instructions per unit above which scripts/count_instructions.sh fails; 0 for none.
  long long budget = 0;
};

// ---- layout-section: one load of the layout benchmark's 300-object section.

Wexo::LayoutObjectList gLayoutList;

void PrepareLayoutSection() { wexo_bench::LayoutSectionFixture(); }

void RunLayoutSection() {
  if (!Wexo::LoadLayoutSection(wexo_bench::kLayoutSectionName, gLayoutList)) {
    std::fprintf(stderr, "instr_count: the layout section did not load\n");
  }
}

void FinishLayoutSection() {
  Wexo::FreeObjectList(gLayoutList);
  gLayoutList.clear();
}

// ---- level-tick: 100 ticks of the generated level with the hero running along the floor, 30
// scripted enemies and the camera streaming, after 200 ticks of warm-up.

std::unique_ptr<Wexo::GeneratedLevelRun> gLevelRun;

void PrepareLevelTick() {
  gLevelRun = std::make_unique<Wexo::GeneratedLevelRun>(true);
  for (int i = 0; i < 200; ++i) gLevelRun->Tick();
}

void RunLevelTick() {
  for (int i = 0; i < 100; ++i) gLevelRun->Tick();
}

void FinishLevelTick() {}

// ---- hero-tick: the hero's own operations (Update, PreCollide, CollideWorld, Move) for 100
// ticks of the same run; hero-draw: 100 draws of the hero with its shadow into a Graphics whose
// image drops every call, so no rasterizing is counted.

class DroppingImage : public Wexo::Image {
 public:
  DroppingImage(int width, int height) {
    mWidth = width;
    mHeight = height;
  }
};

DroppingImage gHeroScreen(800, 600);
DroppingImage gHeroShadow(64, 16);
std::unique_ptr<Wexo::Graphics> gHeroGraphics;

Wexo::cHero* RunningHero() {
  Wexo::cHero* hero = gLevelRun->runner().context().mHero;
  if (hero == nullptr) std::fprintf(stderr, "instr_count: the generated level has no hero\n");
  return hero;
}

void RunHeroTick() {
  Wexo::cHero* hero = RunningHero();
  if (hero == nullptr) return;
  for (int i = 0; i < 100; ++i) {
    hero->Update();
    hero->PreCollide();
    hero->CollideWorld();
    hero->Move();
  }
}

void PrepareHeroDraw() {
  PrepareLevelTick();
  gHeroGraphics = std::make_unique<Wexo::Graphics>(&gHeroScreen);
  Wexo::gLevelGraphics = gHeroGraphics.get();
  if (Wexo::cHero* hero = RunningHero()) hero->mShadowImage = &gHeroShadow;
}

void RunHeroDraw() {
  Wexo::cHero* hero = RunningHero();
  if (hero == nullptr) return;
  for (int i = 0; i < 100; ++i) hero->Draw();
}

constexpr Region kRegions[] = {
    {"layout-section", "section load", 1, &PrepareLayoutSection, &RunLayoutSection,
     &FinishLayoutSection},
    {"level-tick", "tick", 100, &PrepareLevelTick, &RunLevelTick, &FinishLevelTick, 1500000},
    {"hero-tick", "tick", 100, &PrepareLevelTick, &RunHeroTick, &FinishLevelTick, 40000},
    {"hero-draw", "draw", 100, &PrepareHeroDraw, &RunHeroDraw, &FinishLevelTick, 15000},
};

const Region* gCurrent = nullptr;

}  // namespace

// Callgrind's --toggle-collect names this function; it must stay a real, uncloned call, so it
// takes no arguments and is kept out of inlining and interprocedural copies.
#if defined(__clang__)
[[gnu::noinline]]
#else
[[gnu::noinline, gnu::noipa]]
#endif
void MeasuredRegion() {
  gCurrent->run();
}

int main(int argc, char** argv) {
  const Region* region = nullptr;
  if (argc == 2) {
    for (const Region& r : kRegions) {
      if (std::strcmp(r.name, argv[1]) == 0) region = &r;
    }
  }
  if (region == nullptr) {
    std::fprintf(stderr, "usage: instr_count <region>\nregions:\n");
    for (const Region& r : kRegions) std::fprintf(stderr, "  %s (per %s)\n", r.name, r.unit);
    return 2;
  }
  gCurrent = region;
  region->prepare();
  // A first run outside the count takes the one-time costs (first allocations, lazy tables).
  region->run();
  region->finish();
  MeasuredRegion();
  region->finish();
  // Read by scripts/count_instructions.sh to divide the count.
  std::printf("units %d %s\n", region->units, region->unit);
  if (region->budget > 0) std::printf("budget %lld\n", region->budget);
  return 0;
}
