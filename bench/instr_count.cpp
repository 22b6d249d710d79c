// The instruction counter: `instr_count <region>` prepares the region's fixture, runs its work once
// unmeasured, then once more inside MeasuredRegion(), the one function callgrind collects in
// (scripts/count_instructions.sh). Instruction counts do not drift with the machine's load, so a
// budget in instructions can be checked where a time cannot.
//
// `instr_count --portable <region>` keeps the software device's spans to the loops of a
// processor without AVX2, as such a processor runs the program.
//
// To add a region: write its prepare (fixtures, outside the count), its run (`units` units of
// the work) and its finish (tear-down, outside the count), and add a row to kRegions.

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <vector>

#include "bench/GameScreenFixture.h"
#include "bench/HeroModeFixtures.h"
#include "bench/HeroRun.h"
#include "bench/LayoutSectionFixture.h"
#include "bench/SampleContent.h"
#include "bench/ScreenFrames.h"
#include "bench/ShopFixture.h"
#include "bench/SizedImage.h"
#include "bench/WinScreenFixture.h"
#include "bench/WorldMapFixture.h"
#include "base/FileUtils.h"
#include "game/app/LevelObjectClasses.h"
#include "game/core/TextureCache.h"
#include "game/effects/cBlinkLight.h"
#include "game/effects/cSkewTile.h"
#include "game/effects/cWaterBorder.h"
#include "game/effects/cWaterCaustic.h"
#include "game/effects/cWaterMirror.h"
#include "game/effects/cWaterPlane.h"
#include "game/effects/cWaterfall.h"
#include "game/screens/layout/LayoutCheck.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/Trig.h"
#include "platform/src/dx/soft3d/Soft3d.h"
#include "tests/support/game/ParticleLoad.h"
#include "tools/levelrun/GeneratedLevelRun.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/mapwriter/LevelGenerator.h"

// A function callgrind's output is read for by name stays a real, uncloned call: kept out of
// inlining and interprocedural copies.
#if defined(__clang__)
#define WEXO_REAL_CALL [[gnu::noinline]]
#else
#define WEXO_REAL_CALL [[gnu::noinline, gnu::noipa]]
#endif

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
  // A function (its name in callgrind's output) whose calls inside the region are left out of
  // the count, or null.
  const char* excluded = nullptr;
  // The budget where the spans run the loops of a processor without AVX2, which take more
  // instructions for the same pixels; 0 where `budget` holds on both.
  long long portableBudget = 0;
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

// ---- layout-file-check: the start's check of the sample layout file, every section and both
// tables read to their ends, on its bytes read before the count.

std::vector<std::uint8_t> gLayoutFileBytes;

void PrepareLayoutFileCheck() {
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  const std::string path = std::string(WEXO_FIRST_DATA_DIR) + "/resources.dtm";
  if (!Wexo::ReadWholeFileBytes(path.c_str(), data, length)) {
    std::fprintf(stderr, "instr_count: cannot read %s\n", path.c_str());
    std::exit(1);
  }
  gLayoutFileBytes.assign(data.get(), data.get() + length);
}

void RunLayoutFileCheck() {
  const std::string fault = Wexo::CheckLayoutFileBytes(gLayoutFileBytes.data(), gLayoutFileBytes.size());
  if (!fault.empty()) std::fprintf(stderr, "instr_count: the layout file %s\n", fault.c_str());
}

void FinishLayoutFileCheck() {}

// ---- level-tick: 100 ticks of the generated level with the hero running along the floor, 30
// warriors (half of them chasing) and the camera streaming, after 200 ticks of warm-up.

std::unique_ptr<Wexo::GeneratedLevelRun> gLevelRun;

void PrepareLevelTick() {
  gLevelRun = std::make_unique<Wexo::GeneratedLevelRun>(true);
  for (int i = 0; i < 200; ++i) gLevelRun->Tick();
}

void RunLevelTick() {
  for (int i = 0; i < 100; ++i) gLevelRun->Tick();
}

void FinishLevelTick() {}

