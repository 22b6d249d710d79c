#include "tools/samplegen/LevelSections.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/core/ObjectTypes.h"
#include "tools/mapwriter/LevelGenerator.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/samplegen/SampleData.h"
#include "tools/samplegen/SectionKit.h"

namespace samplegen {

namespace {

using Wexo::MapObjectBuilder;
using Wexo::MapProtoBuilder;
using namespace sections;

constexpr const char* kGroundPicture = "data\\maps\\pictures\\ground.tga";
constexpr const char* kEarthPicture = "data\\maps\\pictures\\earth.tga";
constexpr float kTile = 128;
// A dry pit's dark: the pit's picture as it shows at the opening, darkening to a sixteenth of
// that light this far down. Under a water pit's surface the water's own shade does the
// deepening, and the dark behind it stays even, the earth in shadow.
constexpr float kPitShadeDepth = 240;
constexpr Wexo::MapRgba kPitUnderWater{128, 128, 128, 255};
// How wide a bank's face shows cut down into a dry pit, on each side.
constexpr float kPitFaceWidth = 16;

Wexo::MapRgba PitShade(float depth) {
  const float t = std::clamp(depth / kPitShadeDepth, 0.0f, 1.0f);
  const auto light = static_cast<std::uint8_t>(std::lround(255 - (255 - 16) * t));
  return {light, light, light, 255};
}
constexpr float kSlopeTile = 16;
// Solid and dusty: the hero raises dust running on it.
constexpr std::uint8_t kGroundWall = 0x1 | 0x2;
// How far before an edge the hero takes off.
constexpr float kTakeOff = 24;
// The hero's box, and how far apart walls may stand for it to brace between them.
constexpr float kHeroHeight = 40;
constexpr float kBraceReach = 100;
// The longest level (ms of running) that needs no checkpoint, and the most of the way that may
// lie between two checkpoints (or the start or the gate and the nearest one).
constexpr std::uint32_t kLongestWithoutCheckpointMs = 20000;
constexpr std::uint32_t kMostBetweenCheckpointsMs = 40000;
// A checkpoint asked for less than this after the last one is that one.
constexpr float kCheckpointRoom = 400;
// How far before a cannon its sign stands: a hero in the cannon is well inside the distance at
// which a sign keeps its tip up (cTutorial::kKeepMargin from the sign's box to the hero's).
constexpr float kCannonSignBefore = 100;
// The falling plates' width (their picture's), and how far a landing or a take-off keeps from
// a plate's ends.
constexpr float kPlateWidth = 320;
constexpr float kPlateRoom = 20;
// The plain jump pads' throw: its impulse in hundredths of a pixel a tick, how long it pushes,
// and how high that takes the hero (by the hero's damping and gravity).
constexpr std::int16_t kTagPadKind = 70;
constexpr std::int16_t kTagPadLaunchMs = 69;
constexpr std::int16_t kTagPadImpulseY = 103;
constexpr std::int16_t kTagPadBallImpulseY = 68;
// The kinds of ball pad.
constexpr int kBallPadIce = 10;
constexpr int kBallPadSand = 13;
// The ledge a ball pad is come down on from, and how far past its middle the hero meets it.
constexpr float kBallLedge = 60;
constexpr float kBallPastMiddle = 15;
constexpr std::int16_t kTagTutorialPage = 97;
// How wide a pit a rope carries the hero over: the jump to it and the one from it.
constexpr float kRopeReach = 460;
constexpr int kPadImpulse = 300;
constexpr int kPadLaunchMs = 500;
constexpr float kPadThrowHeight = 480;
// The floor of the water standing in a pit of a water level, below the water's line: as deep
// as the deepest pool's.
constexpr float kWaterPitFloor = 240;

// The kinds whose data files the generator writes.
constexpr int kSpikeKinds = 3;
constexpr int kTrapKinds = 8;


}  // namespace

Course::Course(Wexo::MapBuilder& map, Wexo::MapLayerBuilder& layer, Wexo::MapProtoBuilder& folder, float width,
               float height, float groundY)
    : map_(map), layer_(layer), folder_(folder), halfW_(width / 2), halfH_(height / 2), x_(-width / 2), y_(groundY) {
  Line("hold right");
}

MapProtoBuilder& Course::Proto(std::int16_t type) { return Proto(type, ""); }

MapProtoBuilder& Course::Proto(std::int16_t type, const std::string& picture) {
  for (auto& [t, name, proto] : protos_) {
    if (t == type && name == picture) return *proto;
  }
  MapProtoBuilder* proto = &map_.Proto(type);
  if (!picture.empty()) proto->Image(std::string(kPictureFolder) + picture);
  protos_.emplace_back(type, picture, proto);
  return *proto;
}

MapProtoBuilder& Course::Scenery(const std::string& picture) {
  for (auto& [name, proto] : sceneries_) {
    if (name == picture) return *proto;
  }
  MapProtoBuilder* proto = &map_.Proto(Wexo::kTypeScenery).Image("data\\maps\\pictures\\" + picture);
  sceneries_.emplace_back(picture, proto);
  return *proto;
}

MapObjectBuilder& Course::Place(MapProtoBuilder& proto, float x, float y, float w, float h) {
  return map_.Object(proto).Position(x, y).Box(0, 0, w, h).Layer(layer_);
}

MapObjectBuilder& Course::Centred(MapProtoBuilder& proto, float x, float y, float w, float h) {
  return map_.Object(proto).Position(x, y).Box(-w / 2, -h / 2, w, h).Layer(layer_);
}

// An object with edge segments owns the walls along its box's edges, marked as such (0x8), so
// that it feels the hero on them and switches them off and on with itself. Only the top is
// walled: side walls would stop the hero at the seams of the ground.
void Course::EdgeWalls(float x, float y, float w) { map_.Wall(x, y, x + w, y, 0x1 | 0x8); }

// The back is drawn turned about its own position by the pad's angle: it shares the pad's
// position and lies below it by its box, or it would keep below the pad whatever way the pad
// faced and show the board on the wrong side.
void Course::PadBack(float x, float y, MapObjectBuilder& group) {
  MapProtoBuilder& back = Proto(Wexo::kTypeJumpadBack).Image("data\\objects\\jumpad\\back.tga");
  map_.Object(back).Position(x, y).Box(-20, 0, 40, 20).Layer(layer_).Parent(group);
}

// A turning pad's back reaches out past the hero riding it, so it is drawn behind the play.
void Course::TurningPadBack(float x, float y, MapObjectBuilder& group) {
  if (turnBack_ == nullptr) {
    turnBack_ = &map_.Proto(Wexo::kTypeJumpadBack).Image("data\\objects\\jumpad\\turn_back.tga");
  }
  map_.Object(*turnBack_)
      .Position(x, y)
      .Box(-24, -kTurnBackAbove, 48, kTurnBackAbove + kTurnBackBelow)
      .Layer(BackLayer())
      .Parent(group);
}

void Course::Kind(const char* family, int kind, int count) {
  if ((kind < 0 || kind >= count) && error_.empty()) {
    error_ = std::string("no data file for ") + family + " kind " + std::to_string(kind);
  }
}

void Course::Line(const std::string& text) { steps_ += text + "\n"; }

void Course::DoubleJump(const std::string& at, const std::string& what) {
  const std::string press = " press jump " + std::to_string(kFullJumpMs);
  Comment("double jump " + what + ", pressed again " + std::to_string(HeroReach::kDoublePressMs) + " ms after");
  Line(at + press);
  Line(SecondPress());
}

std::string Course::SecondPress() {
  return "at jumped " + std::to_string(HeroReach::kDoublePressMs) + " press jump " + std::to_string(kFullJumpMs);
}
void Course::RoomToLand(float before) {
  const float clear = landing_ + kLandingRoom + before + slackPx_;
  if (x_ < clear) Ground(clear - x_);
  landing_ = -1e9f;
}

void Course::Expect(const std::string& text) {
  const std::string line = "expect " + text + "\n";
  if (expects_.find(line) == std::string::npos) expects_ += line;
}

void Course::Check(float right) {
  if (right > halfW_ - 20 && error_.empty()) {
    error_ = "the course runs to x " + Number(right) + ", past the level's right end at " + Number(halfW_ - 20);
  }
}

void Course::Extend(float length, float endY) {
  Check(x_ + length);
  if (!spans_.empty() && spans_.back().x2 == x_ && spans_.back().y1 == spans_.back().y2 &&
      spans_.back().y2 == y_ && endY == y_) {
    spans_.back().x2 += length;
  } else {
    spans_.push_back({x_, x_ + length, y_, endY});
  }
  x_ += length;
  y_ = endY;
  distance_ += length;
}

void Course::Ground(float length) { Extend(length, y_); }

void Course::Coin(float x, float y, int kind, int order) {
  MapObjectBuilder& coin = map_.Object(Proto(Wexo::kTypeStaticCoin).Flags(Wexo::kProtoUnit | Wexo::kProtoCollides))
                               .Position(x, y)
                               .Box(-8, -8, 16, 16)
                               .Layer(layer_)
                               .Effect("kind", kind);
  if (order >= 0) coin.Effect("order", order);
}

void Course::Run(float length, int coins, int coinKind) {
  const float start = x_;
  Ground(length);
  for (int i = 0; i < coins; ++i) {
    Coin(start + length * (static_cast<float>(i) + 0.5f) / static_cast<float>(coins), y_ - 30, coinKind);
  }
}

void Course::Gap(float width) {
  // The hero braces between walls up to 100 px apart: a narrower pit would hold it up in the
  // air as a tunnel does.
  if (width <= kBraceReach && error_.empty()) error_ = "a pit of " + Number(width) + " px reads as a tunnel";
  // Running down a slope, a player's jump comes late; at the top of one the hero, standing,
  // slides back down from the pit's edge: the pit waits on level ground.
  if (!spans_.empty() && spans_.back().x2 == x_ && spans_.back().y2 != spans_.back().y1 && error_.empty()) {
    error_ = "a pit at the end of a slope at x " + Number(x_);
  }
  // Single where the earliest take-off of the window still clears the pit by a landing's room.
  const bool single = width + kLandingRoom + 2 * slackPx_ <= HeroReach::kJumpLength - kTakeOff;
  // A double jump from the earliest take-off of the window, pressed again at the worst time
  // of a person's span, still lands its margin past the pit.
  const float before = kTakeOff + 2 * slackPx_;
  if (!single && before + width + HeroReach::kDoubleMargin > HeroReach::kDoubleJumpLength && error_.empty()) {
    error_ = "a gap of " + Number(width) + " px is wider than a double jump pressed again late or early clears";
  }
  if (spans_.empty() || spans_.back().x2 != x_) Ground(120);
  RoomToLand(kTakeOff + slackPx_);
  const float edge = x_;
  landing_ = single ? edge - kTakeOff + HeroReach::kJumpLength : -1e9f;
  const std::string takeOff = "at x " + Number(edge - kTakeOff - slackPx_);
  if (single) {
    Line(takeOff + " press jump " + std::to_string(kFullJumpMs));
  } else {
    DoubleJump(takeOff, "over " + Number(width) + " px from " + Number(before) + " px before it");
  }
  Check(x_ + width);
  x_ += width;
  distance_ += width;
  // Coins along the jump's arc.
  for (int i = 1; i <= 3; ++i) {
    const float t = static_cast<float>(i) / 4;
    Coin(edge + width * t, y_ - 60 - 80 * (1 - (2 * t - 1) * (2 * t - 1)), 0);
  }
  Ground(160);
  if (!single) AfterHardPart();
}

void Course::Step(float height, float length) {
  // Against a step as high as its box the hero's top corner meets the step's corner.
  if (std::fabs(height) == kHeroHeight && error_.empty()) {
    error_ = "a step of " + Number(height) + " px is as high as the hero";
  }
  if (height > 0) {
    const bool single = height + kMargin <= HeroReach::kJumpHeight;
    if (!single && height + HeroReach::kDoubleMargin > HeroReach::kDoubleJumpHeight && error_.empty()) {
      error_ = "a step of " + Number(height) + " px is higher than a double jump pressed again late or early";
    }
    const float before = 40 + (single ? height : 150) / 2;
    RoomToLand(before);
    const std::string takeOff = "at x " + Number(x_ - before);
    if (single) {
      Line(takeOff + " press jump " + std::to_string(kFullJumpMs));
    } else {
      DoubleJump(takeOff, "up " + Number(height) + " px");
    }
  }
  // Down a drop the hero falls for a while: what comes next waits until it stands again. A drop
  // whose foot the view does not show from its edge is signed there, so that it does not look
  // like a pit.
  if (height < 0) {
    Line("at x " + Number(x_ + 20) + " wait until ground");
    // A player who does not know the drop takes it as an edge and does not see the ground below
    // while falling: jumping at full run from right at it, even with a double jump, the hero
    // still comes down on the ground below with half a second of full run before what follows
    // (walking off or with a single jump, it comes down sooner).
    length = std::max(length, FarthestJumpOffReach(-height) + HeroReach::kOpenRunPx + kLandingRoom);
  }
  if (-height > kDropSeen) DropSign(x_ - 60);
  y_ -= height;
  Ground(length);
}

void Course::Slope(float height, float length) { Extend(length, y_ - height); }

void Course::Warrior(int kind) {
  Ground(140);
  const float x = x_ + 160;
  PlaceWarrior(kind, x, y_, 40);
  Comment("a warrior of kind " + std::to_string(kind) + " at x " + Number(x));
  Line("at warrior " + Number(HeroReach::kStompDistance) + " press jump " + std::to_string(kFullJumpMs));
  // The knock-out throws the hero high (about 580 px) and some 400 px on: room to land.
  Line("wait until air");
  Line("wait until ground");
  ++knockouts_;
  Ground(640);
  landing_ = x + HeroReach::kKnockOutThrow;
}

void Course::Sign(const char* page) {
  Ground(40);
  SignAt(x_, page);
  Ground(200);
}

void Course::SignAt(float x, const char* page) {
  map_.Object(Proto(Wexo::kTypeTutorialSign).Flags(kMoving))
      .Position(x, y_)
      .Box(-16, -64, 32, 64)
      .Layer(layer_)
      .Prop(kTagTutorialPage, Wexo::MapValue::Text(page));
}

void Course::Checkpoint() {
  if (x_ - lastCheckpointX_ < kCheckpointRoom) return;
  checkpoints_ = true;
  Stretch();
  Ground(60);
  lastCheckpointX_ = x_;
  // Touched by the hero, it becomes where the hero restarts. Its figure stands on its position
  // (the pole's foot on the frame's bottom row), so the figure and the restart are on the ground.
  MapProtoBuilder& checkpoint = Proto(Wexo::kTypeCheckpoint).Flags(Wexo::kProtoUnit | Wexo::kProtoCollides);
  map_.Object(checkpoint.Image("data\\maps\\pictures\\glass.tga"))
      .Position(x_, y_)
      .Box(-16, -48, 32, 48)
      .Layer(layer_);
  Ground(kRestartRunUp);
}

void Course::Spikes(int kind) { JumpedHazard("spike", kind, kSpikeKinds, Wexo::kTypeSpike, "spike.tga", 40, 20); }

void Course::Trap(int kind) { JumpedHazard("trap", kind, kTrapKinds, Wexo::kTypeTrap, "trap_ground.tga", 20, 40); }

void Course::JumpedHazard(const char* family, int kind, int kinds, std::int16_t type, const char* picture, float w,
                          float h) {
  Kind(family, kind, kinds);
  Ground(120);
  RoomToLand(HeroReach::kJumpLength / 2 - 60);
  const float x = x_ + 60;
  MapProtoBuilder& hazard = Proto(type, picture).Flags(kMoving);
  Wexo::SetSampleHazardProps(Centred(hazard, x, y_ - h / 2, w, h), type, kind);
  const float takeOff = x - HeroReach::kJumpLength / 2;
  Line("at x " + Number(takeOff) + " press jump " + std::to_string(kFullJumpMs));
  // A player may clear it with a double jump, taken off late and pressed again late: the ground
  // runs on past where that comes down, with half a second of run before the next hazard or pit.
  const float clear = takeOff + slackPx_ + HeroReach::kDoubleJumpFarthest + HeroReach::kOpenRunPx + kLandingRoom;
  Ground(std::max(220.0f, clear - x_));
}

// Plates and bridges feel the hero only when it lands on them (walking on keeps no contact).
void Course::FallingPlates(int count) {
  // Room to come down from a jump before the one that starts the crossing.
  Ground(300);
  MapProtoBuilder& plate = Proto(Wexo::kTypeFallPlate)
                               .Image(std::string(kObjectFolder) + "fall_plate.tga")
                               .Flags(kMoving | Wexo::kProtoEdgeSegments);
  // One plate a jump: the hero lands on each and leaps on before it falls. A player's jump
  // comes up to the slack s early or late, so it takes off anywhere in 2s around its mark; once
  // it has landed it jumps no sooner than its reaction r after, wherever the mark lies. The
  // marks stand a jump and r apart, so that a hero landing as far on as a late jump brings it
  // still reaches the next mark after its reaction and the errors never add up: landings keep
  // within s of r before a mark and take-offs within s of it, and the plate spans both. Both
  // are a slower player's, so that one who slips once more than most still finds the plate.
  const float slack = slackPx_ * kSlowerPlayer;
  const float reaction = HeroReach::kReactionPx * kSlowerPlayer;
  const float step = HeroReach::kJumpLength + reaction;
  if (reaction + 2 * slack + 2 * kPlateRoom > kPlateWidth && error_.empty()) {
    error_ = "a falling plate of " + Number(kPlateWidth) + " px is too narrow to land, react and jump on";
  }
  RoomToLand(kTakeOff + slack);
  const float edge = x_;
  const float takeOff = edge - kTakeOff - slack;
  Line("at x " + Number(takeOff) + " press jump " + std::to_string(kFullJumpMs));
  float mark = takeOff;
  for (int i = 0; i < count; ++i) {
    mark += step;
    const float centre = mark - reaction / 2;
    Wexo::SetSampleTerrainProps(Centred(plate, centre, y_ + 8, kPlateWidth, 16), Wexo::kTypeFallPlate);
    EdgeWalls(centre - kPlateWidth / 2, y_, kPlateWidth);
    Coin(centre, y_ - 30, 1);
    Line("wait until air");
    Line("wait until ground");
    Line("at x " + Number(mark) + " press jump " + std::to_string(kFullJumpMs));
  }
  // The far side begins where the earliest jump from the last plate comes down.
  const float far = mark - slack + HeroReach::kJumpLength - kLandingRoom;
  Check(far);
  distance_ += far - x_;
  x_ = far;
  Ground(200);
  landing_ = mark + slack + HeroReach::kJumpLength;
  AfterHardPart();
}

void Course::BreakingBridge(int pieces) {
  Ground(300);
  MapProtoBuilder& piece = Proto(Wexo::kTypeBreakingSurface)
                               .Image(kGroundPicture)
                               .Flags(Wexo::kProtoUnit | Wexo::kProtoCarried40 | Wexo::kProtoEdgeSegments);
  const float width = 64.0f * static_cast<float>(pieces);
  Check(x_ + width);
  MapObjectBuilder& group = Place(folder_, x_, y_, width, 32);
  for (int i = 0; i < pieces; ++i) {
    Place(piece, x_ + 64.0f * static_cast<float>(i), y_, 64, 32).Parent(group);
    EdgeWalls(x_ + 64.0f * static_cast<float>(i), y_, 64);
  }
  // A jump that comes down on the bridge's first piece cracks it all; the hero runs on across.
  Line("at x " + Number(x_ + 40 - HeroReach::kJumpLength) + " press jump " + std::to_string(kFullJumpMs));
  x_ += width;
  distance_ += width;
  Ground(160);
  AfterHardPart();
}

// A pad throws the hero that touches it with its impulse (hundredths of a pixel a tick, added
// at once) and pushes it on with the same for its launch time, fading out: with no launch time
// the hero gets the impulse alone, and a pad flush with the ground is never touched by a hero
// running over it. So the pad stands on the ground, where the running hero meets it, and throws
// it about 480 px high (a jump rises 193).
void Course::JumpPad(int kind, float ledgeHeight) {
  if (ledgeHeight + kMargin > kPadThrowHeight && error_.empty()) {
    error_ = "a ledge of " + Number(ledgeHeight) + " px is higher than a pad throws";
  }
  const bool ball = kind == kBallPadIce || kind == kBallPadSand;
  float x = 0;
  if (ball) {
    // A ball pad throws the hero away from its middle: the hero runs off a low ledge and comes
    // down on its top a little past the middle, to be thrown up and on, whatever its timing.
    Step(kBallLedge, 240);
    const float edge = x_;
    y_ += kBallLedge;
    x = edge + RunOffReach(kBallLedge - 20) - kBallPastMiddle;
    Line("wait until air");
    Ground(x - 30 - edge);
  } else {
    Ground(160);
    x = x_ + 30;
  }
  MapProtoBuilder& pad = Proto(Wexo::kTypeJumpad).Flags(Wexo::kProtoUnit | Wexo::kProtoCollides);
  MapObjectBuilder& group = Place(folder_, x - 20, y_ - 20, 40, 30);
  MapObjectBuilder& padObject = map_.Object(pad).Position(x, y_ - 10).Box(-20, -10, 40, 20).Layer(layer_).Parent(group);
  padObject
      .Prop(kTagPadKind, Wexo::MapValue::Integer(Wexo::MapKind::kU8, kind))
      .Prop(kTagPadLaunchMs, Wexo::MapValue::Integer(Wexo::MapKind::kU16, kPadLaunchMs))
      .Prop(kTagPadImpulseY, Wexo::MapValue::Integer(Wexo::MapKind::kS16, -kPadImpulse));
  PadBack(x, y_ - 10, group);
  if (ball) padObject.Prop(kTagPadBallImpulseY, Wexo::MapValue::Integer(Wexo::MapKind::kS16, -kPadImpulse));
  Line("wait until pad");
  Line("wait until ground");
  Expect("pad");
  Ground(200);
  y_ -= ledgeHeight;
  Ground(500);
}

// The elevator waits at the pit's near edge, a little below the ground, so that the hero running
// off the edge lands on it (walking on keeps no contact), and starts with it. Straight, it runs
// across the pit; on way points it goes down into the pit and up the far side. Either way it
// stops level with the far bank and just short of its face, so that a player who stood still
// all the way walks off onto the bank, as the lift's tip says, before it goes back.
void Course::Elevator(bool onPath, float width) {
  constexpr float kW = 160;
  constexpr float kDrop = 40;
  constexpr float kBankGap = 4;
  constexpr int kTripMs = 3000;
  // It starts a little after the hero has come down on it, and waits at either end long enough
  // for a hero that stood still to walk off its whole length (a hero on a lift walks) after a
  // person's reaction.
  constexpr int kStartWaitMs = 1500;
  constexpr int kEndWaitMs = 3000;
  Ground(200);
  const float edge = x_;
  Check(x_ + width);
  MapProtoBuilder& elevator = Proto(Wexo::kTypeElevator).Image(std::string(kObjectFolder) + "elevator.tga").Flags(kMoving);
  const float startX = edge + kW / 2;
  const float endX = edge + width - kBankGap - kW / 2;
  const float y = y_ + kDrop + 8;
  const float endY = y_ + 8;
  if (!onPath) {
    Centred(elevator, startX, y, kW, 16)
        .Effect("offset_x", endX - startX)
        .Effect("offset_y", endY - y)
        .Effect("trip_time", kTripMs)
        .Effect("wait_for_hero", 1)
        .Effect("first_wait", kStartWaitMs)
        .Effect("end_wait", kEndWaitMs);
  } else {
    MapObjectBuilder& path = Place(folder_, edge, y - 8, width, 220);
    Centred(elevator, startX, y, kW, 16)
        .Parent(path)
        .Effect("use_path", 1)
        .Effect("trip_time", kTripMs)
        .Effect("wait_for_hero", 1)
        .Effect("first_wait", kStartWaitMs)
        .Effect("end_wait", kEndWaitMs);
    MapProtoBuilder& point = Proto(Wexo::kTypeWayPoint).Flags(Wexo::kProtoNoImage);
    // Over water the lift dips no deeper than keeps its rider out of it (the hero swims once the
    // middle of its box is below the line), or the ride ends in a swim.
    float dip = 160;
    if (waterLayer_ != nullptr) dip = std::min(dip, -y_ - kDrop + kHeroHeight / 2 - 10);
    const float points[][2] = {{startX, y}, {startX + (endX - startX) / 3, y + dip},
                               {startX + (endX - startX) * 2 / 3, y + dip}, {endX, endY}};
    for (const auto& p : points) Centred(point, p[0], p[1], 8, 8).Parent(path);
  }
  // Off the edge onto it, stand while it carries the hero over, and once it has come to the far
  // side, up onto it.
  Line("wait until elevator");
  Line("release right");
  Line("wait until arrived");
  Line("hold right");
  Line("press jump " + std::to_string(kFullJumpMs));
  Line("wait until ground");
  waits_ += kTripMs + 400;
  Expect("elevator");
  x_ += width;
  distance_ += width;
  Ground(200);
}

// A swinging rope hangs over a pit too wide for a double jump. The hero jumps at it, catches it
// as the jump comes down again, swings on with its speed and leaves it with a jump of its own
// from high above the pit, which lands on the far side.
void Course::Rope(float width) {
  if (width + kMargin > kRopeReach && error_.empty()) {
    error_ = "a pit of " + Number(width) + " px is wider than a rope carries the hero";
  }
  // A narrow pit on the run-up: the jump over it leaves the camera above the hero (it follows a
  // rising hero at 80 px and comes down after it slowly), so the view shows what hangs high over
  // the take-off, whatever the hero did before.
  Gap(120);
  Ground(200);
  const float edge = x_;
  Check(x_ + width);
  // The rope's anchor is in view while the hero stands at the take-off: with the hero's middle
  // 80 px below the view's, the view reaches 380 px above it, and the anchor hangs 320 px above
  // the ground. The hero meets the rope past the jump's top, well below the anchor, to swing far
  // enough; the rope's end hangs clear of a hero on the ground (by 20 px) and low enough that a
  // jump taken off a slow player's slack early, coming down before the rope, still meets it.
  const float x = edge - kTakeOff + HeroReach::kJumpLength * 0.8f;
  constexpr int kPoints = 13;
  constexpr float kStep = 20;
  constexpr float kAnchorHeight = 320;
  const float top = y_ - kAnchorHeight;
  if (rope_ == nullptr) {
    rope_ = &map_.Proto(Wexo::kTypeRopePoint).Image(std::string(kObjectFolder) + "rope.tga")
                 .Flags(Wexo::kProtoUnit | Wexo::kProtoUncelled | Wexo::kProtoCollides);
  }
  MapProtoBuilder& point = *rope_;
  Wexo::AddSampleChain(map_, layer_, Place(folder_, x - 10, top, 20, kStep * kPoints), point,
                       {x, top, 0, kStep, kPoints, Wexo::kSampleRopeSwinging});
  // It hangs from a gallows: a post on the near ground, clear of the take-off, with an arm out
  // over the pit to a hook above the rope's top.
  const float post = edge - kTakeOff - 60;
  Post(post, top - 16);
  Place(Scenery("beam.tga"), post - 6, top - 16, x + 14 - (post - 6), 10);
  Place(Scenery("hook.tga"), x - 6, top - 8, 12, 12);
  Line("at x " + Number(edge - kTakeOff) + " press jump " + std::to_string(kFullJumpMs));
  // It leaves on the forward swing, past the anchor, wherever on the rope it caught it.
  Line("wait until rope");
  Line("at x >= " + Number(x + 20) + " press jump " + std::to_string(kFullJumpMs));
  Line("wait until ground");
  waits_ += 300;
  Expect("rope");
  for (int i = 1; i <= 3; ++i) Coin(edge + width * static_cast<float>(i) / 4, y_ - 260, 0);
  x_ += width;
  distance_ += width;
  Ground(200);
  AfterHardPart();
}

// A ladder hangs down the face of a ledge no double jump reaches. The hero jumps at it and
// catches it falling along the face, climbs to its top and steps off onto the ledge: a side
// key with Up held pushes it off upwards.
void Course::Ladder(float height) {
  Ground(300);
  const float x = x_;
  constexpr float kStep = 24;
  const float top = y_ - height - 10;
  const int points = static_cast<int>((height - 40) / kStep) + 1;
  if (ladder_ == nullptr) {
    ladder_ = &map_.Proto(Wexo::kTypeRopePoint)
                   .Flags(Wexo::kProtoUnit | Wexo::kProtoUncelled | Wexo::kProtoCollides | Wexo::kProtoNoImage);
    ladderLook_ = &map_.Proto(Wexo::kTypeScenery).Image(std::string(kObjectFolder) + "ladder.tga");
  }
  // The points the hero holds are small and unseen; the ladder a player sees stands behind them
  // in rung-high stretches from just above the ledge down to the ground at its foot.
  const float lookTop = top - 12;
  const int stretches = static_cast<int>(std::ceil((y_ - lookTop) / kStep));
  const float stretch = (y_ - lookTop) / static_cast<float>(stretches);
  for (int i = 0; i < stretches; ++i) {
    Place(*ladderLook_, x - 13, lookTop + stretch * static_cast<float>(i), 24, stretch);
  }
  // A ladder is a rigid chain that hangs (both flags): a rigid chain alone is a taut one, held
  // along its width, which a chain straight down does not have.
  MapObjectBuilder& chain = Place(folder_, x - 10, top, 20, kStep * static_cast<float>(points));
  for (int i = 0; i < points; ++i) {
    map_.Object(*ladder_)
        .Position(x, top + kStep * static_cast<float>(i))
        .Box(-5, -5, 10, 10)
        .Layer(layer_)
        .Parent(chain)
        .Prop(Wexo::kSampleRopeRigid, Wexo::MapValue::Integer(Wexo::MapKind::kFlag, 1))
        .Prop(Wexo::kSampleRopeSwinging, Wexo::MapValue::Integer(Wexo::MapKind::kFlag, 1));
  }
  Line("at x " + Number(x - 120) + " press jump " + std::to_string(kFullJumpMs));
  Line("wait until ladder");
  Line("release right");
  Line("hold up");
  Line("wait until y <= " + Number(top + 50));
  Line("hold right");
  Line("wait until not ladder");
  Line("release up");
  Line("wait until ground");
  waits_ += static_cast<std::uint32_t>(height / 150 * 1000);
  Expect("ladder");
  // The ledge's face stands just right of the ladder, so that the hero stopped by it hangs on.
  Ground(12);
  y_ -= height;
  Ground(400);
}

// A pool: the ground drops below the water line (y 0, on a level whose water lies below it) and
// comes up again `width` on. The hero falls in, swims across with the oxygen running, and near
// the far side rises to the surface and jumps out.
void Course::Pool(float width, float depth, std::int16_t surfaceEffect) {
  if (y_ >= 0 && error_.empty()) error_ = "a pool needs ground above the water line";
  Ground(160);
  const float edge = x_;
  const float ground = y_;
  Check(x_ + width);
  // The water's body as the basins have it, and over it the plane of its surface.
  PoolOpening(edge, edge + width, ground);
  WaterBody(edge, edge + width, 0, depth);
  // The plane of its surface, and a mirror or border along it, lie with the water's body behind
  // the play (a hero swimming up to the surface is seen over them), from wall to wall (a strip
  // ending inside the water shows its hard ends there).
  const auto surface = [&](std::int16_t type, float height) {
    MapProtoBuilder& proto = Proto(type).Flags(kWaterEffect).Image(std::string(kPictureFolder) + "water_plane.tga");
    Wexo::SetSampleEffectProps(map_.Object(proto).Position(edge, kDrawnWaterLine).Box(0, 0, width, height).Layer(WaterLayer()),
                               type);
  };
  surface(Wexo::kTypeWaterPlane, depth - kDrawnWaterLine);
  if (surfaceEffect != 0) surface(surfaceEffect, 24);
  for (int i = 1; i <= 3; ++i) Coin(edge + width * static_cast<float>(i) / 4, depth / 2, 1);
  Line("wait until swim");
  Line("at x " + Number(edge + width - 140) + " hold jump until not swim");
  Line("wait until ground");
  Expect("swim");
  y_ = depth;
  Ground(width);
  // Swimming is about half as fast as running.
  waits_ += static_cast<std::uint32_t>(width / HeroReach::kRunSpeed * 1000);
  y_ = ground;
  Ground(240);
}

// A cannon on the way: the hero steps into it (Down while it stands in it), fires a stone from
// it over the step ahead and leaves it with a jump onto the step.
void Course::Cannon(const char* page) {
  Ground(200);
  const float x = x_ + 40;
  // Near enough that its tip is up from the approach until the hero has jumped out.
  if (page != nullptr) SignAt(x - kCannonSignBefore, page);
  // The barrel turns about the cannon's position: the stand's axle, 12 px under its top.
  map_.Object(Proto(Wexo::kTypeCannon).Flags(Wexo::kProtoUnit | Wexo::kProtoCollides | Wexo::kProtoUncelled)
                  .Image(std::string(kObjectFolder) + "cannon_stand.tga"))
      .Position(x, y_ - 28)
      .Box(-20, -12, 40, 40)
      .Layer(layer_);
  // Down is held from well before the cannon until the hero is in it: the hero gets in only
  // while its middle is over the cannon, and a player pressing late still finds it there.
  Line("at x >= " + Number(x - 60) + " hold down until cannon");
  Line("release right");
  Line("wait 300");
  Line("press slink 100");
  Line("wait 500");
  Line("hold right");
  Line("press jump " + std::to_string(kFullJumpMs));
  Line("wait until ground");
  waits_ += 1000;
  Expect("cannon");
  Ground(160);
  y_ -= 120;
  Ground(400);
}

void Course::Secret(int order) {
  Ground(200);
  const float height = HeroReach::kDoubleJumpHeight - HeroReach::kDoubleMargin;
  const float top = y_ - height;
  const float left = x_ + 20;
  const float right = left + 200;
  map_.Wall(left, top, right, top, 0);
  MapProtoBuilder& tile = Proto(Wexo::kTypeScenery).Image(kGroundPicture);
  Place(tile, left, top, 200, 24);
  MapObjectBuilder& group = Place(folder_, left, top - 80, 200, 80);
  Place(Proto(Wexo::kTypeSecretTrigger).Flags(Wexo::kProtoNoImage | Wexo::kProtoUnit), left + 80, top - 80, 40, 80)
      .Parent(group);
  Coin(left + 140, top - 24, 18, order);
  DoubleJump("at x " + Number(left - 100), "up " + Number(height) + " px");
  ++secrets_;
  Ground(400);
}

void Course::Stretch() {
  const std::uint32_t now = PlayMs();
  if (now - lastCheckpointMs_ > kMostBetweenCheckpointsMs && error_.empty()) {
    error_ = Number(static_cast<float>(now - lastCheckpointMs_) / 1000) + " s of the way before x " + Number(x_) +
             " with no checkpoint";
  }
  lastCheckpointMs_ = now;
}

void Course::AfterHardPart() { Checkpoint(); }

void Course::Post(float x, float top) {
  constexpr float kPostWidth = 12;
  map_.Object(Scenery("post.tga"))
      .Position(x - kPostWidth / 2, top)
      .Box(0, 0, kPostWidth, y_ - top)
      .Layer(BackLayer());
}

void Course::DropSign(float x) { WaySign(x, "drop_sign.tga"); }

void Course::WaySign(float x, const char* picture) {
  map_.Object(Scenery(picture))
      .Position(x - 24, y_ - 64)
      .Box(0, 0, 48, 64)
      .Layer(BackLayer());
}

void Course::Gate() {
  Ground(200);
  MapProtoBuilder& gate = Proto(Wexo::kTypeExitGate)
                              .Image("data\\maps\\pictures\\gate_face.tga")
                              .Flags(Wexo::kProtoUnit | Wexo::kProtoCollides);
  // The flag is raised on a pole beside the gate; the pole's picture is twice the flag wide,
  // the pole in its middle, where the flag's edge is fixed.
  MapProtoBuilder& flag = Proto(Wexo::kTypeGateFlag).Image(std::string(kPictureFolder) + "gate_pole.tga")
                              .Flags(Wexo::kProtoUnit);
  const float x = x_;
  const auto pole = static_cast<float>(kGatePoleHeight);
  MapObjectBuilder& exit = Place(folder_, x - 48, y_ - pole, 112, pole);
  Place(gate, x, y_ - 64, 64, 64).Parent(exit);
  Place(flag, x - 48, y_ - pole, 64, pole).Parent(exit);
  Line("wait until won");
  const float wallX = x + 64;
  const float wallTop = y_ - HeroReach::kDoubleJumpTop - 120;
  Ground(200);
  gateEnd_ = x_;
  Stretch();
  // A life lost on a long level does not send the player back to its start.
  if (!checkpoints_ && PlayMs() > kLongestWithoutCheckpointMs && error_.empty()) {
    error_ = "a level of " + Number(static_cast<float>(PlayMs()) / 1000) + " s of running has no checkpoint";
  }
  // The ground runs on to the level's end; the way ends at the gate.
  const float distance = distance_;
  if (halfW_ - 20 > x_) Ground(halfW_ - 20 - x_);
  distance_ = distance;
  // A cliff higher than any jump rises from the gate's back to the level's end: a hero that
  // hops over the gate comes down on it, and none runs on past the goal.
  // The view stops at the level's end, and the gate's shake moves it a few pixels on: the cliff
  // and the ground under it are drawn on a tile past that end, so that no sky or hills show
  // beside the cliff at the screen's right edge.
  drawnEnd_ = halfW_ + kTile;
  Block(wallX, wallTop, x_, y_, drawnEnd_);
  Finish();
}

void Course::Finish() {
  if (finished_) return;
  finished_ = true;
  MapProtoBuilder& grass = Proto(Wexo::kTypeScenery).Image(kGroundPicture);
  MapProtoBuilder* earth = nullptr;
  // A column of ground `w` wide at x: its grass from `top`, the earth under it to the level's
  // bottom.
  const auto column = [&](float x, float w, float top) {
    Place(grass, x, top, w, 64);
    if (earth == nullptr) earth = &map_.Proto(Wexo::kTypeScenery).Image(kEarthPicture);
    for (float y = top + 64; y < halfH_; y += kTile) Place(*earth, x, y, w, std::min(kTile, halfH_ - y));
  };
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    const Span& s = spans_[i];
    map_.Wall(s.x1, s.y1, s.x2, s.y2, kGroundWall);
    const bool leftOpen = i == 0 || spans_[i - 1].x2 != s.x1 || spans_[i - 1].y2 != s.y1;
    const bool rightOpen = i + 1 == spans_.size() || spans_[i + 1].x1 != s.x2 || spans_[i + 1].y1 != s.y2;
    if (leftOpen) map_.Wall(s.x1, halfH_, s.x1, s.y1, 1);
    if (rightOpen) map_.Wall(s.x2, s.y2, s.x2, halfH_, 1);
    // A slope's grass in narrow strips, so that it reads as the slope the hero runs on and
    // not as ledges to jump.
    const float tile = s.y1 == s.y2 ? kTile : kSlopeTile;
    const float drawnTo = i + 1 == spans_.size() ? std::max(s.x2, drawnEnd_) : s.x2;
    for (float x = s.x1; x < drawnTo; x += tile) {
      const float w = std::min(tile, drawnTo - x);
      const float t = (x + w / 2 - s.x1) / (s.x2 - s.x1);
      column(x, w, s.y1 + (s.y2 - s.y1) * t);
    }
    // The pit to the next ground shows dark from the lower of its edges' grass line down, so
    // that it reads as a hole and not as the landscape going on (a band of the landscape's hills
    // between that line and the dark reads as ground across the pit). On a water level the water
    // stands in every pit whose edges lie above its line: a hero falling in swims there, and a
    // player must see water, not a hole; its sides are the banks' ground, the space over the
    // water is open (PoolOpening), and its dark shows only under the water's surface. The water
    // has a floor as a pool's has, in view of a hero sinking onto it: one thrown down into it, or
    // sinking with no key held, stands there with its air running and swims up and out again,
    // and none sinks out of the level.
    // A dry pit must read as a hole at a glance, never as dark ground the hero may walk on: its
    // dark has no pattern of the earth's, it deepens from the opening down to black, and each
    // bank's face shows cut down into it, lit at the top.
    if (pitLayer_ != nullptr && i + 1 < spans_.size() && spans_[i + 1].x1 > s.x2) {
      MapProtoBuilder& pit = Scenery("pit.tga");
      const float x1 = s.x2;
      const float x2 = spans_[i + 1].x1;
      const float bank = std::max(s.y2, spans_[i + 1].y1);
      const bool water = waterLayer_ != nullptr && bank < 0;
      const float bottom = water ? kWaterPitFloor : halfH_;
      // A piece of the pit from `top` to `low`, shaded by how deep under the opening it lies; the
      // dark under water lies in the water's own shade, alike all the way down.
      const auto shaded = [&](MapObjectBuilder& piece, float top, float low) {
        const Wexo::MapRgba high = water ? kPitUnderWater : PitShade(top - bank);
        const Wexo::MapRgba deep = water ? kPitUnderWater : PitShade(low - bank);
        for (int corner = 0; corner < 4; ++corner) piece.Corner(corner, corner < 2 ? high : deep);
      };
      for (float x = x1; x < x2; x += kTile) {
        const float w = std::min(kTile, x2 - x);
        for (float y = water ? kDrawnWaterLine + 16 : bank; y < bottom; y += kTile) {
          const float h = std::min(kTile, bottom - y);
          shaded(map_.Object(pit).Position(x, y).Box(0, 0, w, h).Layer(*pitLayer_), y, y + h);
        }
      }
      if (!water) {
        MapProtoBuilder& nearFace = Scenery("pit_face_near.tga");
        MapProtoBuilder& farFace = Scenery("pit_face_far.tga");
        for (float y = bank; y < bottom; y += kTile) {
          const float h = std::min(kTile, bottom - y);
          shaded(map_.Object(nearFace).Position(x1, y).Box(0, 0, kPitFaceWidth, h).Layer(*pitLayer_), y, y + h);
          shaded(map_.Object(farFace).Position(x2 - kPitFaceWidth, y).Box(0, 0, kPitFaceWidth, h).Layer(*pitLayer_),
                 y, y + h);
        }
      }
      if (water) {
        PoolOpening(x1, x2, bank);
        WaterBody(x1, x2, 0, bottom);
        map_.Wall(x1, bottom, x2, bottom, kGroundWall);
        for (float x = x1; x < x2; x += kTile) column(x, std::min(kTile, x2 - x), bottom);
      }
    }
  }
  // Whatever falls out of the level loses a life.
  MapProtoBuilder& lose = Proto(Wexo::kTypeLoseTrigger).Flags(Wexo::kProtoUnit | Wexo::kProtoNoImage);
  Place(lose, -halfW_, halfH_ - 40, 2 * halfW_, 20);
}

std::uint32_t Course::PlayMs() const {
  return static_cast<std::uint32_t>(distance_ / HeroReach::kRunSpeed * 1000 + HeroReach::kAppearMs) + waits_;
}

std::string Course::Solution() const {
  std::string text = "budget " + std::to_string(PlayMs() * 3 / 2 + 5000) + "\n";
  text += expects_;
  if (knockouts_ > 0) text += "expect knockouts " + std::to_string(knockouts_) + "\n";
  if (avoided_ > 0) text += "expect avoided " + std::to_string(avoided_) + "\n";
  if (secrets_ > 0) text += "expect secrets " + std::to_string(secrets_) + "\n";
  return text + steps_;
}

}  // namespace samplegen
