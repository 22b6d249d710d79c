// Jump pads and their backs, rope and ladder chains, the cannon and the checkpoint.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/core/Angles.h"
#include "game/core/GameRandom.h"
#include "game/core/QuadDrawing.h"
#include "game/objects/cBullet.h"
#include "game/objects/cCannon.h"
#include "game/objects/cCheckpoint.h"
#include "game/objects/cCheckpointPreset.h"
#include "game/objects/cJumpad.h"
#include "game/objects/cJumpadBack.h"
#include "game/objects/cJumpadPreset.h"
#include "game/objects/cStair.h"
#include "game/world/cFolder.h"
#include "tests/game/objects/HoldablesTestKit.h"
#include "tests/game/world/WorldTestKit.h"

namespace Wexo {
namespace {

using wexo_holdables_test::HoldablesWorld;
using wexo_holdables_test::HoldSounds;
using wexo_holdables_test::kUnitFlags;

constexpr float kPi = 3.14159265f;

// The points of every quad drawn since the screen was made.
std::vector<FPoint> DrawnPoints(const wexo_world_test::RecordingScreen& screen) {
  // The corners of all quads go into one flat list in drawing order, so a caller can ask whether a
  // corner was drawn but not to which quad it belongs.
  std::vector<FPoint> points;
  for (const auto& quad : screen.image.quads) {
    for (const QuadVertex& v : quad) points.push_back({v.mX, v.mY});
  }
  return points;
}

// Matches within 0.01 px on each axis, because drawn corners come out of float sums and turns. A
// NaN coordinate fails the comparison and so never counts as found.
bool Contains(const std::vector<FPoint>& points, FPoint want) {
  return std::any_of(points.begin(), points.end(), [&](FPoint p) {
    return std::fabs(p.mX - want.mX) < 0.01f && std::fabs(p.mY - want.mY) < 0.01f;
  });
}

// --- Jump pads ----------------------------------------------------------------------------------

class Pads : public HoldablesWorld {
 protected:
  // The box is centred on the position, so turning the pad does not shift its centre. Impulses are
  // given in hundredths: 300 and -800 come out as 3 and -8 in the hero's push. The builder is
  // returned so that a test can add an angle or further effects.
  MapObjectBuilder& PlacePad(float x, float y, int kind) {
    return map.Object(map.Proto(kTypeJumpad).Flags(kUnitFlags))
        .Position(x, y)
        .Box(-20, -10, 40, 20)
        .Layer(layer)
        .Effect("kind", kind)
        .Effect("impulse_x", 300)
        .Effect("impulse_y", -800);
  }
};

TEST_F(Pads, KindsPickSharedPresetsAndKindsWithoutOneAreInert) {
  // Several kinds read the same file, so a later kind overwrites what an earlier one wrote. The
  // time of 100 + kind shows whose text survived: kinds 3, 6, 7 and 11 end up with 111, written
  // for kind 11.
  for (int kind = 0; kind < kJumpadKinds; ++kind) {
    PadIni({{"time", std::to_string(100 + kind)}}).Write(PadPath(kind));
  }
  float x = -300;
  // The place in this list is the pad's number in the checks below: pads 0 and 5 are the two of
  // kind 0, pad 6 is kind 14, and pads 7 and 8 are kinds 15 and 255, which have no preset.
  for (int kind : {0, 3, 6, 7, 11, 0, 14, 15, 255}) PlacePad(x += 60, -100, kind);
  Load();
  std::vector<cJumpad*> pads;
  // Nth returns null past the last pad, which is what ends the loop.
  for (int n = 0; Nth<cJumpad>(n) != nullptr; ++n) pads.push_back(Nth<cJumpad>(n));
  ASSERT_EQ(pads.size(), 9u);
  int presets = 0;
  for (cPreset* preset : context.mPresets) presets += dynamic_cast<cJumpadPreset*>(preset) != nullptr ? 1 : 0;
  // Kinds 0, 3, 6, 7, 11, 14: one preset each, the two kind-0 pads sharing theirs.
  EXPECT_EQ(presets, 6);
  EXPECT_EQ(pads[0]->mPreset, pads[5]->mPreset);
  const char* names[] = {"j_ground", "j_explode", "j_forest_explode", "j_ice_explode", "j_desert_explode"};
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(pads[i]->mPreset, nullptr) << i;
    EXPECT_EQ(pads[i]->mPreset->mName, names[i]);
  }
  // Four names read one file into four equal presets.
  for (int i = 2; i < 5; ++i) {
    // Presets are shared by name and not by file: these pads have equal contents but each has a
    // preset object of its own.
    EXPECT_NE(pads[i]->mPreset, pads[1]->mPreset);
    EXPECT_EQ(pads[i]->mPreset->mTime, pads[1]->mPreset->mTime);
  }
  EXPECT_EQ(pads[1]->mPreset->mTime, 111);  // the last kind written to explode.ini
  EXPECT_EQ(pads[6]->mPreset->mName, "j_desert_rotate");
  // Keys missing in a section come from "default".
  EXPECT_EQ(pads[0]->mPreset->mIdle.mFrames, 2);
  EXPECT_EQ(pads[0]->mPreset->mIdle.mTime, 10);
  EXPECT_EQ(pads[0]->mPreset->mActive.mTime, 20);
  EXPECT_STREQ(pads[0]->mPreset->mSound, "PAD");
  EXPECT_EQ(pads[0]->mCategory, cJumpad::kSolidCategory);

