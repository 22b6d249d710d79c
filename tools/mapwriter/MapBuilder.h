#pragma once
// Builds map files ("MAP_V3.0") and their ".wrf" wall lists from code. The builder keeps the
// records in the order given and computes what the file derives from them: the object and
// scenery counts, parent and member indexes, record lengths. Every property goes out through
// PropertyWriter, the write direction of the reader's own primitives.
//
// A checked builder (the default) refuses what a map editor never writes and what the reader
// would reject: unknown references, a parent that is no folder, indexes and sizes out of range.
// Unchecked() writes exactly what it is told, for fixtures of broken files.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/SegmentGrid.h"
#include "tools/mapwriter/PropertyWriter.h"

namespace Wexo {

// Value kinds of a raw property, numbered as the type code each is written with.
enum class MapKind : std::uint8_t {
  kS32 = 1,
  kS16 = 2,
  kU8 = 3,
  kU32 = 4,
  kU16 = 5,
  kFlag = 6,
  kFloat = 7,
  kCoord = 8,
  kString = 9,
};

struct MapValue {
  static MapValue Integer(MapKind kind, std::int64_t value) { return {kind, value, 0, {}}; }
  static MapValue Real(MapKind kind, float value) { return {kind, 0, value, {}}; }
  static MapValue Text(std::string_view value) { return {MapKind::kString, 0, 0, std::string(value)}; }

  MapKind kind;
  // The integer kinds and flags (low bits kept as the kind's width).
  std::int64_t integer;
  // kFloat and kCoord.
  float real;
  std::string text;
};

// Appends one record of the value's kind, written with the kind's type code.
void WriteMapValue(PropertyWriter& writer, std::int16_t tag, const MapValue& value);

struct MapRgba {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
};
struct MapRgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

class MapBuilder;

class MapProtoBuilder {
 public:
  MapProtoBuilder& Type(std::int16_t type);
  // Names longer than 127 characters are refused unless unchecked.
  MapProtoBuilder& Image(std::string_view name);
  MapProtoBuilder& Image2(std::string_view name);
  // One flag record for every set bit of the flag word.
  MapProtoBuilder& Flags(std::uint16_t flags);
  MapProtoBuilder& FrameCount(std::uint8_t count);
  MapProtoBuilder& Frame(std::uint8_t frame);
  MapProtoBuilder& ColorA(MapRgba color);
  MapProtoBuilder& ColorB(MapRgb color);
  MapProtoBuilder& ColorC(MapRgb color);
  MapProtoBuilder& CornerAlphas(std::array<std::uint8_t, 4> multipliers);
  // Offsets of the five polygon points, x then y.
  MapProtoBuilder& Polygon(const std::array<float, 10>& offsets);
  MapProtoBuilder& Prop(std::int16_t tag, const MapValue& value);
  // Bytes appended to the property block as they are (unchecked fixtures).
  MapProtoBuilder& RawProps(std::string_view bytes);
  // The record length written instead of the real one (unchecked fixtures).
  MapProtoBuilder& Length(std::int32_t length);

  int Index() const { return mIndex; }
  std::int16_t TypeId() const { return mType; }
  const PropertyWriter& Props() const { return mProps; }
  const std::string& Raw() const { return mRaw; }
  std::optional<std::int32_t> ForcedLength() const { return mLength; }

 private:
  friend class MapBuilder;
  friend class MapLayerBuilder;
  MapProtoBuilder(MapBuilder* owner, int index, std::int16_t type) : mOwner(owner), mIndex(index), mType(type) {}
  void Note(std::string message);

