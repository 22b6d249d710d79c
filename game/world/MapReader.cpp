// The map reader: cLevel::Load and cLevel::ParseMap.
//
// Every read goes through the checked stream, so nothing is read outside the file; a stream
// that fails rejects the file. Beyond that the reader takes what a map editor writes and
// refuses what would make the level unbounded or unsafe: counts the bytes left cannot hold
// (checked before anything is allocated), records shorter than their fixed part or reaching
// past the end, prototype indexes out of range, more scenery records than the scenery count,
// layer prototypes in the object list (a layer could end up among its own members), sizes,
// coordinates and parallax factors that are no numbers or far beyond any level, a level of no
// width or height, and a version or settings block no map is written with. A rejected
// file leaves the level as a wrong magic does: reset, empty, grids still built, nothing more
// reported, though the load answers false so that the game does not play it. Harmless breaks (parent and member indexes naming no folder or object, unknown
// tags and type ids) are left to the code that meets them.

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "base/FileUtils.h"
#include "game/core/IniReader.h"
#include "game/world/CreateObject.h"
#include "game/world/LoadProgress.h"
#include "game/world/SegmentGrid.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"

namespace Wexo {

namespace {

constexpr char kMagic[8] = {'M', 'A', 'P', '_', 'V', '3', '.', '0'};
// Bytes every record needs before its properties.
constexpr std::int32_t kProtoFixed = 6;
constexpr std::int32_t kObjectFixed = 36;
// A layer record: a prototype record and a layer object record of at least 39 bytes.
constexpr std::int32_t kLayerObjectFixed = 39;
constexpr std::int32_t kLayerFixed = kProtoFixed + kLayerObjectFixed;
constexpr std::int32_t kMaxLevelSize = 1048576;
constexpr float kMaxParallax = 16.0f;

// The bits of |v| order like the magnitudes, NaN above infinity above every finite value: the
// limit's bits less them is negative exactly when v is no number or beyond the limit. Or-ing
// those differences tests many values at once with no branch or compare per value.
constexpr std::int32_t kMaxLevelCoordinateBits = std::bit_cast<std::int32_t>(kMaxLevelCoordinate);

std::int32_t Excess(float value) {
  return kMaxLevelCoordinateBits - (std::bit_cast<std::int32_t>(value) & 0x7FFFFFFF);
}

std::int32_t PolygonExcess(const FPoint (&points)[5]) {
  std::int32_t excess = 0;
  for (const FPoint& point : points) excess |= Excess(point.mX) | Excess(point.mY);
  return excess;
}

bool PolygonSound(const cProto& proto) { return PolygonExcess(proto.mPolygon) >= 0; }

// Checked for every object record, prototype polygon included (a record's properties can
// change its prototype) unless the record set nothing but the object's own coordinates.
bool PlacementSound(const cInstance& object, bool protoUnchanged = false) {
  std::int32_t excess = object.mProto != nullptr && !protoUnchanged ? PolygonExcess(object.mProto->mPolygon) : 0;
  for (float value : {object.mX, object.mY, object.mBoxX, object.mBoxY, object.mBoxW, object.mBoxH, object.mAngle}) {
    excess |= Excess(value);
  }
  return excess >= 0;
}

bool ParallaxSound(float value) { return std::isfinite(value) && value >= 0 && value <= kMaxParallax; }

// The versions a map is written in: 3 without the settings block, 4 with it.
constexpr std::uint32_t kOldestVersion = 3;
constexpr std::uint32_t kNewestVersion = 4;
constexpr std::uint8_t kKnownSettingsFlags = LevelSettings::kWaterBelowLine | LevelSettings::kWater |
                                             LevelSettings::kDeadlyGround | LevelSettings::kCameraFloor;
// The time plate shows minutes and seconds in two digits each.
constexpr std::uint16_t kMaxTimeLimit = 99 * 60 + 59;
constexpr int kSettingsReservedFrom = 6;

// A settings block a map can hold: known flags, the all-coins flag 0 or 1, a time limit the
// plate can show, and the reserved bytes zero. Anything else is damage, which would play as a
// level under water, against a clock of seconds or on deadly ground.
bool SettingsSound(const LevelSettings& settings) {
  if ((settings.Flags() & ~kKnownSettingsFlags) != 0) return false;
  if (settings.mBytes[1] > 1) return false;
  if (settings.TimeLimit() > kMaxTimeLimit) return false;
  for (int i = kSettingsReservedFrom; i < LevelSettings::kSize; ++i) {
    if (settings.mBytes[i] != 0) return false;
  }
  return true;
}

template <int N>
bool Read(cStream& stream, std::uint32_t& value) {
  return stream.ReadLittleEndian<N>(value);
}

// A record's length: at least `fixed` and inside the file. `start` is where the record began,
// its length field at the stream's position.
bool ReadLength(cStream& stream, std::int32_t fixed, std::int32_t& start, std::int32_t& end) {
  start = stream.Position();
  std::uint32_t bits = 0;
  if (!Read<4>(stream, bits)) return false;
  const auto length = static_cast<std::int32_t>(bits);
  if (length < fixed || length > stream.Capacity() - start) return false;
  end = start + length;
  return true;
}

// The position at the record's end, whatever the properties consumed.
bool EndBlock(cStream& stream, std::int32_t end) {
  if (stream.Failed()) return false;
  stream.SetPosition(end);
  return !stream.Failed();
}

// The property block up to the record's end, then the position at that end.
bool ReadBlock(cStream& stream, std::int32_t end, cTransfer& owner) {
  ReadProperties(end, stream, owner);
  return EndBlock(stream, end);
}

// The same for pooled scenery, which is a plain cInstance. `onlyPlace` as ReadPlainProperties
// sets it.
bool ReadSceneryBlock(cStream& stream, std::int32_t end, cInstance& scenery, bool& onlyPlace) {
  scenery.ReadPlainProperties(end, stream, &onlyPlace);
  return EndBlock(stream, end);
}

// A prototype record: length, type id, then the prototype's own properties, which it never
// skips, so a tag it does not know misreads the rest of the record.
bool ReadProtoRecord(cStream& stream, cProto& proto) {
  std::int32_t start = 0, end = 0;
  std::uint32_t type = 0;
  if (!ReadLength(stream, kProtoFixed, start, end) || !Read<2>(stream, type)) return false;
  proto.mTypeId = static_cast<std::int16_t>(type);
  if (!ReadBlock(stream, end, proto) || !PolygonSound(proto)) return false;
  proto.BindResources();
  return true;
}

// The progress of step i of `count` over `span` percent from `base`: span * i / count + base,
// kept as a quotient and a remainder so that a step costs no division. A value equal to the last
// one reported is not handed on, as ReportLoadProgress would drop it.
class ProgressSteps {
 public:
  ProgressSteps(std::int32_t count, std::int32_t span, std::int32_t base)
      : mCount(count), mSpan(span), mValue(base) {}

