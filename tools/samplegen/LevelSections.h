#pragma once
// The pieces a designed sample level is built from, left to right. Each section places its
// ground, objects and coins through the map builder and appends its part of the way through as
// lines for the level runner's solution player (tools/levelrun/Solution.h), so that a level and
// its solution come from one place. Distances derive from what the hero can do (HeroReach),
// measured with the runner, with margins.

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "tools/levelrun/PersonTiming.h"

namespace Wexo {
class MapBuilder;
class MapLayerBuilder;
class MapObjectBuilder;
class MapProtoBuilder;
}  // namespace Wexo

namespace samplegen {

// The running hero, as measured with the level runner on a flat floor (pixels; the hero's x is
// the middle of its box, its y its feet).
struct HeroReach {
  // Speed with Right held, once up to speed (3 px a tick); in the air too.
  static constexpr float kRunSpeed = 300;
  // A single jump: how high the feet rise, and how far the hero lands from where it took off on
  // level ground (the key's length does not matter).
  static constexpr float kJumpHeight = 193;
  static constexpr float kJumpLength = 250;
  // The double jump. A second press counts only while the first jump still pushes (from
  // kDoubleOpenMs to kDoubleCloseMs after the first press), and how high and far it carries
  // depends on when in that time it comes: highest some 340 ms after the first press. A person
  // presses again anywhere in a person's span (PersonTiming.h); the courses ask no more than
  // the worst press in that span gives (the earliest): the top its feet reach, standing or
  // running (a step's top as well, taken off 115 px before its face), and how far on it comes
  // down at a run. The ways' exact play presses again kDoublePressMs after the first press, in
  // the span's middle. What the best press reaches bounds what no double jump may reach, and how
  // far the latest carries.
  static constexpr std::uint32_t kDoubleOpenMs = 120;
  static constexpr std::uint32_t kDoubleCloseMs = 510;
  static constexpr std::uint32_t kDoubleFromMs = Wexo::person::kSecondPressFromMs;
  static constexpr std::uint32_t kDoubleToMs = Wexo::person::kSecondPressToMs;
  static_assert(kDoubleFromMs >= kDoubleOpenMs && kDoubleToMs + 50 <= kDoubleCloseMs);
  static constexpr std::uint32_t kDoublePressMs = Wexo::person::kSecondPressMs;
  static constexpr float kDoubleJumpHeight = 253;
  static constexpr float kDoubleJumpLength = 324;
  static constexpr float kDoubleJumpTop = 318;
  static constexpr float kDoubleJumpFarthest = 437;
  // What a double jump clears keeps this much to the worst press's reach.
  static constexpr float kDoubleMargin = 20;
  // A take-off this far before a sleeping warrior comes down on it (235 to 270 px all do).
  static constexpr float kStompDistance = 252;
  // A knock-out throws the hero up and on: it comes down at most this far past the warrior.
  static constexpr float kKnockOutThrow = 470;
  // The hero appears for 1.5 s before it moves.
  static constexpr float kAppearMs = 1500;
  // A person's step after what it waits for (a landing, a catch, a pad's turn) comes up to this
  // late, and the running hero covers kReactionPx meanwhile.
  static constexpr float kReactionMs = Wexo::person::kReactionToMs;
  static constexpr float kReactionPx = kRunSpeed * kReactionMs / 1000;
  // Where a player cannot see the landing (below a drop, in the water under a bank), the hero
  // comes down with half a second of full run ahead before any pit or hazard: a player still
  // holding Right after the landing stops within it.
  static constexpr float kOpenRunPx = kRunSpeed * 500 / 1000;
};

class Course {
 public:
  // The ground starts at `left` at height `groundY`; the hero stands 100 px further right. The
  // level is `width` x `height` around (0, 0); a section that would pass the right end is an
  // error.
  Course(Wexo::MapBuilder& map, Wexo::MapLayerBuilder& layer, Wexo::MapProtoBuilder& folder, float width,
         float height, float groundY);

