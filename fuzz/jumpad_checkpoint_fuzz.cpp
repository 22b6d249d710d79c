// Jump pads and checkpoints of any preset file and map values. The first byte picks the case.
// Even: a pad; the next 14 bytes are its kind, impulse x and y, sphere impulse x and y, launch
// duration and turn rate (little-endian 16-bit each) and the flip flags, the rest is the kind's
// preset file. A level of the pad and one back in a folder and the hero is built with the map
// writer; the pad is touched and launches the hero, and the level runs up to 300 ticks drawn every
// few. Odd: the rest is "checkpoint.ini"; two checkpoints are touched by the hero and the level
// runs up to 500 ticks with draws. No crash, no overflow, no undefined float conversion.
// The input's last byte picks how long the run is (RunLength.h).

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzLevelRun.h"
#include "fuzz/RunLength.h"
#include "game/app/LevelObjectClasses.h"
#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "game/objects/cCheckpoint.h"
#include "game/objects/cJumpad.h"
#include "game/objects/cJumpadBack.h"
#include "game/objects/cJumpadPreset.h"
#include "game/world/cContext.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using namespace Wexo;

constexpr int kPadTicks = 300;
constexpr int kCheckpointTicks = 500;
constexpr std::size_t kPadValues = 14;
constexpr std::uint16_t kUnitFlags = kProtoCollides | kProtoUncelled | kProtoUnit;

struct Harness : wexo_fuzz::AppHarness {
  Harness() : AppHarness({"/data", "/data/objects", "/data/objects/jumpad", "/data/objects/checkpoint"}, 160, 120) {
    RegisterLevelObjectClasses();
  }
};

std::int16_t Word(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }

// The kind's file under the fuzz folder, lower case as the resolver finds it.
std::string PadFile(int kind) {
  std::string file = kJumpadKindTable[kind % kJumpadKinds].mIniPath;
  return "data/objects/jumpad/" + file.substr(file.rfind('\\') + 1);
}

bool WritePadMap(const std::string& path, const std::uint8_t* v) {
  MapBuilder map;
  map.Size(2000, 1000);
  MapLayerBuilder& layer = map.Layer("player");
  MapObjectBuilder& group = map.Object(map.Proto(kTypeFolder));
  group.Layer(layer);
  map.Object(map.Proto(cJumpad::kTypeId).Flags(static_cast<std::uint16_t>(kUnitFlags | ((v[13] & 3) << 7))))
      .Position(200, 300).Box(-20, -10, 40, 20).Angle(static_cast<float>(v[13]) * 3)
      .Parent(group).Layer(layer)
      .Prop(70, MapValue::Integer(MapKind::kU8, v[0]))
      .Prop(102, MapValue::Integer(MapKind::kS16, Word(v + 1)))
      .Prop(103, MapValue::Integer(MapKind::kS16, Word(v + 3)))
      .Prop(67, MapValue::Integer(MapKind::kS16, Word(v + 5)))
      .Prop(68, MapValue::Integer(MapKind::kS16, Word(v + 7)))
      .Prop(69, MapValue::Integer(MapKind::kU16, static_cast<std::uint16_t>(Word(v + 9))))
      .Prop(136, MapValue::Integer(MapKind::kU16, static_cast<std::uint16_t>(Word(v + 11))));
  map.Object(map.Proto(cJumpadBack::kTypeId).Image("back.tga")).Position(200, 310).Box(-20, -10, 40, 20).Parent(group).Layer(layer);
  map.Object(map.Proto(kTypeHero)).Position(200, 280).Box(-10, -40, 20, 40).Layer(layer);
  return wexo_fuzz::WriteMap(map, path);
}

bool WriteCheckpointMap(const std::string& path) {
  MapBuilder map;
  map.Size(2000, 1000);
  MapLayerBuilder& layer = map.Layer("player");
  for (float x : {150.0f, 250.0f}) {
    map.Object(map.Proto(cCheckpoint::kTypeId).Flags(kUnitFlags)).Position(x, 300).Box(-10, -40, 20, 40).Layer(layer);
  }
  map.Object(map.Proto(kTypeHero)).Position(200, 300).Box(-10, -40, 20, 40).Layer(layer);
  return wexo_fuzz::WriteMap(map, path);
}

void Run(const std::string& mapPath, bool pad, int ticks) {
  cContext context;
  context.NewLevel();
  // As a level load of the game: the images this level does not use leave the kept cache.
  ++gLevelGeneration;
  gTextureCache->mGeneration = gLevelGeneration;
  context.LoadLevel(mapPath.c_str());
  gTextureCache->mGeneration = 0;
  gTextureCache->PurgeOtherGenerations();
  cLevel* level = context.mLevel;
  cHero* hero = context.mHero;
  for (cInstance* object : level->mObjects) {
    if (hero == nullptr) break;
    if (pad) {
      if (auto* jumpad = dynamic_cast<cJumpad*>(object)) {
        jumpad->OnTouch(hero);
        jumpad->Launch(hero);
      }
    } else if (auto* checkpoint = dynamic_cast<cCheckpoint*>(object)) {
      checkpoint->OnTouch(hero);
    }
  }
  for (int tick = 0; tick < ticks; ++tick) {
    level->Update();
    if (tick % wexo_fuzz::kDrawEvery == 0) level->Draw(0, 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  const int padTicks = wexo_fuzz::TakeRunTicks(data, size, kPadTicks);
  const int checkpointTicks = padTicks * kCheckpointTicks / kPadTicks;
  if (size < 1) return 0;
  const bool pad = (data[0] & 1) == 0;
  const std::string mapPath = wexo_fuzz::FuzzFolder() + "/level.map";
  if (pad) {
    std::uint8_t values[kPadValues] = {};
    const std::size_t taken = std::min(size - 1, kPadValues);
    std::copy(data + 1, data + 1 + taken, values);
    if (!WritePadMap(mapPath, values)) return 0;
    wexo_fuzz::WriteInput(data + 1 + taken, size - 1 - taken, PadFile(values[0]).c_str());
  } else {
    if (!WriteCheckpointMap(mapPath)) return 0;
    wexo_fuzz::WriteInput(data + 1, size - 1, "data/objects/checkpoint/checkpoint.ini");
  }
  Graphics graphics(&harness->target);
  gLevelGraphics = &graphics;
  // The image cache is kept from the third run on, as the level targets keep theirs (no input
  // here is a picture); loading every picture again took a tenth of the run.
  wexo_fuzz::LevelHarness::KeepCachesFromThirdRun();
  const bool ownCache = gTextureCache == nullptr;
  wexo_fuzz::InFuzzFolder([&] {
    IniFreeCache();
    if (ownCache) {
      CreateTextureCache();
      gTextureCache->Init();
    }
    Run(mapPath, pad, pad ? padTicks : checkpointTicks);
    if (ownCache) FreeTextureCache();
  });
  gLevelGraphics = nullptr;
  return 0;
}
