// The map reader: the file format in both directions (the map writer against bytes assembled
// from the format tables), versions and settings, load progress, the structure a map builds,
// and the files the reader rejects.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/core/ObjectTypes.h"
#include "game/core/cStream.h"
#include "game/world/LoadProgress.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cContext.h"
#include "game/world/cFolder.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "game/world/cProto.h"
#include "graphics/Graphics.h"
#include "tests/support/CountingNew.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/ScopedObjectMaker.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tools/mapwriter/MapBuilder.h"

namespace Wexo {
namespace {

using testing::ScratchFolder;
using testing::WriteFileBytes;

class RecordingProgress : public LoadProgressListener {
 public:
  void OnLoadProgress(int value) override { values.push_back(value); }
  std::vector<int> values;
};

// Little-endian bytes as the format tables lay them out.
struct Bytes {
  Bytes& Text(std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
    return *this;
  }
  Bytes& U8(std::uint8_t v) {
    out.push_back(v);
    return *this;
  }
  Bytes& U16(std::uint16_t v) { return U8(static_cast<std::uint8_t>(v)).U8(static_cast<std::uint8_t>(v >> 8)); }
  Bytes& U32(std::uint32_t v) { return U16(static_cast<std::uint16_t>(v)).U16(static_cast<std::uint16_t>(v >> 16)); }
  Bytes& F32(float v) { return U32(std::bit_cast<std::uint32_t>(v)); }
  Bytes& Zeros(std::size_t n) {
    out.insert(out.end(), n, 0);
    return *this;
  }
  // A corner as an editor leaves it: opaque white, no additive colour.
  Bytes& PlainCorners(int count) {
    for (int i = 0; i < count; ++i) U8(255).U8(255).U8(255).U8(255).U8(0).U8(0).U8(0);
    return *this;
  }
  std::vector<std::uint8_t> out;
};

class MapReader : public ::testing::Test {
 protected:
  void SetUp() override {
    LevelLoadProgress = -1;
    gLoadProgressListener = &progress;
  }
  void TearDown() override { gLoadProgressListener = nullptr; }

  // `taken` and `refused` keep what the load answered.
  void Load(const MapBuilder& map) {
    ASSERT_TRUE(map.Write("x.map")) << map.Error();
    LoadPath("x.map");
  }
  // The map's bytes beside a cache without walls.
  void LoadBytes(const std::vector<std::uint8_t>& bytes) {
    WriteFileBytes("x.map", bytes);
    WriteFileBytes("x.wrf", SegmentGrid::EncodeWrf({}));
    LoadPath("x.map");
  }
  // A small map of one object, and the hero too when `hero` is set, written at `path`.
  static void WriteSmallMap(const char* path, bool hero) {
    MapBuilder map;
    map.Size(640, 480);
    map.Object(map.Proto(200));
    if (hero) map.Object(map.Proto(kTypeHero));
    WriteFileBytes(path, map.Bytes());
  }
  void LoadPath(const char* path, cLevel::LoadFor use = cLevel::LoadFor::kAny) {
    refused.clear();
    taken = level.Load(path, &refused, use);
  }
  // What a wrong magic leaves: constructed settings, nothing parsed, grids built.
  void ExpectEmpty(const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(level.mProtoCount, 0);
    EXPECT_EQ(level.mSceneryCount, 0);
    EXPECT_EQ(level.mObjects.Count(), 0);
    EXPECT_EQ(level.mLayers.Count(), 0);
    EXPECT_EQ(std::memcmp(level.mSettings.mBytes, LevelSettings().mBytes, LevelSettings::kSize), 0);
    EXPECT_EQ(level.mWidth, 0);
    EXPECT_EQ(level.mSegmentGrid.Columns(), 1);
    EXPECT_EQ(level.mSegmentGrid.Rows(), 1);
    EXPECT_NE(level.mParticles, nullptr);
  }