// ---- level-tick-bonus: as level-tick on the level with 280 more placed coins and an exit gate;
// after the warm-up 40 flying coins are thrown and the hero touches the gate, the flag rises for
// 100 ticks, and the 100 measured ticks run while the gate's face breaks.

void PrepareLevelTickBonus() {
  gLevelRun = std::make_unique<Wexo::GeneratedLevelRun>(true, Wexo::GeneratedLevelOptions{.bonuses = true});
  for (int i = 0; i < 200; ++i) gLevelRun->Tick();
  gLevelRun->SprayAndTouchGate();
  for (int i = 0; i < 100; ++i) gLevelRun->Tick();
}
// ---- level-tick-hazards: as level-tick on the level whose first 20 enemies are 10 fish and 10
// bomb birds and whose filler holds 40 mines, presses, kind-2 spikes and traps.

void PrepareLevelTickHazards() {
  gLevelRun = std::make_unique<Wexo::GeneratedLevelRun>(true, Wexo::GeneratedLevelOptions{.hazards = true});
  for (int i = 0; i < 200; ++i) gLevelRun->Tick();
}

// ---- level-tick-surfaces: as level-tick on the level whose filler ends in the reacting terrain
// (elevators, clouds, bubbles, bubble sources, breaking pieces, falling plates, boxes, signs).

void PrepareLevelTickSurfaces() {
  gLevelRun = std::make_unique<Wexo::GeneratedLevelRun>(true, Wexo::GeneratedLevelOptions{.surfaces = true});
  for (int i = 0; i < 200; ++i) gLevelRun->Tick();
}
// ---- level-tick-holders: as level-tick on the level whose filler ends in 20 barrels, 20
// rolling stones, 20 swinging ropes of 10 points, 30 jump pads with backs, 10 checkpoints and 5
// cannons firing as fast as they reload.

void PrepareLevelTickHolders() {
  gLevelRun = std::make_unique<Wexo::GeneratedLevelRun>(true, Wexo::GeneratedLevelOptions{.holders = true});
  for (int i = 0; i < 200; ++i) gLevelRun->Tick();
}
// ---- water-ripple-update, water-wave-update, water-sway-update, skew-tile-tick,
// blink-light-tick, caustic-tick, waterfall-tick: one update of an effect object in a level
// whose camera moves 3 px a tick, so the water textures keep wrapping.

constexpr int kEffectTicks = 100;

using wexo_bench::SizedImage;

struct EffectFixture {
  EffectFixture() : level(&context) {
    Wexo::InitTrigTables();
    level.Reset();
    proto.mImage = &image;
    proto.mImage2 = &image;
  }
  // Sets the object up in the level over a box at (100, 200) and starts it.
  void Place(Wexo::cInstance& object, float w, float h) {
    object.Setup(&level, &proto);
    object.mX = 100;
    object.mY = 200;
    object.mBoxW = w;
    object.mBoxH = h;
    object.BindResources();
    object.Init();
  }
  Wexo::cContext context;
  Wexo::cLevel level;
  Wexo::cProto proto{Wexo::kTypeScenery};
  SizedImage image{128, 64};
};

EffectFixture* gEffects = nullptr;
Wexo::cInstance* gEffect = nullptr;
// The hero the swaying tile is pushed by.
Wexo::cHero* gStandIn = nullptr;

template <typename T>
void PrepareEffect() {
  gEffects = new EffectFixture();
  auto* object = new T();
  gEffects->Place(*object, 300, 80);
  if constexpr (std::is_same_v<T, Wexo::cSkewTile>) {
    object->mBendLimitX = object->mBendLimitY = 20;
    object->mStiffness = 0.1f;
    object->mGain = 0.5f;
    object->mDamping = 0.9f;
    object->mPushFactor = 0.5f;
    object->mPushBias = 1;
    object->mSwayPeriodX = 700;
    object->mSwayAmplitudeX = 3;
    gStandIn = new Wexo::cHero();
    gEffects->Place(*gStandIn, 40, 60);
    gStandIn->mX = 150;
    gEffects->context.mHero = gStandIn;
  }
  if constexpr (std::is_same_v<T, Wexo::cBlinkLight>) object->mPeriod = 1000;
  if constexpr (std::is_same_v<T, Wexo::cWaterCaustic>) object->mPeriod = 1000;
  if constexpr (std::is_same_v<T, Wexo::cWaterfall>) object->mPeriod = 1000;
  gEffect = object;
}