  MapBuilder* mOwner;
  int mIndex;
  std::int16_t mType;
  PropertyWriter mProps;
  std::string mRaw;
  std::optional<std::int32_t> mLength;
};

class MapLayerBuilder;

// The fixed part and properties shared by object records and layer records.
struct MapFixedPart {
  std::int16_t parentIndex = 0;
  MapRgba corners[4];
  MapRgb additive[4];
};

class MapObjectBuilder {
 public:
  MapObjectBuilder& Position(float x, float y);
  MapObjectBuilder& Box(float offsetX, float offsetY, float width, float height);
  MapObjectBuilder& Angle(float degrees);
  // The folder the object belongs to.
  MapObjectBuilder& Parent(const MapObjectBuilder& folder);
  // The 1-based parent index as stored; 0 for none.
  MapObjectBuilder& ParentIndex(std::int16_t index);
  // Makes the object a member of the layer.
  MapObjectBuilder& Layer(const MapLayerBuilder& layer);
  // Corners top-left, top-right, bottom-right, bottom-left.
  MapObjectBuilder& Corner(int corner, MapRgba color);
  MapObjectBuilder& Additive(int corner, MapRgb color);
  MapObjectBuilder& Prop(std::int16_t tag, const MapValue& value);
  // An effect property by its name for the object's type (tools/mapwriter/EffectKeys.h); an
  // unknown name or a number that does not fit the property is refused.
  MapObjectBuilder& Effect(std::string_view name, double value);
  MapObjectBuilder& RawProps(std::string_view bytes);
  MapObjectBuilder& Length(std::int32_t length);

  // 0-based place in the object sequence; the file's indexes are 1-based.
  int Index() const { return mIndex; }
  int ProtoIndex() const { return mProto; }

 private:
  friend class MapBuilder;
  MapObjectBuilder(MapBuilder* owner, int index, int proto) : mOwner(owner), mIndex(index), mProto(proto) {}
  void Note(std::string message);
  void CheckCoord(float value, const char* what);

  MapBuilder* mOwner;
  int mIndex;
  int mProto;
  MapFixedPart mFixed;
  int mLayer = -1;
  PropertyWriter mProps;
  std::string mRaw;
  std::optional<std::int32_t> mLength;
};

class MapLayerBuilder {
 public:
  MapLayerBuilder& Parallax(float x, float y);
  // The layer's own prototype record (type id 1 unless set).
  MapProtoBuilder& Proto() { return mProto; }
  MapLayerBuilder& Prop(std::int16_t tag, const MapValue& value);
  // Member indexes (1-based) written after those of the objects placed on the layer.
  MapLayerBuilder& ExtraMember(std::uint16_t index);
  // The member count written instead of the real one (unchecked fixtures).
  MapLayerBuilder& MemberCount(std::uint16_t count);
  MapLayerBuilder& Length(std::int32_t length);
  MapFixedPart& Fixed() { return mFixed; }

  int Index() const { return mIndex; }
  const std::string& Name() const { return mName; }

 private:
  friend class MapBuilder;
  friend class MapObjectBuilder;
  MapLayerBuilder(MapBuilder* owner, int index, std::string name);

  MapBuilder* mOwner;
  int mIndex;
  std::string mName;
  MapProtoBuilder mProto;
  MapFixedPart mFixed;
  PropertyWriter mProps;
  std::vector<std::uint16_t> mExtraMembers;
  std::optional<std::uint16_t> mMemberCount;
  std::optional<std::int32_t> mLength;
};

struct MapWall {
  float x1, y1, x2, y2;
  std::uint8_t flags;
};

// The settings block's named fields; the reserved bytes stay as set through SettingsBytes.
struct MapSettings {
  std::uint8_t flags = 0x01;
  std::uint8_t allCoins = 0;
  std::uint16_t timeLimit = 0;
  std::uint8_t coinLife = 0;
  std::uint8_t movingCoins = 0;
};

// Where the parts of built bytes lie, so that fixtures can corrupt exactly one field.
struct MapIndex {
  std::size_t body = 0;
  std::size_t protoCount = 0;
  std::vector<std::size_t> protos;
  std::size_t objectCounts = 0;
  std::vector<std::size_t> objects;
  std::size_t layerCount = 0;
  // Each layer's prototype record; its object record follows that record's length.
  std::vector<std::size_t> layers;
  std::vector<std::size_t> layerObjects;
};

class MapBuilder {
 public:
  static constexpr int kMaxSize = 1048576;
  static constexpr float kMaxCoord = kMaxLevelCoordinate;
  static constexpr float kMaxParallax = 16.0f;

