#include "tests/support/game/HoldFakes.h"

#include <cmath>

#include "game/world/CreateObject.h"
#include "game/world/ObjectTypes.h"
#include "game/world/Properties.h"
#include "game/world/cFolder.h"
#include "tools/mapwriter/MapBuilder.h"

namespace Wexo::testing {

namespace {

constexpr std::uint16_t kHeldCategory = 0x8;
constexpr float kPointBox = 10;
constexpr float kObjectBox = 40;

// Updated every tick beside the hero and touched by it, but never solid for it.
void JoinUpdates(cInstance& object) {
  if (object.mProto != nullptr) object.mProto->mFlags |= kProtoCollides | kProtoUncelled | kProtoUnit;
  object.mState |= kStateAlive | kStateAwake;
  object.mCategory = kHeldCategory;
}

}  // namespace

bool FakeRopePoint::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  if (tag == kRopeRigidTag) {
    TransferFlagBit(read, text, stream, kRopeRigid, flags);
    return true;
  }
  if (tag == kRopeSwingingTag) {
    TransferFlagBit(read, text, stream, kRopeSwinging, flags);
    return true;
  }
  return cWayPoint::Transfer(tag, read, text, stream, type);
}

void FakeRopePoint::Init() {
  cWayPoint::Init();
  JoinUpdates(*this);
}

float FakeRopePoint::Slope() const {
  if ((flags & kRopeSwinging) != 0) return 1;
  const cFolder* folder = mParent != nullptr ? mParent->AsFolder() : nullptr;
  if (folder == nullptr || folder->mChildren.Count() == 0) return 0;
  const FPoint first = folder->mChildren[0]->GetCenter();
  const FPoint last = folder->mChildren[folder->mChildren.Count() - 1]->GetCenter();
  const float dx = last.mX - first.mX;
  return std::fabs(dx) > 0.01f ? (last.mY - first.mY) / dx : 0;
}

bool FakeTurningPad::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) {
  if (tag == kPadTurnRateTag) {
    std::uint16_t rate = 0;
    TransferU16(read, text, stream, rate);
    turnRate = rate;
    return true;
  }
  return cDynamic::Transfer(tag, read, text, stream, type);
}

void FakeTurningPad::Init() {
  cDynamic::Init();
  JoinUpdates(*this);
}

void FakeCannon::Init() {
  cDynamic::Init();
  JoinUpdates(*this);
}

HoldFakeMakers::HoldFakeMakers()
    : mRope(kTypeRopePoint, MakeObject<FakeRopePoint>),
      mPad(kTypeJumpad, MakeObject<FakeTurningPad>),
      mCannon(kTypeCannon, MakeObject<FakeCannon>) {}

int WriteChain(MapBuilder& map, const MapLayerBuilder& layer, const std::vector<FPoint>& centres,
               std::uint16_t flags) {
  MapObjectBuilder& folder = map.Object(map.Proto(kTypeFolder));
  folder.Layer(layer);
  const int folderIndex = folder.Index();
  MapProtoBuilder& proto = map.Proto(kTypeRopePoint);
  for (const FPoint& centre : centres) {
    MapObjectBuilder& point = map.Object(proto);
    point.Position(centre.mX, centre.mY)
        .Box(-kPointBox / 2, -kPointBox / 2, kPointBox, kPointBox)
        .Layer(layer)
        .Parent(map.ObjectAt(folderIndex));
    if ((flags & kRopeRigid) != 0) point.Prop(kRopeRigidTag, MapValue::Integer(MapKind::kFlag, 1));
    if ((flags & kRopeSwinging) != 0) point.Prop(kRopeSwingingTag, MapValue::Integer(MapKind::kFlag, 1));
  }
  return folderIndex;
}

int WriteTurningPad(MapBuilder& map, const MapLayerBuilder& layer, FPoint position, std::uint16_t turnRate,
                    float angle) {
  MapObjectBuilder& pad = map.Object(map.Proto(kTypeJumpad));
  pad.Position(position.mX, position.mY)
      .Box(-kObjectBox / 2, -kObjectBox / 2, kObjectBox, kObjectBox)
      .Angle(angle)
      .Layer(layer)
      .Prop(kPadTurnRateTag, MapValue::Integer(MapKind::kU16, turnRate));
  return pad.Index();
}

int WriteCannon(MapBuilder& map, const MapLayerBuilder& layer, FPoint position) {
  MapObjectBuilder& cannon = map.Object(map.Proto(kTypeCannon));
  cannon.Position(position.mX, position.mY).Box(-kObjectBox / 2, -kObjectBox / 2, kObjectBox, kObjectBox).Layer(layer);
  return cannon.Index();
}

}  // namespace Wexo::testing