void RunEffect() {
  for (int tick = 0; tick < kEffectTicks; ++tick) {
    gEffects->level.mCameraCenter.mX += 3;
    gEffect->Update();
  }
}

void FinishEffect() {}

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

// ---- hero-tick: the hero's own operations (Update, PreCollide, CollideWorld, Move) for 100
// ticks of running right along a stretch of floor of the same level, put back to its start every
// 20 ticks; hero-draw: 100 draws of the hero with its shadow into a Graphics whose image drops
// every call, so no rasterizing is counted.

SizedImage gHeroScreen(800, 600);
SizedImage gHeroShadow(64, 16);
std::unique_ptr<Wexo::Graphics> gHeroGraphics;
std::unique_ptr<wexo_bench::HeroRun> gHeroRun;

void PrepareHeroRun() {
  gLevelRun = std::make_unique<Wexo::GeneratedLevelRun>(true);
  if (gLevelRun->runner().context().mHero == nullptr) {
    std::fprintf(stderr, "instr_count: the generated level has no hero\n");
    std::exit(1);
  }
  gHeroRun = std::make_unique<wexo_bench::HeroRun>(*gLevelRun);
}

void RunHeroTick() {
  for (int i = 0; i < 100; ++i) {
    gHeroRun->Tick();
    if ((i + 1) % wexo_bench::HeroRun::kStretchTicks == 0) {
      // A hero that stopped would count the wrong work.
      if (!gHeroRun->Running()) {
        std::fprintf(stderr, "instr_count: the hero stopped running at tick %d\n", i);
        std::exit(1);
      }
      gHeroRun->Rewind();
    }
  }
}

void PrepareHeroDraw() {
  PrepareHeroRun();
  gHeroGraphics = std::make_unique<Wexo::Graphics>(&gHeroScreen);
  Wexo::gLevelGraphics = gHeroGraphics.get();
  gHeroRun->hero.mShadowImage = &gHeroShadow;
}

void RunHeroDraw() {
  for (int i = 0; i < 100; ++i) gHeroRun->hero.Draw();
}

// ---- hero-swim-tick, hero-rope-tick: the hero's own operations for 100 ticks of the same run,
// swimming in water everywhere with an attack every 60 ticks, or latched to a 20-point swinging
// rope, pumping and dragging it; level-swim-tick, level-rope-tick: 100 level ticks with the hero
// in those modes (the runner's own tick: the run's steering would press jump).

std::optional<wexo_bench::SwimmingHero> gSwimming;
std::optional<wexo_bench::RopeHero> gRope;

void PrepareSwimTick() {
  PrepareHeroRun();
  gSwimming.emplace(gHeroRun->hero, gLevelRun->runner().context());
}

void PrepareRopeTick() {
  PrepareHeroRun();
  gRope.emplace(gHeroRun->hero);
}

void RunHeroSwimTick() {
  for (int i = 0; i < 100; ++i) {
    gSwimming->Step();
    wexo_bench::HeroOwnTick(gHeroRun->hero);
  }
}

void RunHeroRopeTick() {
  for (int i = 0; i < 100; ++i) {
    gRope->Step();
    wexo_bench::HeroOwnTick(gHeroRun->hero);
    gRope->Keep();
  }
}

void RunLevelSwimTick() {
  for (int i = 0; i < 100; ++i) {
    gSwimming->Step();
    gLevelRun->runner().Tick();
  }
}

void RunLevelRopeTick() {
  for (int i = 0; i < 100; ++i) {
    gRope->Step();
    gLevelRun->runner().Tick();
    gRope->Keep();
  }
}

// ---- map-load: one cLevel::Load of the generated level (2000 objects: file read, parse, ".wrf"
// read, grids), after a load that filled the texture cache, as bench/map_load_bench.cpp does.

