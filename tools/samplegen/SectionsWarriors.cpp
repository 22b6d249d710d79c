// The course's sections with warriors awake on the way: walkers and runners to land on or to
// jump over, throwers standing on ledges; and the scenery of effects and lights along the way.

#include <cmath>
#include <string>
#include <vector>

#include "game/core/ObjectTypes.h"
#include "tools/mapwriter/LevelGenerator.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/samplegen/LevelSections.h"
#include "tools/samplegen/SectionKit.h"

namespace samplegen {

namespace {

using namespace sections;

constexpr int kWarriorKinds = 9;
// A walker's beat: long enough that, turned away at one end, it walks on while the hero catches
// up with it and jumps.
constexpr float kBeat = 480;
// Where the hero waits for it to turn: out of its sight (a runner runs at a hero 200 px before
// it), from the near end of its beat.
constexpr float kWaitBack = 320;
// The throwers (the archer, the beaver) throw at a hero up to 300 px before them, edge to
// edge: awake on the way, the hero waits farther back, and sets off farther behind one.
constexpr int kArcher = 3;
constexpr int kBeaver = 5;
constexpr float kThrowerWaitBack = 440;
constexpr float kThrowerBeat = 900;
// How far past a walker's middle the hero comes down (its box is about 24 px wide, the hero's 22).
constexpr float kPastMiddle = 15;
// The power-ups that quiet warriors for ten seconds: frozen they are knocked out by a touch,
// asleep they are harmless.
constexpr int kFreezeCoin = 14;
constexpr int kSleepCoin = 15;
// The effects that stand on the ground.
constexpr std::int16_t kReeds = 204;
constexpr std::int16_t kFireBasket = 214;
constexpr std::int16_t kWaterfall = 205;
constexpr std::int16_t kBlinkLight = 210;
// The short beat of a warrior jumped over.
constexpr float kShortBeat = 60;


std::string Jump() { return " press jump " + std::to_string(kFullJumpMs); }

}  // namespace

void Course::PlaceWarrior(int kind, float x, float y, float patrol) {
  Kind("warrior", kind, kWarriorKinds);
  if (warrior_ == nullptr) {
    warrior_ = &map_.Proto(Wexo::kTypeWarrior).Flags(Wexo::kProtoCollides | Wexo::kProtoUncelled | Wexo::kProtoUnit);
  }
  map_.Object(*warrior_)
      .Position(x, y)
      .Box(-10, -40, 20, 40)
      .Layer(layer_)
      .Effect("kind", kind)
      .Effect("patrol_x", patrol);
}

void Course::AwakeWarrior(int kind) {
  // A thrower sees farther than a runner, and the hero setting off from farther back needs a
  // longer beat to catch up with it before it turns at the far end.
  const bool thrower = kind == kArcher || kind == kBeaver;
  const float waitBack = thrower ? kThrowerWaitBack : kWaitBack;
  const float beat = thrower ? kThrowerBeat : kBeat;
  Ground(waitBack + 120);
  const float x = x_;
  PlaceWarrior(kind, x, y_, beat);
  Comment("an awake warrior of kind " + std::to_string(kind) + " walking between x " + Number(x) + " and " +
          Number(x + beat));
  // Stop out of its sight, and set off once it turned away at the near end of its beat.
  Line("at x " + Number(x - waitBack) + " release right");
  Line("wait until warrior " + Number(waitBack + 40) + " away");
  Line("hold right");
  Line("at warrior " + Number(HeroReach::kStompDistance - kPastMiddle) + " away" + Jump());
  Line("wait until air");
  Line("wait until ground");
  waits_ += 3000;
  ++knockouts_;
  // The knock-out throws the hero high and some 400 px on; the walk's far end is behind it.
  Ground(beat + 500);
  landing_ = x + beat + HeroReach::kKnockOutThrow;
}

void Course::AvoidedWarrior(int kind) {
  Ground(300);
  const float x = x_;
  PlaceWarrior(kind, x, y_, kShortBeat);
  Comment("a warrior of kind " + std::to_string(kind) + " jumped over and left behind at x " + Number(x));
  Line("at x " + Number(x - 250) + Jump());
  Line(SecondPress());
  Line("wait until ground");
  ++avoided_;
  // However late the second press, the hero comes down well before the pit.
  constexpr float kRunOn = 430;
  static_assert(HeroReach::kDoubleJumpFarthest - 250 + 150 <= kRunOn);
  Ground(kRunOn);
  Gap(150);
}

void Course::ThrowerOnLedge(int kind, float height) {
  if (height + 30 > HeroReach::kJumpHeight - kMargin && error_.empty()) {
    error_ = "a thrower's ledge of " + Number(height) + " px is too high to come down on it";
  }
  Ground(300);
  // The jump from below comes down on the thrower's head this far from where it took off.
  const float rise = (height + 30) / HeroReach::kJumpHeight;
  const float reach = HeroReach::kJumpLength / 2 * (1 + std::sqrt(1 - rise)) - 10;
  const float takeOff = x_;
  const float x = takeOff + reach;
  // The ledge's face stands where the rising hero is already above it (some 100 px up 50 px
  // after the take-off).
  constexpr float kFace = 70;
  Ground(kFace);
  y_ -= height;
  Ground(reach - kFace);
  PlaceWarrior(kind, x, y_, 0);
  Comment("a thrower of kind " + std::to_string(kind) + " on a ledge at x " + Number(x));
  Line("at x " + Number(takeOff) + Jump());
  Line("wait until air");
  Line("wait until ground");
  ++knockouts_;
  Ground(700);
}

void Course::ThrowerBelowDrop(int kind, float height) {
  // The ground below the drop runs on clear of where any way off the edge comes down (Step):
  // the thrower walks its beat beyond, out of sight of a hero who lands, and is come down on
  // from behind as an awake warrior is.
  Step(-height, 0);
  AwakeWarrior(kind);
}

void Course::WarriorsUnderPowerUp(int coinKind, const std::vector<int>& kinds) {
  if (coinKind != kFreezeCoin && coinKind != kSleepCoin && error_.empty()) {
    error_ = "bonus kind " + std::to_string(coinKind) + " does not quiet warriors";
  }
  Run(200, 1, coinKind);
  Comment(std::string(coinKind == kFreezeCoin ? "frozen" : "sleeping") + " warriors while the power-up lasts");
  for (int kind : kinds) {
    Ground(250);
    PlaceWarrior(kind, x_, y_, kShortBeat);
    ++knockouts_;
    // A frozen warrior is knocked out by the touch of the hero running on; a sleeping one is
    // landed on.
    if (coinKind == kSleepCoin) {
      Line("at warrior " + Number(HeroReach::kStompDistance) + Jump());
      Line("wait until air");
      Line("wait until ground");
      Ground(640);
      landing_ = x_ - 640 + HeroReach::kKnockOutThrow;
    }
  }
  Ground(300);
}

void Course::Effect(std::int16_t type) {
  // A waterfall scrolls its streaks over its water.
  const char* picture = "fire_basket.tga";
  const char* second = nullptr;
  if (type == kReeds) picture = "reeds.tga";
  if (type == kWaterfall) {
    picture = "waterfall.tga";
    second = "waterfall_flow.tga";
  }
  if (type == kBlinkLight) picture = "lamps.tga";
  Wexo::MapProtoBuilder& proto = Proto(type).Image(std::string(kPictureFolder) + picture);
  if (second != nullptr) proto.Image2(std::string(kPictureFolder) + second);
  // Where each stands: a waterfall comes down to the ground, reeds lie on it, a blinking light
  // and a fire's smoke hang above the way.
  struct Box {
    float y, w, h;
  };
  Box box{-260, 256, 96};
  if (type == kWaterfall) box = {-360, 80, 360};
  if (type == kReeds) box = {-56, 64, 56};
  Wexo::SetSampleEffectProps(Place(proto, x_ + 20, y_ + box.y, box.w, box.h), type);
  if (type == kFireBasket) {
    // The basket's chains meet in a ring at its top's middle, right under the arm of a gallows
    // standing behind the way.
    const float ring = x_ + 20 + box.w / 2;
    const float top = y_ + box.y;
    const float post = x_ + 60;
    Post(post, top - 10);
    Place(Scenery("beam.tga"), post - 6, top - 10, ring + 14 - (post - 6), 10);
  }
  Ground(box.w + 60);
}

void Course::Lights() {
  Wexo::MapProtoBuilder& warm = map_.Proto(Wexo::kTypeOmni)
                              .Flags(Wexo::kProtoLight1 | Wexo::kProtoLight2 | Wexo::kProtoNoImage)
                              .ColorA({255, 220, 160, 32})
                              .ColorB({80, 60, 20});
  Wexo::MapProtoBuilder& cold = map_.Proto(Wexo::kTypeOmni)
                              .Flags(Wexo::kProtoLight1 | Wexo::kProtoNoImage)
                              .ColorA({160, 200, 255, 24})
                              .ColorB({20, 40, 80});
  Place(warm, x_, y_ - 260, 240, 240);
  Place(cold, x_ + 300, y_ - 240, 200, 200);
  Ground(500);
}

}  // namespace samplegen
