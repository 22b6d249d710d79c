/*
 * Collects prototypes, objects, layers and wall segments as plain records, then turns them into a
 * live level in Build. Properties and the fixed parts of objects and layers pass through byte
 * blocks and cStream, so the level's own classes decode them. Build depends on its order:
 * prototypes, then the objects set up with them, layers, parent links, object Init, walls and
 * grids. Prototype numbers start at 0, object numbers at 1.
 */
#include "tests/support/game/LevelBuilder.h"

#include <cstring>
#include <utility>

#include "base/AtomicFile.h"
#include "game/core/Properties.h"
#include "game/core/cStream.h"
#include "game/world/CreateObject.h"
#include "game/world/cLayer.h"
#include "graphics/Trig.h"

namespace Wexo::testing {

namespace {

// The vector holds one property block and nothing else, so its size serves both as the stream's
// end and as the block length.
void ReadBlock(const std::vector<std::uint8_t>& bytes, cTransfer& owner) {
  cStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  ReadProperties(static_cast<std::int32_t>(bytes.size()), stream, owner);
}

}  // namespace

// Two bytes of parent index, low byte first, then four corners of seven bytes, 30 bytes in all.
// Parent 258 (0x0102) is stored as 2, 1.
std::vector<std::uint8_t> FixedBytes(std::int16_t parent, const CornerBytes (&corners)[4]) {
  std::vector<std::uint8_t> bytes;
  bytes.push_back(static_cast<std::uint8_t>(parent));
  bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(parent) >> 8));
  for (const CornerBytes& corner : corners) bytes.insert(bytes.end(), corner, corner + 7);
  return bytes;
}

std::vector<std::uint8_t> WallsMovedDown(const std::string& mapPath, float dy) {
  SegmentGrid walls;
  if (walls.ReadWrf(mapPath.c_str()) != SegmentGrid::WrfRead::kRead) return {};
  for (WallSegment& wall : walls.Segments()) {
    // Both ends move by the same amount, so a wall keeps its length and slope.
    wall.mY1 += dy;
    wall.mY2 += dy;
  }
  return SegmentGrid::EncodeWrf(walls.Segments());
}

LevelBuilder::LevelBuilder(cContext* owner) : mLevel(std::make_unique<cLevel>(owner)) {
  // Rotations read the tables; the loading thread fills them before any level exists.
  InitTrigTables();
}

LevelBuilder::~LevelBuilder() = default;

LevelBuilder& LevelBuilder::Size(std::int32_t width, std::int32_t height) {
  description.width = width;
  description.height = height;
  return *this;
}

int LevelBuilder::Proto(std::int16_t type, const PropertyWriter& properties) {
  description.protos.push_back({type, properties.Bytes()});
  return static_cast<int>(description.protos.size()) - 1;
}

int LevelBuilder::Object(int proto, const PropertyWriter& properties, std::int16_t parent,
                         std::function<cInstance*()> make) {
  return Object(proto, properties.Bytes(), parent, std::move(make));
}

int LevelBuilder::Object(int proto, std::vector<std::uint8_t> properties, std::int16_t parent,
                         std::function<cInstance*()> make) {
  ObjectRecord record;
  record.proto = static_cast<std::uint16_t>(proto);
  record.parent = parent;
  record.properties = std::move(properties);
  record.make = std::move(make);
  description.objects.push_back(std::move(record));
  // The size after the push is the 1-based number: the first object gets 1, which leaves 0 as the
  // default parent value that names no object.
  return static_cast<int>(description.objects.size());
}

int LevelBuilder::Layer(const std::string& name, float parallaxX, float parallaxY,
                        std::vector<std::uint16_t> members) {
  LayerRecord record;
  record.name = name;
  record.members = std::move(members);
  record.properties = PropertyWriter().Float(49, parallaxX).Float(50, parallaxY).Bytes();
  description.layers.push_back(std::move(record));
  return static_cast<int>(description.layers.size()) - 1;
}

LevelBuilder& LevelBuilder::Segment(const WallSegment& segment) {
  description.segments.push_back(segment);
  return *this;
}