  ScratchFolder folder{"wexo-map"};
  cContext context;
  cLevel level{&context};
  RecordingProgress progress;
  bool taken = false;
  std::string refused;
};

// The small map of the format check: a folder prototype with two properties, a scenery
// prototype, the folder, a scenery object inside it, and a layer holding the scenery object.
void SmallMap(MapBuilder& map) {
  map.Version(4).Size(640, 480).Header("hdr");
  MapProtoBuilder& folderProto = map.Proto(100).Image("a").FrameCount(2);
  MapProtoBuilder& sceneryProto = map.Proto(200);
  MapLayerBuilder& layer = map.Layer("L").Parallax(0.5f, 0.5f);
  MapObjectBuilder& group = map.Object(folderProto).Position(1.5f, -2.0f);
  map.Object(sceneryProto).Parent(group).Layer(layer).Corner(0, {1, 2, 3, 4}).Additive(0, {5, 6, 7});
}

TEST_F(MapReader, WriterLaysOutTheFormatAndTheReaderTakesItBack) {
  MapBuilder map;
  SmallMap(map);
  Bytes expected;
  expected.Text("MAP_V3.0").U8(4).U8(0x01).Zeros(63).Text("hdr").Zeros(125).U32(640).U32(480).U16(2);
  expected.U32(15).U16(100).U16(12).U8(9).Text("a").U8(0).U16(10).U8(3).U8(2);
  expected.U32(6).U16(200);
  expected.U16(1).U16(1);
  expected.U32(50).U16(0).U16(0).PlainCorners(4).U16(39).U8(8).F32(1.5f).U16(40).U8(8).F32(-2.0f);
  expected.U32(36).U16(1).U16(1).U8(1).U8(2).U8(3).U8(4).U8(5).U8(6).U8(7).PlainCorners(3);
  expected.U16(1).U32(6).U16(1);
  expected.U32(56).U16(0).U16(0).PlainCorners(4).Text("L").U8(0).U16(1).U16(2);
  expected.U16(49).U8(7).F32(0.5f).U16(50).U8(7).F32(0.5f);
  EXPECT_EQ(map.Bytes(), expected.out);

  Load(map);
  ASSERT_EQ(level.mProtoCount, 2);
  EXPECT_EQ(level.mProtos[0].mTypeId, 100);
  EXPECT_STREQ(level.mProtos[0].mImageName, "a");
  EXPECT_EQ(level.mProtos[0].mFrameCount, 2);
  EXPECT_STREQ(level.mHeader, "hdr");
  EXPECT_EQ(level.mWidth, 640);
  EXPECT_EQ(level.mHeight, 480);
  ASSERT_EQ(level.mObjects.Count(), 2);
  cInstance* group = level.mObjects[0];
  cInstance* scenery = level.mObjects[1];
  ASSERT_NE(group->AsFolder(), nullptr);
  EXPECT_EQ(group->mX, 1.5f);
  EXPECT_EQ(group->mY, -2.0f);
  EXPECT_TRUE(level.IsPooledScenery(scenery));
  EXPECT_EQ(scenery->mProto, &level.mProtos[1]);
  EXPECT_EQ(scenery->mParent, group);
  ASSERT_EQ(level.mLayers.Count(), 1);
  cLayer* layer = level.mLayers[0];
  EXPECT_STREQ(layer->mName, "L");
  EXPECT_EQ(layer->mParallaxX, 0.5f);
  EXPECT_EQ(layer->mIndex, 0);
  EXPECT_EQ(scenery->mLayer, layer);
  EXPECT_EQ(group->mLayer, nullptr);
  // Binding scales each corner's alpha by its multiplier 255: 4 becomes 3, 255 becomes 254.
  EXPECT_EQ(scenery->mCornerColor[0], 0x03010203u);
  EXPECT_EQ(scenery->mAdditiveColor[0], 0xFF050607u);
  EXPECT_EQ(scenery->mCornerColor[1], 0xFEFFFFFFu);
}

TEST_F(MapReader, WindowsPathsInMixedCaseFindTheMapAndItsWalls) {
  std::filesystem::create_directories("data/maps");
  MapBuilder map;
  map.Size(512, 512).Wall(-10, 0, 10, 0, 1).Object(map.Proto(200));
  ASSERT_TRUE(map.Write("data/maps/map1-2.map")) << map.Error();
  level.Load("DATA\\MAPS\\Map1-2.map");
  EXPECT_EQ(level.mObjects.Count(), 1);
  EXPECT_EQ(level.mSegmentGrid.Segments().size(), 1u);
}

TEST_F(MapReader, VersionsAndSettings) {
  std::array<std::uint8_t, 64> water{};
  water[0] = 0x02;
  water[2] = 0x2C;
  water[3] = 0x01;
  std::string header(128, '\0');
  for (std::size_t i = 0; i < header.size(); ++i) header[i] = static_cast<char>(i * 7 + 1);
  struct Case {
    const char* name;
    std::uint8_t version;
    std::array<std::uint8_t, 64> settings;
    std::size_t body;
    LevelSettings want;
  };
  LevelSettings wantWater;
  std::memcpy(wantWater.mBytes, water.data(), 64);
  const Case cases[] = {
      {"version 3 keeps the constructed settings", 3, water, 9, LevelSettings()},
      {"version 4 reads water and a time limit", 4, water, 73, wantWater},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapBuilder map;
    map.Version(c.version).SettingsBytes(c.settings).Header(header);
    MapIndex index;
    const std::vector<std::uint8_t> bytes = map.Bytes(&index);
    EXPECT_EQ(index.body, c.body);
    EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(c.body), bytes.begin() + static_cast<long>(c.body) + 128), header);
    Load(map);
    EXPECT_TRUE(taken);
    EXPECT_EQ(std::memcmp(level.mSettings.mBytes, c.want.mBytes, 64), 0);
    EXPECT_EQ(std::string(level.mHeader, 128), header);
  }
  MapBuilder map;
  map.SettingsBytes(water);
  Load(map);
  EXPECT_EQ(level.mSettings.Flags(), 0x02);
  EXPECT_EQ(level.mSettings.TimeLimit(), 300);
}