struct MapLoadFixture {
  MapLoadFixture() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "wexo-map-count-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root = pattern;
    path = root + "/gen.map";
    std::string error;
    if (!Wexo::WriteGeneratedLevel(path, 2024, Wexo::kGeneratedObjects, Wexo::kGeneratedEnemies,
                                   &error)) {
      std::fprintf(stderr, "instr_count: %s\n", error.c_str());
      std::abort();
    }
    Wexo::RegisterLevelObjectClasses();
    Wexo::CreateTextureCache();
    level.Reset();
  }
  ~MapLoadFixture() {
    level.Clear();
    Wexo::FreeTextureCache();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::string root;
  std::string path;
  Wexo::cContext context;
  Wexo::cLevel level{&context};
};

std::optional<MapLoadFixture> gMapLoad;

void PrepareMapLoad() { gMapLoad.emplace(); }

void RunMapLoad() {
  gMapLoad->level.Load(gMapLoad->path.c_str());
  if (gMapLoad->level.mObjects.Count() != Wexo::kGeneratedObjects) {
    std::fprintf(stderr, "instr_count: the generated level did not load\n");
  }
}

void FinishMapLoad() {}

// ---- shop-purchase-update: updates of the shop in the middle of a fifth-level purchase (six
// emitters, the coin stream, the cross-fade), as bench/shop_bench.cpp runs them; templates
// without images, so only the update is counted.

std::unique_ptr<Wexo::CShopMenu> gShop;

void PrepareShopPurchase() {
  Wexo::CreateEmitterTemplates([](const std::string&) { return nullptr; });
  gShop = wexo_bench::ShopInPurchase(100);
  if (gShop == nullptr) {
    std::fprintf(stderr, "instr_count: no shop layout\n");
    std::abort();
  }
}

void RunShopPurchase() {
  for (int i = 0; i < 20; ++i) gShop->Update();
}

// After the warm-up run the shop starts over from the same middle; after the counted run it goes.
int gShopFinishes = 0;

void FinishShopPurchase() {
  gShop.reset();
  if (++gShopFinishes == 1) {
    gShop = wexo_bench::ShopInPurchase(100);
    return;
  }
  Wexo::ClearProfiles();
  Wexo::DeleteEmitterTemplates();
  Wexo::FreeLayoutFile();
}

// ---- game-update: 100 updates of the level play screen on the generated level with the scripted
// hero and a busy display (bench/GameScreenFixture.h), after 200 of warm-up. The script leaves
// out what runs inside cContext::UpdateLevel, so the count is the screen's own part of an update
// (with the fixture's upkeep of the display, which is small).

std::unique_ptr<wexo_bench::GameScreenFixture> gGameScreen;

void PrepareGameUpdate() {
  gGameScreen = std::make_unique<wexo_bench::GameScreenFixture>();
  for (int i = 0; i < wexo_bench::GameScreenFixture::kWarmUpTicks; ++i) gGameScreen->Update();
}

void RunGameUpdate() {
  for (int i = 0; i < 100; ++i) gGameScreen->Update();
}

void FinishGameUpdate() {}

// ---- world-map-update: 100 updates of the world map (bench/WorldMapFixture.h) with the token
// walking, the burst and the three stars kept going.

std::unique_ptr<wexo_bench::GeneratedWorldMap> gWorldMap;

void PrepareWorldMapUpdate() { gWorldMap = std::make_unique<wexo_bench::GeneratedWorldMap>(); }

void RunWorldMapUpdate() {
  for (int i = 0; i < 100; ++i) {
    gWorldMap->KeepBusy();
    gWorldMap->screen->Update();
  }
}

void FinishWorldMapUpdate() {}

// ---- win-screen-update: the win screen's busiest update, the one of a salvo cycle that leaves
// the most live particles (bench/WinScreenFixture.h: the screen and the particle tick). A scout
// fixture walks one cycle to find it; every run starts from a fresh fixture brought to the
// update before it, so the warm-up and the counted run do the same work.

std::unique_ptr<wexo_bench::WinScreenFixture> gWinScreen;
int gWinBusiestStep = 0;