cLevel& LevelBuilder::Build(const std::string& mapName) {
  // The same cLevel is filled on every call, so a reference from an earlier Build shows the new
  // contents.
  cLevel& level = *mLevel;
  const LevelDescription& d = description;
  level.Reset();
  std::memcpy(level.mSettings.mBytes, d.settings, sizeof d.settings);
  std::memcpy(level.mHeader, d.header, sizeof d.header);
  level.mWidth = d.width;
  level.mHeight = d.height;

  level.mProtoCount = static_cast<std::int32_t>(d.protos.size());
  // Allocated at full size before any object exists, because the objects are set up below with
  // addresses into this array.
  level.mProtos = std::make_unique<cProto[]>(d.protos.size());
  for (std::size_t i = 0; i < d.protos.size(); ++i) {
    level.mProtos[i].mTypeId = d.protos[i].type;
    ReadBlock(d.protos[i].properties, level.mProtos[i]);
  }

  // Scenery is counted first so that the pool is allocated once; growing it later would move
  // instances that mObjects already points to. Records with their own maker take no slot: three
  // scenery records, one of them with a maker, give a pool of two. The test here must match the
  // branches in the loop below.
  int scenery = 0;
  for (const ObjectRecord& record : d.objects) {
    if (d.protos[record.proto].type == kTypeScenery && !record.make) ++scenery;
  }
  level.mSceneryCount = scenery;
  level.mScenery = std::make_unique<cInstance[]>(static_cast<std::size_t>(scenery));
  level.mObjects.Reserve(static_cast<std::int64_t>(d.objects.size()) + cLevel::kSpareObjects);
  int nextScenery = 0;
  for (const ObjectRecord& record : d.objects) {
    cProto& proto = level.mProtos[record.proto];
    cInstance* object = nullptr;
    if (record.make) {
      object = record.make();
    } else if (proto.mTypeId == kTypeScenery) {
      object = &level.mScenery[static_cast<std::size_t>(nextScenery++)];
    } else {
      object = CreateObject(proto.mTypeId);
    }
    object->Setup(&level, &proto);
    // Pushed in record order wherever the object came from, so that the 1-based numbers in parents
    // and layer members keep naming the right one.
    level.mObjects.Push(object);
    const std::vector<std::uint8_t> fixed = FixedBytes(record.parent, record.corners);
    cStream stream(fixed.data(), static_cast<std::int32_t>(fixed.size()));
    object->ReadFixed(stream);
    ReadBlock(record.properties, *object);
    object->BindResources();
  }

  for (std::size_t j = 0; j < d.layers.size(); ++j) {
    const LayerRecord& record = d.layers[j];
    cProto temporary(kTypeScenery);
    temporary.mTypeId = record.type;
    ReadBlock(record.protoProperties, temporary);
    auto* layer = new cLayer();
    layer->Setup(&level, &temporary);
    std::vector<std::uint8_t> fixed = FixedBytes(record.parent, record.corners);
    // The layer's fixed part goes on with the name, a zero byte, the member count and the members,
    // 16 bits each with the low byte first. Name "bg" with members 1 and 300 adds 'b', 'g', 0,
    // then 2, 0, then 1, 0, then 44, 1.
    fixed.insert(fixed.end(), record.name.begin(), record.name.end());
    fixed.push_back(0);
    fixed.push_back(static_cast<std::uint8_t>(record.members.size()));
    fixed.push_back(static_cast<std::uint8_t>(record.members.size() >> 8));
    for (std::uint16_t member : record.members) {
      fixed.push_back(static_cast<std::uint8_t>(member));
      fixed.push_back(static_cast<std::uint8_t>(member >> 8));
    }
    cStream stream(fixed.data(), static_cast<std::int32_t>(fixed.size()));
    layer->ReadFixed(stream);
    ReadBlock(record.properties, *layer);
    layer->BindResources();
    // The index is kept in one byte, so layer numbers are distinct for up to 256 layers.
    layer->mIndex = static_cast<std::uint8_t>(j);
    layer->Init();
    level.mLayers.Push(layer);
  }

  // Linking waits until all objects and layers are in, so a record may name a parent that comes
  // later in the list. The objects' Init follows, when the links are already made; the layers had
  // theirs in the loop above.
  level.LinkParents();
  for (cInstance* object : level.mObjects) object->Init();

  if (!mapName.empty()) {
    const std::vector<std::uint8_t> wrf = SegmentGrid::EncodeWrf(d.segments);
    // The map file itself stays empty: the walls go into the file beside it, which the segment
    // grid finds through the map's name.
    WriteWholeFile(mapName, std::string_view());
    WriteWholeFile(WrfPathOf(mapName.c_str()), wrf);
    level.mSegmentGrid.Build(d.width, d.height, mapName.c_str());
  } else {
    // Without a map name the description's segments are not used; the grid just takes the level's
    // size.
    level.mSegmentGrid.SetSize(d.width, d.height);
  }
  level.PrepareGrids();
  return level;
}

}  // namespace Wexo::testing