  // Drawing, launching and touching must all cope with a null preset. These pads have already
  // ended with the load's tick, yet they can still be reached and called here.
  for (cJumpad* inert : {pads[7], pads[8]}) {
    EXPECT_EQ(inert->mPreset, nullptr);
    EXPECT_EQ(inert->mCategory, 0);
    // A new recorder for each pad, so that the empty check speaks of this pad alone.
    wexo_world_test::RecordingScreen screen;
    inert->Draw();
    EXPECT_TRUE(screen.image.quads.empty());
    const FPoint before = hero->mVelocity;
    inert->Launch(hero);
    inert->OnTouch(hero);
    EXPECT_EQ(hero->mVelocity.mX, before.mX);
  }
  // Gone after their first update (the load's tick); the others stay.
  EXPECT_FALSE(pads[7]->IsAlive());
  EXPECT_FALSE(pads[8]->IsAlive());
  EXPECT_TRUE(pads[6]->IsAlive());
}

TEST_F(Pads, PlainPadsThrowAlongTheirAngleOnce) {
  PadIni().Write(PadPath(0));
  PlacePad(100, -100, 0);
  PlacePad(-100, -100, 0).Angle(90);
  PlacePad(200, -100, 0).Effect("turn_rate", 150).Angle(359);
  Load();
  struct Case {
    int pad;
    FPoint push;
  };
  // The push is the impulse turned by the pad's angle: x' = x cos a + y sin a and y' = y cos a - x
  // sin a. At 90 degrees (3, -8) becomes (-8, -3).
  for (const Case& c : {Case{0, {3, -8}}, Case{1, {-8, -3}}}) {
    SCOPED_TRACE(c.pad);
    cJumpad* pad = Nth<cJumpad>(c.pad);
    hero->mVelocity = {1, 1};
    // The result is dropped on purpose: the call clears the sounds recorded so far, so that the
    // check below sees just the one from this touch.
    NewSounds();
    pad->OnTouch(hero);
    // The speed gets the unturned impulse at both angles: (1, 1) + (3, -8) = (4, -7), even for the
    // pad at 90 degrees. The angle shows up in the push alone.
    EXPECT_FLOAT_EQ(hero->mVelocity.mX, 4);
    EXPECT_FLOAT_EQ(hero->mVelocity.mY, -7);
    EXPECT_NEAR(hero->mPushX, c.push.mX, 1e-5);
    EXPECT_NEAR(hero->mPushY, c.push.mY, 1e-5);
    EXPECT_EQ(hero->mPushTotal, 29u);  // 300 ms
    EXPECT_EQ(pad->mActive, 1);
    EXPECT_EQ(pad->mSquashTimer, 300);
    EXPECT_EQ(pad->mPlayer.mDesc, &pad->mPreset->mActive);
    EXPECT_EQ(NewSounds(), std::vector<int>{HoldSounds::kPad});
    // An active pad ignores touches until its animation has ended (two frames in 200 ms, the
    // end reached on the 21st step).
    hero->mVelocity = {0, 0};
    int ticks = 0;
    // The touch comes before the update in each pass, so the pass that rearms the pad has already
    // had its touch refused and the speed stays 0. The limit of 100 keeps a pad that never rearms
    // from hanging the test.
    while (pad->mActive != 0 && ticks < 100) {
      pad->OnTouch(hero);
      pad->Update();
      ++ticks;
    }
    EXPECT_EQ(ticks, 21);
    EXPECT_EQ(hero->mVelocity.mX, 0);
    EXPECT_EQ(pad->mPlayer.mDesc, &pad->mPreset->mIdle);
    // Once the idle animation is back the pad launches again, adding 3 to a speed of 0.
    pad->OnTouch(hero);
    EXPECT_FLOAT_EQ(hero->mVelocity.mX, 3);
  }

  // A hero who refuses the push leaves the pad as it was.
  cJumpad* pad = Nth<cJumpad>(0);
  // The last touch in the loop above left this pad active, and an active pad ignores touches
  // anyway. It has to be rearmed first, or the check would pass without the hero's refusal.
  pad->Reset();
  hero->mWinState = 1;
  NewSounds();
  pad->OnTouch(hero);
  EXPECT_EQ(pad->mActive, 0);
  EXPECT_EQ(pad->mSquashTimer, 0);
  EXPECT_TRUE(NewSounds().empty());
  // Must be put back before the turning pad is tried, since a hero who still refuses pushes would
  // make that check pass for the wrong reason.
  hero->mWinState = 0;

  // A turning pad turns 1.5 degrees a tick, wraps, and only launches when asked.
  cJumpad* turning = Nth<cJumpad>(2);
  EXPECT_EQ(turning->mCategory, cJumpad::kTurningCategory);
  EXPECT_EQ(AsTurningPad(turning), turning);
  EXPECT_EQ(AsTurningPad(pad), nullptr);
  // Set by hand because the load's tick has already turned the pad. From 359 one step of 1.5 gives
  // 360.5, which wraps to 0.5, and the next gives 2.
  turning->mAngle = 359;
  turning->Update();
  EXPECT_NEAR(turning->mAngle, 0.5f, 1e-4);
  turning->Update();
  EXPECT_NEAR(turning->mAngle, 2.0f, 1e-4);
  hero->mVelocity = {0, 0};
  turning->OnTouch(hero);
  EXPECT_EQ(hero->mVelocity.mX, 0);
  EXPECT_EQ(turning->mActive, 0);
}

TEST_F(Pads, WithoutAnimationThePadRearmsAtTheIdleWrapAndDestroyingPadsGo) {
  PadIni({{"animate", "0"}}).Write(PadPath(0));
  PadIni({{"destroy", "1"}, {"time", "50"}}).Write(PadPath(3));
  PlacePad(100, -100, 0);
  PlacePad(-100, -100, 3);
  Load();
  cJumpad* plain = Nth<cJumpad>(0);
  cJumpad* destroying = Nth<cJumpad>(1);
  // Three updates on top of the load's tick put the idle animation four steps in. A 100 ms loop
  // wraps on its 11th step, so seven are left after the touch. A touch that restarted the
  // animation would give eleven.
  for (int t = 0; t < 3; ++t) plain->Update();
  plain->OnTouch(hero);
  EXPECT_EQ(plain->mActive, 1);
  EXPECT_EQ(plain->mPlayer.mDesc, &plain->mPreset->mIdle);
  int ticks = 0;
  while (plain->mActive != 0 && ticks < 100) {
    plain->Update();
    ++ticks;
  }
  EXPECT_EQ(ticks, 7);  // the rest of the 100 ms idle loop

  destroying->OnTouch(hero);
  ticks = 0;
  while (destroying->IsAlive() && ticks < 100) {
    destroying->Update();
    // The pad is touched again after each update, which must neither restart its animation nor put
    // off its end.
    destroying->OnTouch(hero);
    ++ticks;
  }
  // The active animation ends on its 21st step, long after the 50 ms squash.
  EXPECT_EQ(ticks, 21);
  // The pad goes while still active; it does not rearm first.
  EXPECT_EQ(destroying->mActive, 1);
}

TEST_F(Pads, SpherePadsThrowAwayFromTheirCentreAndSquashFromBelow) {
  PadIni({{"sphere", "1"}})
      .Section("deform").Key("period", "200").Key("delta", "0.5")
      .Write(PadPath(10));
  // The hero's centre is (0, -20): a pad below it, one to its left, one above it.
  for (FPoint p : {FPoint{0, 200}, FPoint{-220, -20}, FPoint{0, -240}}) {
    map.Object(map.Proto(kTypeJumpad).Flags(kUnitFlags))
        .Position(p.mX, p.mY).Box(-20, -20, 40, 40).Layer(layer)
        .Effect("kind", 10).Effect("impulse_x", 300).Effect("impulse_y", -800)
        .Effect("sphere_impulse_x", 100).Effect("sphere_impulse_y", -1000);
  }
  Load();
  struct Case {
    int pad;
    float h;
  };
  // h is the angle of the throw, 0 being straight up. For the pad on the left h is -pi / 2, so cos
  // is 0 and sin is -1: the sphere impulse (1, -10) gives the speed (10, 1) and the plain impulse
  // (3, -8) gives the push (8, 3), both to the right, away from the pad.
  for (const Case& c : {Case{0, 0}, Case{1, -kPi / 2}}) {
    SCOPED_TRACE(c.pad);
    cJumpad* pad = Nth<cJumpad>(c.pad);
    hero->mVelocity = {0, 0};
    // Launch is called directly, so the result depends on where the two centres lie and not on any
    // touch test.
    pad->Launch(hero);
    const float cs = std::cos(c.h);
    const float sn = std::sin(c.h);
    EXPECT_NEAR(hero->mVelocity.mX, 1 * cs - 10 * sn, 1e-4);
    EXPECT_NEAR(hero->mVelocity.mY, -10 * cs - 1 * sn, 1e-4);
    EXPECT_NEAR(hero->mPushX, 3 * cs - 8 * sn, 1e-4);
    EXPECT_NEAR(hero->mPushY, -8 * cs - 3 * sn, 1e-4);
    // The weights split the squash between the axes by the direction of the throw: all of it
    // vertical for the pad below, (0, 1), and all of it horizontal for the pad on the left, (1,
    // 0).
    EXPECT_NEAR(pad->mDeformWeights.mX, std::fabs(sn), 1e-5);
    EXPECT_NEAR(pad->mDeformWeights.mY, std::fabs(cs), 1e-5);
  }
  // A pad above the hero is hit from below. It starts its squash but gives no throw and no sound,
  // and it does not become active.
  cJumpad* above = Nth<cJumpad>(2);
  hero->mVelocity = {0, 0};
  NewSounds();
  above->Launch(hero);
  EXPECT_EQ(hero->mVelocity.mY, 0);
  EXPECT_EQ(above->mActive, 0);
  EXPECT_EQ(above->mSquashTimer, 300);
  EXPECT_TRUE(NewSounds().empty());
  above->Update();
  // A second hit while the squash runs must not start it over: the timer stays at the 290 left by
  // one 10 ms update and does not jump back to 300.
  above->Launch(hero);
  EXPECT_EQ(above->mSquashTimer, 290);
}

TEST_F(Pads, CornersSquashBobAndBreatheAndBacksFollow) {
  PadIni()
      .Section("offset").Key("period", "120").Key("delta", "6").Key("skew", "1")
      .Section("deform").Key("period", "200").Key("delta", "0.25")
      .Section("breath").Key("period", "400").Key("delta", "0.05")
      .Write(PadPath(0));
  // With a time of 0 the squash has no length. This pad covers the case where dividing by that
  // time has to be avoided, and its corners must stay at exactly 0.
  PadIni({{"time", "0"}}).Write(PadPath(4));
  MapObjectBuilder& folder = map.Object(map.Proto(kTypeFolder));
  folder.Layer(layer);
  PlacePad(300, -300, 0).Parent(folder);
  map.Object(map.Proto(cJumpadBack::kTypeId).Image("pad.tga")).Position(300, -310).Box(-20, -10, 40, 20).Angle(7).Layer(layer).Parent(folder);
  map.Object(map.Proto(cJumpadBack::kTypeId).Image("pad.tga")).Position(300, -310).Box(-20, -10, 40, 20).Angle(7).Layer(layer).Parent(folder);
  PlacePad(500, -300, 0).Angle(30);
  map.Object(map.Proto(kTypeJumpad).Flags(kUnitFlags | kProtoFlipX)).Position(600, -300).Box(-20, -10, 40, 20).Layer(layer).Effect("kind", 0);
  PlacePad(700, -300, 4);
  // A back alone in the layer.
  map.Object(map.Proto(cJumpadBack::kTypeId).Image("pad.tga")).Position(0, -400).Box(-20, -10, 40, 20).Angle(12).Layer(layer);
  // No tick runs in this load, unlike the plain Load(). The sums below rely on that, as the breath
  // phase has to be 10 after the first update.
  Load(0, 0, false);
  cJumpad* pad = Nth<cJumpad>(0);
  cJumpad* flipped = Nth<cJumpad>(2);
  cJumpad* still = Nth<cJumpad>(3);
  pad->OnTouch(hero);
  flipped->OnTouch(hero);
  still->OnTouch(hero);
  const float w = 40;
  const float h = 20;
  for (int tick = 1; tick <= 30; ++tick) {
    SCOPED_TRACE(tick);
    pad->Update();
    flipped->Update();
    still->Update();
    // The timer is lowered before it is used, so tick 1 works with 290 and tick 30 with 0, where
    // just the breath is left. At tick 20, d is 100 and fade 1/3: c = sin(90 degrees) * 5 / 3 =
    // 1.667, o = cos(150 degrees) * 6 / 3 = -1.732, and the breath is bx = -2, by = 0.
    const float d = static_cast<float>(300 - 10 * tick);
    const float fade = d / 300;
    const float c = d > 0 ? std::sin(kPi * d / 200) * 0.25f * h * fade : 0;
    const float o = d > 0 ? std::cos(kPi * d / 120) * 6 * fade : 0;
    const float turn = 2 * kPi * static_cast<float>((10 * tick) % 400) / 400;
    const float bx = std::cos(turn) * w * 0.05f;
    const float by = std::sin(turn) * h * 0.05f;
    // Corners run top left, top right, bottom right, bottom left. The squash c lowers the top
    // pair. With the skew set, the bob o moves the left pair, or the right pair when the pad is
    // mirrored.
    const FPoint want[4] = {{bx, c + o + by}, {-bx, c + by}, {-bx, -by}, {bx, o - by}};
    const FPoint wantFlipped[4] = {{bx, c + by}, {-bx, c + o + by}, {-bx, o - by}, {bx, -by}};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(pad->mOffsets[k].mX, want[k].mX, 1e-4) << k;
      EXPECT_NEAR(pad->mOffsets[k].mY, want[k].mY, 1e-4) << k;
      EXPECT_NEAR(flipped->mOffsets[k].mY, wantFlipped[k].mY, 1e-4) << k;
      EXPECT_EQ(still->mOffsets[k].mX, 0);
      EXPECT_EQ(still->mOffsets[k].mY, 0);
    }
  }
  for (int n = 0; n < 2; ++n) {
    // The backs are not updated in this test. The pad's own updates have to carry its corners to
    // both of them, and the angle 7 they were placed with gives way to the pad's 0.
    cJumpadBack* back = Nth<cJumpadBack>(n);
    EXPECT_EQ(back->mAngle, pad->mAngle);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(back->mOffsets[k].mY, pad->mOffsets[k].mY);
  }
  // With no pad in a folder beside it, a back keeps the angle it was placed with and undeformed
  // corners.
  cJumpadBack* lone = Nth<cJumpadBack>(2);
  EXPECT_EQ(lone->mAngle, 12);
  EXPECT_EQ(lone->mOffsets[0].mY, 0);