void BringWinScreenToBusiest() {
  gWinScreen.reset();
  gWinScreen = std::make_unique<wexo_bench::WinScreenFixture>();
  if (gWinScreen->system.GetLiveCount() == 0) {
    std::fprintf(stderr, "instr_count: the fireworks did not start\n");
    std::exit(1);
  }
  for (int i = 0; i < gWinBusiestStep; ++i) gWinScreen->Step();
}

void PrepareWinScreenUpdate() {
  {
    // Gone before the counted fixture is made: a fixture takes the program-wide emitter
    // templates with it.
    wexo_bench::WinScreenFixture scout;
    int most = -1;
    for (int i = 0; i < 151; ++i) {
      scout.Step();
      if (scout.system.GetLiveCount() > most) {
        most = scout.system.GetLiveCount();
        gWinBusiestStep = i;
      }
    }
  }
  BringWinScreenToBusiest();
}

void RunWinScreenUpdate() { gWinScreen->Step(); }

void FinishWinScreenUpdate() { BringWinScreenToBusiest(); }

// ---- sample-level-tick: ticks of the largest generated sample level with the hero running, as
// bench/sample_content_bench.cpp runs them.

std::unique_ptr<wexo_bench::SampleCopy> gSampleCopy;
std::unique_ptr<Wexo::LevelRunner> gSampleRunner;

void PrepareSampleLevelTick() {
  gSampleCopy = std::make_unique<wexo_bench::SampleCopy>();
  const std::vector<std::string> maps = wexo_bench::SampleCopy::LevelMaps();
  if (maps.empty()) {
    std::fprintf(stderr, "instr_count: no sample level\n");
    std::abort();
  }
  Wexo::RegisterLevelObjectClasses();
  gSampleRunner = std::make_unique<Wexo::LevelRunner>();
  gSampleRunner->Load(maps.front());
  gSampleRunner->context().SetHeroKey(1, true, 1);
  for (int i = 0; i < 200; ++i) gSampleRunner->Tick();
}

void RunSampleLevelTick() {
  for (int i = 0; i < 100; ++i) gSampleRunner->Tick();
}

int gSampleTickFinishes = 0;

void FinishSampleLevelTick() {
  if (++gSampleTickFinishes == 1) return;
  gSampleRunner.reset();
  gSampleCopy.reset();
}

// ---- start-to-first-frame: the game application's construction, Init and loop passes up to
// its first presented frame on the null host, on a copy of the generated data. The program ends
// again after each run, outside the count.

std::unique_ptr<wexo_bench::StartToFirstFrame> gStart;
int gStartFinishes = 0;

void PrepareStartToFirstFrame() {
  gSampleCopy = std::make_unique<wexo_bench::SampleCopy>();
  gStart = std::make_unique<wexo_bench::StartToFirstFrame>();
}

void RunStartToFirstFrame() { gStart->Run(); }

void FinishStartToFirstFrame() {
  if (gStart->Frames() == 0) {
    std::fprintf(stderr, "instr_count: no frame presented\n");
    std::abort();
  }
  gStart->Stop();
  if (++gStartFinishes == 1) return;
  gStart.reset();
  gSampleCopy.reset();
}

// ---- level-frame, open-water-frame, water-cliff-frame, menu-frame: whole frames of the real
// screens drawn into the back buffer through the software 3D device, presentation left out: a
// designed course with the hero going its way (one update between two frames, left out of the
// count), or the main menu. The three courses cost the most to draw along their ways: level 4-6
// (earth walls around a wall of bubbles in water), 4-3 (open water across the screen under the
// sky, sea mines) and 4-7 (water beside a cliff of earth).

std::optional<wexo_bench::ScreenFrames> gFrames;
constexpr int kFrames = 20;
int gFrameFinishes = 0;

template <int Track, int Level, int Updates>
void PrepareCourseFrames() {
  gFrames.emplace();
  if (!gFrames->StartCourse(Track, Level, Updates)) std::exit(1);
}

