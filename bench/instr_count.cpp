// The instruction counter: `instr_count <region>` prepares the region's fixture, runs its work once
// unmeasured, then once more inside MeasuredRegion(), the one function callgrind collects in
// (scripts/count_instructions.sh). Instruction counts do not drift with the machine's load, so a
// budget in instructions can be checked where a time cannot.
//
// To add a region: write its prepare (fixtures, outside the count), its run (`units` units of
// the work) and its finish (tear-down, outside the count), and add a row to kRegions.

#include <cstdio>
#include <cstring>
#include <optional>

#include "bench/LayoutSectionFixture.h"
#include "game/screens/LayoutFile.h"
#include "tests/support/game/ParticleLoad.h"

namespace {

struct Region {
  const char* name;
  const char* unit;  // what one unit of the work is, for "N instructions per UNIT"
  int units;         // units done by one run
  void (*prepare)();
  void (*run)();
  void (*finish)();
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

// ---- particle-tick: one tick of the particle benchmark's full system (5,000 live particles
// without wobble, 20 rate emitters in 250). Its particles live for days and the system stays
// full, so every tick costs the same and nothing needs undoing between runs.

std::optional<Wexo::testing::ParticleLoad> gParticles;

void PrepareParticleTick() {
  gParticles.emplace();
  gParticles->Fill();
}

void RunParticleTick() { gParticles->System().Update(); }

void FinishParticleTick() {}

constexpr Region kRegions[] = {
    {"layout-section", "section load", 1, &PrepareLayoutSection, &RunLayoutSection,
     &FinishLayoutSection},
    {"particle-tick", "tick of 5000 particles", 1, &PrepareParticleTick, &RunParticleTick,
     &FinishParticleTick},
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
  return 0;
}
