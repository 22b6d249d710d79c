#pragma once
// A generated level for measuring: 16384 x 2048 pixels, four layers (parallax 0.5, 0.8, 1.0
// named "player", 1.2), 24 prototypes with tiny images, the hero, `enemies` warriors, 120
// static coins, 20 folders with members and scenery for the rest of `objects`, and about 1500
// walls: floors with gaps, one-way platforms and walls. The same seed gives the same bytes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/mapwriter/MapBuilder.h"

namespace Wexo {

struct GeneratedImage {
  // As the prototypes (or, for a preset file, the game) name it.
  std::string name;
  std::vector<std::uint8_t> bytes;
};

struct GeneratedLevel {
  std::unique_ptr<MapBuilder> map = std::make_unique<MapBuilder>();
  std::vector<GeneratedImage> images;
};

// The properties the generated and the sample levels give an effect object of the type (water
// plane, mirror, swaying tile, waterfall, blinking light, fire source, caustic); nothing for
// other types.
void SetSampleEffectProps(MapObjectBuilder& object, std::int16_t type);

// A hazard's box and properties: a mine (1124) orbiting, a press (1110) cycling, a spike (206)
// of the kind (2 when negative) with its plumes, and a trap (1113, any other type) that fires
// every second and re-arms, of the kind when it is not negative.
void SetSampleHazardProps(MapObjectBuilder& object, std::int16_t type, int kind = -1);

// A swimmer's or flyer's properties: a fish (1119) in a band 200 px wide and 30 px deep bobbing
// once a second, or a bomb bird (1122, any other type) on passes in the direction (1 right, -1
// left) with a 40 px swing; of the kind when it is not negative.
void SetSampleFlyerProps(MapObjectBuilder& object, std::int16_t type, int kind = -1, int direction = 1);

// The properties of a moving piece of terrain: an elevator (1101) going 200 px and back, or with
// `variant` 1 along its folder's way points; a drifting cloud (213); a falling plate (1117); a
// boulder (1111) pushed off at once to the right, or with `variant` 1 to the left. Nothing for
// other types.
void SetSampleTerrainProps(MapObjectBuilder& object, std::int16_t type, int variant = 0);

// The rope flags a chain's points carry.
constexpr std::int16_t kSampleRopeRigid = 100;
constexpr std::int16_t kSampleRopeSwinging = 101;

// A rope or ladder: `count` points, the first at (x, y) and each next one a step further.
struct SampleChain {
  float x = 0;
  float y = 0;
  float stepX = 0;
  float stepY = 0;
  int count = 0;
  // kSampleRopeRigid, kSampleRopeSwinging, or 0 for a taut chain.
  std::int16_t flagTag = 0;
};
// The chain's points of `point` (10 x 10 boxes) as members of the folder object `chain`, in
// order, so the first is the anchor.
void AddSampleChain(MapBuilder& map, MapLayerBuilder& layer, MapObjectBuilder& chain, MapProtoBuilder& point,
                    const SampleChain& shape);

// A jump pad of the kind at (x, y), 40 x 20, throwing upwards, with its back 10 px below it;
// both members of the folder object `group`.
void AddSampleJumpad(MapBuilder& map, MapLayerBuilder& layer, MapObjectBuilder& group, MapProtoBuilder& pad,
                     MapProtoBuilder& back, float x, float y, int kind);

constexpr int kGeneratedObjects = 2000;
constexpr int kGeneratedEnemies = 30;

// Images are named `imagePrefix` + "gen00.tga" and up; the prefix is where they will lie as the
// game opens them (the map's folder). Null when `objects` cannot hold the fixed part (hero,
// enemies, coins, folders and their members).
// `effects` adds that many effect objects on the player layer after everything else (water
// plane, mirror, border, swaying tile, waterfall, blinking light, fire source and caustic in
// turn), each with its properties set; with 0 the bytes are those of a level without them.
// `bonuses` turns the first 280 scenery objects of the filler into placed coins and adds an exit
// gate (a 64 x 64 opaque face) with its flag in one folder near the hero's start; without it the
// bytes are those of a level without them.
// `warriorPresets` gives the warriors kinds, the even ones a preset that chases the hero and the
// odd ones one that only walks, and adds the two preset files (data/objects/dog/dog.ini and
// data/objects/panda/panda.ini under the prefix, drawn with a generated image) to `images`; the
// game reads them relative to the current directory. Without it the bytes are those of a level
// without them.
// `hazards` makes the first 20 enemies 10 fish in their bands and 10 bomb birds on their passes,
// and turns the first 40 scenery objects of the filler after those coins into 10 each of mines,
// presses, kind-2 spikes and traps; the random draws are those of the objects they replace, so
// the rest of the level is the same, and without it the bytes are those of a level without them.
// `surfaces` turns the last kGeneratedSurfaceObjects scenery objects of the filler into the
// reacting terrain: 40 straight elevators, 20 on paths (a folder with 4 way points each), 200
// clouds, 40 bubbles, 20 bubble sources beside the hero's start, 20 folders of 3 breaking pieces,
// 20 falling plates, 30 boxes and 2 tutorial signs; without it the bytes are unchanged.
// `holders` turns the last kGeneratedHolderObjects scenery objects of the filler into 20
// barrels, 20 rolling stones that set off at once, 20 swinging ropes (a folder with 10 points
// each), 30 jump pads each with its back in a folder, 10 checkpoints, and 5 cannons in a row
// above the floor near the hero's start; without it the bytes are unchanged.
struct GeneratedLevelOptions {
  bool bonuses = false;
  bool hazards = false;
  bool surfaces = false;
  bool warriorPresets = false;
  bool holders = false;
};
std::unique_ptr<GeneratedLevel> GenerateLevel(std::uint32_t seed, int objects, int enemies,
                                              const std::string& imagePrefix = "", int effects = 0,
                                              const GeneratedLevelOptions& options = {});

// The generated map, its ".wrf" and its images (and preset files) beside it (named with the
// map's folder as given). False with a message.
bool WriteGeneratedLevel(const std::string& mapPath, std::uint32_t seed, int objects, int enemies,
                         std::string* error, const GeneratedLevelOptions& options = {});

constexpr int kGeneratedExtraCoins = 280;
constexpr int kGeneratedSwimmers = 10;
constexpr int kGeneratedFlyers = 10;
constexpr int kGeneratedHazards = 40;
constexpr int kGeneratedSurfaceObjects = 40 + 20 * 6 + 200 + 40 + 20 + 20 * 4 + 20 + 30 + 2;
constexpr int kGeneratedRopePoints = 10;
constexpr int kGeneratedHolderObjects = 20 + 20 + 20 * (1 + kGeneratedRopePoints) + 30 * 3 + 10 + 5;

// The folder part of a path, its separator included ("" for a bare name).
std::string FolderOf(const std::string& path);

}  // namespace Wexo
