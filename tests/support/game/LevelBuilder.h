#pragma once
// Builds a cLevel in code the way the map reader builds one from a file: prototypes from
// property blocks, objects through Setup, ReadFixed, ReadProperties and BindResources, layers
// with their member indexes, parent links, Init, the wall segments from a ".wrf" written beside
// a map file, then the grids. The records stay readable, so that a map writer can turn the
// same description into a file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/world/SegmentGrid.h"
#include "game/world/cLevel.h"
#include "tools/mapwriter/PropertyWriter.h"

namespace Wexo::testing {

// One corner of an object record: colour R, G, B, A, then additive R, G, B.
using CornerBytes = std::uint8_t[7];

struct ProtoRecord {
  std::int16_t type = kTypeScenery;
  std::vector<std::uint8_t> properties;
};

struct ObjectRecord {
  std::uint16_t proto = 0;
  std::int16_t parent = 0;
  CornerBytes corners[4] = {{255, 255, 255, 255, 0, 0, 0},
                            {255, 255, 255, 255, 0, 0, 0},
                            {255, 255, 255, 255, 0, 0, 0},
                            {255, 255, 255, 255, 0, 0, 0}};
  std::vector<std::uint8_t> properties;
  // Builds the object in place of the factory (a test's own class); unset: the factory, or the
  // scenery pool for type 200.
  std::function<cInstance*()> make;
};

struct LayerRecord {
  std::int16_t type = kTypeLayer;
  // The properties of the layer's own prototype record.
  std::vector<std::uint8_t> protoProperties;
  std::int16_t parent = 0;
  CornerBytes corners[4] = {{255, 255, 255, 255, 0, 0, 0},
                            {255, 255, 255, 255, 0, 0, 0},
                            {255, 255, 255, 255, 0, 0, 0},
                            {255, 255, 255, 255, 0, 0, 0}};
  std::string name;
  // 1-based into the object records.
  std::vector<std::uint16_t> members;
  std::vector<std::uint8_t> properties;
};

struct LevelDescription {
  std::uint8_t settings[LevelSettings::kSize] = {LevelSettings::kWaterBelowLine};
  char header[cLevel::kHeaderSize] = {};
  std::int32_t width = 2000;
  std::int32_t height = 2000;
  std::vector<ProtoRecord> protos;
  std::vector<ObjectRecord> objects;
  std::vector<LayerRecord> layers;
  std::vector<WallSegment> segments;
};

class LevelBuilder {
 public:
  explicit LevelBuilder(cContext* owner = nullptr);
  ~LevelBuilder();

  LevelBuilder& Size(std::int32_t width, std::int32_t height);
  // The index of the new prototype.
  int Proto(std::int16_t type, const PropertyWriter& properties = PropertyWriter());
  // The 1-based index of the new object, as parents and layers name it.
  int Object(int proto, const PropertyWriter& properties = PropertyWriter(), std::int16_t parent = 0,
             std::function<cInstance*()> make = {});
  int Object(int proto, std::vector<std::uint8_t> properties, std::int16_t parent = 0,
             std::function<cInstance*()> make = {});
  // A layer of the parallax pair holding the objects of the 1-based indexes.
  int Layer(const std::string& name, float parallaxX, float parallaxY, std::vector<std::uint16_t> members);
  LevelBuilder& Segment(const WallSegment& segment);

  // Loads the description into the level. `mapName` is the map file written (empty) into the
  // current folder with its ".wrf" of the segments beside it; empty: no walls are read.
  cLevel& Build(const std::string& mapName = "");

  cLevel& level() { return *mLevel; }
  // The object of a 1-based index, as the level holds it.
  cInstance* At(int index) { return mLevel->mObjects[index - 1]; }

  LevelDescription description;

 private:
  std::unique_ptr<cLevel> mLevel;
};

// The fixed part of an object record as the map holds it (parent index and corners).
std::vector<std::uint8_t> FixedBytes(std::int16_t parent, const CornerBytes (&corners)[4]);

// The bytes of the map's ".wrf" with every wall moved `dy` px down, a cache that no longer
// fits its map; empty when the cache cannot be read.
std::vector<std::uint8_t> WallsMovedDown(const std::string& mapPath, float dy);

}  // namespace Wexo::testing