// A version or a settings block that no map is written with is damage: the map is refused as a
// cut one is, never played under water, against a clock of seconds or on deadly ground. The
// edges that maps hold still load.
TEST_F(MapReader, ADamagedVersionOrSettingsBlockIsRefused) {
  struct Case {
    const char* name;
    std::uint8_t version;
    std::size_t at;  // a settings byte, and its value
    std::uint8_t value;
    bool loads;
    int timeLimit = -1;  // seconds written over bytes 2 and 3, when not -1
  };
  const Case cases[] = {
      {"version 2", 2, 0, 0x01, false},
      {"version 5", 5, 0, 0x01, false},
      {"version 200", 200, 0, 0x01, false},
      {"every known flag", 4, 0, 0x0F, true},
      {"an unknown flag", 4, 0, 0x11, false},
      {"the top flag", 4, 0, 0x81, false},
      {"all coins 1", 4, 1, 1, true},
      {"all coins 2", 4, 1, 2, false},
      {"time limit 99:59", 4, 2, 0, true, 5999},
      {"time limit 100:00", 4, 2, 0, false, 6000},
      {"coin life 255", 4, 4, 255, true},
      {"moving coins 255", 4, 5, 255, true},
      {"the first reserved byte", 4, 6, 1, false},
      {"the last reserved byte", 4, 63, 0x80, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<std::uint8_t, 64> settings{0x01};
    settings[c.at] = c.value;
    if (c.timeLimit >= 0) {
      settings[2] = static_cast<std::uint8_t>(c.timeLimit);
      settings[3] = static_cast<std::uint8_t>(c.timeLimit >> 8);
    }
    MapBuilder map;
    map.Version(c.version).SettingsBytes(settings);
    map.Object(map.Proto(kTypeHero)).Position(100, 100);
    Load(map);
    EXPECT_EQ(taken, c.loads);
    if (c.loads) {
      EXPECT_EQ(std::memcmp(level.mSettings.mBytes, settings.data(), 64), 0);
      EXPECT_EQ(level.mObjects.Count(), 1);
    } else {
      ExpectEmpty(c.name);
      EXPECT_EQ(refused, "x.map");
    }
  }
  // A level of no width or height holds nothing to play.
  for (auto [width, height] : {std::pair{0, 768}, {1024, 0}}) {
    MapBuilder map;
    map.Size(width, height);
    Load(map);
    EXPECT_FALSE(taken) << width << " x " << height;
  }
}

// Random bytes over the version and the settings block of a map with a hero are damage (a
// reserved byte that is not 0 alone refuses them): the map is refused whole. Random settings
// that a map can hold load the level whole, its hero first, with the settings as written.
TEST_F(MapReader, RandomBytesOverTheSettingsNeverLeaveALevelWithoutItsHero) {
  MapBuilder map;
  map.Header("a level");
  map.Object(map.Proto(kTypeHero)).Position(100, 100);
  map.Object(map.Proto(200)).Position(300, 100);
  const std::vector<std::uint8_t> good = map.Bytes();
  // The version byte, then the settings block.
  constexpr std::size_t kVersionAt = 8;
  constexpr std::size_t kSettingsAt = 9;
  struct Draws {
    std::uint32_t state;
    std::uint8_t Next() {
      state = state * 1664525u + 1013904223u;
      return static_cast<std::uint8_t>(state >> 24);
    }
  };
  struct Row {
    const char* what;
    std::size_t from;  // the first byte drawn; those before it up to the version are kept
    std::uint8_t version;
  };
  const Row damaged[] = {{"the version and the settings", kVersionAt, 0},
                         {"the settings of version 3", kSettingsAt, 3},
                         {"the settings of version 4", kSettingsAt, 4}};
  for (const Row& row : damaged) {
    for (std::uint32_t seed : {1u, 7u, 42u, 1234u, 99991u, 20261216u}) {
      SCOPED_TRACE(std::string(row.what) + ", seed " + std::to_string(seed));
      std::vector<std::uint8_t> bytes = good;
      bytes[kVersionAt] = row.version;
      Draws draws{seed};
      for (std::size_t i = row.from; i < kSettingsAt + 64; ++i) bytes[i] = draws.Next();
      LoadBytes(bytes);
      EXPECT_FALSE(taken);
      ExpectEmpty("refused");
    }
  }
  for (std::uint32_t seed : {3u, 11u, 500u, 65537u}) {
    SCOPED_TRACE("settings a map can hold, seed " + std::to_string(seed));
    Draws draws{seed};
    std::array<std::uint8_t, 64> settings{};
    settings[0] = draws.Next() & 0x0F;
    settings[1] = draws.Next() & 0x01;
    const std::uint16_t seconds = static_cast<std::uint16_t>((draws.Next() << 8 | draws.Next()) % 6000);
    settings[2] = static_cast<std::uint8_t>(seconds);
    settings[3] = static_cast<std::uint8_t>(seconds >> 8);
    settings[4] = draws.Next();
    settings[5] = draws.Next();
    std::vector<std::uint8_t> bytes = good;
    bytes[kVersionAt] = 4;
    std::copy(settings.begin(), settings.end(), bytes.begin() + kSettingsAt);
    LoadBytes(bytes);
    EXPECT_TRUE(taken);
    EXPECT_EQ(std::memcmp(level.mSettings.mBytes, settings.data(), 64), 0);
    ASSERT_EQ(level.mObjects.Count(), 2);
    EXPECT_EQ(level.mObjects[0]->mProto->mTypeId, kTypeHero);
  }
}

TEST_F(MapReader, ProgressFollowsTheRecordsAndDropsRepeats) {
  MapBuilder map;
  for (int i = 0; i < 4; ++i) map.Proto(200);
  for (int i = 0; i < 5; ++i) map.Object(i % 4);
  Load(map);
  EXPECT_EQ(progress.values, (std::vector<int>{10, 17, 25, 32, 40, 46, 52, 58, 64, 70, 74, 78, 82, 86}));

  // Many prototypes: each value once.
  MapBuilder many;
  for (int i = 0; i < 100; ++i) many.Proto(200);
  progress.values.clear();
  Load(many);
  ASSERT_FALSE(progress.values.empty());
  for (std::size_t i = 1; i < progress.values.size(); ++i) EXPECT_LT(progress.values[i - 1], progress.values[i]);

  // A value kept from the last load is not reported again.
  MapBuilder one;
  one.Proto(200);
  Load(one);
  progress.values.clear();
  Load(one);
  EXPECT_TRUE(progress.values.empty());

  LevelLoadProgress = -1;
  LoadBytes({'M', 'A', 'P', '_', 'V', '2', '.', '0', 4});
  EXPECT_TRUE(progress.values.empty());
}

TEST_F(MapReader, SceneryPrototypeIsSharedAndLayerIndexesNameObjects) {
  MapBuilder map;
  MapProtoBuilder& rock = map.Proto(200).Image("rock");
  MapLayerBuilder& layer = map.Layer("player");
  map.Object(rock).Position(1, 2).Layer(layer);
  map.Object(rock).Position(3, 4).Prop(8, MapValue::Integer(MapKind::kFlag, 1));
  Load(map);
  ASSERT_EQ(level.mObjects.Count(), 2);
  cInstance* first = level.mObjects[0];
  cInstance* second = level.mObjects[1];
  EXPECT_EQ(first->mProto, second->mProto);
  EXPECT_NE(first->ProtoFlags() & kProtoFlipX, 0);
  EXPECT_EQ(first->mLayer, level.mLayers[0]);
  EXPECT_EQ(second->mLayer, nullptr);
  EXPECT_EQ(second->mX, 3);
}

TEST_F(MapReader, RecordLengthsResynchroniseWhateverThePropertiesDid) {
  MapBuilder map;
  // A prototype tag nobody handles is not skipped, so the frame count after it is misread; the
  // next prototype is read from its own start.
  MapProtoBuilder& broken = map.Proto(200).Prop(60, MapValue::Integer(MapKind::kU8, 5)).FrameCount(3);
  MapProtoBuilder& next = map.Proto(200).FrameCount(4);
  // An object's unknown tag is skipped by its code.
  map.Object(broken).Prop(60, MapValue::Integer(MapKind::kU32, 1234)).Position(5, 6);
  // Properties that stop early: an unknown code leaves the rest of the record unread as values.
  map.Object(next).Position(7, 8).RawProps(std::string("\x2C\x01\x00\xAA\xBB\xCC\xDD\xEE", 8));
  map.Object(next).Position(9, 10);
  Load(map);
  EXPECT_EQ(level.mProtos[0].mFrameCount, 0);
  EXPECT_EQ(level.mProtos[1].mFrameCount, 4);
  ASSERT_EQ(level.mObjects.Count(), 3);
  EXPECT_EQ(level.mObjects[0]->mX, 5);
  EXPECT_EQ(level.mObjects[0]->mY, 6);
  EXPECT_EQ(level.mObjects[1]->mX, 7);
  EXPECT_EQ(level.mObjects[2]->mX, 9);
  EXPECT_EQ(level.mObjects[2]->mY, 10);
}

TEST_F(MapReader, ChildrenJoinTheirFolderInItsSortOrder) {
  MapBuilder map;
  MapProtoBuilder& folderProto = map.Proto(100);
  MapProtoBuilder& rock = map.Proto(200);
  MapObjectBuilder& group = map.Object(folderProto).Prop(48, MapValue::Integer(MapKind::kU8, 1));
  for (float x : {30.0f, 10.0f, 20.0f}) map.Object(rock).Position(x, 0).Box(0, 0, 2, 2).Parent(group);
  Load(map);
  cFolder* folderObject = level.mObjects[0]->AsFolder();
  ASSERT_NE(folderObject, nullptr);
  ASSERT_EQ(folderObject->mChildren.Count(), 3);
  EXPECT_EQ(folderObject->mChildren[0]->mX, 10);
  EXPECT_EQ(folderObject->mChildren[1]->mX, 20);
  EXPECT_EQ(folderObject->mChildren[2]->mX, 30);
}

// Logs the operations the reader calls, and reads one tag of every value kind.
std::vector<std::string> gLog;

// "#" and the id. Built by insertion: GCC 12 warns falsely on "#" + std::string.
std::string IdName(std::int32_t id) { return std::to_string(id).insert(0, 1, '#'); }

class Recorder : public cDynamic {
 public:
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override {
    gLog.push_back(Name() + " prop " + std::to_string(tag));
    switch (tag) {
      case 200: TransferS32(read, text, stream, s32); return true;
      case 201: TransferS16(read, text, stream, s16); return true;
      case 202: TransferU8(read, text, stream, u8); return true;
      case 203: TransferU32(read, text, stream, u32); return true;
      case 204: TransferU16(read, text, stream, u16); return true;
      case 205: TransferFlagBit(read, text, stream, 0x40, flags); return true;
      case 206: TransferFloat(read, text, stream, real); return true;
      case 207: TransferCoord(read, text, stream, coord); return true;
      case 208: TransferString(read, text, stream, name); return true;
      default: return cDynamic::Transfer(tag, read, text, stream, type);
    }
  }
  int BindResources() override {
    gLog.push_back(Name() + " BindResources");
    return cDynamic::BindResources();
  }
  void Setup(cLevel* level, cProto* proto) override {
    cDynamic::Setup(level, proto);
    gLog.push_back(Name() + " Setup");
  }
  void ReadFixed(cStream& stream) override {
    cDynamic::ReadFixed(stream);
    gLog.push_back(Name() + " ReadFixed");
  }
  void Init() override {
    cDynamic::Init();
    gLog.push_back(Name() + " Init");
  }
  std::string Name() const { return IdName(mId); }

  std::int32_t s32 = 0;
  std::int16_t s16 = 0;
  std::uint8_t u8 = 0;
  std::uint32_t u32 = 0;
  std::uint16_t u16 = 0;
  std::uint16_t flags = 0;
  float real = 0;
  float coord = 0;
  char name[kPropertyStringSize] = {};
};

cInstance* MakeRecorder() { return new Recorder(); }

TEST_F(MapReader, ClassesSeeEveryStepOnceInFileOrderAndEveryValueKind) {
  testing::ScopedObjectMaker maker(1104, &MakeRecorder);
  gLog.clear();
  MapBuilder map;
  MapProtoBuilder& proto = map.Proto(1104);
  map.Object(proto)
      .Prop(200, MapValue::Integer(MapKind::kS32, -123456))
      .Prop(201, MapValue::Integer(MapKind::kS16, -1234))
      .Prop(202, MapValue::Integer(MapKind::kU8, 200))
      .Prop(203, MapValue::Integer(MapKind::kU32, 4000000000))
      .Prop(204, MapValue::Integer(MapKind::kU16, 60000))
      .Prop(205, MapValue::Integer(MapKind::kFlag, 1))
      .Prop(206, MapValue::Real(MapKind::kFloat, 0.1f))
      .Prop(207, MapValue::Real(MapKind::kCoord, -2.75f))
      .Prop(208, MapValue::Text("hello"));
  map.Object(proto);
  Load(map);
  ASSERT_EQ(level.mObjects.Count(), 2);
  const std::string a = IdName(level.mObjects[0]->mId);
  const std::string b = IdName(level.mObjects[1]->mId);
  std::vector<std::string> want = {a + " Setup", a + " ReadFixed"};
  for (int tag = 200; tag <= 208; ++tag) want.push_back(a + " prop " + std::to_string(tag));
  for (const std::string& line : {b + " Setup", b + " ReadFixed"}) want.push_back(line);
  want.insert(want.begin() + 11, a + " BindResources");
  want.push_back(b + " BindResources");
  want.push_back(a + " Init");
  want.push_back(b + " Init");
  EXPECT_EQ(gLog, want);

  auto* r = dynamic_cast<Recorder*>(level.mObjects[0]);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->s32, -123456);
  EXPECT_EQ(r->s16, -1234);
  EXPECT_EQ(r->u8, 200);
  EXPECT_EQ(r->u32, 4000000000u);
  EXPECT_EQ(r->u16, 60000);
  EXPECT_EQ(r->flags, 0x40);
  EXPECT_EQ(r->real, 0.1f);
  EXPECT_EQ(r->coord, -2.75f);
  EXPECT_STREQ(r->name, "hello");
}