  // Drawn corners: box corner + offset, turned about the position.
  wexo_world_test::RecordingScreen screen;
  cJumpad* turned = Nth<cJumpad>(1);
  turned->Update();
  turned->Draw();
  const std::vector<FPoint> drawn = DrawnPoints(screen);
  const float a = 30 * kPi / 180;
  // The offset is added in the pad's own frame, before the turn. Adding it after the turn would
  // deform a tilted pad along the world's axes.
  const FPoint corner{-20 + turned->mOffsets[0].mX, -10 + turned->mOffsets[0].mY};
  const FPoint world{500 + corner.mX * std::cos(a) + corner.mY * std::sin(a),
                     -300 + corner.mY * std::cos(a) - corner.mX * std::sin(a)};
  EXPECT_TRUE(Contains(drawn, gLevelDrawTransform.ToScreen(world, {1, 1})));
}

// The corners as the plain step-by-step sums give them: each corner starts at 0 and gains the
// squash, the bob and the breath in that order, only where that motion runs.
struct PadModel {
  // Milliseconds of squash left, going down by 10 a step.
  std::int32_t squash;
  // Milliseconds into the breath, kept within the period by the remainder. It has the sign of the
  // sum it came from.
  std::int32_t phase;
  // The order of the factors and of the additions is part of what is checked. Float sums and
  // products round differently when regrouped, so tidying an expression here can break the
  // comparison of bits even where the mathematics is the same.
  void Step(const cJumpadPreset& p, FPoint weights, bool flipX, float w, float h, FPoint (&o)[4]) {
    // Offsets are worked out afresh each step. Carrying them over would let the corners drift.
    for (FPoint& offset : o) offset = {};
    // Moves opposite sides by opposite amounts, so the centre stays put. Positive x brings left
    // and right together and positive y brings top and bottom together; negative values swell the
    // box.
    auto cross = [&o](float x, float y) {
      o[0] = {o[0].mX + x, o[0].mY + y};
      o[1] = {o[1].mX - x, o[1].mY + y};
      o[2] = {o[2].mX - x, o[2].mY - y};
      o[3] = {o[3].mX + x, o[3].mY - y};
    };
    if (squash > 0) {
      squash -= 10;
      // The step that brings the timer to 0 already shows no squash. The test of mTime guards the
      // division in fade.
      if (squash > 0 && p.mTime != 0) {
        const float d = static_cast<float>(squash);
        const float fade = d / static_cast<float>(p.mTime);
        if (p.mDeformPeriod != 0) {
          const float phaseAngle = kPiF * d / static_cast<float>(p.mDeformPeriod);
          if (p.mSphere != 0) {
            // The added half turn gives the vertical part the opposite sign, so the pad swells one
            // way while it shrinks the other. A plain minus sign would not do, as adding kPiF
            // rounds and the sine can differ in its last bits.
            cross(std::sin(phaseAngle) * weights.mX * w * p.mDeformDelta * fade,
                  std::sin(phaseAngle + kPiF) * weights.mY * h * p.mDeformDelta * fade);
          } else {
            const float c = std::sin(phaseAngle) * p.mDeformDelta * h * fade;
            o[0].mY += c;
            o[1].mY += c;
          }
        }
        if (p.mOffsetPeriod != 0) {
          const float b = std::cos(kPiF * d / static_cast<float>(p.mOffsetPeriod)) * p.mOffsetDelta * fade;
          for (int k = 0; k < 4; ++k) {
            const bool left = k == 0 || k == 3;
            // Without skew all four corners bob. With it, the left pair does, or the right pair
            // when flipX is set: left != flipX is true for exactly those two.
            if (p.mSkew == 0 || left != flipX) o[k].mY += b;
          }
        }
      }
    }
    if (p.mBreathPeriod != 0) {
      // The sum needs 64 bits: 2147483640 + 10 does not fit an int32, while here it gives
      // 2147483650 % 2147483647 = 3. The sign follows the phase and not the period, so -400 wraps
      // just as 400 does and -30 climbs through -20 and -10 to 0.
      phase = static_cast<std::int32_t>((static_cast<std::int64_t>(phase) + 10) % p.mBreathPeriod);
      const float turn = 2 * kPiF * static_cast<float>(phase) / static_cast<float>(p.mBreathPeriod);
      cross(std::cos(turn) * w * p.mBreathDelta, std::sin(turn) * h * p.mBreathDelta);
    }
  }
};

