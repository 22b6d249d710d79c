#pragma once
// Test doubles of the objects that hold the hero (rope and ladder points, turning pads,
// cannons): the type's view and a log of what the hero asked of it, made by the factory for
// their type ids while a HoldFakeMakers lives. Map writers place them.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/world/HeroViews.h"
#include "game/world/cDynamic.h"
#include "game/world/cWayPoint.h"
#include "graphics/Point.h"
#include "tests/support/game/ScopedObjectMaker.h"

namespace Wexo {
class MapBuilder;
class MapLayerBuilder;
}  // namespace Wexo

namespace Wexo::testing {

// Map tags of the points' flags (one bit each) and of a pad's turn rate.
inline constexpr std::int16_t kRopeRigidTag = 100;
inline constexpr std::int16_t kRopeSwingingTag = 101;
inline constexpr std::int16_t kPadTurnRateTag = 136;

class FakeRopePoint : public cWayPoint, public RopePointView {
 public:
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // Touched by the hero (category 8), never stopping it.
  void Init() override;
  std::uint16_t RopeFlags() const override { return flags; }
  // 1 with flag 0x2; otherwise the line from the folder's first to its last centre, 0 when that
  // is narrower than 0.01.
  float Slope() const override;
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
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  float TurnRate() const override { return turnRate; }
  void Launch(cInstance* hero) override { launchedBy.push_back(hero); }

  float turnRate = 0;
  std::vector<cInstance*> launchedBy;
};

class FakeCannon : public cDynamic, public CannonView {
 public:
  void Init() override;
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

// Makes the factory build the three fakes while it lives.
class HoldFakeMakers {
 public:
  HoldFakeMakers();

 private:
  ScopedObjectMaker mRope;
  ScopedObjectMaker mPad;
  ScopedObjectMaker mCannon;
};

// A folder of rope points with the flags, in the order given, each a 10 x 10 box centred on
// its point; answers the folder's object index.
int WriteChain(MapBuilder& map, const MapLayerBuilder& layer, const std::vector<FPoint>& centres,
               std::uint16_t flags);
// A turning pad (turn rate in hundredths of a degree per tick) or a cannon, a 40 x 40 box
// centred on its position; answers the object index.
int WriteTurningPad(MapBuilder& map, const MapLayerBuilder& layer, FPoint position, std::uint16_t turnRate,
                    float angle);
int WriteCannon(MapBuilder& map, const MapLayerBuilder& layer, FPoint position);

}  // namespace Wexo::testing