  // Flat ground with a row of coins (bonus kinds, 0 the small coin) along it.
  void Run(float length, int coins, int coinKind = 0);
  // A pit to jump: single jumps up to kJumpLength - margin, double jumps beyond.
  void Gap(float width);
  // The ground rises (jumped) or falls by `height` and runs on for `length`; below a drop, at
  // least until a jump at full run from its edge has come down and a player has reacted.
  void Step(float height, float length);
  // A slope rising (height > 0) or falling over `length`.
  void Slope(float height, float length);
  // A warrior of the kind on a short patrol: the hero lands on it. The kinds that sleep (1, 4, 7)
  // lie still until they are knocked out; the awake ones walk and run at the hero and need a
  // way through of their own.
  void Warrior(int kind);
  // A warrior of an awake kind (a thrower too) walking to and fro on the way. The hero waits out
  // of its sight until it turns away, runs after it and comes down on it from behind: a warrior
  // strikes at a hero coming down on the side it faces from afar, and at one on its back half.
  void AwakeWarrior(int kind);
  // A warrior of an awake kind on a short walk, jumped over with a double jump and left behind;
  // a pit follows, so that it cannot run after the hero.
  void AvoidedWarrior(int kind);
  // An archer standing on a ledge `height` above the way, facing the hero. It sees the hero only
  // once the hero rises to its height: the hero jumps from below, over its arrow (which flies
  // flat; a beaver's stone flies up and would meet the hero), and comes down on it. The course
  // goes on up on the ledge.
  void ThrowerOnLedge(int kind, float height);
  // A thrower below a drop `height` deep: it walks its beat on the lower ground beyond where
  // any way off the edge comes down, and the hero comes down on it from behind (AwakeWarrior).
  void ThrowerBelowDrop(int kind, float height);
  // The freeze or the sleep power-up (its bonus kind) on the way, and behind it awake warriors
  // of the kinds, a few steps apart: frozen, the hero runs into them; asleep, it lands on them.
  void WarriorsUnderPowerUp(int coinKind, const std::vector<int>& kinds);
  // An effect object (bending reeds, a waterfall, a blinking light, a fire source) behind the way
  // above the ground, and two lights over it.
  void Effect(std::int16_t type);
  // Two round lights, warm and cold, over 500 px of ground ahead.
  void Lights();
  // Where the hero restarts after a lost life, with a run-up of open ground after it
  // (kRestartRunUp). One less than a short run after the last is that one; more than 40 s of the
  // way between two (or the start or the gate and the nearest) is an error.
  void Checkpoint();
  // A tutorial sign showing the page (a name of kTutorialPages) to the hero passing it.
  void Sign(const char* page);
  // Spikes of the kind, or a trap of the kind, on the ground: jumped.
  void Spikes(int kind);
  void Trap(int kind);
  // A pit crossed on falling plates, or on a bridge of breaking pieces.
  void FallingPlates(int count);
  void BreakingBridge(int pieces);
  // A jump pad of the kind before a ledge higher than any jump; the course goes on up there.
  void JumpPad(int kind, float ledgeHeight);
  // A pit `width` wide crossed on an elevator: straight across, or on way points down into the
  // pit and up again.
  void Elevator(bool onPath, float width);
  // A pit too wide for a double jump, crossed on a swinging rope.
  void Rope(float width);
  // A ledge `height` high, climbed on a ladder hanging down its face.
  void Ladder(float height);
  // A pool `width` wide with its floor `depth` below the water line, swum across. The level's
  // water lies below the line and the ground runs above it. A water mirror or border
  // (`surfaceEffect`, 0 for none) lies along its surface from wall to wall.
  void Pool(float width, float depth, std::int16_t surfaceEffect = 0);
  // The water sections (SectionsWater.cpp), for levels whose water lies below the line. Each
  // is a basin the hero falls into at its near edge and leaves at the far one, jumping from the
  // surface.
  // A swim under a cliff no jump climbs: the water runs on under it, `width` long, with a
  // bubble source every `bubbleEvery` px along its floor where the hero takes air.
  void Dive(float width, float bubbleEvery);
  // A pool with a fish of the kind (0-4) patrolling a band near the surface (the flying kinds
  // just above it): the hero dives under it.
  void FishPool(int kind, float width);
  // Columns of mines across a pool, each with one free lane, low and high in turn: the hero
  // swims through them without touching one.
  void Mines(int columns);
  // A stretch of land under a bird of the kind (0-3) on passes towards the hero: the hero waits
  // under an awning while the bird goes over (a bomb bird drops its bomb on the awning), then
  // runs on and jumps the gap beyond before the next pass.
  void Bird(int kind);
  // A cannon before a step: the hero gets in, fires a stone and jumps out onto the step. With a
  // page, a tutorial sign showing it stands just before the cannon.
  void Cannon(const char* page = nullptr);
  // A platform above the way, reached with a double jump, holding a secret trigger and a lucky
  // star (the level's `order`-th).
  void Secret(int order);
  // The gate with its flag; the course ends after it.
  void Gate();