// Pooled scenery reads its records through its own loop, which takes position, box and angle
// records straight from the bytes; the result must be what the general property reader gives
// the same object: fields, prototype, stream position, failure and answer.
TEST(SceneryProperties, ReadAsThePropertyReaderReadsThem) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::int32_t end;  // relative to the block's size; the capacity is the block's size
    std::int32_t at = 0;
    bool failedFirst = false;
  };
  auto coord = [](std::uint16_t tag, float v, std::uint8_t code = 8) { return Bytes().U16(tag).U8(code).F32(v).out; };
  auto join = [](std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  const std::vector<std::uint8_t> six = join({coord(39, 1.5f), coord(40, -2), coord(41, -8), coord(42, -9),
                                              coord(43, 16), coord(44, 18)});
  std::vector<std::uint8_t> shortValue = coord(39, 3);
  shortValue.resize(5);
  const Case cases[] = {
      {"position and box", six, 0},
      {"angle after an unknown tag", join({coord(39, 4), Bytes().U16(99).U8(4).U32(7).out, coord(45, 90)}), 0},
      {"coordinate under another code", join({coord(39, 5, 1), coord(40, 6, 3)}), 0},
      {"prototype polygon between", join({coord(39, 1), coord(31, 12), coord(40, 2)}), 0},
      {"tag with a high byte", join({coord(39 + 256, 1), coord(40, 2)}), 0},
      {"tag -1", join({coord(0xFFFF, 1), coord(40, 2)}), 0},
      {"value across the end", join({coord(39, 1), coord(40, 2)}), -3},
      {"end inside a header", join({coord(39, 1), coord(40, 2)}), -6},
      {"end at a record", six, -7},
      {"value cut by the data", join({coord(40, 2), shortValue}), 0},
      {"header cut by the data", join({coord(40, 2), std::vector<std::uint8_t>{39, 0}}), 0},
      {"end beyond the data", six, 5},
      {"end before the position", six, -40, 14},
      {"from the middle", six, 0, 21},
      {"failed stream", six, 0, 0, true},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto size = static_cast<std::int32_t>(c.bytes.size());
    // A copy of exactly the block's size, so AddressSanitizer sees any read beyond it.
    std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[c.bytes.size()]);
    if (!c.bytes.empty()) std::memcpy(data.get(), c.bytes.data(), c.bytes.size());
    cProto fastProto(kTypeScenery), generalProto(kTypeScenery);
    cInstance fast, general;
    fast.mProto = &fastProto;
    general.mProto = &generalProto;
    cStream fastStream(data.get(), size), generalStream(data.get(), size);
    for (cStream* stream : {&fastStream, &generalStream}) {
      stream->SetPosition(c.at);
      if (c.failedFirst) stream->Fail();
    }
    bool onlyPlace = false;
    const bool fastResult = fast.ReadPlainProperties(size + c.end, fastStream, &onlyPlace);
    const bool generalResult = ReadProperties(size + c.end, generalStream, general);
    EXPECT_EQ(fastResult, generalResult);
    // The reader skips its second look at the prototype's polygon on this answer, so it must
    // never be given when the prototype may have changed.
    if (onlyPlace) {
      const cProto untouched(kTypeScenery);
      EXPECT_EQ(std::memcmp(fastProto.mPolygon, untouched.mPolygon, sizeof untouched.mPolygon), 0);
    }
    if (std::string_view(c.name) == "position and box") {
      EXPECT_TRUE(onlyPlace);
    } else if (std::string_view(c.name) == "prototype polygon between") {
      EXPECT_FALSE(onlyPlace);
    }
    EXPECT_EQ(fastStream.Position(), generalStream.Position());
    EXPECT_EQ(fastStream.Failed(), generalStream.Failed());
    const float fastValues[] = {fast.mX, fast.mY, fast.mBoxX, fast.mBoxY, fast.mBoxW, fast.mBoxH, fast.mAngle,
                                fastProto.mPolygon[1].mX};
    const float generalValues[] = {general.mX,    general.mY,    general.mBoxX,
                                   general.mBoxY, general.mBoxW, general.mBoxH,
                                   general.mAngle, generalProto.mPolygon[1].mX};
    for (std::size_t i = 0; i < std::size(fastValues); ++i) EXPECT_EQ(fastValues[i], generalValues[i]) << i;
  }
}