// Bit for bit, for every motion alone and together, the skew either way, periods of 0,
// negative and huge, a breath phase at the edge of the int range, and results of -0 and NaN.
TEST_F(Pads, CornerOffsetsEqualTheStepByStepSumsBitForBit) {
  struct Case {
    const char* name;
    std::uint8_t sphere;
    std::uint8_t skew;
    bool flipX;
    std::int32_t time;
    std::int32_t deformPeriod;
    float deformDelta;
    std::int32_t offsetPeriod;
    float offsetDelta;
    std::int32_t breathPeriod;
    float breathDelta;
    // The breath phase before the first update.
    std::int32_t phase;
    // Set by hand in place of the values a launch would work out from the hero's direction. They
    // matter for sphere pads alone.
    FPoint weights;
  };
  // An infinite delta times a weight of 0 is how the last case gets its NaN.
  const float inf = std::numeric_limits<float>::infinity();
  // A time of 300 runs out at step 30 of 60, so those cases cover both the squash and the rest
  // after it. A time of 1 << 30 keeps the timer running throughout with a fade close to 1.
  const Case cases[] = {
      {"all plain", 0, 0, false, 300, 200, 0.25f, 120, 6, 400, 0.05f, 0, {0, 0}},
      {"sphere", 1, 0, false, 300, 200, 0.25f, 120, 6, 400, 0.05f, 0, {0.6f, 0.8f}},
      {"skew", 0, 1, false, 300, 200, 0.25f, 120, 6, 400, 0.05f, 0, {0, 0}},
      {"skew mirrored", 0, 1, true, 300, 200, 0.25f, 120, 6, 400, 0.05f, 0, {0, 0}},
      {"squash alone", 0, 0, false, 1 << 30, 200, 0.25f, 0, 0, 0, 0, 0, {0, 0}},
      {"bob alone", 1, 0, false, 1 << 30, 0, 0, 120, -6, 0, 0, 0, {1, 1}},
      {"breath alone, negative", 0, 0, false, 0, 0, 0, 0, 0, -370, 0.05f, 5, {0, 0}},
      {"breath at the int edge", 0, 0, false, 0, 0, 0, 0, 0, 2147483647, 0.5f, 2147483640, {0, 0}},
      {"negative periods", 1, 1, false, 300, -200, 0.25f, -120, 6, -400, 0.05f, -30, {0.5f, 0.5f}},
      {"zero deltas", 1, 0, false, 300, 200, -0.0f, 120, 0, 400, 0, 0, {0, 0}},
      {"huge deltas", 0, 0, false, 300, 1, 3e38f, 1, 3e38f, 3, 3e38f, 0, {0, 0}},
      {"infinite", 1, 0, false, 300, 7, inf, 9, -inf, 11, inf, 0, {1, 0}},
  };
  context.NewLevel();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    auto* preset = new cJumpadPreset();
    // Each case takes the preset name of the kind equal to its index, so Init finds this preset in
    // the context and reads no file. There must be at least as many kinds with a preset as there
    // are cases.
    preset->mName = kJumpadKindTable[i].mPreset;
    preset->mSphere = c.sphere;
    preset->mSkew = c.skew;
    preset->mTime = c.time;
    preset->mDeformPeriod = c.deformPeriod;
    preset->mDeformDelta = c.deformDelta;
    preset->mOffsetPeriod = c.offsetPeriod;
    preset->mOffsetDelta = c.offsetDelta;
    preset->mBreathPeriod = c.breathPeriod;
    preset->mBreathDelta = c.breathDelta;
    context.mPresets.Push(preset);
    cProto proto{kTypeJumpad};
    proto.mFlags = c.flipX ? kProtoFlipX : 0;
    cJumpad pad;
    pad.Setup(context.mLevel, &proto);
    pad.mKind = static_cast<std::uint8_t>(i);
    pad.mBoxW = 40;
    pad.mBoxH = 20;
    pad.Init();
    // Everything after this rests on the pad using the preset made here, so the test stops if it
    // found another.
    ASSERT_EQ(pad.mPreset, preset);
    // The timer, phase and weights are written after Init and without a launch, so that a case can
    // start from values no touch would give.
    pad.mSquashTimer = c.time;
    pad.mBreathPhase = c.phase;
    pad.mDeformWeights = c.weights;
    PadModel model{c.time, c.phase};
    for (int tick = 1; tick <= 60; ++tick) {
      pad.Update();
      FPoint want[4];
      model.Step(*preset, c.weights, c.flipX, 40, 20, want);
      // The phase is compared first, since a wrong phase would otherwise show up only as an
      // unexplained difference in the corners.
      ASSERT_EQ(pad.mBreathPhase, model.phase) << tick;
      for (int k = 0; k < 4; ++k) {
        // Bits are compared because == would take -0 for 0 and would reject two equal NaNs.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(pad.mOffsets[k].mX), std::bit_cast<std::uint32_t>(want[k].mX)) << tick << " " << k;
        ASSERT_EQ(std::bit_cast<std::uint32_t>(pad.mOffsets[k].mY), std::bit_cast<std::uint32_t>(want[k].mY)) << tick << " " << k;
      }
    }
  }
}