  MapBuilder();
  MapBuilder(const MapBuilder&) = delete;
  MapBuilder& operator=(const MapBuilder&) = delete;

  MapBuilder& Unchecked();
  bool IsChecked() const { return mChecked; }

  MapBuilder& Version(std::uint8_t version);
  MapBuilder& Settings(const MapSettings& settings);
  MapBuilder& SettingsBytes(const std::array<std::uint8_t, 64>& bytes);
  MapBuilder& Size(std::int32_t width, std::int32_t height);
  // NUL-padded to 128 bytes; longer text is refused unless unchecked (then cut).
  MapBuilder& Header(std::string_view text);

  MapProtoBuilder& Proto(std::int16_t type);
  MapObjectBuilder& Object(const MapProtoBuilder& proto);
  // By 0-based prototype index, which need not exist when unchecked.
  MapObjectBuilder& Object(int protoIndex);
  MapLayerBuilder& Layer(std::string_view name);
  MapBuilder& Wall(float x1, float y1, float x2, float y2, std::uint8_t flags);
  // The counts written instead of the real ones (unchecked fixtures).
  MapBuilder& Counts(std::optional<std::uint16_t> protos, std::optional<std::uint16_t> objects,
                     std::optional<std::uint16_t> scenery, std::optional<std::uint16_t> layers);

  // The map's bytes; empty, with Error() set, when the description breaks a rule.
  std::vector<std::uint8_t> Bytes(MapIndex* index = nullptr) const;
  // The ".wrf" bytes of the walls, written by the segment grid's own encoder.
  std::vector<std::uint8_t> WrfBytes() const;
  // The map at `path` and the ".wrf" beside it, each whole or not at all; a path without
  // ".map" is refused. False with Error() set.
  bool Write(const std::string& path) const;
  // The first rule the description broke; empty while it is sound.
  const std::string& Error() const { return mError.empty() ? mWriteError : mError; }

  int ProtoCount() const { return static_cast<int>(mProtos.size()); }
  int ObjectCount() const { return static_cast<int>(mObjects.size()); }
  int LayerCount() const { return static_cast<int>(mLayers.size()); }
  int WallCount() const { return static_cast<int>(mWalls.size()); }
  MapProtoBuilder& ProtoAt(int index) { return *mProtos[static_cast<std::size_t>(index)]; }
  MapObjectBuilder& ObjectAt(int index) { return *mObjects[static_cast<std::size_t>(index)]; }
  MapLayerBuilder& LayerAt(int index) { return *mLayers[static_cast<std::size_t>(index)]; }

 private:
  friend class MapProtoBuilder;
  friend class MapObjectBuilder;
  friend class MapLayerBuilder;
  // Keeps the first message; nothing when unchecked.
  void Refuse(std::string message) const;
  bool CheckReferences() const;

  bool mChecked = true;
  std::uint8_t mVersion = 4;
  std::array<std::uint8_t, 64> mSettings{};
  std::array<std::uint8_t, 128> mHeader{};
  std::int32_t mWidth = 1024;
  std::int32_t mHeight = 768;
  std::vector<std::unique_ptr<MapProtoBuilder>> mProtos;
  std::vector<std::unique_ptr<MapObjectBuilder>> mObjects;
  std::vector<std::unique_ptr<MapLayerBuilder>> mLayers;
  std::vector<MapWall> mWalls;
  std::optional<std::uint16_t> mProtoCount, mObjectCount, mSceneryCount, mLayerCount;
  // The description's first broken rule; sticky.
  mutable std::string mError;
  // Why the last Write failed outside the description (path, disk).
  mutable std::string mWriteError;
};

}  // namespace Wexo