// ---- Rejection -------------------------------------------------------------------------------

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(MapReader, RejectedFilesLeaveTheEmptyLevel) {
  struct Case {
    const char* name;
    void (*build)(MapBuilder&);
  };
  const Case cases[] = {
      {"prototype record shorter than 6", [](MapBuilder& m) { m.Proto(200).Length(5); }},
      {"prototype record past the end", [](MapBuilder& m) { m.Proto(200).Length(100000); }},
      {"object record shorter than 36", [](MapBuilder& m) { m.Object(m.Proto(200)).Length(35); }},
      {"object record past the end", [](MapBuilder& m) { m.Object(m.Proto(200)).Length(4000); }},
      {"layer prototype shorter than 6", [](MapBuilder& m) { m.Layer("a").Proto().Length(4); }},
      {"layer record shorter than its name", [](MapBuilder& m) { m.Layer("abc").Length(41); }},
      {"layer record past the end", [](MapBuilder& m) { m.Layer("abc").Length(500); }},
      {"member list past the end", [](MapBuilder& m) { m.Layer("abc").MemberCount(60000); }},
      {"prototype count beyond the bytes left", [](MapBuilder& m) { m.Counts(60000, {}, {}, {}); }},
      {"object counts beyond the bytes left", [](MapBuilder& m) { m.Counts({}, 30000, 30000, {}); }},
      {"layer count beyond the bytes left", [](MapBuilder& m) { m.Counts({}, {}, {}, 100); }},
      {"prototype index out of range", [](MapBuilder& m) { m.Proto(200), m.Object(9); }},
      {"more scenery records than the scenery count",
       [](MapBuilder& m) {
         MapProtoBuilder& p = m.Proto(200);
         m.Object(p), m.Object(p);
         m.Counts({}, 1, 1, {});
       }},
      {"layer prototype in the object list", [](MapBuilder& m) { m.Object(m.Proto(1)); }},
      {"negative width", [](MapBuilder& m) { m.Size(-1, 10); }},
      {"height beyond the limit", [](MapBuilder& m) { m.Size(10, 1048577); }},
      {"position not a number", [](MapBuilder& m) { m.Object(m.Proto(200)).Position(kNaN, 0); }},
      {"position far away", [](MapBuilder& m) { m.Object(m.Proto(200)).Position(0, 2e7f); }},
      {"box infinite", [](MapBuilder& m) { m.Object(m.Proto(200)).Box(0, 0, kInf, 1); }},
      {"angle not a number", [](MapBuilder& m) { m.Object(m.Proto(100)).Angle(kNaN); }},
      {"polygon offset infinite",
       [](MapBuilder& m) { m.Proto(200).Polygon({0, 0, 0, 0, -kInf, 0, 0, 0, 0, 0}); }},
      {"polygon offset set by an object",
       [](MapBuilder& m) { m.Object(m.Proto(100)).Prop(31, MapValue::Real(MapKind::kCoord, kNaN)); }},
      {"polygon offset set by scenery after its place",
       [](MapBuilder& m) {
         MapProtoBuilder& shared = m.Proto(200);
         m.Object(shared).Position(1, 2);
         m.Object(shared).Position(3, 4).Prop(33, MapValue::Real(MapKind::kCoord, kInf));
       }},
      {"parallax not a number", [](MapBuilder& m) { m.Layer("a").Parallax(kNaN, 1); }},
      {"parallax negative", [](MapBuilder& m) { m.Layer("a").Parallax(1, -0.5f); }},
      {"parallax above 16", [](MapBuilder& m) { m.Layer("a").Parallax(17, 1); }},
  };
  for (const Case& c : cases) {
    MapBuilder map;
    map.Unchecked().Version(4).Settings({0x06, 1, 30, 5, 2});
    c.build(map);
    map.Object(map.Proto(200));
    progress.values.clear();
    Load(map);
    ExpectEmpty(c.name);
    EXPECT_FALSE(taken) << c.name;
    EXPECT_EQ(refused, "x.map") << c.name;
    for (int value : progress.values) EXPECT_LT(value, 70) << c.name;
  }

  // A file there that is no map at all is refused as a cut one is; only a missing file is taken
  // as the empty level.
  const std::vector<std::uint8_t> files[] = {
      {'M', 'A', 'P', '_', 'V', '3', '.', '1', 3},
      {},
      {'M', 'A', 'P', '_', 0xF0, 0xFF, 0xFF, 0x7F, 3},
      {'M', 'A', 'P', '_', 'V', '3', '.', '0'},
      {'M', 'A', 'P', '_', 'V', '3', '.', '0', 4, 1, 2, 3},
  };
  // Random bytes, with and without the magic before them.
  std::vector<std::vector<std::uint8_t>> random;
  std::uint32_t seed = 12345;
  for (int i = 0; i < 8; ++i) {
    std::vector<std::uint8_t> bytes(64 + 97 * i);
    for (std::uint8_t& b : bytes) {
      seed = seed * 1664525u + 1013904223u;
      b = static_cast<std::uint8_t>(seed >> 24);
    }
    if (i % 2 == 0) std::memcpy(bytes.data(), "MAP_V3.0", 8);
    random.push_back(bytes);
  }
  std::filesystem::remove("x.wrf");
  std::vector<std::vector<std::uint8_t>> all(std::begin(files), std::end(files));
  all.insert(all.end(), random.begin(), random.end());
  for (const auto& bytes : all) {
    WriteFileBytes("x.map", bytes);
    LoadPath("x.map");
    ExpectEmpty("file of " + std::to_string(bytes.size()) + " bytes");
    EXPECT_FALSE(taken) << bytes.size();
    EXPECT_EQ(refused, "x.map") << bytes.size();
  }
  // A refused map writes no wall cache, which would outlive the map's mending.
  EXPECT_FALSE(std::filesystem::exists("x.wrf"));
  LoadPath("missing.map");
  ExpectEmpty("missing file");
  EXPECT_TRUE(taken);
  EXPECT_EQ(refused, "");
}