// The remainder of (phase + step) by period, as the 64-bit remainder gives it, at the edges.
TEST(PadPhase, NextPhaseIsTheRemainderOfTheSum) {
  const std::int32_t big = 2147483647;
  // Written as a subtraction because 2147483648 does not fit an int, so the literal cannot simply
  // be negated.
  const std::int32_t least = -big - 1;
  // A period of 0 is left out, as the remainder by 0 is undefined. The pair of the least int and
  // -1 is in, since its remainder is undefined in 32 bits but plain 0 in the 64-bit sum.
  for (std::int32_t period : {1, 2, 3, 10, 11, 400, -1, -7, -400, big, least}) {
    for (std::int32_t phase : {0, 1, 5, 9, 10, 389, 390, 399, 400, 401, 799, 800, -1, -10, -11, -395, big - 10, big - 9,
                               big, least, least + 10, big / 2}) {
      for (std::int32_t step : {0, 10, 400}) {
        const auto want = static_cast<std::int32_t>((static_cast<std::int64_t>(phase) + step) % period);
        EXPECT_EQ(NextPhase(phase, step, period), want) << phase << " + " << step << " mod " << period;
      }
    }
  }
}

// --- Chains -------------------------------------------------------------------------------------

class Chains : public HoldablesWorld {
 protected:
  // A folder of rope points centred on the points, with the flags; the folder's index.
  int PlaceChain(const std::vector<FPoint>& points, std::uint16_t flags) {
    MapObjectBuilder& folder = map.Object(map.Proto(kTypeFolder));
    folder.Layer(layer);
    const int index = folder.Index();
    MapProtoBuilder& proto = map.Proto(kTypeRopePoint).Flags(kUnitFlags).Image("rope.tga");
    for (FPoint p : points) {
      // The box is centred on the position, so the points given are also the centres that the
      // bands and the swing are measured from. The order of the points is the order of the chain,
      // with its anchor first.
      MapObjectBuilder& point = map.Object(proto).Position(p.mX, p.mY).Box(-5, -5, 10, 10).Layer(layer).Parent(map.ObjectAt(index));
      if ((flags & kRopeRigid) != 0) point.Effect("rigid", 1);
      if ((flags & kRopeSwinging) != 0) point.Effect("swinging", 1);
    }
    return index;
  }
  // The numbering runs on through all chains in the order they were placed: after a chain of
  // three, Point(3) is the anchor of the next.
  cStair* Point(int n) { return Nth<cStair>(n); }
};

TEST_F(Chains, TautChainsLieOnTheirLineAndSpringBack) {
  PlaceChain({{0, -300}, {40, -200}, {100, -250}}, 0);
  PlaceChain({{500, -300}, {500.005f, -250}, {500, -200}}, 0);
  Load(0, 0, false);
  cStair* first = Point(0);
  cStair* inner = Point(1);
  cStair* last = Point(2);
  // The line runs from the first point to the last: (-250 + 300) / 100 = 0.5. The inner point,
  // placed at y -200, is moved onto it at x 40: -300 + 0.5 * 40 = -280. Its start moves along, so
  // Reset returns it to the line and not to the place in the map.
  EXPECT_FLOAT_EQ(inner->mSlope, 0.5f);
  EXPECT_FLOAT_EQ(inner->mY, -280);
  EXPECT_FLOAT_EQ(inner->mStart.mY, -280);
  EXPECT_EQ(inner->Slope(), 0.5f);
  EXPECT_EQ(inner->RopeFlags(), 0);

  // Pulled down 10 px, it springs back: speed 0.5 after one step.
  inner->mY += 10;
  last->mY += 10;
  // The pull is a twentieth of the distance from the line: 10 px give a speed of -0.5, and the
  // point goes from -270 to -270.5 in the same step.
  first->Update();
  EXPECT_NEAR(inner->mSpeed, -0.5f, 1e-5);
  EXPECT_NEAR(inner->mY, -270.5f, 1e-4);
  EXPECT_NEAR(inner->mVelocity.mY, -0.5f, 1e-5);
  EXPECT_FLOAT_EQ(last->mY, -240);  // the last point only moves by the hero
  // A held point stays where the hero put it for that tick.
  inner->SetHeld(true);
  inner->mY = -250;
  first->Update();
  EXPECT_EQ(inner->mY, -250);
  EXPECT_EQ(inner->mVelocity.mY, 0);
  // The hold lasts for one step and is then cleared, so whoever holds a point has to say so again
  // each tick.
  EXPECT_EQ(inner->mHeld, 0);
  // Only the anchor steps the chain, and the level's move phase never moves a point.
  inner->Update();
  inner->mVelocity = {5, 5};
  inner->Move();
  EXPECT_EQ(inner->mY, -250);
  EXPECT_EQ(inner->mVelocity.mX, 0);
  inner->Reset();
  EXPECT_FLOAT_EQ(inner->mY, -280);
  EXPECT_EQ(inner->mSpeed, 0);

  // A vertical taut chain has no line: its points stay and nothing becomes NaN.
  cStair* verticalInner = Point(4);
  // The two ends share x 500, so a slope would mean dividing by 0. It is left at 0 instead, and
  // the point is not moved to any line.
  EXPECT_EQ(verticalInner->mSlope, 0);
  EXPECT_FLOAT_EQ(verticalInner->mY, -250);
  for (int t = 0; t < 50; ++t) Point(3)->Update();
  EXPECT_TRUE(std::isfinite(verticalInner->mY));
}

TEST_F(Chains, SwingingPointsPendulumTowardHangingStraightDown) {
  struct Case {
    FPoint second;
    float speed;
  };
  // Straight below, to the right, above and to the right.
  const Case cases[] = {{{0, 50}, 0}, {{50, 0}, -0.02f}, {{30, -40}, -0.02f}};
  for (int i = 0; i < 3; ++i) {
    const float x = 400.0f * static_cast<float>(i);
    PlaceChain({{x, -300}, {x + cases[i].second.mX, -300 + cases[i].second.mY}}, kRopeSwinging);
  }
  Load(0, 0, false);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Each chain has two points, so chain i has its anchor at 2 * i and its swinging point right
    // after.
    cStair* anchor = Point(2 * i);
    cStair* point = Point(2 * i + 1);
    EXPECT_EQ(point->mSlope, 1);
    const FPoint before{point->mX, point->mY};
    anchor->Update();
    EXPECT_NEAR(point->mSpeed, cases[i].speed, 1e-6);
    if (i == 0) {
      EXPECT_EQ(point->mX, before.mX);
      EXPECT_EQ(point->mY, before.mY);
    }
    // The point stays at its distance from the anchor.
    const FPoint a = anchor->GetCenter();
    const FPoint c = point->GetCenter();
    EXPECT_NEAR(std::hypot(c.mX - a.mX, c.mY - a.mY), 50, 1e-3);
    EXPECT_EQ(anchor->mX, 400.0f * static_cast<float>(i));
  }
  // Let go of a pulled point, it sways back toward hanging down.
  cStair* pulled = Point(3);
  // Twenty seconds in 10 ms steps, long enough for the sway to die down to within a pixel of the
  // anchor's x.
  for (int t = 0; t < 2000; ++t) Point(2)->Update();
  EXPECT_NEAR(pulled->mX, 400, 1.0);
  pulled->Reset();
  EXPECT_EQ(pulled->mX, 450);
  EXPECT_EQ(pulled->mSwingAngle, 0);
}