  // What stands in the hero's way and ground that moves (SectionsObstacles.cpp).
  // A low ceiling over `length`: the hero slinks through under it.
  void Tunnel(float length);
  // Heavy presses over the way, `count` one after the other: the hero waits before each until
  // it rises and runs under it before it comes down again.
  void Presses(int count);
  // A boulder rolls at the hero, who jumps it as it comes.
  void Boulder();
  // A barrel on the way before a pit: the hero kicks it, it rolls into the pit, and the hero
  // jumps the pit after it.
  void Barrel();
  // A bonus box on the way, burst into coins by the hero running into it.
  void Box();
  // A trap of the kind hanging over the way drops its part every few seconds: the hero waits
  // until it has fallen and runs under.
  void TimedTrap(int kind);
  // A turning pad over a pit, with drifting clouds above: the hero jumps into it, rides it round
  // and jumps off when it points up and ahead, over the pit. With no width it stands over open
  // ground, for a player's first pad: any throw comes down safe.
  void TurningPad(float width);
  // How late or early (ms) a player of the level's track may jump (kTrackSlackMs): the way's
  // jumps keyed to a place take off in the middle of that window.
  void SetSlack(std::uint32_t ms) { slackPx_ = static_cast<float>(ms) * HeroReach::kRunSpeed / 1000; }
  // The layer behind the play where the water sections draw their water (else on the play's).
  void SetWaterLayer(Wexo::MapLayerBuilder& layer) { waterLayer_ = &layer; }
  // The layer behind the play (and the water) where the pits between the grounds show dark.
  void SetPitLayer(Wexo::MapLayerBuilder& layer) { pitLayer_ = &layer; }
  // The layer over the water and behind the play where the light playing in the water lies (else
  // on the play's).
  void SetLightLayer(Wexo::MapLayerBuilder& layer) { lightLayer_ = &layer; }

  // A comment line in the solution (a note for its reader).
  void Comment(const std::string& text) { steps_ += "# " + text + "\n"; }
  // Lines before the solution's steps, such as the budget.
  std::string Solution() const;
  float cursor() const { return x_; }
  // Where the ground after the gate ends (the course's own length), once Gate was placed.
  float gateEnd() const { return gateEnd_; }
  float ground() const { return y_; }
  const std::string& error() const { return error_; }
  // Milliseconds a player who knows the way needs, by the distances and waits of the sections.
  std::uint32_t PlayMs() const;