// The coordinate limit is inclusive on both signs and holds for every placement value and
// polygon offset alike; the next float beyond it is refused.
TEST_F(MapReader, CoordinatesAtTheLimitLoadAndOneStepBeyondAreRefused) {
  constexpr float kLimit = 16777216.0f;
  const float beyond = std::nextafter(kLimit, kInf);
  struct Case {
    const char* name;
    float value;
    bool loads;
  };
  const Case cases[] = {{"limit", kLimit, true},          {"negative limit", -kLimit, true},
                        {"beyond", beyond, false},         {"negative beyond", -beyond, false},
                        {"negative NaN", -kNaN, false},    {"smallest", std::numeric_limits<float>::denorm_min(), true}};
  for (const Case& c : cases) {
    for (int field = 0; field < 8; ++field) {
      MapBuilder map;
      map.Unchecked();
      MapProtoBuilder& proto = map.Proto(200);
      if (field == 7) {
        proto.Polygon({0, 0, 0, 0, 0, 0, 0, 0, 0, c.value});
        map.Object(proto);
      } else {
        float v[7] = {};
        v[field] = c.value;
        map.Object(proto).Position(v[0], v[1]).Box(v[2], v[3], v[4], v[5]).Angle(v[6]);
      }
      Load(map);
      EXPECT_EQ(level.mObjects.Count(), c.loads ? 1 : 0) << c.name << " in field " << field;
    }
  }
}

TEST_F(MapReader, EveryProperPrefixIsRejected) {
  MapBuilder map;
  MapProtoBuilder& folderProto = map.Proto(100).Image("f");
  MapProtoBuilder& rock = map.Proto(200).Flags(kProtoTiled);
  MapLayerBuilder& layer = map.Layer("player").Parallax(1, 1);
  MapObjectBuilder& group = map.Object(folderProto).Position(3, 4);
  map.Object(rock).Parent(group).Layer(layer).Box(0, 0, 8, 8);
  map.Object(map.Proto(1108)).Parent(group).Prop(99, MapValue::Integer(MapKind::kU32, 7));
  const std::vector<std::uint8_t> bytes = map.Bytes();
  LoadBytes(bytes);
  ASSERT_EQ(level.mObjects.Count(), 3);
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    LoadBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(size)));
    ExpectEmpty("prefix of " + std::to_string(size) + " bytes");
    EXPECT_FALSE(taken) << size;
    if (::testing::Test::HasFailure()) break;
  }
}