TEST_F(Chains, BandsJoinTheCentresAndOddChainsDrawNoNaN) {
  PlaceChain({{0, -300}, {0, -250}, {50, -250}}, kRopeSwinging);
  PlaceChain({{300, -300}, {300, -300}, {300, -250}}, 0);
  PlaceChain({{600, -300}, {600, -250}}, kRopeRigid | kRopeSwinging);
  Load(0, 0, false);
  wexo_world_test::RecordingScreen screen;
  // A point draws the band that leads to it from the point before, so the first point of a rope
  // has nothing to draw.
  Point(0)->Draw();
  EXPECT_TRUE(screen.image.quads.empty());
  Point(1)->Draw();
  const std::vector<FPoint> band = DrawnPoints(screen);
  auto at = [](float x, float y) { return gLevelDrawTransform.ToScreen({x, y}, {1, 1}); };
  // Across A - B at the top, across B - C (a mitred end) at the bottom.
  for (FPoint want : {at(5, -300), at(-5, -300), at(0, -245), at(0, -255)}) {
    EXPECT_TRUE(Contains(band, want)) << want.mX << " " << want.mY;
  }
  screen.image.quads.clear();
  Point(2)->Draw();
  // The end at (0, -250) uses the same two corners as the band before it, so no gap opens at the
  // bend. With no point after it, the last end is cut straight across its own stretch, 5 px to
  // each side.
  for (FPoint want : {at(0, -255), at(0, -245), at(50, -255), at(50, -245)}) {
    EXPECT_TRUE(Contains(DrawnPoints(screen), want)) << want.mX << " " << want.mY;
  }
  // Coincident centres: no band for that stretch, the next one ends across A - B.
  screen.image.quads.clear();
  for (int n = 3; n < 6; ++n) {
    // The chain is stepped as well as drawn, so that the zero distance between its first two
    // points also goes through the spring.
    for (int t = 0; t < 5; ++t) Point(3)->Update();
    Point(n)->Draw();
  }
  ASSERT_EQ(screen.image.quads.size(), 1u);
  for (FPoint p : DrawnPoints(screen)) EXPECT_TRUE(std::isfinite(p.mX) && std::isfinite(p.mY));
  // Rigid points draw their own image.
  screen.image.quads.clear();
  // Both flags are set on this chain, and rigid decides how it is drawn. Even the first point
  // shows its image, where a rope's first point draws nothing.
  Point(6)->Draw();
  EXPECT_EQ(screen.image.quads.size(), 1u);
}

// --- Cannon -------------------------------------------------------------------------------------

class Cannons : public HoldablesWorld {
 protected:
  void SetUp() override {
    HoldablesWorld::SetUp();
    Keep("stand.tga", 40, 30);
  }
  void LoadCannon(bool gun, std::uint16_t flags = kUnitFlags) {
    // Without this the gun's image cannot be found, which is how a test gets a cannon with just
    // its stand. The images are registered before the load, where the cannon is made.
    if (gun) gunImage = Keep(cCannon::kGunImage, 48, 20);
    Keep(cCannon::kStoneImage, 16, 16);
    map.Object(map.Proto(kTypeCannon).Flags(flags).Image("stand.tga")).Position(200, -100).Box(-20, -15, 40, 30).Layer(layer);
    Load(0, 0, false);
    cannon = Nth<cCannon>();
    ASSERT_NE(cannon, nullptr);
  }
  std::vector<cBullet*> Stones() {
    std::vector<cBullet*> out;
    // The stones are looked for in the spawn queue because these tests update the cannon alone.
    // The level does not tick, so the queue keeps all the stones fired so far.
    for (cInstance* object : context.mLevel->mSpawnQueue) {
      if (auto* b = dynamic_cast<cBullet*>(object)) out.push_back(b);
    }
    return out;
  }
  Image* gunImage = nullptr;
  cCannon* cannon = nullptr;
};

TEST_F(Cannons, FiresStonesAtMostEvery200Ms) {
  LoadCannon(true);
  EXPECT_EQ(cannon->mCategory, 8);
  EXPECT_EQ(AsCannon(cannon), cannon);
  cannon->mHeld = 1;
  cannon->mBarrelAngle = kPi / 2;
  cannon->Fire();
  // Ten updates are 100 ms, half of the reload, so the second shot is refused. Ten more complete
  // the 200 ms and the third goes through.
  for (int t = 0; t < 10; ++t) cannon->Update();
  cannon->Fire();
  ASSERT_EQ(Stones().size(), 1u);
  for (int t = 0; t < 10; ++t) cannon->Update();
  cannon->Fire();
  EXPECT_EQ(Stones().size(), 2u);
  cBullet* stone = Stones()[0];
  EXPECT_EQ(stone->mFlags, kBulletBounceDecay);
  EXPECT_EQ(stone->mTouchMask, 102);
  EXPECT_EQ(stone->mSolidMask, 98);
  EXPECT_EQ(stone->mIgnored, cannon);
  EXPECT_EQ(stone->mTickLimit, 100);
  EXPECT_EQ(stone->mAcceleration.mY, 0.3f);
  EXPECT_EQ(stone->mCelW, 16);
  EXPECT_EQ(stone->mFuse, 500);
  EXPECT_EQ(stone->mLayer, cannon->mLayer);
  EXPECT_NEAR(stone->mX, 200, 1e-4);
  // The stone starts at the muzzle, the gun's 48 px along the barrel: straight up from y -100 is
  // -148. It leaves at 10 px a tick in the same direction.
  EXPECT_NEAR(stone->mY, -148, 1e-4);
  EXPECT_NEAR(stone->mVelocity.mX, 0, 1e-5);
  EXPECT_NEAR(stone->mVelocity.mY, -10, 1e-5);
  EXPECT_EQ(stone->mBoundW, 16);
  EXPECT_EQ(stone->mBoxW, 16);
}