void PrepareMenuFrames() {
  gFrames.emplace();
  if (!gFrames->StartMenu()) std::exit(1);
}

}  // namespace

// The update between two frames; kept a call of its own, so the count can leave it out.
WEXO_REAL_CALL void FrameUpdate() {
  gFrames->Update();
}

namespace {

void RunFrames() {
  for (int i = 0; i < kFrames; ++i) {
    FrameUpdate();
    gFrames->Draw();
  }
}

void FinishFrames() {
  if (++gFrameFinishes == 1) return;
  gFrames->Stop();
  gFrames.reset();
}

constexpr Region kRegions[] = {
    {"layout-section", "section load", 1, &PrepareLayoutSection, &RunLayoutSection,
     &FinishLayoutSection},
    {"layout-file-check", "check of the sample layout file", 1, &PrepareLayoutFileCheck,
     &RunLayoutFileCheck, &FinishLayoutFileCheck, 1000000},
    {"level-tick", "tick", 100, &PrepareLevelTick, &RunLevelTick, &FinishLevelTick, 1500000},
    {"level-tick-bonus", "tick", 100, &PrepareLevelTickBonus, &RunLevelTick, &FinishLevelTick, 1500000},
    {"level-tick-hazards", "tick", 100, &PrepareLevelTickHazards, &RunLevelTick, &FinishLevelTick, 1500000},
    {"level-tick-surfaces", "tick", 100, &PrepareLevelTickSurfaces, &RunLevelTick, &FinishLevelTick, 1500000},
    {"level-tick-holders", "tick", 100, &PrepareLevelTickHolders, &RunLevelTick, &FinishLevelTick, 1500000},
    {"water-ripple-update", "update", kEffectTicks, &PrepareEffect<Wexo::cWaterPlane>,
     &RunEffect, &FinishEffect, 8000},
    {"water-wave-update", "update", kEffectTicks, &PrepareEffect<Wexo::cWaterBorder>,
     &RunEffect, &FinishEffect, 4000},
    {"water-sway-update", "update", kEffectTicks, &PrepareEffect<Wexo::cWaterMirror>,
     &RunEffect, &FinishEffect, 4000},
    {"skew-tile-tick", "tick", kEffectTicks, &PrepareEffect<Wexo::cSkewTile>,
     &RunEffect, &FinishEffect, 500},
    {"blink-light-tick", "tick", kEffectTicks, &PrepareEffect<Wexo::cBlinkLight>,
     &RunEffect, &FinishEffect, 500},
    {"caustic-tick", "tick", kEffectTicks, &PrepareEffect<Wexo::cWaterCaustic>,
     &RunEffect, &FinishEffect, 500},
    {"waterfall-tick", "tick", kEffectTicks, &PrepareEffect<Wexo::cWaterfall>,
     &RunEffect, &FinishEffect, 500},
    {"particle-tick", "tick of 5000 particles", 1, &PrepareParticleTick, &RunParticleTick,
     &FinishParticleTick, 300000},
    {"hero-tick", "tick", 100, &PrepareHeroRun, &RunHeroTick, &FinishLevelTick, 40000},
    {"hero-draw", "draw", 100, &PrepareHeroDraw, &RunHeroDraw, &FinishLevelTick, 15000},
    {"hero-swim-tick", "tick", 100, &PrepareSwimTick, &RunHeroSwimTick, &FinishLevelTick, 40000},
    {"hero-rope-tick", "tick", 100, &PrepareRopeTick, &RunHeroRopeTick, &FinishLevelTick, 40000},
    {"level-swim-tick", "tick", 100, &PrepareSwimTick, &RunLevelSwimTick, &FinishLevelTick, 1500000},
    {"level-rope-tick", "tick", 100, &PrepareRopeTick, &RunLevelRopeTick, &FinishLevelTick, 1500000},
    {"map-load", "load of 2000 objects", 1, &PrepareMapLoad, &RunMapLoad, &FinishMapLoad},
    {"shop-purchase-update", "update", 20, &PrepareShopPurchase, &RunShopPurchase,
     &FinishShopPurchase, 1500000},
    {"game-update", "update", 100, &PrepareGameUpdate, &RunGameUpdate, &FinishGameUpdate, 60000,
     "Wexo::cContext::UpdateLevel()"},
    {"world-map-update", "update", 100, &PrepareWorldMapUpdate, &RunWorldMapUpdate,
     &FinishWorldMapUpdate, 300000},
    {"win-screen-update", "update", 1, &PrepareWinScreenUpdate, &RunWinScreenUpdate,
     &FinishWinScreenUpdate, 1500000},
    {"sample-level-tick", "tick", 100, &PrepareSampleLevelTick, &RunSampleLevelTick,
     &FinishSampleLevelTick, 1500000},
    {"start-to-first-frame", "start", 1, &PrepareStartToFirstFrame, &RunStartToFirstFrame,
     &FinishStartToFirstFrame, 900000000},
    // The frames' budgets lie about 5% over their present cost on each processor's loops, the
    // four-pixel ones of AVX2 and those of any x86-64 (the test command checks the one it runs):
    // a frame whose spans fall back to slower paths (a sky or a plain fill filtered pixel by
    // pixel, a picture modulated by white) fails. The level frame draws the earth of a cave
    // under a cliff, shaded across at its mouths, a shade applied four pixels at a time.
    {"level-frame", "frame", kFrames, &PrepareCourseFrames<3, 5, 300>, &RunFrames, &FinishFrames,
     48200000, "FrameUpdate()", 158000000},
    {"open-water-frame", "frame", kFrames, &PrepareCourseFrames<3, 2, 300>, &RunFrames,
     &FinishFrames, 28400000, "FrameUpdate()", 91800000},
    {"water-cliff-frame", "frame", kFrames, &PrepareCourseFrames<3, 6, 300>, &RunFrames,
     &FinishFrames, 30900000, "FrameUpdate()", 111000000},
    {"menu-frame", "frame", kFrames, &PrepareMenuFrames, &RunFrames, &FinishFrames, 4610000,
     "FrameUpdate()", 23500000},
};

const Region* gCurrent = nullptr;

}  // namespace

