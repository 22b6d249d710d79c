/*
 * Collects a map's prototypes, objects, layers and walls through chained calls and turns them into
 * the bytes of a map file and of the wall cache beside it. Setters do not stop on a bad value:
 * Refuse() keeps the first message and the chain goes on. Bytes() first runs CheckReferences() for
 * what can only be judged once the map is complete, such as parent links, then writes prototypes,
 * objects and layers in creation order. Objects are numbered from 1 in parent fields and member
 * lists, where a parent of 0 means none. Write() builds the map's bytes before it touches the
 * disk.
 */
#include "tools/mapwriter/MapBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/AtomicFile.h"
#include "game/core/ObjectTypes.h"
#include "game/core/PropertyTags.h"
#include "game/core/cStream.h"
#include "game/world/SegmentGrid.h"
#include "tools/mapwriter/EffectKeys.h"

namespace Wexo {

namespace {

constexpr char kMagic[] = "MAP_V3.0";
// The counts are written as 16-bit fields, so 65535 is the highest one that survives; 65536 would
// be written as 0.
constexpr int kMaxCount = 65535;
constexpr int kMaxName = 127;

// Keeps the low 16 bits, so unsigned counts and member numbers pass through the signed append with
// their bit pattern intact: 40000 becomes -25536, which is the same two bytes.
void PutShort(cStream& out, std::int32_t value) { out.AppendShort(static_cast<std::int16_t>(value)); }

// The 30 bytes after an object record's prototype index (or a layer record's ignored bytes).
void PutFixed(cStream& out, const MapFixedPart& fixed) {
  // 2 bytes of parent index and 4 corners of 7 bytes make the 30; the colour and the additive
  // colour of a corner are interleaved, not stored as two separate arrays.
  PutShort(out, fixed.parentIndex);
  for (int corner = 0; corner < 4; ++corner) {
    const MapRgba& c = fixed.corners[corner];
    const MapRgb& a = fixed.additive[corner];
    const std::uint8_t bytes[7] = {c.r, c.g, c.b, c.a, a.r, a.g, a.b};
    out.Append(bytes, 7, false);
  }
}

// A property block: the records, then any raw bytes of a fixture.
void PutProps(cStream& out, const PropertyWriter& props, const std::string& raw) {
  const std::vector<std::uint8_t> bytes = props.Bytes();
  out.Append(bytes.data(), static_cast<std::int32_t>(bytes.size()), false);
  out.Append(raw.data(), static_cast<std::int32_t>(raw.size()), false);
}

// Writes the record's length over the placeholder at `start` once the record is complete.
void PatchLength(cStream& out, std::int32_t start, std::optional<std::int32_t> forced) {
  // The length counts its own four bytes, because `start` is where the placeholder begins: a
  // prototype with 10 bytes of properties gets 4 + 2 + 10 = 16. A forced length replaces only this
  // number and leaves the record's contents as they are.
  const std::int32_t end = out.Position();
  out.SetPosition(start);
  out.AppendInt(forced.value_or(end - start));
  // Back to the end of the record, or the next one would be written over this one's contents.
  out.SetPosition(end);
}

// The limit itself is allowed, on both sides of zero; NaN and the infinities fail.
bool FiniteWithin(float value, float limit) { return std::isfinite(value) && std::fabs(value) <= limit; }

// A prototype record: length, type id, properties.
void PutProto(cStream& out, const MapProtoBuilder& proto) {
  // Also used for the prototype that a layer carries, so both kinds of prototype record share one
  // layout.
  const std::int32_t start = out.Position();
  out.AppendInt(0);
  out.AppendShort(proto.TypeId());
  PutProps(out, proto.Props(), proto.Raw());
  PatchLength(out, start, proto.ForcedLength());
}

}  // namespace

void WriteMapValue(PropertyWriter& writer, std::int16_t tag, const MapValue& value) {
  // The enumerator's own number is the type code stored in the record, so renumbering MapKind
  // would change the files written. The integer is narrowed to the kind's width without a check:
  // 300 given as kU8 is stored as 44.
  const auto code = static_cast<std::uint8_t>(value.kind);
  switch (value.kind) {
    case MapKind::kS32:
      writer.S32(tag, static_cast<std::int32_t>(value.integer), code);
      break;
    case MapKind::kS16:
      writer.S16(tag, static_cast<std::int16_t>(value.integer), code);
      break;
    case MapKind::kU8:
      writer.U8(tag, static_cast<std::uint8_t>(value.integer), code);
      break;
    case MapKind::kU32:
      writer.U32(tag, static_cast<std::uint32_t>(value.integer), code);
      break;
    case MapKind::kU16:
      writer.U16(tag, static_cast<std::uint16_t>(value.integer), code);
      break;
    case MapKind::kFlag:
      // The value is reduced to bit 0, so 1, 2 and -1 are stored as the same set flag.
      writer.FlagBit(tag, 1, value.integer != 0 ? 1 : 0, code);
      break;
    case MapKind::kFloat:
      writer.Float(tag, value.real, code);
      break;
    case MapKind::kCoord:
      writer.Coord(tag, value.real, code);
      break;
    case MapKind::kString:
      writer.String(tag, value.text, code);
      break;
  }
}

// ---- Prototypes -------------------------------------------------------------------------------

void MapProtoBuilder::Note(std::string message) { mOwner->Refuse(std::move(message)); }

// Call this before Effect() on the prototype's objects, which looks the type up at once. The
// scenery count and the folder and layer checks read the type only when the bytes are built.
MapProtoBuilder& MapProtoBuilder::Type(std::int16_t type) {
  mType = type;
  return *this;
}

MapProtoBuilder& MapProtoBuilder::Image(std::string_view name) {
  // An overlong name is still recorded; the note is what makes a checked map come out empty, while
  // an unchecked one is written with the long name.
  if (name.size() > kMaxName) Note("image name longer than 127 characters");
  mProps.String(ProtoTag::kImage, name);
  return *this;
}

MapProtoBuilder& MapProtoBuilder::Image2(std::string_view name) {
  if (name.size() > kMaxName) Note("image name longer than 127 characters");
  mProps.String(ProtoTag::kImage2, name);
  return *this;
}

MapProtoBuilder& MapProtoBuilder::Flags(std::uint16_t flags) {
  for (const ProtoTag::FlagTag& flag : ProtoTag::kFlagTags) {
    // One record for each set bit that the table knows. Bits without an entry are dropped
    // silently, and flags of 0 add no record at all.
    if ((flags & flag.mask) != 0) mProps.FlagBit(flag.tag, flag.mask, flags);
  }
  return *this;
}

MapProtoBuilder& MapProtoBuilder::FrameCount(std::uint8_t count) {
  mProps.U8(ProtoTag::kFrameCount, count);
  return *this;
}

MapProtoBuilder& MapProtoBuilder::Frame(std::uint8_t frame) {
  mProps.U8(ProtoTag::kFrame, frame);
  return *this;
}

MapProtoBuilder& MapProtoBuilder::ColorA(MapRgba color) {
  mProps.U8(ProtoTag::kColorARed, color.r).U8(ProtoTag::kColorAGreen, color.g);
  mProps.U8(ProtoTag::kColorABlue, color.b).U8(ProtoTag::kColorAAlpha, color.a);
  return *this;
}

MapProtoBuilder& MapProtoBuilder::ColorB(MapRgb color) {
  mProps.U8(ProtoTag::kColorBRed, color.r).U8(ProtoTag::kColorBGreen, color.g).U8(ProtoTag::kColorBBlue, color.b);
  return *this;
}

MapProtoBuilder& MapProtoBuilder::ColorC(MapRgb color) {
  mProps.U8(ProtoTag::kColorCRed, color.r).U8(ProtoTag::kColorCGreen, color.g).U8(ProtoTag::kColorCBlue, color.b);
  return *this;
}

MapProtoBuilder& MapProtoBuilder::CornerAlphas(std::array<std::uint8_t, 4> multipliers) {
  for (int i = 0; i < 4; ++i) {
    // Relies on the four multiplier tags being consecutive, in corner order from
    // kAlphaMultiplier1.
    mProps.U8(static_cast<std::int16_t>(ProtoTag::kAlphaMultiplier1 + i), multipliers[static_cast<std::size_t>(i)]);
  }
  return *this;
}

MapProtoBuilder& MapProtoBuilder::Polygon(const std::array<float, 10>& offsets) {
  for (int i = 0; i < 10; ++i) {
    const float value = offsets[static_cast<std::size_t>(i)];
    if (!FiniteWithin(value, MapBuilder::kMaxCoord)) Note("polygon offset out of range");
    // The ten tags must follow kPolygonX0 without a gap, since the position in the array alone
    // picks the tag.
    mProps.Coord(static_cast<std::int16_t>(ProtoTag::kPolygonX0 + i), value);
  }
  return *this;
}

MapProtoBuilder& MapProtoBuilder::Prop(std::int16_t tag, const MapValue& value) {
  WriteMapValue(mProps, tag, value);
  return *this;
}

MapProtoBuilder& MapProtoBuilder::RawProps(std::string_view bytes) {
  // Kept apart from the records, so these bytes land behind all of them even when Prop() is called
  // later. Repeated calls add up.
  mRaw.append(bytes);
  return *this;
}

MapProtoBuilder& MapProtoBuilder::Length(std::int32_t length) {
  // Takes the place of the measured length in PatchLength(), so a record can state a size that
  // differs from its real one.
  mLength = length;
  return *this;
}

// ---- Objects ----------------------------------------------------------------------------------

void MapObjectBuilder::Note(std::string message) {
  // Counts from 1, matching the number that parent fields and member lists use for the object.
  mOwner->Refuse("object " + std::to_string(mIndex + 1) + ": " + message);
}

void MapObjectBuilder::CheckCoord(float value, const char* what) {
  // Only notes the problem; the callers go on to record the value, which matters for an unchecked
  // map.
  if (!FiniteWithin(value, MapBuilder::kMaxCoord)) Note(std::string(what) + " out of range");
}

MapObjectBuilder& MapObjectBuilder::Position(float x, float y) {
  CheckCoord(x, "position");
  CheckCoord(y, "position");
  mProps.Coord(InstanceTag::kX, x).Coord(InstanceTag::kY, y);
  return *this;
}

MapObjectBuilder& MapObjectBuilder::Box(float offsetX, float offsetY, float width, float height) {
  for (float v : {offsetX, offsetY, width, height}) CheckCoord(v, "box");
  mProps.Coord(InstanceTag::kBoxX, offsetX).Coord(InstanceTag::kBoxY, offsetY);
  mProps.Coord(InstanceTag::kBoxW, width).Coord(InstanceTag::kBoxH, height);
  return *this;
}

MapObjectBuilder& MapObjectBuilder::Angle(float degrees) {
  CheckCoord(degrees, "angle");
  mProps.Coord(InstanceTag::kAngle, degrees);
  return *this;
}

MapObjectBuilder& MapObjectBuilder::Parent(const MapObjectBuilder& folder) {
  // An index means something only within its own map; the link is left as it was instead of
  // pointing at an unrelated object here.
  if (folder.mOwner != mOwner) {
    Note("parent from another map");
    return *this;
  }
  // The field is a signed 16-bit one, so a folder can be reached up to object 32767. Number 32768
  // turns into -32768, which CheckReferences() refuses as out of range.
  mFixed.parentIndex = static_cast<std::int16_t>(folder.mIndex + 1);
  return *this;
}

MapObjectBuilder& MapObjectBuilder::ParentIndex(std::int16_t index) {
  // Taken as it is, already counted from 1; CheckReferences() judges it later, so it may name an
  // object that has not been added yet.
  mFixed.parentIndex = index;
  return *this;
}

MapObjectBuilder& MapObjectBuilder::Layer(const MapLayerBuilder& layer) {
  if (layer.mOwner != mOwner) {
    Note("layer from another map");
    return *this;
  }
  // Holds one layer, so a second call moves the object. To list it in further layers, use
  // ExtraMember() on those.
  mLayer = layer.mIndex;
  return *this;
}

MapObjectBuilder& MapObjectBuilder::Corner(int corner, MapRgba color) {
  if (corner < 0 || corner > 3) {
    Note("corner index out of range");
    return *this;
  }
  mFixed.corners[corner] = color;
  return *this;
}

MapObjectBuilder& MapObjectBuilder::Additive(int corner, MapRgb color) {
  if (corner < 0 || corner > 3) {
    Note("corner index out of range");
    return *this;
  }
  mFixed.additive[corner] = color;
  return *this;
}

MapObjectBuilder& MapObjectBuilder::Prop(std::int16_t tag, const MapValue& value) {
  WriteMapValue(mProps, tag, value);
  return *this;
}

MapObjectBuilder& MapObjectBuilder::Effect(std::string_view name, double number) {
  // The same name can be known for one type and unknown for another, so the lookup goes through
  // the object's prototype.
  const EffectKey* key = FindEffectKey(mOwner->ProtoAt(mProto).TypeId(), name);
  // A placeholder for EffectKeyValue() to fill; it reaches Prop() only when the conversion
  // succeeded, so a refused number leaves no record behind.
  MapValue value = MapValue::Integer(MapKind::kU8, 0);
  if (key == nullptr) {
    Note("no effect property \"" + std::string(name) + "\" for its type");
  } else if (!EffectKeyValue(*key, number, value)) {
    Note(std::string(name) + " out of range");
  } else {
    Prop(key->tag, value);
  }
  return *this;
}

MapObjectBuilder& MapObjectBuilder::RawProps(std::string_view bytes) {
  mRaw.append(bytes);
  return *this;
}

MapObjectBuilder& MapObjectBuilder::Length(std::int32_t length) {
  mLength = length;
  return *this;
}

// ---- Layers -----------------------------------------------------------------------------------

MapLayerBuilder::MapLayerBuilder(MapBuilder* owner, int index, std::string name)
    : mOwner(owner), mIndex(index), mName(std::move(name)), mProto(owner, -1, kTypeLayer) {}

MapLayerBuilder& MapLayerBuilder::Parallax(float x, float y) {
  for (float v : {x, y}) {
    if (!std::isfinite(v) || v < 0 || v > MapBuilder::kMaxParallax) {
      mOwner->Refuse("layer " + mName + ": parallax out of range");
    }
  }
  mProps.Float(LayerTag::kParallaxX, x).Float(LayerTag::kParallaxY, y);
  return *this;
}

MapLayerBuilder& MapLayerBuilder::Prop(std::int16_t tag, const MapValue& value) {
  WriteMapValue(mProps, tag, value);
  return *this;
}

MapLayerBuilder& MapLayerBuilder::ExtraMember(std::uint16_t index) {
  // Goes behind the members found through the objects' own layer, and repeats are not filtered: an
  // object already in the layer is then listed twice.
  mExtraMembers.push_back(index);
  return *this;
}

MapLayerBuilder& MapLayerBuilder::MemberCount(std::uint16_t count) {
  // Changes only the stated count; Bytes() still writes the full list of members after it.
  mMemberCount = count;
  return *this;
}

MapLayerBuilder& MapLayerBuilder::Length(std::int32_t length) {
  mLength = length;
  return *this;
}

// ---- The map ----------------------------------------------------------------------------------

MapBuilder::MapBuilder() { mSettings[0] = 0x01; }

MapBuilder& MapBuilder::Unchecked() {
  mChecked = false;
  // Drops a refusal recorded earlier, so it does not matter whether this comes before or after the
  // calls that caused it.
  mError.clear();
  return *this;
}

void MapBuilder::Refuse(std::string message) const {
  // The first message wins, because later ones are often just consequences of it. Const, with the
  // error changed all the same, so that CheckReferences() can report from a const map.
  if (mChecked && mError.empty()) mError = std::move(message);
}

MapBuilder& MapBuilder::Version(std::uint8_t version) {
  mVersion = version;
  return *this;
}

MapBuilder& MapBuilder::Settings(const MapSettings& settings) {
  mSettings[0] = settings.flags;
  mSettings[1] = settings.allCoins;
  // The time limit is split low byte first: 300 is 0x012C and gives 0x2C, then 0x01. Bytes 6 to 63
  // stay as they were, so Settings() after SettingsBytes() replaces only the first six.
  mSettings[2] = static_cast<std::uint8_t>(settings.timeLimit);
  mSettings[3] = static_cast<std::uint8_t>(settings.timeLimit >> 8);
  mSettings[4] = settings.coinLife;
  mSettings[5] = settings.movingCoins;
  return *this;
}

MapBuilder& MapBuilder::SettingsBytes(const std::array<std::uint8_t, 64>& bytes) {
  mSettings = bytes;
  return *this;
}

MapBuilder& MapBuilder::Size(std::int32_t width, std::int32_t height) {
  if (width < 0 || width > kMaxSize || height < 0 || height > kMaxSize) Refuse("map size out of range");
  mWidth = width;
  mHeight = height;
  return *this;
}

MapBuilder& MapBuilder::Header(std::string_view text) {
  if (text.size() > mHeader.size()) Refuse("header longer than 128 bytes");
  // Cleared first so that a shorter text leaves no tail of an earlier one. The copy is capped at
  // the header's size, which keeps an overlong text within the array when the map is unchecked.
  mHeader.fill(0);
  std::memcpy(mHeader.data(), text.data(), std::min(text.size(), mHeader.size()));
  return *this;
}

MapProtoBuilder& MapBuilder::Proto(std::int16_t type) {
  const int index = static_cast<int>(mProtos.size());
  // Held by pointer so that the returned reference stays valid when the vector grows; callers keep
  // such references while they add more. Objects and layers are stored the same way for the same
  // reason.
  mProtos.push_back(std::unique_ptr<MapProtoBuilder>(new MapProtoBuilder(this, index, type)));
  return *mProtos.back();
}

MapObjectBuilder& MapBuilder::Object(const MapProtoBuilder& proto) {
  // A negative index marks the prototype inside a layer, which is not in mProtos. The object is
  // created even when refused, so the caller's chain has something to work on.
  if (proto.mOwner != this || proto.mIndex < 0) Refuse("prototype from another map");
  return Object(proto.mIndex);
}

MapObjectBuilder& MapBuilder::Object(int protoIndex) {
  const int index = static_cast<int>(mObjects.size());
  mObjects.push_back(std::unique_ptr<MapObjectBuilder>(new MapObjectBuilder(this, index, protoIndex)));
  return *mObjects.back();
}

MapLayerBuilder& MapBuilder::Layer(std::string_view name) {
  if (name.size() > kMaxName) Refuse("layer name longer than 127 characters");
  // Bytes() ends the name with a zero byte, so a NUL inside it would end the name early and its
  // remaining characters would be taken for the member count.
  if (name.find('\0') != std::string_view::npos) Refuse("layer name holds a NUL");
  const int index = static_cast<int>(mLayers.size());
  mLayers.push_back(std::unique_ptr<MapLayerBuilder>(new MapLayerBuilder(this, index, std::string(name))));
  return *mLayers.back();
}

MapBuilder& MapBuilder::Wall(float x1, float y1, float x2, float y2, std::uint8_t flags) {
  // The reader refuses a cache holding a wall end it could not be given.
  for (float v : {x1, y1, x2, y2}) {
    if (!FiniteWithin(v, kMaxCoord)) Refuse("wall end point is no number within +-16777216");
  }
  mWalls.push_back({x1, y1, x2, y2, flags});
  return *this;
}

MapBuilder& MapBuilder::Counts(std::optional<std::uint16_t> protos, std::optional<std::uint16_t> objects,
                               std::optional<std::uint16_t> scenery, std::optional<std::uint16_t> layers) {
  // Replaces the four overrides together; an empty one goes back to the real count.
  mProtoCount = protos;
  mObjectCount = objects;
  mSceneryCount = scenery;
  mLayerCount = layers;
  return *this;
}

bool MapBuilder::CheckReferences() const {
  // An unchecked map skips the whole pass, so its indexes may point anywhere. In a checked one an
  // error stays recorded, and later calls fail on it too.
  if (!mChecked) return true;
  if (!mError.empty()) return false;
  const int protoCount = ProtoCount();
  const int objectCount = ObjectCount();
  if (protoCount > kMaxCount) Refuse("more than 65535 prototypes");
  if (objectCount > kMaxCount) Refuse("more than 65535 objects");
  if (LayerCount() > kMaxCount) Refuse("more than 65535 layers");
  for (const auto& object : mObjects) {
    const std::string what = "object " + std::to_string(object->mIndex + 1) + ": ";
    // The `continue` protects the lookup in mProtos just below, which needs a valid index.
    if (object->mProto < 0 || object->mProto >= protoCount) {
      Refuse(what + "prototype index out of range");
      continue;
    }
    if (mProtos[static_cast<std::size_t>(object->mProto)]->mType == kTypeLayer) {
      Refuse(what + "a layer prototype belongs to a layer record");
    }
    const int parent = object->mFixed.parentIndex;
    if (parent == 0) continue;
    if (parent < 0 || parent > objectCount) {
      Refuse(what + "parent index out of range");
      continue;
    }
    const MapObjectBuilder& folder = *mObjects[static_cast<std::size_t>(parent - 1)];
    // The folder's own prototype index is tested here because that folder may stand later in the
    // list and not have been checked yet.
    if (folder.mProto < 0 || folder.mProto >= protoCount ||
        mProtos[static_cast<std::size_t>(folder.mProto)]->mType != kTypeFolder) {
      Refuse(what + "parent is not a folder");
      continue;
    }
    // A folder may not end up inside itself.
    int ancestor = parent;
    // The step limit is needed for a loop that does not contain this object: with 1 inside 2, 2
    // inside 3 and 3 inside 2, the walk from 1 never meets 1 again. With 1 inside 2 and 2 inside 1
    // it goes 2, 1 and is refused on the second step.
    for (int steps = 0; ancestor != 0 && steps <= objectCount; ++steps) {
      if (ancestor == object->mIndex + 1) {
        Refuse(what + "parent chain loops back to the object");
        break;
      }
      ancestor = mObjects[static_cast<std::size_t>(ancestor - 1)]->mFixed.parentIndex;
      // Stops before the next lookup would leave the list; the ancestor holding the bad index gets
      // its own refusal on its turn.
      if (ancestor < 0 || ancestor > objectCount) break;
    }
  }
  for (const auto& layer : mLayers) {
    for (std::uint16_t member : layer->mExtraMembers) {
      if (member == 0 || member > objectCount) Refuse("layer " + layer->mName + ": member index out of range");
    }
  }
  return mError.empty();
}

std::vector<std::uint8_t> MapBuilder::Bytes(MapIndex* index) const {
  // An empty result means failure, as a written map has at least its magic. On this path the
  // caller's `index` is left untouched.
  if (!CheckReferences()) return {};
  MapIndex local;
  // Binding to a local when no index is wanted lets the code below record offsets without testing
  // for null each time.
  MapIndex& at = index != nullptr ? *index : local;
  at = MapIndex();

  cStream out(4096);
  out.Append(kMagic, 8, false);
  out.AppendByte(mVersion);
  // The 64 settings bytes exist only above version 3, so the body starts at 8 + 1 + 64 = 73 there
  // and at 9 otherwise.
  if (mVersion > 3) out.Append(mSettings.data(), static_cast<std::int32_t>(mSettings.size()), false);
  at.body = static_cast<std::size_t>(out.Position());
  out.Append(mHeader.data(), static_cast<std::int32_t>(mHeader.size()), false);
  out.AppendInt(mWidth);
  out.AppendInt(mHeight);

  at.protoCount = static_cast<std::size_t>(out.Position());
  PutShort(out, mProtoCount.value_or(static_cast<std::uint16_t>(mProtos.size())));
  for (const auto& proto : mProtos) {
    at.protos.push_back(static_cast<std::size_t>(out.Position()));
    PutProto(out, *proto);
  }

  int scenery = 0;
  for (const auto& object : mObjects) {
    // Guards the lookup for unchecked maps; an object with a bad prototype index counts as not
    // being scenery.
    const bool inRange = object->mProto >= 0 && object->mProto < ProtoCount();
    if (inRange && mProtos[static_cast<std::size_t>(object->mProto)]->mType == kTypeScenery) ++scenery;
  }
  at.objectCounts = static_cast<std::size_t>(out.Position());
  // The total is split over two counts: 10 objects with 4 scenery among them give 6, then 4. The
  // records are not sorted to match, so the object numbers used by parents and layers keep
  // holding.
  PutShort(out, mObjectCount.value_or(static_cast<std::uint16_t>(ObjectCount() - scenery)));
  PutShort(out, mSceneryCount.value_or(static_cast<std::uint16_t>(scenery)));
  for (const auto& object : mObjects) {
    at.objects.push_back(static_cast<std::size_t>(out.Position()));
    const std::int32_t start = out.Position();
    out.AppendInt(0);
    PutShort(out, object->mProto);
    PutFixed(out, object->mFixed);
    PutProps(out, object->mProps, object->mRaw);
    PatchLength(out, start, object->mLength);
  }

  at.layerCount = static_cast<std::size_t>(out.Position());
  PutShort(out, mLayerCount.value_or(static_cast<std::uint16_t>(mLayers.size())));
  for (const auto& layer : mLayers) {
    at.layers.push_back(static_cast<std::size_t>(out.Position()));
    // A layer takes two records, its prototype and then one shaped like an object's with the name
    // and members inside, hence the two offsets.
    PutProto(out, layer->mProto);
    at.layerObjects.push_back(static_cast<std::size_t>(out.Position()));
    const std::int32_t start = out.Position();
    out.AppendInt(0);
    PutShort(out, 0);
    PutFixed(out, layer->mFixed);
    out.Append(layer->mName.data(), static_cast<std::int32_t>(layer->mName.size()), false);
    out.AppendByte(0);
    std::vector<std::uint16_t> members;
    for (const auto& object : mObjects) {
      // Membership is stored on the objects, so it is gathered here by a scan of them for each
      // layer, which lists members in creation order.
      if (object->mLayer == layer->mIndex) members.push_back(static_cast<std::uint16_t>(object->mIndex + 1));
    }
    members.insert(members.end(), layer->mExtraMembers.begin(), layer->mExtraMembers.end());
    PutShort(out, layer->mMemberCount.value_or(static_cast<std::uint16_t>(members.size())));
    for (std::uint16_t member : members) PutShort(out, member);
    PutProps(out, layer->mProps, std::string());
    PatchLength(out, start, layer->mLength);
  }
  // Asked once, after the last append, instead of after each one.
  if (out.Failed()) {
    mError = "out of memory";
    return {};
  }
  return std::vector<std::uint8_t>(out.Data(), out.Data() + out.Position());
}

std::vector<std::uint8_t> MapBuilder::WrfBytes() const {
  std::vector<WallSegment> segments;
  segments.reserve(mWalls.size());
  // Copied in the order added and not checked here; Write() gets this far only when Bytes() has
  // accepted the map.
  for (const MapWall& wall : mWalls) {
    WallSegment segment;
    segment.mX1 = wall.x1;
    segment.mY1 = wall.y1;
    segment.mX2 = wall.x2;
    segment.mY2 = wall.y2;
    segment.mFlags = wall.flags;
    segments.push_back(segment);
  }
  return SegmentGrid::EncodeWrf(segments);
}

bool MapBuilder::Write(const std::string& path) const {
  mWriteError.clear();
  const std::string wrfPath = WrfPathOf(path.c_str());
  // Without a different name for the cache, the map would be written over it.
  if (wrfPath == path) {
    mWriteError = "a map path needs \".map\" for its .wrf beside it";
    return false;
  }
  const std::vector<std::uint8_t> map = Bytes();
  // Nothing has been written yet, so a refused map leaves existing files alone. The reason is in
  // mError here, while mWriteError stays empty.
  if (map.empty()) return false;
  // The walls go first: a map never lies beside a cache of another map's walls it was not
  // written with, unless its own write fails after the cache's.
  if (!WriteWholeFile(wrfPath, WrfBytes())) {
    mWriteError = "cannot write " + wrfPath;
    return false;
  }
  if (!WriteWholeFile(path, map)) {
    mWriteError = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace Wexo