TEST_F(Cannons, TheBarrelBouncesOffTheHorizontalAndRecoils) {
  LoadCannon(true);
  struct Case {
    float angle, speed, wantAngle, wantSpeed;
  };
  // A step past the horizontal is set back onto it, and the speed is turned round and cut to 0.475
  // of its size: 0.01 - 0.05 is below 0, so the angle becomes 0 and -0.05 becomes 0.02375. The
  // second case is its mirror image at pi.
  const Case cases[] = {{0.01f, -0.05f, 0, 0.02375f}, {kPi - 0.01f, 0.05f, kPi, -0.02375f}};
  cannon->mHeld = 1;
  for (const Case& c : cases) {
    cannon->mBarrelAngle = c.angle;
    cannon->mAngularSpeed = c.speed;
    cannon->Update();
    EXPECT_NEAR(cannon->mBarrelAngle, c.wantAngle, 1e-5);
    EXPECT_NEAR(cannon->mAngularSpeed, c.wantSpeed, 1e-6);
  }
  // Pulled toward the lower half it keeps bouncing at the horizontal.
  cannon->mHeld = 0;
  // 4.5 lies between pi and 2 pi, a direction the barrel cannot reach, so the pull goes on against
  // the stop for all 300 updates.
  cannon->mTargetAngle = 4.5f;
  cannon->mBarrelAngle = 0.2f;
  for (int t = 0; t < 300; ++t) {
    cannon->Update();
    EXPECT_TRUE(cannon->mBarrelAngle <= kPi + 1e-5f) << t;
  }
  // Recoil: the gun's back end lies on the pivot.
  struct Recoil {
    int reload;
    float back;
  };
  cannon->mBarrelAngle = 0;
  // The reload counts down from 200. In its first half the gun kicks back by up to 40 px, in the
  // second it swings forward by up to 15, and it is at rest at 200, 100 and 0. At 160 the kick is
  // 40 * sin(72 degrees) = 38.04, and at 60 it is 15 * sin(72 degrees) = 14.27 the other way.
  for (const Recoil& r : {Recoil{160, 38.04f}, Recoil{60, -14.27f}, Recoil{0, 0}, Recoil{100, 0}, Recoil{200, 0}}) {
    wexo_world_test::RecordingScreen screen;
    cannon->mReload = r.reload;
    cannon->Draw();
    ASSERT_EQ(screen.image.quads.size(), 2u);
    float minX = 1e9f;
    // With the barrel at angle 0 the gun points right, so its smallest x is its back end. A
    // positive distance from the position means it has moved back.
    for (const QuadVertex& v : screen.image.quads[0]) minX = std::min(minX, v.mX);
    EXPECT_NEAR(gLevelDrawTransform.ToScreen({200, -100}, {1, 1}).mX - minX, r.back, 0.01f) << r.reload;
    // The stand is drawn over the gun.
    EXPECT_EQ(screen.image.quads[1].front().mX, gLevelDrawTransform.ToScreen({180, -115}, {1, 1}).mX);
  }
}

// Tiled, the gun is its own quad left unturned, about the recoiled pivot, wrapped where the world
// crosses the 48 x 20 tile: at angle pi / 2 and reload 160 the pivot is 38.04 below the
// position (200, -100), so the quad runs from (200, -71.96) to (248, -51.96).
TEST_F(Cannons, ATiledGunIsItsOwnQuadUnturned) {
  LoadCannon(true, kUnitFlags | kProtoTiled);
  cannon->mBarrelAngle = kPi / 2;
  cannon->mReload = 160;
  wexo_world_test::RecordingScreen screen;
  cannon->Draw();
  const std::vector<std::string> calls = screen.Calls("PaintColoredTriangles");
  // One paint call belongs to each quad, so index i names the same piece in both lists. The text
  // of the call is needed to tell the gun's pieces from the stand's.
  ASSERT_EQ(calls.size(), screen.image.quads.size());
  // Taking this off the drawn corners turns them back into world coordinates, whatever place the
  // camera has.
  const FPoint origin = gLevelDrawTransform.ToScreen({0, 0}, {1, 1});
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  std::vector<const std::vector<QuadVertex>*> gun;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].find("gun.tga") == std::string::npos) continue;
    gun.push_back(&screen.image.quads[i]);
    for (const QuadVertex& v : screen.image.quads[i]) {
      minX = std::min(minX, v.mX - origin.mX);
      minY = std::min(minY, v.mY - origin.mY);
      maxX = std::max(maxX, v.mX - origin.mX);
      maxY = std::max(maxY, v.mY - origin.mY);
    }
  }
  // 200 is 8 into a tile across, -72 is 8 into one down: four pieces.
  ASSERT_EQ(gun.size(), 4u);
  EXPECT_NEAR(minX, 200, 0.01f);
  EXPECT_NEAR(maxX, 248, 0.01f);
  EXPECT_NEAR(minY, -71.96f, 0.01f);
  EXPECT_NEAR(maxY, -51.96f, 0.01f);
  EXPECT_FLOAT_EQ((*gun[0])[0].mU * 48, 8);
  // 8 and not 8.04: the place in the tile is taken in whole pixels, although the corners keep
  // their fraction.
  EXPECT_FLOAT_EQ((*gun[0])[0].mV * 20, 8);
}

TEST_F(Cannons, WithoutItsGunOnlyTheStandIsDrawnAndStonesStartAtThePosition) {
  LoadCannon(false);
  wexo_world_test::RecordingScreen screen;
  cannon->Draw();
  EXPECT_EQ(screen.image.quads.size(), 1u);
  cannon->Fire();
  ASSERT_EQ(Stones().size(), 1u);
  // With no gun there is no barrel length to add, so the stone starts at the cannon's own
  // position. Its size still comes from the stone's image.
  EXPECT_EQ(Stones()[0]->mX, 200);
  EXPECT_EQ(Stones()[0]->mY, -100);
  EXPECT_EQ(Stones()[0]->mBoundW, 16);
}

// --- Checkpoint ---------------------------------------------------------------------------------

class Checkpoints : public HoldablesWorld {
 protected:
  void SetUp() override {
    HoldablesWorld::SetUp();
    Keep("cp.tga", 30, 40);
    Wexo::testing::IniWriter ini;
    ini.Section("default").Key("frames", "2").Key("time", "100");
    // The order here matches the animation numbers checked below: 0 is sleep, 1 is wake_up, and 2
    // to 7 are idle1 to idle6. Frames and time come from the default section for all of them.
    for (const char* s : {"sleep", "wake_up", "idle1", "idle2", "idle3", "idle4", "idle5", "idle6"}) {
      ini.Section(s).Key("name", "cp.tga");
    }
    ini.Write("Data/Objects/CheckPoint/checkpoint.ini");
  }
  void Place(float x) {
    map.Object(map.Proto(cCheckpoint::kTypeId).Flags(kUnitFlags)).Position(x, -50).Box(-10, -40, 30, 40).Layer(layer);
  }
};

TEST_F(Checkpoints, TheFirstTouchOfTheHeroWakesItAndMovesTheStart) {
  Place(100);
  Place(200);
  Place(300);
  map.Object(map.Proto(kTypeWarrior)).Position(0, -500).Box(-10, -40, 20, 40).Layer(layer);
  Load(0, 0, false);
  int presets = 0;
  for (cPreset* p : context.mPresets) presets += dynamic_cast<cCheckpointPreset*>(p) != nullptr ? 1 : 0;
  EXPECT_EQ(presets, 1);
  cCheckpoint* first = Nth<cCheckpoint>(0);
  cCheckpoint* second = Nth<cCheckpoint>(1);
  EXPECT_EQ(first->mPreset, second->mPreset);
  EXPECT_EQ(first->mAnimIndex, 0);

  const FPoint start = hero->mStart;
  // A warrior's touch must neither wake the checkpoint nor move the hero's start.
  first->OnTouch(WarriorAt());
  EXPECT_EQ(first->mWoken, 0);
  EXPECT_EQ(hero->mStart.mX, start.mX);
  NewSounds();
  first->OnTouch(hero);
  EXPECT_EQ(first->mWoken, 1);
  EXPECT_EQ(first->mAnimIndex, 1);
  EXPECT_EQ(hero->mStart.mX, 100);
  EXPECT_EQ(hero->mStart.mY, -50);
  second->OnTouch(hero);
  EXPECT_EQ(hero->mStart.mX, 200);
  // A checkpoint works once. Going back to the first must not take the start back from the second,
  // and it makes no sound either: two sounds are expected for three touches by the hero.
  first->OnTouch(hero);
  EXPECT_EQ(hero->mStart.mX, 200);
  EXPECT_EQ(NewSounds(), (std::vector<int>{HoldSounds::kCheckpoint, HoldSounds::kCheckpoint}));
  // After a lost life the hero reappears at the last checkpoint first touched.
  hero->Reset();
  EXPECT_EQ(hero->mX, 200);
}