// Callgrind's --toggle-collect names this function; it must stay a real, uncloned call, so it
// takes no arguments.
WEXO_REAL_CALL void MeasuredRegion() {
  gCurrent->run();
}

int main(int argc, char** argv) {
  const Region* region = nullptr;
  // `instr_count --excluded REGION` names the function the script leaves out of the count.
  if (argc == 3 && std::strcmp(argv[1], "--excluded") == 0) {
    for (const Region& r : kRegions) {
      if (std::strcmp(r.name, argv[2]) == 0) {
        if (r.excluded != nullptr) std::printf("%s\n", r.excluded);
        return 0;
      }
    }
    return 2;
  }
  const bool portable = argc == 3 && std::strcmp(argv[1], "--portable") == 0;
  if (argc == 2 || portable) {
    for (const Region& r : kRegions) {
      if (std::strcmp(r.name, argv[argc - 1]) == 0) region = &r;
    }
  }
  if (region == nullptr) {
    std::fprintf(stderr, "usage: instr_count [--portable] <region>\nregions:\n");
    for (const Region& r : kRegions) std::fprintf(stderr, "  %s (per %s)\n", r.name, r.unit);
    return 2;
  }
  if (portable) w32::soft3d::UsePortableLoopsOnly();
  gCurrent = region;
  region->prepare();
  // A first run outside the count takes the one-time costs (first allocations, lazy tables).
  region->run();
  region->finish();
  MeasuredRegion();
  region->finish();
  // Read by scripts/count_instructions.sh to divide the count.
  std::printf("units %d %s\n", region->units, region->unit);
  // The budget of the loops the spans ran, which the script names beside the count.
  const bool fourPixel = w32::soft3d::FourPixelLoops();
  std::printf("loops %s\n", fourPixel ? "four-pixel (AVX2)" : "portable (no AVX2)");
  const long long budget =
      !fourPixel && region->portableBudget > 0 ? region->portableBudget : region->budget;
  if (budget > 0) std::printf("budget %lld\n", budget);
  return 0;
}
