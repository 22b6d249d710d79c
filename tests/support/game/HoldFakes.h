#pragma once
// Test doubles of the objects that hold the hero (rope and ladder points, turning pads,
// cannons): the type's view and a log of what the hero asked of it, made by the factory for
// their type ids while a HoldFakeMakers lives. Map writers place them. Everything but the
// makers' scope is inline, so that the fuzz targets and benchmarks, which link no test
// support, share these doubles.

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/core/ObjectTypes.h"
#include "game/core/Properties.h"
#include "game/world/CreateObject.h"
#include "game/world/HeroViews.h"
#include "game/world/cDynamic.h"
#include "game/world/cFolder.h"
#include "game/world/cWayPoint.h"
#include "graphics/Point.h"
#include "tests/support/game/ScopedObjectMaker.h"
#include "tools/mapwriter/MapBuilder.h"

namespace Wexo::testing {

// Map tags of the points' flags (one bit each) and of a pad's turn rate.
inline constexpr std::int16_t kRopeRigidTag = 100;
inline constexpr std::int16_t kRopeSwingingTag = 101;
inline constexpr std::int16_t kPadTurnRateTag = 136;
// The written boxes' sides.
inline constexpr float kPointBox = 10;
inline constexpr float kObjectBox = 40;

// Updated every tick beside the hero and touched by it (category 8), but never solid for it.
inline void JoinHeroUpdates(cInstance& object) {
  if (object.mProto != nullptr) object.mProto->mFlags |= kProtoCollides | kProtoUncelled | kProtoUnit;
  object.mState |= kStateAlive | kStateAwake;
  object.mCategory = 0x8;
}

class FakeRopePoint : public cWayPoint, public RopePointView {
 public:
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override {
    if (tag == kRopeRigidTag || tag == kRopeSwingingTag) {
      TransferFlagBit(read, text, stream, tag == kRopeRigidTag ? kRopeRigid : kRopeSwinging, flags);
      return true;
    }
    return cWayPoint::Transfer(tag, read, text, stream, type);
  }
  void Init() override {
    cWayPoint::Init();
    JoinHeroUpdates(*this);
  }
  std::uint16_t RopeFlags() const override { return flags; }
  // 1 with flag 0x2; otherwise the line from the folder's first to its last centre, 0 when that
  // is narrower than 0.01.
  float Slope() const override {
    if ((flags & kRopeSwinging) != 0) return 1;
    const cFolder* folder = mParent != nullptr ? mParent->AsFolder() : nullptr;
    if (folder == nullptr || folder->mChildren.Count() == 0) return 0;
    const FPoint first = folder->mChildren[0]->GetCenter();
    const FPoint last = folder->mChildren[folder->mChildren.Count() - 1]->GetCenter();
    const float dx = last.mX - first.mX;
    return std::fabs(dx) > 0.01f ? (last.mY - first.mY) / dx : 0;
  }
  void SetHeld(bool on) override {
    held = on;
    ++heldCalls;
  }

  std::uint16_t flags = 0;
  bool held = false;
  int heldCalls = 0;
};

class FakeTurningPad : public cDynamic, public TurningPadView {
 public:
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override {
    if (tag != kPadTurnRateTag) return cDynamic::Transfer(tag, read, text, stream, type);
    std::uint16_t rate = 0;
    TransferU16(read, text, stream, rate);
    turnRate = rate;
    return true;
  }
  void Init() override {
    cDynamic::Init();
    JoinHeroUpdates(*this);
  }
  float TurnRate() const override { return turnRate; }
  void Launch(cInstance* hero) override { launchedBy.push_back(hero); }

  float turnRate = 0;
  std::vector<cInstance*> launchedBy;
};

class FakeCannon : public cDynamic, public CannonView {
 public:
  void Init() override {
    cDynamic::Init();
    JoinHeroUpdates(*this);
  }
  float BarrelAngle() const override { return barrel; }
  void AddAngularSpeed(float delta) override { speedChanges.push_back(delta); }
  void SetHeld(bool on) override { held = on; }
  void SetTargetAngle(float angle) override { target = angle; }
  void Fire() override { ++fires; }

  float barrel = 0;
  std::vector<float> speedChanges;
  bool held = false;
  float target = 0;
  int fires = 0;
};

// Makes the factory build the three fakes from now on; false when an id is not in its table.
inline bool RegisterHoldFakes() {
  return RegisterObjectMaker(kTypeRopePoint, MakeObject<FakeRopePoint>) &&
         RegisterObjectMaker(kTypeJumpad, MakeObject<FakeTurningPad>) &&
         RegisterObjectMaker(kTypeCannon, MakeObject<FakeCannon>);
}

// Makes the factory build the three fakes while it lives (tests only).
class HoldFakeMakers {
 public:
  HoldFakeMakers();

 private:
  ScopedObjectMaker mRope;
  ScopedObjectMaker mPad;
  ScopedObjectMaker mCannon;
};

// A folder of rope points with the flags, in the order given, each a 10 x 10 box centred on
// its point; answers the folder's object index. A turning pad (turn rate in hundredths of a
// degree per tick) or a cannon is a 40 x 40 box centred on its position.
inline int WriteChain(MapBuilder& map, const MapLayerBuilder& layer, const std::vector<FPoint>& centres,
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

inline int WriteTurningPad(MapBuilder& map, const MapLayerBuilder& layer, FPoint position,
                           std::uint16_t turnRate, float angle) {
  MapObjectBuilder& pad = map.Object(map.Proto(kTypeJumpad));
  pad.Position(position.mX, position.mY)
      .Box(-kObjectBox / 2, -kObjectBox / 2, kObjectBox, kObjectBox)
      .Angle(angle)
      .Layer(layer)
      .Prop(kPadTurnRateTag, MapValue::Integer(MapKind::kU16, turnRate));
  return pad.Index();
}

inline int WriteCannon(MapBuilder& map, const MapLayerBuilder& layer, FPoint position) {
  MapObjectBuilder& cannon = map.Object(map.Proto(kTypeCannon));
  cannon.Position(position.mX, position.mY).Box(-kObjectBox / 2, -kObjectBox / 2, kObjectBox, kObjectBox).Layer(layer);
  return cannon.Index();
}

}  // namespace Wexo::testing