TEST_F(Checkpoints, SleepsOnItsLastFrameThenIdlesAtRandomWithoutRepeats) {
  Place(300);
  Load(0, 0, false);
  cCheckpoint* cp = Nth<cCheckpoint>();
  // 400 ms, four times the length of the animation. A looping one would have come round again,
  // while this one stays on its last frame.
  for (int t = 0; t < 40; ++t) cp->Update();
  EXPECT_EQ(cp->mAnimIndex, 0);
  EXPECT_EQ(cp->mPlayer.mFlags & kAnimLoop, 0);
  EXPECT_EQ(cp->mPlayer.Frame(), 1);

  cp->OnTouch(hero);
  // Two frames in 100 ms: the end comes with the 11th step.
  for (int t = 0; t < 10; ++t) cp->Update();
  EXPECT_EQ(cp->mAnimIndex, 1);
  // The generator is set right before the update that picks the first idle, so that the pick is
  // known: number 5, the fourth of the idles starting at 2.
  gGameRandom.mState = 125423;
  cp->Update();
  EXPECT_EQ(cp->mAnimIndex, 5);  // "idle4"
  std::set<int> seen;
  int previous = cp->mAnimIndex;
  int starts = 0;
  for (int t = 0; t < 2000; ++t) {
    const std::int32_t before = cp->mPlayer.mPosition;
    cp->Update();
    ASSERT_GE(cp->mAnimIndex, 2);
    ASSERT_LE(cp->mAnimIndex, 7);
    if (cp->mAnimIndex != previous) {
      ++starts;
      seen.insert(cp->mAnimIndex);
    } else if (cp->mPlayer.mPosition == 0 && before != 0) {
      ADD_FAILURE() << "idle " << previous << " restarted at tick " << t;
    }
    previous = cp->mAnimIndex;
  }
  // At eleven steps for each idle, 2000 updates leave room for about 180 changes, so 100 is a
  // loose lower limit.
  EXPECT_GT(starts, 100);
  EXPECT_EQ(seen.size(), 6u);
}

// --- The hero holding these objects ---------------------------------------------------------------

class HeroHolds : public HoldablesWorld {
 protected:
  enum Slot : int { kJump = 4, kSlink = 6 };
  void Key(int slot, bool down) { context.SetHeroKey(slot, down, context.mGameTime + 1); }
  // The hero's hands just over the object, in the air and falling.
  void Reach(cInstance* object) {
    const FPoint at = object->GetPosition();
    hero->mX = at.mX;
    // Puts the top of the hero's bounds 2 px above the object's position, whatever the size of
    // those bounds.
    hero->mY = at.mY - hero->mBoundY - 2;
    hero->mVelocity = {0, 0.5f};
    hero->mAirborne = 1;
    hero->mAirTicks = 10;
  }
  void Enter(cInstance* object) {
    Reach(object);
    // The touch comes first because the hero's update acts on what was touched before it. Move
    // then carries out the step, as in a level's tick.
    hero->OnTouch(object);
    hero->Update();
    hero->Move();
  }
};

TEST_F(HeroHolds, RopesPadsAndCannonsCarryTheHero) {
  PadIni().Write(PadPath(14));
  MapObjectBuilder& folder = map.Object(map.Proto(kTypeFolder));
  folder.Layer(layer);
  MapProtoBuilder& rope = map.Proto(kTypeRopePoint).Flags(kUnitFlags).Image("rope.tga");
  for (int k = 0; k < 5; ++k) {
    map.Object(rope).Position(0, -400.0f + 25 * static_cast<float>(k)).Box(-5, -5, 10, 10).Layer(layer).Parent(folder).Effect("swinging", 1);
  }
  map.Object(map.Proto(kTypeJumpad).Flags(kUnitFlags))
      .Position(150, -200).Box(-20, -20, 40, 40).Angle(30).Layer(layer)
      .Effect("kind", 14).Effect("turn_rate", 100).Effect("impulse_y", -900);
  Keep(cCannon::kGunImage, 48, 20);
  map.Object(map.Proto(kTypeCannon).Flags(kUnitFlags)).Position(-150, -200).Box(-20, -20, 40, 40).Layer(layer);
  Load(0, 0, false);

  // Falling past a swinging rope catches it; swinging drags its points off the vertical.
  cStair* point = Nth<cStair>(2);
  Enter(point);
  ASSERT_TRUE(hero->IsOnStair());
  EXPECT_EQ(hero->mAttached, point);
  hero->mRopeSpeed = 0.05f;
  // Full ticks are run from here on, because hero, rope and pad all have to move together.
  for (int t = 0; t < 5; ++t) Tick();
  ASSERT_TRUE(hero->IsOnStair());
  EXPECT_GT(Nth<cStair>(1)->mX, 0.01f);

  // Jumping off a turning pad, once the hero has ridden it a moment, throws the hero along the
  // pad's angle at that moment.
  Key(kJump, false);
  // The hero is let go by hand. The memory of the object he left is cleared too, so that nothing
  // from the rope affects how he takes hold of the pad.
  hero->mAttached = nullptr;
  hero->mAttachedNow = hero->mLatched = 0;
  hero->mLeftObject = hero->mLeftObjectSeen = nullptr;
  cJumpad* pad = Nth<cJumpad>();
  Enter(pad);
  ASSERT_TRUE(hero->IsOnTurningJumpad());
  for (int t = 0; t < 30; ++t) Tick();
  // Read before the tick that throws him. The pad turns one more degree in that tick, which is why
  // 1 is added for the expected push. An upward impulse of -9 turned by a gives (-9 sin a, -9 cos
  // a).
  const float angle = pad->mAngle;
  Key(kJump, true);
  Tick();
  EXPECT_FALSE(hero->IsOnTurningJumpad());
  const float a = (angle + 1) * kPi / 180;
  EXPECT_NEAR(hero->mPushX, -9 * std::sin(a), 0.05f);
  EXPECT_NEAR(hero->mPushY, -9 * std::cos(a), 0.05f);
  Key(kJump, false);

  // In a cannon with slink held the hero fires one stone per 200 ms.
  hero->mAttached = nullptr;
  hero->mAttachedNow = hero->mLatched = 0;
  hero->mLeftObject = hero->mLeftObjectSeen = nullptr;
  // The push and the jump from the pad would otherwise still act on the hero when he is put at the
  // cannon.
  hero->mPushTicks = 0;
  hero->mJumpState = 0;
  cCannon* cannon = Nth<cCannon>();
  Enter(cannon);
  ASSERT_TRUE(hero->IsInCannon());
  // A set, because the same stone is met again on many ticks. The level is searched after each
  // tick and not just at the end, as a stone may be gone by then.
  std::set<cInstance*> stones;
  Key(kSlink, true);
  for (int t = 0; t < 100; ++t) {
    Tick();
    for (cInstance* object : context.mLevel->mObjects) {
      auto* b = dynamic_cast<cBullet*>(object);
      if (b != nullptr && b->mIgnored == cannon) stones.insert(b);
    }
  }
  // 100 ticks of 10 ms hold five reloads of 200 ms.
  EXPECT_EQ(stones.size(), 5u);
}

}  // namespace
}  // namespace Wexo