// The walls cannot be made again from the map: a cache that is missing, damaged, grown or
// another level's refuses the level, named as the map names it, and stays as it is; a sound one beside the same map loads. Nothing past what the
// cache's count gives is read.
TEST_F(MapReader, AWallCacheThatIsNotTheMapsRefusesTheLevel) {
  const std::vector<std::uint8_t> walls =
      SegmentGrid::EncodeWrf(std::vector<WallSegment>{WallSegment{-300, 0, 300, 0, 0, kSegmentSolid}});
  std::vector<std::uint8_t> grown = walls;
  grown.resize(walls.size() + 4096, 0);
  struct Case {
    const char* what;
    bool hero;
    std::optional<std::vector<std::uint8_t>> cache;  // none: no cache at all
    std::uint64_t sparseTail;                        // zeros appended without disk, read never
    const char* why;                                 // what the refusal says
  };
  const Case cases[] = {
      {"cut", false, std::vector<std::uint8_t>(walls.begin(), walls.end() - 1), 0, "is damaged"},
      {"missing", false, std::nullopt, 0, "is missing"},
      {"missing, with a hero", true, std::nullopt, 0, "is missing"},
      {"4 KiB of zeros", true, std::vector<std::uint8_t>(4096, 0), 0, "is damaged"},
      {"grown by zeros", false, grown, 0, "is damaged"},
      {"grown by 1 GiB", false, walls, std::uint64_t{1} << 30, "is damaged"},
      {"walls outside the level", false,
       SegmentGrid::EncodeWrf(std::vector<WallSegment>{WallSegment{5000, 0, 5300, 0, 0, kSegmentSolid}}), 0,
       "holds only walls outside the level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSmallMap("maps/x.map", c.hero);
    std::filesystem::remove("maps/x.wrf");
    if (c.cache) WriteFileBytes("maps/x.wrf", *c.cache);
    if (c.sparseTail > 0) std::filesystem::resize_file("maps/x.wrf", c.cache->size() + c.sparseTail);
    const long long before = wexo_test::HeapBytes();
    LoadPath("MAPS\\x.map");
    EXPECT_LT(wexo_test::HeapBytes() - before, 1 << 20);
    EXPECT_FALSE(taken);
    EXPECT_EQ(refused, "MAPS\\x.wrf");
    EXPECT_STREQ(level.Refusal(), c.why);
    ExpectEmpty(c.what);
    EXPECT_TRUE(level.mSegmentGrid.Segments().empty());
    if (c.cache && c.sparseTail == 0) {
      EXPECT_EQ(testing::ReadFileBytes("maps/x.wrf"), *c.cache);
    }
    EXPECT_EQ(std::filesystem::exists("maps/x.wrf"), c.cache.has_value());

    WriteFileBytes("maps/x.wrf", walls);
    LoadPath("MAPS\\x.map");
    EXPECT_TRUE(taken);
    EXPECT_EQ(refused, "");
    EXPECT_EQ(level.mObjects.Count(), c.hero ? 2 : 1);
    EXPECT_EQ(level.mSegmentGrid.Segments().size(), 1u);
  }
}

// A level may have no walls, and the world map has none. A level loaded for play
// with the hero in it needs one wall of some length under the hero's start, above the level's
// bottom edge, or the hero falls through it every life: a cache of no records, of walls whose
// ends are one point, whose walls all lie beside or above the start (a cache left with part of
// its walls), or whose ground under the start lies only below the bottom edge, where the hero is
// lost (a cache moved down), refuses it as a damaged one does, the cache left as it is. A level
// without the hero, or loaded for anything else, is taken.
TEST_F(MapReader, ALevelPlayedWithTheHeroNeedsAWallOfSomeLengthUnderItsStart) {
  const WallSegment point{40, 40, 40, 40, 0, kSegmentSolid};
  const WallSegment floor{-300, 0, 300, 0, 0, kSegmentSolid};
  const std::vector<std::uint8_t> wallsAway = SegmentGrid::EncodeWrf(std::vector<WallSegment>{
      WallSegment{250, 0, 300, 0, 0, kSegmentSolid}, WallSegment{-300, -40, -200, 100, 0, kSegmentSolid}});
  const std::vector<std::uint8_t> ceilingOnly =
      SegmentGrid::EncodeWrf(std::vector<WallSegment>{WallSegment{-300, -100, 300, -100, 0, kSegmentSolid}});
  const std::vector<std::uint8_t> floorFarBelow =
      SegmentGrid::EncodeWrf(std::vector<WallSegment>{WallSegment{-300, 200, 300, 200, 0, kSegmentSolid}});
  const std::vector<std::uint8_t> slopeUnderStart =
      SegmentGrid::EncodeWrf(std::vector<WallSegment>{WallSegment{-100, 150, 100, -20, 0, kSegmentSolid}});
  // The level is 480 px high: its bottom edge lies at y 240, its walls' grid reaches to y 256.
  const std::vector<std::uint8_t> floorOnTheBottomEdge =
      SegmentGrid::EncodeWrf(std::vector<WallSegment>{WallSegment{-300, 240, 300, 240, 0, kSegmentSolid}});
  const std::vector<std::uint8_t> floorBelowTheLevel = SegmentGrid::EncodeWrf(std::vector<WallSegment>{
      WallSegment{-300, 250, 300, 250, 0, kSegmentSolid}, WallSegment{250, -40, 300, -40, 0, kSegmentSolid}});
  const std::vector<std::uint8_t> noWalls(5, 0);  // version 0, count 0
  const std::vector<std::uint8_t> zeroedRecords = SegmentGrid::EncodeWrf(std::vector<WallSegment>(3, WallSegment{}));
  const std::vector<std::uint8_t> points = SegmentGrid::EncodeWrf(std::vector<WallSegment>{point, point});
  const std::vector<std::uint8_t> floorAmongPoints = SegmentGrid::EncodeWrf(std::vector<WallSegment>{point, floor, point});
  constexpr auto kPlay = cLevel::LoadFor::kPlay;
  constexpr auto kAny = cLevel::LoadFor::kAny;
  struct Case {
    const char* what;
    bool hero;
    cLevel::LoadFor use;
    const std::vector<std::uint8_t>& cache;
    std::size_t walls;  // read when taken
    bool taken;
    const char* why;  // what the refusal says
  };
  const Case cases[] = {
      {"no walls, played with the hero", true, kPlay, noWalls, 0, false, "holds no wall of any length"},
      {"records zeroed, played with the hero", true, kPlay, zeroedRecords, 0, false, "holds no wall of any length"},
      {"walls of no length, played with the hero", true, kPlay, points, 0, false, "holds no wall of any length"},
      {"a floor among walls of no length, played with the hero", true, kPlay, floorAmongPoints, 3, true, nullptr},
      {"walls beside the start only, played with the hero", true, kPlay, wallsAway, 0, false,
       "holds no wall under the hero's start"},
      {"a ceiling only, played with the hero", true, kPlay, ceilingOnly, 0, false, "holds no wall under the hero's start"},
      {"a floor far below the start, played with the hero", true, kPlay, floorFarBelow, 1, true, nullptr},
      {"a slope across the start, played with the hero", true, kPlay, slopeUnderStart, 1, true, nullptr},
      {"a floor on the level's bottom edge, played with the hero", true, kPlay, floorOnTheBottomEdge, 1, true,
       nullptr},
      {"a floor below the level only, played with the hero", true, kPlay, floorBelowTheLevel, 0, false,
       "holds walls under the hero's start only below the level"},
      {"a floor below the level only, played without the hero", false, kPlay, floorBelowTheLevel, 2, true, nullptr},
      {"a floor below the level only, the hero, not for play", true, kAny, floorBelowTheLevel, 2, true, nullptr},
      {"no walls, played without the hero", false, kPlay, noWalls, 0, true, nullptr},
      {"walls of no length, played without the hero", false, kPlay, points, 2, true, nullptr},
      {"walls beside the start only, played without the hero", false, kPlay, wallsAway, 2, true, nullptr},
      {"no walls, the hero, not for play", true, kAny, noWalls, 0, true, nullptr},
      {"walls of no length, the hero, not for play", true, kAny, points, 2, true, nullptr},
      {"walls beside the start only, the hero, not for play", true, kAny, wallsAway, 2, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSmallMap("x.map", c.hero);
    WriteFileBytes("x.wrf", c.cache);
    LoadPath("x.map", c.use);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(level.mSegmentGrid.Segments().size(), c.walls);
    EXPECT_STREQ(level.Refusal(), c.why);
    if (c.taken) {
      EXPECT_EQ(refused, "");
      EXPECT_EQ(level.mObjects.Count(), c.hero ? 2 : 1);
    } else {
      EXPECT_EQ(refused, "x.wrf");
      ExpectEmpty(c.what);
    }
    EXPECT_EQ(testing::ReadFileBytes("x.wrf"), c.cache);
  }
}

// A map longer than any map is refused, and not read.
TEST_F(MapReader, AMapLongerThanAnyMapIsRefusedUnread) {
  MapBuilder map;
  map.Size(640, 480);
  map.Object(map.Proto(200));
  ASSERT_TRUE(map.Write("x.map"));
  std::filesystem::resize_file("x.map", std::uint64_t{1} << 30);
  const long long before = wexo_test::HeapBytes();
  LoadPath("x.map");
  EXPECT_LT(wexo_test::HeapBytes() - before, 1 << 20);
  EXPECT_FALSE(taken);
  EXPECT_EQ(refused, "x.map");
  ExpectEmpty("1 GiB map");
  std::filesystem::resize_file("x.map", cLevel::kLargestMapFile);
  LoadPath("x.map");
  EXPECT_EQ(refused, "") << "a map as long as the bound is read";
}

TEST_F(MapReader, CountsAreCheckedBeforeAnythingIsAllocated) {
  std::vector<std::uint8_t> bytes(100, 0);
  std::memcpy(bytes.data(), "MAP_V3.0", 8);
  bytes[8] = 3;
  // Width and height 0, then P = 65535 at offset 9 + 128 + 8; the file ends before it fits.
  bytes.resize(9 + 128 + 8);
  bytes.push_back(0xFF);
  bytes.push_back(0xFF);
  bytes.resize(100 + 128, 0);
  WriteFileBytes("x.map", bytes);
  const long long before = wexo_test::HeapBytes();
  level.Load("x.map");
  EXPECT_LT(wexo_test::HeapBytes() - before, 65535LL * static_cast<long long>(sizeof(cProto)) / 4);
  ExpectEmpty("65535 prototypes in a short file");
}

TEST_F(MapReader, ParentCyclesAndDeepChainsLoseTheirLinksAndStillRun) {
  MapBuilder map;
  map.Unchecked();
  MapProtoBuilder& folderProto = map.Proto(100);
  MapProtoBuilder& rock = map.Proto(200).Image("rock");
  MapLayerBuilder& layer = map.Layer("player");
  // A folder that is its own parent, and two that parent each other.
  map.Object(folderProto).ParentIndex(1);
  map.Object(folderProto).ParentIndex(3);
  map.Object(folderProto).ParentIndex(2);
  map.Object(rock).ParentIndex(2).Layer(layer).Box(0, 0, 4, 4);
  // A chain of 100 folders, each inside the one before.
  const int first = map.ObjectCount() + 1;
  for (int i = 0; i < 100; ++i) map.Object(folderProto).ParentIndex(static_cast<std::int16_t>(i == 0 ? 0 : first + i - 1));
  map.Object(rock).ParentIndex(static_cast<std::int16_t>(first + 99)).Layer(layer).Box(0, 0, 4, 4);
  Load(map);
  ASSERT_EQ(level.mObjects.Count(), 105);
  EXPECT_EQ(level.mObjects[0]->mParent, nullptr);
  for (cInstance* object : level.mObjects) {
    int depth = 0;
    for (cInstance* p = object->mParent; p != nullptr && depth <= cLevel::kMaxFolderDepth; p = p->mParent) ++depth;
    EXPECT_LE(depth, cLevel::kMaxFolderDepth);
  }
  testing::RecordingImage image(800, 600);
  Graphics graphics(&image);
  gLevelGraphics = &graphics;
  level.ActivateAll();
  level.SetScreen(800, 600, {0, 0});
  for (int tick = 0; tick < 3; ++tick) level.Update();
  level.Draw(0, 0);
  gLevelGraphics = nullptr;
}

}  // namespace
}  // namespace Wexo