  // Reports the current step's value and moves to the next step.
  void Next() {
    if (mValue != LevelLoadProgress) ReportLoadProgress(mValue);
    mRest += mSpan;
    while (mCount > 0 && mRest >= mCount) {
      mRest -= mCount;
      ++mValue;
    }
  }

 private:
  std::int32_t mCount;
  std::int32_t mSpan;
  std::int32_t mValue;
  std::int32_t mRest = 0;
};

}  // namespace

bool cLevel::Load(const char* path, std::string* refused, LoadFor use) {
  const IniReadScope objectFiles;  // each object INI file is read once per load
  Reset();
  // What a wrong magic or a rejected file leaves: the constructed level's settings and header.
  const auto forget = [this] {
    mSettings = LevelSettings();
    std::memset(mHeader, 0, sizeof mHeader);
    mWidth = 0;
    mHeight = 0;
  };
  forget();
  mRefusal = nullptr;
  bool taken = true;
  std::unique_ptr<std::uint8_t[]> buffer;
  std::int32_t length = 0;
  // Only a file that is not there gives the empty level; one there but unreadable, empty,
  // longer than any map or of another kind is a damaged map, which would play as a black level.
  const bool read = ReadWholeFileBytes(path, buffer, length, kLargestMapFile);
  const int readError = errno;
  const bool present = read || readError != ENOENT;
  if (length < static_cast<std::int32_t>(sizeof kMagic) || std::memcmp(buffer.get(), kMagic, sizeof kMagic) != 0) {
    if (present) {
      taken = false;
      if (refused != nullptr) *refused = path;
      mRefusal = read ? "is no map" : readError == EFBIG ? "is longer than any map" : "cannot be read";
    }
  } else {
    cStream stream(buffer.get(), length);
    stream.Skip(sizeof kMagic);
    std::uint32_t version = 0;
    bool parsed = Read<1>(stream, version) && version >= kOldestVersion && version <= kNewestVersion;
    if (parsed && version > 3) {
      parsed = stream.Left() >= LevelSettings::kSize;
      if (parsed) {
        std::memcpy(mSettings.mBytes, stream.Data() + stream.Position(), LevelSettings::kSize);
        stream.Skip(LevelSettings::kSize);
        parsed = SettingsSound(mSettings);
      }
    }
    if (!parsed || !ParseMap(stream)) {
      Reset();
      forget();
      taken = false;
      if (refused != nullptr) *refused = path;
      mRefusal = "is damaged or cut short";
    }
  }
  // A level may have no walls (a missing cache is written empty beside its map), and the world
  // map has none. A level played with the hero in it cannot do without them: the hero
  // would fall through it every life, and the game over after the last would cost the player's
  // money. So for play a cache with no wall of any length (no records, or only walls whose two
  // ends are one point) refuses a level that holds the hero, as a damaged cache does; and so
  // does a cache whose walls all lie away from the hero's start, with nothing under it to land
  // on (a cache with only part of its walls left), or whose ground under the start lies only
  // below the level's bottom edge, where the hero is lost before it lands (a cache moved down).
  const auto heroWithoutGround = [&]() -> const char* {
    const cInstance* hero = use == LoadFor::kPlay ? FindHero() : nullptr;
    if (hero == nullptr) return nullptr;
    if (!mSegmentGrid.AnyWallOfLength()) return "holds no wall of any length";
    FPoint min, max;
    hero->GetWorldBox(min, max);
    if (mSegmentGrid.AnyWallBelow(min.mX, max.mX, min.mY, BottomEdge())) return nullptr;
    if (mSegmentGrid.AnyWallBelow(min.mX, max.mX, min.mY, kMaxLevelCoordinate)) {
      return "holds walls under the hero's start only below the level";
    }
    return "holds no wall under the hero's start";
  };
  if (!taken) {
    // A refused map writes no wall cache: an empty one would stay beside the mended map.
    mSegmentGrid.SetSize(mWidth, mHeight);
  } else if (const bool built = mSegmentGrid.Build(mWidth, mHeight, path);
             !built || (mRefusal = heroWithoutGround()) != nullptr) {
    // Without its walls, or with part of them, the hero falls through the level.
    if (!built) mRefusal = mSegmentGrid.Refusal();
    Reset();
    forget();
    taken = false;
    if (refused != nullptr) *refused = WrfPathOf(path);
    mSegmentGrid.SetSize(mWidth, mHeight);
  }
  PrepareGrids();
  return taken;
}

bool cLevel::ParseMap(cStream& stream) {
  // Header, size and the prototype count.
  if (stream.Left() < kHeaderSize) return false;
  std::memcpy(mHeader, stream.Data() + stream.Position(), kHeaderSize);
  stream.Skip(kHeaderSize);
  std::uint32_t width = 0, height = 0, count = 0;
  if (!Read<4>(stream, width) || !Read<4>(stream, height) || !Read<2>(stream, count)) return false;
  mWidth = static_cast<std::int32_t>(width);
  mHeight = static_cast<std::int32_t>(height);
  // A level of no width or height holds nothing to play.
  if (mWidth <= 0 || mWidth > kMaxLevelSize || mHeight <= 0 || mHeight > kMaxLevelSize) return false;

  // Prototypes, each constructed as scenery and then given its record's type id.
  const auto protoCount = static_cast<std::int32_t>(count);
  if (static_cast<std::int64_t>(protoCount) * kProtoFixed > stream.Left()) return false;
  if (protoCount > 0) {
    mProtos.reset(new (std::nothrow) cProto[static_cast<std::size_t>(protoCount)]);
    if (!mProtos) return false;
  }
  mProtoCount = protoCount;
  ProgressSteps protoProgress(protoCount, 30, 10);
  for (std::int32_t i = 0; i < protoCount; ++i) {
    if (!ReadProtoRecord(stream, mProtos[static_cast<std::size_t>(i)])) return false;
    protoProgress.Next();
  }

  // Objects: factory-built ones and pooled scenery, in one sequence.
  std::uint32_t built = 0, scenery = 0;
  if (!Read<2>(stream, built) || !Read<2>(stream, scenery)) return false;
  const auto objectCount = static_cast<std::int32_t>(built + scenery);
  if (static_cast<std::int64_t>(objectCount) * kObjectFixed > stream.Left()) return false;
  if (!mObjects.Reserve(static_cast<std::int64_t>(objectCount) + kSpareObjects)) return false;
  if (scenery > 0) {
    mScenery.reset(new (std::nothrow) cInstance[scenery]);
    if (!mScenery) return false;
  }
  mSceneryCount = static_cast<std::int32_t>(scenery);
  std::int32_t sceneryUsed = 0;
  ProgressSteps objectProgress(objectCount, 30, 40);
  for (std::int32_t i = 0; i < objectCount; ++i) {
    std::int32_t start = 0, end = 0;
    std::uint32_t protoIndex = 0;
    if (!ReadLength(stream, kObjectFixed, start, end) || !Read<2>(stream, protoIndex)) return false;
    if (protoIndex >= static_cast<std::uint32_t>(protoCount)) return false;
    cProto& proto = mProtos[protoIndex];
    cInstance* object = nullptr;
    if (proto.mTypeId == kTypeLayer) return false;
    const bool isScenery = proto.mTypeId == kTypeScenery;
    if (isScenery) {
      if (sceneryUsed >= mSceneryCount) return false;
      object = &mScenery[static_cast<std::size_t>(sceneryUsed++)];
    } else {
      object = CreateObject(proto.mTypeId);
    }
    if (object == nullptr) {
      // Out of memory: the record is left out and the next one read at its place.
      stream.SetPosition(end);
      objectProgress.Next();
      continue;
    }
    object->Setup(this, &proto);
    // Room for every record was reserved above.
    mObjects.Push(object);
    object->ReadFixed(stream);
    // A prototype's polygon was checked when its record was read; scenery shares it, so only a
    // record that may have changed it checks it again.
    bool onlyPlace = false;
    const bool read = isScenery ? ReadSceneryBlock(stream, end, *object, onlyPlace) : ReadBlock(stream, end, *object);
    if (!read || !PlacementSound(*object, onlyPlace)) return false;
    object->BindResources();
    // An object with a prototype of its own copied the shared one before binding: handing its
    // look-up hints back lets the next object of that prototype skip the name index.
    if (object->mProto != &proto && object->mProto != nullptr) {
      proto.mImageHint = object->mProto->mImageHint;
      proto.mImage2Hint = object->mProto->mImage2Hint;
    }
    objectProgress.Next();
  }

  // Layers, each read through a temporary prototype that it copies.
  std::uint32_t layers = 0;
  if (!Read<2>(stream, layers)) return false;
  const auto layerCount = static_cast<std::int32_t>(layers);
  if (static_cast<std::int64_t>(layerCount) * kLayerFixed > stream.Left()) return false;
  if (!mLayers.Reserve(layerCount)) return false;
  for (std::int32_t j = 0; j < layerCount; ++j) {
    cProto proto(kTypeScenery);
    if (!ReadProtoRecord(stream, proto)) return false;
    std::int32_t start = 0, end = 0;
    if (!ReadLength(stream, kLayerObjectFixed, start, end)) return false;
    // The name ends inside the record's fixed part and its member list inside the file.
    const std::int32_t nameAt = start + kObjectFixed;
    const void* nul = nameAt < stream.Capacity()
                          ? std::memchr(stream.Data() + nameAt, 0, static_cast<std::size_t>(stream.Capacity() - nameAt))
                          : nullptr;
    if (nul == nullptr) return false;
    const auto nameLength = static_cast<std::int32_t>(static_cast<const std::uint8_t*>(nul) - (stream.Data() + nameAt));
    if (end - start < kLayerObjectFixed + nameLength) return false;
    std::unique_ptr<cLayer> layer(new (std::nothrow) cLayer());
    if (!layer) {
      stream.SetPosition(end);
      continue;
    }
    layer->Setup(this, &proto);
    stream.Skip(2);
    layer->ReadFixed(stream);
    if (stream.Failed() || !ReadBlock(stream, end, *layer)) return false;
    if (!PlacementSound(*layer) || !ParallaxSound(layer->mParallaxX) || !ParallaxSound(layer->mParallaxY)) return false;
    layer->BindResources();
    layer->mIndex = static_cast<std::uint8_t>(j);
    layer->Init();
    mLayers.Push(layer.release());
  }

  LinkParents();
  // Counted over the records, though records left out for want of memory are not listed.
  const std::int32_t listed = mObjects.Count();
  ProgressSteps initProgress(objectCount, 20, 70);
  for (std::int32_t i = 0; i < listed; ++i) {
    mObjects[i]->Init();
    initProgress.Next();
  }
  return true;
}

}  // namespace Wexo