 private:
  struct Span {
    float x1, x2, y1, y2;
  };
  void Ground(float length);
  void Extend(float length, float endY);
  void EdgeWalls(float x, float y, float w);
  // A pad's back in its folder `group`, under the pad at (x, y).
  void PadBack(float x, float y, Wexo::MapObjectBuilder& group);
  // A turning pad's back under the pad at (x, y), with the way it throws drawn out from its face.
  void TurningPadBack(float x, float y, Wexo::MapObjectBuilder& group);
  void Kind(const char* family, int kind, int count);
  // A hazard of the family's kind (`type`, its picture `w` x `h`) on the ground, jumped from half
  // a jump's length before it.
  void JumpedHazard(const char* family, int kind, int kinds, std::int16_t type, const char* picture, float w,
                    float h);
  void PlaceWarrior(int kind, float x, float y, float patrol);
  // A tutorial sign showing the page standing at x on the ground.
  void SignAt(float x, const char* page);
  void Line(const std::string& text);
  // A double jump's lines: the first press where `at` holds, the second keyed to the time
  // since it (a sloppy player draws it from a person's span); a comment names `what` it clears ("up H px", "over W px from T px before
  // it") for the checks that hold the courses to the hero's measured reach.
  void DoubleJump(const std::string& at, const std::string& what);
  // The line of a double jump's second press.
  static std::string SecondPress();
  void Expect(const std::string& text);
  // Runs the ground on until a take-off `before` px before the cursor, pressed as early as a
  // player's slack allows, comes after the hero landed from the last jump or throw: a jump
  // pressed in the air never comes.
  void RoomToLand(float before);
  void Check(float right);
  void Finish();
  Wexo::MapObjectBuilder& Place(Wexo::MapProtoBuilder& proto, float x, float y, float w, float h);
  Wexo::MapObjectBuilder& Centred(Wexo::MapProtoBuilder& proto, float x, float y, float w, float h);
  void Coin(float x, float y, int kind, int order = -1);
  Wexo::MapProtoBuilder& Proto(std::int16_t type);
  // A type's prototype drawn with a picture of the levels' pictures: one for each picture, so
  // that members of one type may look unlike where they stand.
  Wexo::MapProtoBuilder& Proto(std::int16_t type, const std::string& picture);
  // A basin `width` wide with its floor `depth` below the water line, after a short run: its
  // near edge. The ground is back at its height past it. Between the offsets coverX1 and
  // coverX2 a cliff stands in the water down to `coverBottom`.
  float Basin(float width, float depth, float coverX1 = 0, float coverX2 = 0, float coverBottom = 0);
  // The way out of a basin: up from x on, out at the surface, onto the far bank.
  void ClimbOut(float x);
  // How far past the bank's edge (the cursor, at the bank's height) what harms in the water
  // may begin.
  float ClearOfWaterEntry() const;
  // Where a player most often falls (a rope, a pit only a double jump clears, falling plates, a
  // breaking bridge, a turning pad): a checkpoint right after it keeps what was won.
  void AfterHardPart();
  // The way since the last checkpoint (or the start) ends here: it may not be too long.
  void Stretch();
  // Behind the play, where the hero passes in front of what stands there.
  Wexo::MapLayerBuilder& BackLayer() { return pitLayer_ != nullptr ? *pitLayer_ : layer_; }
  // The water's body and surface, between the pits and the play.
  Wexo::MapLayerBuilder& WaterLayer() { return waterLayer_ != nullptr ? *waterLayer_ : layer_; }
  // The light over the water, between the water and the play: it lights the water and what shows
  // through it, never what stands in front (a cliff's earth over the water, the hero).
  Wexo::MapLayerBuilder& LightLayer() { return lightLayer_ != nullptr ? *lightLayer_ : layer_; }
  // A wooden post at x from `top` down to the ground it stands on (its foot at the cursor's
  // height), drawn behind the play.
  void Post(float x, float top);
  // A sign on the ground at x: the way goes down over the edge ahead onto ground below.
  void DropSign(float x);
  // A sign on a post standing on the ground at x, showing the picture (48 x 64, under
  // data/maps/pictures).
  void WaySign(float x, const char* picture);
  // A solid block of earth with grass on top (the ground's pictures), walled all round.
  // Its pictures may run on past its walls, to `drawnTo`.
  void Block(float x1, float y1, float x2, float y2, float drawnTo = -1e9f);
  // Scenery showing the picture (a file under data/maps/pictures), one prototype a picture.
  Wexo::MapProtoBuilder& Scenery(const std::string& picture);
  // The light playing in water, showing the picture (under data/maps/pictures), one prototype a
  // picture.
  Wexo::MapProtoBuilder& Caustic(const std::string& picture);
  // The water's body over x1..x2 from `top` (the line, y 0, with its surface) down to `bottom`,
  // seen through.
  void WaterBody(float x1, float x2, float top, float bottom);
  // The open space over water dug into the ground, from the banks' level `top` down under the
  // water's surface.
  void PoolOpening(float x1, float x2, float top);

  Wexo::MapBuilder& map_;
  Wexo::MapLayerBuilder& layer_;
  Wexo::MapProtoBuilder& folder_;
  float halfW_;
  float halfH_;
  float x_;
  float y_;
  std::vector<Span> spans_;
  std::vector<std::tuple<std::int16_t, std::string, Wexo::MapProtoBuilder*>> protos_;
  std::vector<std::pair<std::string, Wexo::MapProtoBuilder*>> sceneries_;
  std::vector<std::pair<std::string, Wexo::MapProtoBuilder*>> caustics_;
  Wexo::MapLayerBuilder* waterLayer_ = nullptr;
  Wexo::MapLayerBuilder* pitLayer_ = nullptr;
  Wexo::MapLayerBuilder* lightLayer_ = nullptr;
  Wexo::MapProtoBuilder* warrior_ = nullptr;
  Wexo::MapProtoBuilder* rope_ = nullptr;
  Wexo::MapProtoBuilder* ladder_ = nullptr;
  Wexo::MapProtoBuilder* ladderLook_ = nullptr;
  Wexo::MapProtoBuilder* turnBack_ = nullptr;
  std::string steps_;
  std::string expects_;
  std::string error_;
  float distance_ = 0;
  float gateEnd_ = 0;
  // The last ground's pictures run on to here, past its walls.
  float drawnEnd_ = -1e9f;
  // The slack as distance run.
  float slackPx_ = 0;
  // How far on the last jump keyed to a place may come down (its latest take-off's landing), or
  // the hero thrown by a knock-out: the next take-off keeps clear of it (RoomToLand).
  float landing_ = -1e9f;
  bool checkpoints_ = false;
  float lastCheckpointX_ = -1e9f;
  std::uint32_t lastCheckpointMs_ = 0;
  std::uint32_t waits_ = 0;
  int knockouts_ = 0;
  int avoided_ = 0;
  int secrets_ = 0;
  bool finished_ = false;
};

}  // namespace samplegen
