// The course's sections of what stands in the hero's way and of ground that moves: tunnels,
// presses, boulders, barrels, boxes and turning pads.

#include <cmath>
#include <string>

#include "game/core/ObjectTypes.h"
#include "tools/mapwriter/LevelGenerator.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/samplegen/Landscapes.h"
#include "tools/samplegen/LevelSections.h"
#include "tools/samplegen/SectionKit.h"

namespace samplegen {

namespace {

using Wexo::MapObjectBuilder;
using Wexo::MapProtoBuilder;
using namespace sections;



}  // namespace

// The ceiling is a block of earth whose underside stands 32 px above the ground: the standing
// hero (40 px) meets its face, the slinking one (26 px) passes under it.
void Course::Tunnel(float length) {
  if (length < 100 && error_.empty()) error_ = "a tunnel of " + Number(length) + " px is too short to slink through";
  constexpr float kClearance = 32;
  constexpr float kThickness = 160;
  Ground(200);
  const float x = x_;
  Check(x + length);
  const float bottom = y_ - kClearance;
  const float top = bottom - kThickness;
  map_.Wall(x, bottom, x, top, 1);
  map_.Wall(x, top, x + length, top, 1);
  map_.Wall(x + length, top, x + length, bottom, 1);
  map_.Wall(x + length, bottom, x, bottom, 1);
  MapProtoBuilder& rock = Scenery("ground.tga");
  for (float left = x; left < x + length; left += 128) {
    Place(rock, left, top, std::min(128.0f, x + length - left), kThickness);
  }
  for (float left = x + 60; left < x + length - 30; left += 120) Coin(left, y_ - 14, 0);
  Line("at x " + Number(x - 80) + " hold slink");
  Line("at x " + Number(x + length + 40) + " release slink");
  Expect("slink");
  Ground(length);
  // Creeping covers 75 px a second; the run's 300 are counted with the distance.
  waits_ += static_cast<std::uint32_t>(length * (1000.0f / 75 - 1000.0f / HeroReach::kRunSpeed));
  // The hero comes out creeping and slow, and a player lets go of the slink key only once it is
  // out: nothing waits on the strip after the exit.
  Ground(kTunnelExitStrip);
}

// A press is a block of iron over the way that waits up high, crashes down to the ground, holds
// there and rises slowly. The hero stops before it, starts as it rises and is past it before
// it comes down again.
void Course::Presses(int count) {
  constexpr float kW = 96;
  constexpr float kH = 64;
  constexpr float kTravel = static_cast<float>(kPressTravel);
  Ground(200);
  MapProtoBuilder& press = Proto(Wexo::kTypePress).Image(std::string(kPictureFolder) + "press.tga").Flags(kMoving);
  for (int i = 0; i < count; ++i) {
    Ground(260);
    const float x = x_ + kW / 2;
    // Up high its underside stands kTravel above the ground; down it rests on it.
    // The box holds the head and its shaft (Landscapes.h); the head's underside is the box's.
    const float shaft = static_cast<float>(kPressShaft);
    Centred(press, x, y_ - kTravel - (kH + shaft) / 2, kW, kH + shaft)
        .Effect("travel_y", kTravel)
        .Effect("wait_time", 1500 + 200 * i)
        .Effect("down_time", 200)
        .Effect("hold_time", 500)
        .Effect("back_time", 700)
        .Effect("start_offset", 300 * i);
    // The housing it drops from, on a girder up out of view.
    MapProtoBuilder& steel = Scenery("press_frame.tga");
    const float up = y_ - kTravel - kH;
    Place(steel, x - 64, up - 24, 128, 24);
    Place(steel, x - 12, up - 624, 24, 600);
    Line("at x " + Number(x - 260) + " release right");
    Line("wait until press 320");
    Line("hold right");
    waits_ += 1500;
    Ground(kW + 200);
  }
  Ground(100);
}

void Course::Boulder() {
  // A run-up, then the sign, seen before the boulder wakes: it wakes (and rolls, heard) some way
  // beyond the view's side, where a hero running at it hears it a second before it arrives.
  Ground(400);
  WaySign(x_, "boulder_sign.tga");
  Ground(300);
  const float stand = x_;
  Ground(700);
  MapProtoBuilder& boulder = Proto(Wexo::kTypeBoulder).Image(std::string(kObjectFolder) + "boulder.tga").Flags(kMoving);
  // It rolls at 2.5 px a tick: a hero running at it (3 px a tick, the view showing some 430 px
  // ahead of it) sees it whole for 0.75 s before it arrives, a person's reaction and a jump's
  // rise; rolling at 3 px a tick it would arrive a few hundredths sooner than that.
  Centred(boulder, x_, y_ - 20, 40, 40).Effect("push_x", -250).Effect("push_ms", 0).Effect("delay", 0);
  // The hero waits for it standing and jumps straight up as it comes, then runs on. The way's
  // cue (the boulder due within 47 px in 47 ticks: 164 px ahead) leaves a person's jump 150 to
  // 300 ms later 127 to 90 px ahead, and one half as slow again (225 to 450 ms) 108 to 52 px
  // ahead; the cue's own jump clears it too.
  Line("at x " + Number(stand) + " release right");
  Line("wait until boulder 47");
  Line("press jump " + std::to_string(kFullJumpMs));
  Line("wait until air");
  Line("wait until ground");
  Line("hold right");
  waits_ += 2000;
  Ground(400);
}

// The barrel lies before a pit: kicked, it rolls on and falls in, and the hero jumps the pit
// after it.
void Course::Barrel() {
  Ground(200);
  MapProtoBuilder& barrel = Proto(Wexo::kTypeBarrel).Image(std::string(kObjectFolder) + "barrel.tga").Flags(kMoving);
  Centred(barrel, x_, y_ - 16, 32, 32);
  Comment("a barrel at x " + Number(x_) + " kicked into the pit ahead");
  // The hero stops once it has kicked the barrel and watches it roll away.
  Line("at x " + Number(x_ - 30) + " release right");
  Line("wait 1500");
  Line("hold right");
  waits_ += 1500;
  Ground(400);
  Gap(200);
}

void Course::Box() {
  Ground(200);
  MapProtoBuilder& box = Proto(Wexo::kTypeBox).Image(std::string(kObjectFolder) + "box.tga").Flags(kMoving);
  Centred(box, x_, y_ - 16, 32, 32);
  // It throws the hero up as it bursts.
  Line("at x " + Number(x_ - 40) + " wait until air");
  Line("wait until ground");
  Ground(700);
}

// The pad turns 1 degree a tick; the hero jumps into it from the pit's near edge, rides it and
// jumps off with it turned ahead of straight up. A person jumps off 150-300 ms after seeing the
// pad at its angle, by when it has turned up to 30 degrees more towards straight up: the cue
// comes early enough that every throw in that span carries over the pit. Over open ground (no
// width) the pad is one to learn on: whichever way it throws, the hero comes down on the ground
// with nothing that harms within a throw's reach.
void Course::TurningPad(float width) {
  // Thrown off it at 325 to 340 degrees, the hero comes down well past the far edge.
  constexpr float kReach = 600;
  // Thrown off it any way at all, the hero comes down within this of the pad (measured in the
  // runner: a throw back lands some 520 px behind it, one flat ahead some 700 px on).
  constexpr float kAnyThrow = 760;
  if (width + 40 > kReach && error_.empty()) {
    error_ = "a pit of " + Number(width) + " px is wider than a turning pad throws the hero";
  }
  Ground(width > 0 ? 200 : kAnyThrow);
  const float edge = x_;
  Check(x_ + width);
  // The pad stands where a jump taken off 24 px and the track's slack before the edge tops out:
  // near the top of the arc the hero's height changes least with the take-off.
  const float x = edge - 24 - slackPx_ + HeroReach::kJumpLength / 2;
  const float y = y_ - HeroReach::kJumpHeight - 15;
  // The board takes the hero wherever its box meets it, jump held or not. The way takes off a
  // little before the jump that tops out at the pad, so that a person's presses early or late
  // about it meet the board on the way up or on the way down.
  constexpr float kPadLead = 15;
  const float takeOff = x - HeroReach::kJumpLength / 2 - kPadLead;
  MapProtoBuilder& pad = Proto(Wexo::kTypeJumpad).Flags(Wexo::kProtoUnit | Wexo::kProtoCollides);
  MapObjectBuilder& group = Place(folder_, x - 20, y - 20, 40, 40);
  map_.Object(pad).Position(x, y).Box(-20, -10, 40, 20).Layer(layer_).Parent(group)
      .Prop(70, Wexo::MapValue::Integer(Wexo::MapKind::kU8, 14))
      .Prop(69, Wexo::MapValue::Integer(Wexo::MapKind::kU16, 500))
      .Prop(103, Wexo::MapValue::Integer(Wexo::MapKind::kS16, -300))
      .Prop(136, Wexo::MapValue::Integer(Wexo::MapKind::kU16, 100));
  TurningPadBack(x, y, group);
  MapProtoBuilder& cloud = Proto(Wexo::kTypeCloud).Image(std::string(kObjectFolder) + "cloud.tga")
                               .Flags(Wexo::kProtoUnit | Wexo::kProtoUncelled);
  for (int i = 0; i < 2; ++i) {
    Wexo::SetSampleTerrainProps(Centred(cloud, edge + 260.0f * static_cast<float>(i), y_ - 330 - 40.0f * i, 128, 64),
                                Wexo::kTypeCloud);
  }
  Line("at x " + Number(takeOff) + " press jump " + std::to_string(kFullJumpMs));
  Line("wait until pad");
  // A press right after the catch does not throw (a double jump's second press, no aim).
  Line("wait " + std::to_string(Wexo::cHero::kPadCatchGraceMs + 50));
  Line("wait until padangle 310");
  Line("press jump " + std::to_string(kFullJumpMs));
  Line("wait until ground");
  // Up to a whole turn until the pad comes round to the cue.
  waits_ += 4000;
  Expect("pad");
  if (width <= 0) {
    Ground(x + kAnyThrow - x_);
    landing_ = x + kAnyThrow;
    return;
  }
  x_ += width;
  distance_ += width;
  Ground(300);
  AfterHardPart();
}

// A trap hanging on a stalk under a slab of rock over the way drops its part every few seconds.
// The hero waits before it until the part has fallen and burst, and runs under while it grows a
// new one. The stalk is drawn first, so that the rock and the pod cover its ends.
void Course::TimedTrap(int kind) {
  Kind("trap", kind, 8);
  Ground(300);
  const float x = x_ + 60;
  const float trapTop = y_ - 220;
  const float rockBottom = trapTop - kTrapStalkGap;
  Place(Scenery("trap_stalk.tga"), x - 8, rockBottom - kTrapStalkIntoRock, 16, kTrapStalkHeight);
  MapProtoBuilder& rock = Scenery("earth.tga");
  Place(rock, x - 60, rockBottom - 40, 120, 40);
  MapProtoBuilder& trap = Proto(Wexo::kTypeTrap, "trap.tga").Flags(kMoving);
  Centred(trap, x, trapTop + 20, 20, 40)
      .Effect("kind", kind)
      .Effect("trigger_time", 1200)
      .Effect("shake_time", 300)
      .Effect("shake_x", 3)
      .Effect("rearm_delay", 600)
      .Effect("grow_time", 400)
      .Effect("accel_y", 30);
  Line("at x " + Number(x - 200) + " release right");
  Line("wait until trap 260");
  Line("hold right");
  waits_ += 2000;
  Ground(400);
}

}  // namespace samplegen
