// The hero: its controls and mouse steering, set-up, update cycle, ground and air movement,
// contacts, damage and end states, on small levels built in code.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "game/core/GameRandom.h"
#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "game/core/WorldMath.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/Collision.h"
#include "game/world/HeroViews.h"
#include "game/world/LevelViews.h"
#include "game/world/SegmentGrid.h"
#include "game/world/SoundTable.h"
#include "game/world/cContext.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/HeroFixtures.h"
#include "tests/support/game/HitLog.h"
#include "tests/support/game/HoldFakes.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/game/KickFakes.h"
#include "tests/support/game/TemplateFixtures.h"
#include "tests/support/widgets/FakeApp.h"
#include "tools/mapwriter/MapBuilder.h"

namespace Wexo {
namespace {

// The level play screen's restart values and settable answers; every end event is logged.
class HeroContext : public cContext {
 public:
  // The tests count armour from this 4, so a hit of 0.25 has to leave 3.75. Oxygen starts at 0
  // with a maximum of 40000, which lets a test tell a filled tank from an untouched one. None of
  // the tests calls Restart itself; they rely on loading a level to get here.
  void Restart() override {
    mArmor = 4;
    mArmorMax = 5;
    mOxygen = 0;
    mOxygenMax = 40000;
    cContext::Restart();
  }
  bool IsBootsActive() override { return boots; }
  bool IsStoryPlaying() override { return story; }
  // The event is logged before the base class is called, because the base may report the lost life
  // from inside this call. That order gives the list "lives 2", "lost" that the end-state tests
  // compare against.
  void SetLives(std::int32_t value, std::int32_t ignored) override {
    events.push_back("lives " + std::to_string(value));
    cContext::SetLives(value, ignored);
  }
  // Logs the touch and still passes the gate on. The context then remembers the gate in mExitGate,
  // so a test whose gate is a local object clears that pointer before it returns.
  void OnExitTouched(cInstance* gate) override {
    events.emplace_back("exit");
    cContext::OnExitTouched(gate);
  }
  // These end events are logged and not passed to the base class, so a test can keep ticking after
  // the end and see whether a report comes twice.
  void OnLostLife() override { events.emplace_back("lost"); }
  void OnWin() override { events.emplace_back("win"); }
  void OnGameOver() override { events.emplace_back("over"); }
  void OnTimeout() override { events.emplace_back("timeout"); }
  void OnGatherEnd() override { events.emplace_back("gather"); }

  bool boots = false;
  bool story = false;
  // Tests compare the whole list, so a repeated, extra or misplaced event fails as surely as an
  // absent one.
  std::vector<std::string> events;
};

// The box is laid out around the hero's position: x from -10 to 10, y from -40 to 0. That makes mY
// the height of the feet, with up being negative. Some tests write the same box out as numbers, so
// a change here has to be made there too.
constexpr float kBoxW = 20;
constexpr float kBoxH = 40;

// Holds one level and its hero. A test may change `map` and `withFloor` first, then calls Load,
// and usually Settle, before it drives the hero through Key and Tick. Members are destroyed in
// reverse order, so the context goes before the template table and the scratch folder it was
// loaded with.
class HeroWorld : public ::testing::Test {
 protected:
  // A level with a solid floor along y 0 and the hero with its feet at `feetY`.
  void Load(float feetY = 0, MapSettings settings = {}, float heroX = 0) {
    map.Settings(settings);
    map.Size(4000, 4000);
    MapLayerBuilder& layer = map.Layer("player");
    map.Object(map.Proto(kTypeHero)).Position(heroX, feetY).Box(-kBoxW / 2, -kBoxH, kBoxW, kBoxH).Layer(layer);
    // Walls are drawn with the solid side to the right of the direction of travel: left to right
    // gives a floor, right to left a ceiling. The last argument holds the segment flags.
    if (withFloor) map.Wall(-1500, 0, 1500, 0, 1);
    ASSERT_TRUE(map.Write("x.map")) << map.Error();
    // Set before the load, so losing one life is logged as "lives 2".
    context.mLives = 3;
    context.LoadLevel("x.map");
    ASSERT_NE(context.mHero, nullptr);
    hero = context.mHero;
  }
  // Lets the appearance run out and the hero settle on the floor.
  void Settle() {
    // Clearing the counter skips the 151 updates in which the hero ignores keys. The ten ticks
    // afterwards also move the clock on by 100 ms.
    hero->mAppearing = 0;
    for (int i = 0; i < 10; ++i) Tick();
  }
  void Tick() {
    // The clock moves 10 ms before the update, so the hero sees the new time in the same tick. It
    // stands still once the hero is dying or winning, as the end states are not part of the
    // playing time.
    if (hero->mDeathState == 0 && hero->mWinState == 0) context.mGameTime += 10;
    context.UpdateLevel();
  }
  // The stamp lies 1 ms after the current clock. Keys changed between the same two ticks therefore
  // share a stamp, while a key pressed after a further playing tick gets a later one and wins over
  // an older key for the opposite direction.
  void Key(int slot, bool down) { context.SetHeroKey(slot, down, context.mGameTime + 1); }
  // Computed from the hero's current box and not from mY alone, so it still gives the bottom edge
  // when an animation brings a box of another size.
  float Feet() const { return hero->mY + hero->mBoundY + hero->mBoundH; }

  testing::ScratchFolder folder{"wexo-hero"};
  testing::TemplateTableScope templates;
  MapBuilder map;
  // Read by Load, so it has to be changed before that call. Tests clear it for a free fall or to
  // lay a floor with other flags.
  bool withFloor = true;
  HeroContext context;
  // Borrowed from the context, which owns the level; null until Load has succeeded.
  cHero* hero = nullptr;
};

// --- Controls ---------------------------------------------------------------------------

TEST(HeroControls, KeyTimelinesGiveTheLatestPressStillDown) {
  struct Press {
    // Slots: 0 left, 1 right, 2 up, 3 down, 4 jump, 5 the left mouse button, which also jumps, 6
    // slink, 7 the other mouse button, which also slinks, 8 walk.
    int slot;
    std::uint32_t time;
    bool down;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
    int moveX, moveY, jump, slink, walk;
  } cases[] = {
      {"right then left", {{1, 100, true}, {0, 200, true}}, -1, 0, 0, 0, 0},
      {"left released", {{1, 100, true}, {0, 200, true}, {0, 300, false}}, 1, 0, 0, 0, 0},
      {"pressed at time 0", {{1, 0, true}, {2, 0, true}, {4, 0, true}, {6, 0, true}, {8, 0, true}}, 0, 0, 1, 1, 1},
      {"equal stamps, lower slot", {{0, 500, true}, {1, 500, true}, {2, 500, true}, {3, 500, true}}, -1, -1, 0, 0, 0},
      {"mouse buttons", {{5, 10, true}, {7, 10, true}}, 0, 0, 1, 1, 0},
      {"wrapped clock", {{0, 4294967295u, true}, {1, 1, true}}, -1, 0, 0, 0, 0},
  };
  // Stamps compare as plain unsigned numbers: 4294967295 beats 1, so left wins in the wrapped row.
  // With equal stamps the lower slot wins, left over right and up over down. A press stamped 0
  // counts for jump, slink and walk but moves the hero in no direction, which is why that row
  // expects 0, 0, 1, 1, 1.
  for (const Case& c : cases) {
    cHeroControls controls;
    controls.Reset();
    // Writes the slots directly, so a later entry for a slot replaces the earlier one. In "left
    // released" slot 0 ends up released at 300, and the right key still down since 100 gives 1.
    for (const Press& p : c.presses) controls.mKeys[p.slot] = {p.time, static_cast<std::uint8_t>(p.down)};
    controls.Update();
    EXPECT_EQ(controls.mMoveX, c.moveX) << c.name;
    EXPECT_EQ(controls.mKeyMoveX, c.moveX) << c.name;
    EXPECT_EQ(controls.mMoveY, c.moveY) << c.name;
    EXPECT_EQ(controls.mJump, c.jump) << c.name;
    EXPECT_EQ(controls.mSlink, c.slink) << c.name;
    EXPECT_EQ(controls.mWalk, c.walk) << c.name;
    // With no key changed in between, the second update has to move the first one's result into
    // the previous value. Code that looks for a fresh press compares the two.
    controls.Update();
    EXPECT_EQ(controls.mPrevMoveX, c.moveX) << c.name;
  }
}

// A press and release between two updates is seen by the next update alone, for every slot.
TEST(HeroControls, ATapShorterThanAnUpdateCountsForOneUpdate) {
  const struct {
    const char* name;
    int held;  // a slot held before the tap, -1: none
    int tapped;
    int moveX, moveY, jump, slink, walk;
    // What remains once the tap is used up: 1 for the row with the right key held beneath it, 0
    // for the others.
    int moveXAfter;
  } cases[] = {
      {"jump", -1, 4, 0, 0, 1, 0, 0, 0},
      {"left button", -1, 5, 0, 0, 1, 0, 0, 0},
      {"slink", -1, 6, 0, 0, 0, 1, 0, 0},
      {"walk", -1, 8, 0, 0, 0, 0, 1, 0},
      {"down", -1, 3, 0, 1, 0, 0, 0, 0},
      {"left while right is held", 1, 0, -1, 0, 0, 0, 0, 1},
  };
  for (const auto& c : cases) {
    cHeroControls controls;
    controls.Reset();
    if (c.held >= 0) controls.SetKey(c.held, true, 10);
    // Takes in the held key first, so that the tap is the one change the next update has to deal
    // with.
    controls.Update();
    // Press and release both arrive before the next update. The slot's final state is "up", so the
    // controls must remember the press separately or the tap would be lost.
    controls.SetKey(c.tapped, true, 20);
    controls.SetKey(c.tapped, false, 25);
    controls.Update();
    EXPECT_EQ(controls.mMoveX, c.moveX) << c.name;
    EXPECT_EQ(controls.mMoveY, c.moveY) << c.name;
    EXPECT_EQ(controls.mJump, c.jump) << c.name;
    EXPECT_EQ(controls.mSlink, c.slink) << c.name;
    EXPECT_EQ(controls.mWalk, c.walk) << c.name;
    // The remembered press has to be spent by now. Without that, a single tap would act on every
    // later update.
    controls.Update();
    EXPECT_EQ(controls.mMoveX, c.moveXAfter) << c.name;
    EXPECT_EQ(controls.mMoveY + controls.mJump + controls.mSlink + controls.mWalk, 0) << c.name;
  }
}

// A key found held (it went down while a menu had the keys) is held from that update on, as one
// held since before: its byte shows no change, for every slot, while the same key pressed does.
TEST(HeroControls, AKeyFoundHeldIsHeldButNoNewPress) {
  const struct {
    const char* name;
    int slot;
    // Directions are signed bytes and actions unsigned ones, so they need different member pointer
    // types. Each row fills one pair and leaves the other null, and the code below picks the pair
    // that is not null.
    std::int8_t cHeroControls::*byte;
    std::int8_t cHeroControls::*prev;
    std::uint8_t cHeroControls::*action;
    std::uint8_t cHeroControls::*prevAction;
    int value;
  } cases[] = {
      {"left", 0, &cHeroControls::mMoveX, &cHeroControls::mPrevMoveX, nullptr, nullptr, -1},
      {"right", 1, &cHeroControls::mKeyMoveX, &cHeroControls::mPrevKeyMoveX, nullptr, nullptr, 1},
      {"up", 2, &cHeroControls::mMoveY, &cHeroControls::mPrevMoveY, nullptr, nullptr, -1},
      {"down", 3, &cHeroControls::mMoveY, &cHeroControls::mPrevMoveY, nullptr, nullptr, 1},
      {"jump", 4, nullptr, nullptr, &cHeroControls::mJump, &cHeroControls::mPrevJump, 1},
      {"left button", 5, nullptr, nullptr, &cHeroControls::mJump, &cHeroControls::mPrevJump, 1},
      {"slink", 6, nullptr, nullptr, &cHeroControls::mSlink, &cHeroControls::mPrevSlink, 1},
      {"walk", 8, nullptr, nullptr, &cHeroControls::mWalk, &cHeroControls::mPrevWalk, 1},
  };
  for (const auto& c : cases) {
    for (const bool found : {true, false}) {
      cHeroControls controls;
      controls.Reset();
      // An update with no key down sets both the current and the previous values to 0. A fresh
      // press then shows up as a change from 0 to the expected value.
      controls.Update();
      if (found) {
        controls.HoldKey(c.slot, 20);
      } else {
        controls.SetKey(c.slot, true, 20);
      }
      controls.Update();
      const int now = c.byte != nullptr ? controls.*c.byte : controls.*c.action;
      // A key found held must already have its value in the previous byte. For jump that means 1
      // and 1, which is no new press, so closing a menu with the key down does not make the hero
      // jump. A real press gives 0 and 1.
      const int before = c.prev != nullptr ? controls.*c.prev : controls.*c.prevAction;
      EXPECT_EQ(now, c.value) << c.name << (found ? ", found held" : ", pressed");
      EXPECT_EQ(before, found ? c.value : 0) << c.name << (found ? ", found held" : ", pressed");
      // Held on, and let go as any key.
      controls.Update();
      EXPECT_EQ(c.byte != nullptr ? controls.*c.byte : controls.*c.action, c.value) << c.name;
      controls.SetKey(c.slot, false, 30);
      controls.Update();
      EXPECT_EQ(c.byte != nullptr ? controls.*c.byte : controls.*c.action, 0) << c.name;
    }
  }
}

TEST_F(HeroWorld, AJumpTappedBetweenTwoTicksJumps) {
  Load();
  Settle();
  // No tick lies between the two calls, so press and release carry the same stamp. The jump has to
  // come from the remembered press, here through the context and a whole level update.
  Key(4, true);
  Key(4, false);
  Tick();
  EXPECT_EQ(hero->mJumpState, 1);
  EXPECT_LT(hero->mVelocity.mY, 0);
}

TEST_F(HeroWorld, MouseSteeringDeadZonesAndModes) {
  Load();
  // Cursor changes go to this fake application while the link exists, so mCursors lists them in
  // order.
  testing::FakeApp app;
  testing::ScopedAppLink link(&app);
  // The camera centres the hero's box: screen box 390-410 x 260-300 on an 800 x 600 screen.
  context.mLevel->mCameraCenter = {0, -20};
  // The first argument chooses the mode: -1 hands control to the mouse, 1 to the keyboard, and 0
  // is a plain move of the pointer.
  hero->OnMouse(-1, 400, 300);
  EXPECT_EQ(hero->mKeyboardMode, 0);
  ASSERT_EQ(app.mCursors, std::vector<int>{0});
  EXPECT_EQ(hero->mSteerX, 0);
  EXPECT_EQ(hero->mAimX, 0);
  EXPECT_EQ(hero->mLatchX, 1);

  // Leaving the box to the right: aimed at once, steered only 60 px beyond the last point over
  // the box (x 400).
  hero->OnMouse(0, 420, 300);
  EXPECT_EQ(hero->mAimX, 20);
  EXPECT_EQ(hero->mSteerX, 0);
  // The dead zone includes its edge. At x 460 the pointer is exactly 60 px away and does not
  // steer; at 461 it does, by the full 61 px from x 400 and not by the 1 px beyond the zone.
  hero->OnMouse(0, 460, 300);
  EXPECT_EQ(hero->mSteerX, 0);
  hero->OnMouse(0, 461, 300);
  EXPECT_EQ(hero->mSteerX, 61);
  EXPECT_EQ(hero->mPointerDX, 61);
  EXPECT_EQ(hero->mPointerDY, 20);

  hero->OnMouse(0, 400, 100);
  // The pointer went from y 300 to 100, so the angle's first argument is +200: here up counts as
  // positive, unlike in world coordinates.
  EXPECT_FLOAT_EQ(hero->mSteerAngle, std::atan2(200.0f, 0.0f));

  // A key hides the cursor and freezes the steering until the pointer moves more than 25 px.
  hero->OnMouse(1, 500, 100);
  EXPECT_EQ(app.mCursors.back(), 11);
  EXPECT_EQ(hero->mSteerX, 0);
  EXPECT_EQ(hero->mAimY, 0);
  // The pointer is now 25 px away on each axis, about 35 px diagonally, and the keyboard keeps
  // control. The limit therefore applies to each axis by itself. At x 526 it is 26 px from the
  // point where the key was pressed, although this last move was a single pixel.
  hero->OnMouse(0, 525, 125);
  EXPECT_EQ(hero->mKeyboardMode, 1);
  hero->OnMouse(0, 526, 125);
  EXPECT_EQ(hero->mKeyboardMode, 0);
  EXPECT_EQ(app.mCursors.back(), 0);

  // The move that follows covers 174 px, far more than the 25 px that normally wake the mouse. The
  // story lock has to win over it and clear the steering, aim and pointer offsets.
  hero->mStoryLock = 1;
  hero->OnMouse(0, 700, 500);
  EXPECT_EQ(hero->mKeyboardMode, 1);
  EXPECT_EQ(hero->mSteerX, 0);
  EXPECT_EQ(hero->mAimX, 0);
  EXPECT_EQ(hero->mPointerDX, 0);
}

// --- Set-up -----------------------------------------------------------------------------

TEST_F(HeroWorld, InitAndResetSetTheBodyAndTheStateFields) {
  // Starts in the air and skips Settle, because the fields are checked as the load leaves them.
  // Ticking first would already move the appearance counter on from 1.
  Load(-100);
  EXPECT_EQ(hero->TypeId(), kTypeHero);
  EXPECT_EQ(hero->ProtoFlags() & 0xF, 0xF);
  EXPECT_TRUE(hero->IsAlive());
  EXPECT_TRUE(hero->IsAwake());
  EXPECT_EQ(hero->mCategory, 1);
  EXPECT_EQ(hero->mWeight, 2.0f);
  EXPECT_EQ(hero->mRestitution, 0.0f);
  EXPECT_EQ(hero->mTouchMask, 0xffff);
  EXPECT_EQ(hero->mSolidMask, 0x0b72);
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimStand);
  EXPECT_EQ(hero->mIdleDelay, 2000u);
  EXPECT_EQ(hero->mAppearing, 1u);
  EXPECT_EQ(hero->mSwimming, 0);
  // One rate for each emitter, in emitter order. A new emitter needs an entry here, since the loop
  // runs to kEmitterCount.
  const float rates[] = {20, 35, 10, 30, 3, 5, 50, 50, 100};
  for (int k = 0; k < cHero::kEmitterCount; ++k) {
    EXPECT_EQ(hero->mEmitters[k].mRate, rates[k]) << k;
    EXPECT_TRUE(hero->mEmitters[k].mActive) << k;
    EXPECT_EQ(hero->mEmitters[k].mDuration, -1) << k;
  }
  // Facing and angle outlive a reset.
  hero->mFacing = 1;
  hero->mAngle = 30;
  // Set to show the contrast: the reset clears the death state, while the facing and angle set
  // beside it survive.
  hero->mDeathState = 2;
  hero->Reset();
  EXPECT_EQ(hero->mFacing, 1);
  EXPECT_EQ(hero->mAngle, 30);
  EXPECT_EQ(hero->mDeathState, 0);
}

TEST(HeroSetup, EmitterTemplatesFollowTheProfileByteAndTheWater) {
  testing::TemplateTableScope templates;
  // Looks a template up backwards, from pointer to slot number. The null test comes first because
  // an empty table slot would otherwise match a missing template. -1 means no slot matched.
  auto slotOf = [](const EmitterTemplate* t) {
    for (int k = 0; k < kEmitterTemplateCount; ++k) {
      if (t != nullptr && EmitterTemplateTable[k] == t) return k;
    }
    return -1;
  };
  // The row is the profile; the columns are emitter 0, which raises the running dust, and emitter
  // 1, the walking dust. Profile 4 uses the same templates as profile 0, so a value above 3 falls
  // back to it.
  const int dust[5][2] = {{42, 40}, {45, 43}, {45, 43}, {48, 46}, {42, 40}};
  for (std::uint8_t profile = 0; profile < 5; ++profile) {
    for (std::uint8_t flags : {0x00, 0x02, 0x03}) {
      cContext context;
      context.mProfileByte = profile;
      cLevel level(&context);
      level.Reset();
      // Set after the level's reset and before the hero's set-up, which chooses the templates from
      // it. Of the three values just 3 selects the water set; 2 alone gives the same result as 0.
      level.mSettings.mBytes[0] = flags;
      cProto proto;
      cHero hero;
      hero.Setup(&level, &proto);
      hero.Init();
      const std::string name = "profile " + std::to_string(profile) + " flags " + std::to_string(flags);
      EXPECT_EQ(slotOf(hero.mEmitters[0].mTemplates[0]), dust[profile][0]) << name;
      EXPECT_EQ(slotOf(hero.mEmitters[1].mTemplates[0]), dust[profile][1]) << name;
      for (int k = 2; k < 8; ++k) {
        // Emitters 2 to 7 alternate between two neighbouring slots. Emitter 2 gets 25 and emitter
        // 3 gets 26, or 0 and 1 when the flags are 3.
        EXPECT_EQ(slotOf(hero.mEmitters[k].mTemplates[0]), (flags == 3 ? 0 : 25) + (k % 2)) << name << " emitter " << k;
      }
      EXPECT_EQ(slotOf(hero.mEmitters[8].mTemplates[0]), flags == 3 ? 39 : 38) << name;
    }
  }
}

TEST(HeroSetup, ReadsTheIniSectionsInOrderAndThePeriodicSounds) {
  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  // The files must exist before the texture cache is made and the hero initialised, as Init reads
  // its sections and strips from them.
  wexo_game_test::WriteHeroFiles();
  CreateTextureCache();
  cContext context;
  cLevel level(&context);
  level.Reset();
  cProto proto;
  cHero hero;
  hero.Setup(&level, &proto);
  hero.Init();
  const sAnimDesc& up = hero.mAnims[cHero::kAnimJumpUp];
  const sAnimDesc& down = hero.mAnims[cHero::kAnimJumpDown];
  ASSERT_NE(up.mImage, nullptr);
  // Both sections name one strip; "jump_down" is read last and sets its rows.
  EXPECT_EQ(up.mImage, down.mImage);
  // The two animations share one image but keep their own frame counts, 6 and 4. The rows belong
  // to the image itself, so the section read last decides them for both.
  EXPECT_EQ(up.mFrames, 6);
  EXPECT_EQ(down.mFrames, 4);
  EXPECT_EQ(up.mImage->GetRows(), 4);
  EXPECT_EQ(hero.mAnims[cHero::kAnimRun].mTime, 40);
  // Everything a section leaves out comes from "default".
  const sAnimDesc& idle = hero.mAnims[cHero::kAnimIdle3];
  EXPECT_EQ(idle.mFrames, 2);
  EXPECT_EQ(idle.mTime, 10);
  EXPECT_EQ(idle.mBbys, 40);
  EXPECT_EQ(idle.mSprY, -64);
  for (int k = 0; k < cHero::kSoundCount; ++k) {
    EXPECT_EQ(hero.mSounds[k].mName, "SND_" + std::to_string(k)) << k;
    EXPECT_EQ(hero.mSounds[k].mPeriod, 1000 + k) << k;
    EXPECT_EQ(hero.mSounds[k].mOffset, k) << k;
  }
}

TEST_F(HeroWorld, ResetInWaterFloatsWithFullOxygen) {
  // With flag 0x02 alone there is water at any height, so the hero floats even at y -500. With
  // 0x01 added the water begins below y 0: feet at exactly 0 stand, feet at 1 float. Flag 0x01 by
  // itself brings no water.
  struct Case {
    std::uint8_t flags;
    float startY;
    bool floating;
  } cases[] = {{0x02, -500, true}, {0x03, 0, false}, {0x03, 1, true}, {0x01, 100, false}};
  for (const Case& c : cases) {
    HeroContext own;
    MapBuilder m;
    MapSettings settings;
    settings.flags = c.flags;
    m.Settings(settings);
    m.Object(m.Proto(kTypeHero)).Position(0, c.startY).Box(-10, -40, 20, 40);
    ASSERT_TRUE(m.Write("w.map"));
    own.LoadLevel("w.map");
    ASSERT_NE(own.mHero, nullptr);
    EXPECT_EQ(own.mHero->mSwimming, c.floating ? 1 : 0) << int(c.flags) << " " << c.startY;
    EXPECT_EQ(own.mHero->mAnimIndex, c.floating ? cHero::kAnimSwimIdle : cHero::kAnimStand);
    // A floating start fills the oxygen to the maximum of 40000. Otherwise it stays at the 0 set
    // by Restart.
    EXPECT_EQ(own.mOxygen, c.floating ? 40000.0f : 0.0f);
  }
}

// --- Update cycle -----------------------------------------------------------------------

TEST_F(HeroWorld, AppearanceIgnoresKeysFor151Updates) {
  Load(-100);
  // The key goes down before the first tick and stays down. The jump comes at update 152, right
  // after the 151 that ignore keys, without a second press.
  Key(4, true);
  int jumpedAt = 0;
  for (int i = 1; i <= 160 && jumpedAt == 0; ++i) {
    Tick();
    if (hero->mJumpState == 1) jumpedAt = i;
  }
  EXPECT_EQ(jumpedAt, 152);
  // The hero started 100 px up, so it must have fallen during the appearance. The tolerance leaves
  // room for the first step of the jump that has just begun.
  EXPECT_NEAR(Feet(), 0, 3.5f);
}

TEST_F(HeroWorld, TimeLimitRunsOutAfterItsLastMillisecond) {
  MapSettings settings;
  // The limit is in seconds while the clock runs in milliseconds, so time is up after 300000.
  settings.timeLimit = 300;
  Load(0, settings);
  Settle();
  // The first tick brings the clock to exactly 300000, which still counts as playing. The second
  // brings it to 300010 and the time runs out.
  context.mGameTime = 299990;
  Tick();
  EXPECT_EQ(hero->mDeathState, 0);
  Tick();
  EXPECT_EQ(hero->mDeathState, 3);
  // Further ticks show that the timeout is reported once, although the limit stays exceeded.
  for (int i = 0; i < 50; ++i) Tick();
  EXPECT_EQ(context.events, std::vector<std::string>{"timeout"});
}

TEST_F(HeroWorld, DeadlyGroundBelowTheLineHurtsOncePerInvulnerability) {
  struct Case {
    const char* name;
    float feet;
    bool boots;
    float armorAfter;
  } cases[] = {{"feet at 0", 0, false, 3.75f}, {"feet at -1", -1, false, 4}, {"boots", 0, true, 4}};
  for (const Case& c : cases) {
    HeroContext own;
    own.boots = c.boots;
    MapBuilder m;
    MapSettings settings;
    // 0x05 combines the line at y 0 with 0x04, the deadly ground. Feet at exactly 0 are hurt and
    // feet at -1 are not. Water differs here: it starts below 0, not at it.
    settings.flags = 0x05;
    m.Settings(settings);
    m.Object(m.Proto(kTypeHero)).Position(0, c.feet).Box(-10, -40, 20, 40);
    ASSERT_TRUE(m.Write("d.map"));
    own.LoadLevel("d.map");
    cHero& h = *own.mHero;
    h.mAppearing = 0;
    h.Update();
    // The level has no floor, so an update lets the hero drop. Putting it back makes each update
    // start with the feet at the height under test.
    h.mY = c.feet;
    EXPECT_FLOAT_EQ(own.mArmor, c.armorAfter) << c.name;
    if (c.armorAfter < 4) {
      // The first hit takes 0.25 and starts 100 ticks of protection. The next 99 updates must
      // leave 3.75, and the hundredth may hurt again and gives 3.5.
      for (int i = 0; i < 99; ++i) {
        h.Update();
        h.mY = c.feet;
      }
      EXPECT_FLOAT_EQ(own.mArmor, 3.75f) << c.name;
      h.Update();
      EXPECT_FLOAT_EQ(own.mArmor, 3.5f) << c.name;
    }
  }
}

TEST_F(HeroWorld, SpeedIsLimitedTo50) {
  withFloor = false;
  Load(-1000);
  hero->mAppearing = 0;
  hero->mInTunnel = 0;
  struct Case {
    // The limit is on the length of the velocity, not on each axis. (40, 40) is about 56.6 long
    // and shrinks to (35.36, 35.36), keeping its direction; (30, 40) is exactly 50 long and stays
    // as it is.
    FPoint in;
    FPoint out;
  } cases[] = {{{40, 40}, {35.3553f, 35.3553f}}, {{30, 40}, {30, 40}}};
  // The ground mode damps and accelerates first; sitting in a cannon without input keeps the
  // velocity: hand the limit step its velocity.
  cProto cannonProto(kTypeCannon);
  testing::FakeCannon cannon;
  cannon.mProto = &cannonProto;
  for (const Case& c : cases) {
    hero->mVelocity = c.in;
    hero->mAttached = &cannon;
    // The attachment is set again for each row, so both go through the same mode whatever the
    // previous update did to these flags.
    hero->mAttachedNow = hero->mLatched = 1;
    hero->Update();
    EXPECT_NEAR(hero->mVelocity.mX, c.out.mX, 1e-3);
    EXPECT_NEAR(hero->mVelocity.mY, c.out.mY, 1e-3);
  }
}

TEST_F(HeroWorld, MouseRunningHasHysteresisAndTheWalkKeyWalks) {
  Load();
  Settle();
  hero->mKeyboardMode = 0;
  // The rows depend on their order, as each starts from the running state the last one left.
  // Sideways aim of 120 does not start a run but keeps one going; 150 starts it and 90 ends it.
  // Vertical aim already starts a run at 120. The walk key stops running even at 150.
  struct Step {
    std::int16_t aimX, aimY;
    bool walkKey;
    int running;
  } steps[] = {{120, 0, false, 0}, {150, 0, false, 1}, {120, 0, false, 1}, {90, 0, false, 0},
               {0, 120, false, 1}, {0, -120, false, 1}, {150, 0, true, 0}};
  for (const Step& s : steps) {
    hero->mAimX = s.aimX;
    hero->mSteerX = s.aimX;
    hero->mAimY = s.aimY;
    // Written on each step, so the key is also released where the row asks for that.
    hero->mKeys[8] = {1, static_cast<std::uint8_t>(s.walkKey)};
    Tick();
    EXPECT_EQ(hero->mRunning, s.running) << s.aimX << " " << s.aimY;
  }
}

// --- Ground movement --------------------------------------------------------------------

TEST_F(HeroWorld, GroundSpeedsPerUpdate) {
  Load();
  Settle();
  // Returns the speed after each tick, so the first entry is the speed one update after the keys
  // changed.
  auto run = [&](int ticks) {
    std::vector<float> speeds;
    for (int i = 0; i < ticks; ++i) {
      Tick();
      speeds.push_back(hero->mVelocity.mX);
    }
    return speeds;
  };
  Key(8, true);
  Key(1, true);
  std::vector<float> walk = run(3);
  // Each tick keeps 0.9 of the speed and adds 0.1: 0.1, then 0.09 + 0.1 = 0.19, then 0.171 + 0.1 =
  // 0.271. The sum tends to 0.1 / (1 - 0.9) = 1, the walking speed checked after 200 more ticks.
  EXPECT_NEAR(walk[0], 0.1f, 1e-5);
  EXPECT_NEAR(walk[1], 0.19f, 1e-5);
  EXPECT_NEAR(walk[2], 0.271f, 1e-5);
  walk = run(200);
  EXPECT_NEAR(walk.back(), 1.0f, 1e-3);

  Key(8, false);
  std::vector<float> runSpeeds = run(5);
  EXPECT_NEAR(runSpeeds[4], 3, 1e-5);
  Key(0, true);
  std::vector<float> reverse = run(2);
  // Turning drops the old speed at once. If 3 were merely damped and pushed, the first tick would
  // give 2.7 - 1 = 1.7, not -1. The right key is still down, but the left one has the later stamp
  // and wins.
  EXPECT_NEAR(reverse[0], -1, 1e-5);
  EXPECT_NEAR(reverse[1], -1.9f, 1e-5);
  Key(0, false);
  Key(1, false);
  // On ordinary ground the hero stops within one tick of letting go, with no gliding.
  EXPECT_EQ(run(1)[0], 0);
}

TEST_F(HeroWorld, RunningStartsAt1AndSlinkingTopsOutAt075) {
  Load();
  Settle();
  Key(1, true);
  std::vector<float> speeds;
  for (int i = 0; i < 5; ++i) {
    Tick();
    speeds.push_back(hero->mVelocity.mX);
  }
  // Running adds 1 to 0.9 of the speed: 1, 1.9, 2.71, then 3.439, which is cut to the limit of 3.
  const float expected[] = {1, 1.9f, 2.71f, 3, 3};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(speeds[i], expected[i], 1e-5) << i;
  Key(1, false);
  Tick();
  Key(6, true);
  Key(1, true);
  // Slinking speeds up like walking, by 0.1 a tick with 0.9 kept, so the speed after n ticks is 1
  // - 0.9^n up to the limit of 0.75. After 13 ticks that is about 0.746 and after 14 it would be
  // 0.771, so the limit is met at tick 14.
  int reached = 0;
  for (int i = 1; i <= 30 && reached == 0; ++i) {
    Tick();
    if (hero->mVelocity.mX >= 0.75f - 1e-6f) reached = i;
  }
  EXPECT_EQ(reached, 14);
  EXPECT_EQ(hero->mSlinking, 1);
}

TEST_F(HeroWorld, IceKeepsTheSlideAndTurnsSlowly) {
  Load();
  Settle();
  Key(1, true);
  for (int i = 0; i < 5; ++i) Tick();
  hero->mSlippery = 1;
  hero->PreCollide();
  // The contacts of the tick set the flag again; hold it for the next update.
  hero->mSlippery = 1;
  // Zero ticks in the air means the hero counts as standing, so the ice rules apply and not the
  // air movement.
  hero->mAirTicks = 0;
  Key(0, true);
  hero->Update();
  // Ice keeps 0.99 of the speed and adds 0.04 towards the pressed side: 3 x 0.99 - 0.04 = 2.93,
  // then 2.93 x 0.99 - 0.04 = 2.8607. With no key down the damping alone remains, as the last
  // check shows.
  EXPECT_NEAR(hero->mVelocity.mX, 2.93f, 1e-5);
  hero->mSlippery = 1;
  hero->Update();
  EXPECT_NEAR(hero->mVelocity.mX, 2.8607f, 1e-4);
  Key(0, false);
  Key(1, false);
  hero->mSlippery = 1;
  const float before = hero->mVelocity.mX;
  hero->Update();
  EXPECT_NEAR(hero->mVelocity.mX, before * 0.99f, 1e-5);
}

TEST_F(HeroWorld, JumpPushAndTheDoubleJumpWindow) {
  // The two values lie on either side of the limit: a second press taken in update 11 after the
  // jump is too early, and one in update 12 gives the double jump. Each gets a fresh level.
  for (int pressTick = 11; pressTick <= 12; ++pressTick) {
    HeroContext own;
    MapBuilder m;
    m.Object(m.Proto(kTypeHero)).Position(0, 0).Box(-10, -40, 20, 40);
    m.Wall(-1500, 0, 1500, 0, 1);
    ASSERT_TRUE(m.Write("j.map"));
    own.LoadLevel("j.map");
    cHero& h = *own.mHero;
    h.mAppearing = 0;
    for (int i = 0; i < 5; ++i) own.UpdateLevel();
    // The key stamps in this test are written by hand and have to keep growing, because the clock
    // is not moved here.
    own.SetHeroKey(4, true, 100);
    own.UpdateLevel();
    ASSERT_EQ(h.mJumpState, 1);
    EXPECT_EQ(h.mPushTicks, 50u);
    own.SetHeroKey(4, false, 110);
    const float vy = h.mVelocity.mY;
    own.UpdateLevel();
    // Damping, gravity and the first push tick: (0, -1.7) x 50 / 50.
    EXPECT_NEAR(h.mVelocity.mY, vy * 0.9f + 0.6f - 1.7f, 1e-4) << pressTick;
    // One update has passed since the jump, so counting starts at 2. The second press is then
    // taken in by the update whose number is pressTick.
    for (int i = 2; i < pressTick; ++i) own.UpdateLevel();
    own.SetHeroKey(4, true, 500);
    own.UpdateLevel();
    EXPECT_EQ(h.mDoubleJumped, pressTick == 12 ? 1 : 0) << pressTick;
    if (pressTick == 12) {
      EXPECT_EQ(h.mPushTotal, 50u);
      EXPECT_EQ(h.mAnimIndex, cHero::kAnimJumpDouble);
      own.SetHeroKey(4, false, 510);
      own.UpdateLevel();
      own.SetHeroKey(4, true, 520);
      own.UpdateLevel();
      // The double jump began with 50 push ticks, and three updates, its own included, have each
      // used one: 47 remain. A third jump would have filled the count again.
      EXPECT_EQ(h.mPushTicks, 47u) << "a second double jump was refused";
    }
  }
}

// Pressed against a step exactly as high as its box, the hero's top corner touches the step's
// top at its corner: a jump still rises and steps up, whichever of the step's sides the map
// lists first.
TEST_F(HeroWorld, AJumpAgainstAStepAsHighAsTheBoxStepsUp) {
  const struct {
    const char* name;
    bool topFirst;
  } cases[] = {{"top written first", true}, {"face written first", false}};
  for (const auto& c : cases) {
    HeroContext own;
    MapBuilder m;
    // Centred at x 90, the box reaches from 80 to 100, so its right edge lies on the face of the
    // step. Its top at -40 is level with the step's top.
    m.Object(m.Proto(kTypeHero)).Position(90, 0).Box(-kBoxW / 2, -kBoxH, kBoxW, kBoxH);
    m.Wall(-1500, 0, 1500, 0, 1);
    if (c.topFirst) m.Wall(100, -kBoxH, 1400, -kBoxH, 1);
    m.Wall(100, 0, 100, -kBoxH, 1);
    if (!c.topFirst) m.Wall(100, -kBoxH, 1400, -kBoxH, 1);
    m.Wall(1400, -kBoxH, 1400, 0, 1);
    ASSERT_TRUE(m.Write("s.map"));
    own.LoadLevel("s.map");
    cHero& h = *own.mHero;
    h.mAppearing = 0;
    own.SetHeroKey(1, true, 10);
    for (int i = 0; i < 20; ++i) own.UpdateLevel();
    // The case is worth testing only if the box really rests against the face, so this stops the
    // test when the edge is not exactly at x 100.
    ASSERT_EQ(h.mX + h.mBoundX + h.mBoundW, 100) << c.name;
    own.SetHeroKey(4, true, 300);
    float top = 0;
    for (int i = 0; i < 150; ++i) {
      // Jump is held for ten updates and then released, while the right key stays down and carries
      // the hero over the edge once it is high enough.
      if (i == 10) own.SetHeroKey(4, false, 400);
      own.UpdateLevel();
      top = std::min(top, h.mY);
    }
    // Three things together prove the step up: the feet rose above the step, the whole box passed
    // its face, and the hero came to rest on its top at -40.
    EXPECT_LT(top, -kBoxH) << c.name;
    EXPECT_GT(h.mX + h.mBoundX, 100) << c.name;
    EXPECT_NEAR(h.mY, -kBoxH, 0.01f) << c.name;
  }
}

TEST_F(HeroWorld, AJumpingHeroEntersANarrowTunnelOnItsMiddleLine) {
  // The first two shafts are 90 and 100 px wide and let the hero in; the third, at 120, is too
  // wide. The first is off centre on purpose, so that its middle line at x 15 differs from the
  // hero's own x of 0.
  struct Case {
    float left, right;
    bool enters;
  } cases[] = {{-30, 60, true}, {-50, 50, true}, {-60, 60, false}};
  for (const Case& c : cases) {
    HeroContext own;
    MapBuilder m;
    m.Size(4000, 4000);
    m.Object(m.Proto(kTypeHero)).Position(0, -100).Box(-10, -40, 20, 40);
    m.Wall(c.left, -300, c.left, 0, 1).Wall(c.right, 0, c.right, -300, 1);
    ASSERT_TRUE(m.Write("t.map"));
    own.LoadLevel("t.map");
    cHero& h = *own.mHero;
    h.mAppearing = 0;
    h.mAirborne = 1;
    // The state of a hero well into a jump is set by hand: in the air for 20 ticks, jump key down
    // and no push left. One update is then enough to test the entry.
    h.mAirTicks = 20;
    h.mKeys[4] = {100, 1};
    h.mJumpState = 1;
    h.mPushTicks = 0;
    h.Update();
    EXPECT_EQ(h.mInTunnel, c.enters ? 1 : 0) << c.left << " " << c.right;
    if (!c.enters) continue;
    EXPECT_FLOAT_EQ(h.mTunnelX, (c.left + c.right) / 2);
    // The sideways speed is the whole distance from x 0 to the middle line, 15 in the first row,
    // so a single move puts the hero on it.
    EXPECT_FLOAT_EQ(h.mVelocity.mX, (c.left + c.right) / 2);
    EXPECT_EQ(h.mAnimIndex, cHero::kAnimTunnelIn);
    // Inside, no gravity: only the damping; up starts a climb step.
    h.mKeys[4] = {0, 0};
    h.mVelocity = {0, 1};
    h.mKeys[2] = {200, 1};
    h.Update();
    EXPECT_EQ(h.mClimbDir, -1);
    EXPECT_EQ(h.mClimbTicks, 49u);
    // Damping leaves 0.9 of the 1, and the climb adds 0.2 x 49 / 50 upwards, which gives 0.704.
    // The climb push fades with its remaining ticks, like a jump's. Gravity would have added a
    // further 0.6.
    EXPECT_NEAR(h.mVelocity.mY, 0.9f - 0.2f * 49 / 50, 1e-5);
  }
}

TEST_F(HeroWorld, LaunchesPushForTheirDurationAndAreRefusedInSequences) {
  Load();
  Settle();
  // The push lasts ms / 10 - 1 ticks, rounded down: 500 gives 49, 20 gives 1 and 19 gives 0. With
  // 0 ticks no jump state starts, yet the launch is still accepted.
  struct Case {
    std::int32_t ms;
    std::uint32_t ticks;
  } cases[] = {{500, 49}, {200, 19}, {20, 1}, {19, 0}};
  for (const Case& c : cases) {
    // Set to 1 so that the reset shows: after a launch the hero can double jump again.
    hero->mDoubleJumped = 1;
    EXPECT_TRUE(hero->JumpadPush({1, -2}, {0, -1}, c.ms));
    EXPECT_EQ(hero->mPushTicks, c.ticks) << c.ms;
    EXPECT_EQ(hero->mJumpState, c.ticks > 0 ? 1 : 0) << c.ms;
    EXPECT_EQ(hero->mDoubleJumped, 0);
  }
  // Starting from rest, the last check can show that a refused launch leaves the speed alone.
  hero->mVelocity = {0, 0};
  hero->mAppearing = 1;
  EXPECT_FALSE(hero->JumpadPush({1, -2}, {0, -1}, 500));
  hero->mAppearing = 0;
  hero->mWinState = 1;
  EXPECT_FALSE(hero->JumpadPush({1, -2}, {0, -1}, 500));
  EXPECT_EQ(hero->mVelocity.mX, 0);
}

// The particle system's emitters started from the template slot (a burst is over, and its
// emitter idle again, within the update that started it).
std::vector<const ParticleEmitter*> BurstsOf(cLevel& level, int slot) {
  // The pointers belong to the particle system and are good while the level lives. A level that
  // has no particle system gives an empty list.
  std::vector<const ParticleEmitter*> out;
  cParticleSystem* particles = level.mParticles.get();
  if (particles == nullptr) return out;
  for (int i = 0; i < particles->GetEmitterCount(); ++i) {
    const ParticleEmitter* e = particles->GetEmitter(i);
    // The count is checked first, since an emitter without templates has no first entry to
    // compare.
    if (e->mTemplateCount > 0 && e->mTemplates[0] == EmitterTemplateTable[slot]) out.push_back(e);
  }
  return out;
}

TEST_F(HeroWorld, LandingSoundsOnceAndRaisesTheProfilesDust) {
  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  // The sound number is a global, so the old value is kept and put back at the end for whatever
  // runs later in the process.
  const int saved = SOUND_HERO_LAND;
  SOUND_HERO_LAND = 12;
  testing::IniWriter().Section("HERO_LAND").Key("vol", "1").Write("Data/Sound/Sound.ini");
  // The sound file has just been written. The cache is emptied before the table is loaded, so that
  // an older cached copy cannot be used instead.
  IniFreeCache();
  LoadSoundTable();
  game.sounds().givePlaybacks = true;
  // Landing dust: 41 for profile 0 and above 3, 44 for 1-2, 47 for 3. In the water below the
  // line (floor at y 30) or after a fall of at most 6 ticks, neither sound nor dust.
  struct Case {
    std::uint8_t profile;
    std::uint8_t flags;
    float floorY;
    float fall;
    int slot;  // -1: no landing
  } cases[] = {{0, 0, 0, 100, 41}, {1, 0, 0, 100, 44}, {2, 0, 0, 100, 44}, {3, 0, 0, 100, 47},
               {4, 0, 0, 100, 41}, {0, 0x03, 30, 100, -1}, {0, 0, 0, 2, -1}};
  for (const Case& c : cases) {
    const std::string name = "profile " + std::to_string(c.profile) + " flags " + std::to_string(c.flags) +
                             " fall " + std::to_string(static_cast<int>(c.fall));
    HeroContext own;
    MapBuilder m;
    MapSettings settings;
    settings.flags = c.flags;
    m.Settings(settings);
    m.Size(4000, 4000);
    m.Object(m.Proto(kTypeHero)).Position(0, c.floorY - c.fall).Box(-10, -40, 20, 40).Layer(m.Layer("player"));
    m.Wall(-1500, c.floorY, 1500, c.floorY, 1);
    ASSERT_TRUE(m.Write("l.map"));
    own.LoadLevel("l.map");
    ASSERT_NE(own.mHero, nullptr);
    own.mProfileByte = c.profile;  // the load clears it
    cHero& h = *own.mHero;
    h.mAppearing = 0;
    // Cleared after the load, so that sounds started while loading are not counted as landings.
    game.sounds().playbackLog.clear();
    // A set, because the bursts are collected after each update and the same emitter turns up many
    // times. Its size is the number of different emitters that raised the dust, which must be one
    // for one landing.
    std::set<const ParticleEmitter*> bursts;
    for (int i = 0; i < 60; ++i) {
      own.mGameTime += 10;
      own.UpdateLevel();
      if (c.slot >= 0) {
        for (const ParticleEmitter* e : BurstsOf(*own.mLevel, c.slot)) {
          EXPECT_EQ(e->mDuration, 0) << name;
          EXPECT_EQ(e->mRate, 10) << name;
          bursts.insert(e);
        }
      }
    }
    EXPECT_NEAR(h.mY + h.mBoundY + h.mBoundH, c.floorY, 1) << name;
    const auto plays = std::count(game.sounds().playbackLog.begin(), game.sounds().playbackLog.end(), "New 12");
    EXPECT_EQ(plays, c.slot >= 0 ? 1 : 0) << name;
    EXPECT_EQ(bursts.size(), c.slot >= 0 ? 1u : 0u) << name;
    for (int slot : {41, 44, 47}) {
      // The landing dust of the other profiles must not appear either, and in the rows with -1
      // none of the three may.
      EXPECT_TRUE(slot == c.slot || BurstsOf(*own.mLevel, slot).empty()) << name << " slot " << slot;
    }
  }
  SOUND_HERO_LAND = saved;
}

TEST_F(HeroWorld, RunningAndWalkingStepTheirDustOnDustyGround) {
  // Load's own floor has no dust flag, so it is switched off and replaced by the same line with
  // kSegmentDusty added.
  withFloor = false;
  map.Wall(-1500, 0, 1500, 0, 1 | kSegmentDusty);
  Load();
  Settle();
  // Emitter 0 runs, emitter 1 walks; slinking raises none.
  struct Case {
    const char* gait;
    std::vector<int> keys;
    bool run, walk;
  } cases[] = {{"run", {1}, true, false}, {"walk", {1, 8}, false, true}, {"slink", {1, 6}, false, false}};
  for (const Case& c : cases) {
    // Releases whatever the last row held and gives the hero five ticks to come to rest, so that
    // no gait runs on into the next row.
    for (int k = 0; k < cHeroControls::kKeySlots; ++k) Key(k, false);
    for (int i = 0; i < 5; ++i) Tick();
    for (int key : c.keys) Key(key, true);
    // An emitter ages only when the hero steps it, so an unchanged age means that it raised no
    // dust in these 20 ticks.
    const std::int32_t ages[2] = {hero->mEmitters[0].mAge, hero->mEmitters[1].mAge};
    for (int i = 0; i < 20; ++i) Tick();
    // Guards the slink row: without it, unchanged ages could simply mean that the hero stood
    // still.
    EXPECT_GT(std::fabs(hero->mVelocity.mX), 0) << c.gait;
    EXPECT_EQ(hero->mEmitters[0].mAge != ages[0], c.run) << c.gait;
    EXPECT_EQ(hero->mEmitters[1].mAge != ages[1], c.walk) << c.gait;
  }
}

TEST_F(HeroWorld, IdleAnimationsFollowTheProgramGenerator) {
  Load();
  Settle();
  hero->mIdleTime = 0;
  hero->mIdleDelay = 2000;
  // Set after Settle, so that numbers drawn by earlier ticks cannot shift the sequence. The
  // animation and loop count expected below follow from this state and change if the hero draws
  // more or fewer numbers before them.
  gGameRandom.mState = GameRandom::kInitialState;
  int ticks = 0;
  while (hero->mAnimIndex == cHero::kAnimStand && ticks < 400) {
    Tick();
    ++ticks;
  }
  // At 10 ms a tick, the delay of 2000 ms runs out after 200 ticks.
  EXPECT_EQ(ticks, 200);
  EXPECT_EQ(hero->mIdleLoops, 2u);
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimIdle3In);
}

TEST_F(HeroWorld, TheIdleSequenceLoopsAndReturnsToStandWithANewDelay) {
  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  wexo_game_test::WriteHeroFiles();
  CreateTextureCache();
  Load();
  Settle();
  hero->mIdleTime = 0;
  hero->mIdleDelay = 2000;
  gGameRandom.mState = GameRandom::kInitialState;
  // Pairs of animation and playing direction. The "in" animation is also used backwards as the way
  // out, so its index alone could not tell the two apart.
  std::vector<std::pair<int, bool>> seen;
  for (int i = 0; i < 600 && (seen.empty() || seen.back().first != cHero::kAnimStand); ++i) {
    Tick();
    const std::pair<int, bool> now{hero->mAnimIndex, (hero->mPlayer.mFlags & kAnimReverse) != 0};
    // The opening stand is skipped and after that only changes are recorded. The loop ends when
    // stand comes back, or after 600 ticks if it does not.
    if (hero->mAnimIndex != cHero::kAnimStand || !seen.empty()) {
      if (seen.empty() || seen.back() != now) seen.push_back(now);
    }
  }
  const std::vector<std::pair<int, bool>> expected = {
      {cHero::kAnimIdle3In, false}, {cHero::kAnimIdle3, false}, {cHero::kAnimIdle3In, true}, {cHero::kAnimStand, false}};
  EXPECT_EQ(seen, expected);
  // The new delay is drawn from the same generator, so its value depends on the state set above
  // and on the draws made since.
  EXPECT_EQ(hero->mIdleDelay, 3323u);
  EXPECT_EQ(hero->mIdleTime, 0u);
}

// --- Damage and end states --------------------------------------------------------------

TEST_F(HeroWorld, HitsCostArmorOnceThenBlink) {
  Load();
  Settle();
  EXPECT_TRUE(hero->Hit(-1, nullptr, {0, 0}, 1));
  // The second blow falls within the 100 protected ticks and is refused, so the armour goes from 4
  // to 3 and not to 2.
  EXPECT_FALSE(hero->Hit(-1, nullptr, {0, 0}, 1));
  EXPECT_FLOAT_EQ(context.mArmor, 3);
  EXPECT_EQ(hero->mInvulnTicks, 100);
  const float vx = hero->mVelocity.mX;
  // A blow without damage gets through the protection and its push is added in full, since the
  // protection guards the armour and not the position.
  EXPECT_TRUE(hero->Hit(0, nullptr, {3, 0}, 1));
  EXPECT_FLOAT_EQ(hero->mVelocity.mX, vx + 3);

  hero->mInvulnTicks = 0;
  EXPECT_TRUE(hero->Hit(-0.25f, nullptr, {0, 0}, 1));
  EXPECT_FLOAT_EQ(context.mArmor, 2.75f);

  hero->mInvulnTicks = 0;
  // With the cheat on, the hit still counts as taken and the blinking starts, but no armour is
  // lost. The switch is a global and is cleared straight after the call.
  CheatInvulnerable = 1;
  EXPECT_TRUE(hero->Hit(-1, nullptr, {0, 0}, 1));
  CheatInvulnerable = 0;
  EXPECT_FLOAT_EQ(context.mArmor, 2.75f);
  EXPECT_EQ(hero->mInvulnTicks, 100);

  hero->mInvulnTicks = 0;
  hero->mWinState = 1;
  // The protection has just been cleared, so the refusal comes from the win state alone.
  EXPECT_FALSE(hero->Hit(-1, nullptr, {0, 0}, 1));
  hero->mWinState = 0;
}

class FakeSpike : public cDynamic, public SpikeView {
 public:
  // The hero needs both halves of such an object: the type id, which comes from the prototype, and
  // the view class it can ask for details.
  int SpikeKind() const override { return kind; }
  int kind = 1;
};

TEST_F(HeroWorld, BootsRefuseOnlyTheFirstKindOfSpike) {
  Load();
  Settle();
  cProto spikeProto;
  spikeProto.mTypeId = kTypeSpike;
  FakeSpike spike;
  spike.mProto = &spikeProto;
  context.boots = true;
  hero->mVelocity = {0, 0};
  EXPECT_FALSE(hero->Hit(-1, &spike, {10, 0}, 1));
  EXPECT_EQ(hero->mVelocity.mX, 0) << "not even the push";
  EXPECT_FLOAT_EQ(context.mArmor, 4);
  spike.kind = 2;
  // This hit lands although no time has passed, which also shows that the refused one did not
  // start the protection.
  EXPECT_TRUE(hero->Hit(-1, &spike, {10, 0}, 1));
  EXPECT_FLOAT_EQ(context.mArmor, 3);
  context.boots = false;
}

TEST_F(HeroWorld, ArmorRunningOutDiesOnTheGroundAndReportsOnce) {
  for (bool noDrop : {false, true}) {
    HeroContext own;
    own.mLives = 3;
    MapBuilder m;
    m.Object(m.Proto(kTypeHero)).Position(0, 0).Box(-10, -40, 20, 40);
    m.Wall(-1500, 0, 1500, 0, 1);
    ASSERT_TRUE(m.Write("a.map"));
    own.LoadLevel("a.map");
    // With this flag set the lives stay as they are: the end is reported as "lost" without "lives
    // 2" before it.
    own.mNoDrop = noDrop ? 1 : 0;
    cHero& h = *own.mHero;
    h.mAppearing = 0;
    own.mArmor = 1;
    EXPECT_TRUE(h.Hit(-1, nullptr, {0, 0}, 1));
    EXPECT_EQ(h.mDeathState, 1);
    own.UpdateLevel();
    EXPECT_EQ(h.mAnimIndex, cHero::kAnimDie);
    // Without an image the animation never ends; end it by hand.
    for (int i = 0; i < 5; ++i) {
      // Puts the previous loop count one behind the current one, which the hero reads as an
      // animation that has just finished. Doing so five times shows that the report still comes
      // once.
      h.mPlayer.mPreviousLoopCount = h.mPlayer.mLoopCount - 1;
      h.Update();
    }
    EXPECT_EQ(h.mDeathState, 2);
    // The context turns the lower lives into the lost-life report.
    const std::vector<std::string> expected =
        noDrop ? std::vector<std::string>{"lost"} : std::vector<std::string>{"lives 2", "lost"};
    EXPECT_EQ(own.events, expected) << noDrop;
  }
}

// A gate that opens when told.
class FakeGate : public cDynamic, public ExitGateView {
 public:
  // A hero that has touched the gate asks for this state and holds back the win pose until it is
  // 3.
  int GateState() const override { return state; }
  int state = 0;
};

TEST_F(HeroWorld, EndStatesReportExactlyOnce) {
  Load();
  Settle();
  FakeGate gate;
  cProto gateProto;
  gateProto.mTypeId = kTypeExitGate;
  gate.mProto = &gateProto;
  cProto triggerProto;
  triggerProto.mTypeId = kTypeLoseTrigger;
  cDynamic trigger;
  trigger.mProto = &triggerProto;

  struct Case {
    const char* name;
    // Death states: 0 playing, 1 dying, 2 death reported, 3 out of time, 4 ended by a trigger or a
    // fall while not dying. Win states: 1 waiting to pose, 2 in the pose, 3 pose finished, 4 win
    // reported.
    int death, win;
    bool touchGate;
    std::vector<std::string> events;
    int deathAfter;
  } cases[] = {
      {"gate while playing", 0, 0, true, {"exit"}, 0},
      {"gate during a win", 0, 1, true, {}, 0},
      {"gate while dying", 1, 0, true, {}, 1},
      {"gate timed out", 3, 0, true, {}, 3},
      {"trigger while dying", 1, 0, false, {"lives 2", "lost"}, 2},
      {"trigger after the report", 2, 0, false, {}, 2},
      {"trigger timed out", 3, 0, false, {}, 3},
      {"trigger won in the air", 0, 1, false, {"lives 2", "lost"}, 4},
      {"trigger in the win pose", 0, 2, false, {}, 0},
      {"trigger while playing", 0, 0, false, {"lives 2", "lost"}, 4},
  };
  for (const Case& c : cases) {
    context.events.clear();
    // The rows share one context and one hero, so everything a row can change is set again before
    // the next.
    context.mLives = 3;
    context.mCameraHeld = 0;
    hero->mDeathState = c.death;
    hero->mWinState = c.win;
    // The cast gives both branches a common type, as the gate and the trigger are different
    // classes.
    hero->OnTouch(c.touchGate ? static_cast<cInstance*>(&gate) : &trigger);
    EXPECT_EQ(context.events, c.events) << c.name;
    EXPECT_EQ(hero->mDeathState, c.deathAfter) << c.name;
    if (!c.touchGate && !c.events.empty()) {
      // When the trigger ends the level the camera is held, so the view stays while the hero falls
      // on.
      EXPECT_EQ(context.mCameraHeld, 1) << c.name;
    }
  }
  hero->mDeathState = hero->mWinState = 0;
  // The gate is a local object and the context outlives it, so the remembered pointer is cleared
  // here.
  context.mExitGate = nullptr;
}

TEST_F(HeroWorld, AFallOutOfTheLevelEndsItOnce) {
  // A level 4000 high ends at y 2000; the hero falls from y 0 with nothing below but,
  // in some cases, a lose trigger at y 1000.
  struct Case {
    const char* name;
    std::uint8_t flags;
    bool trigger;
    float armor;
    bool dying;
    int deathAfter;
  } cases[] = {
      {"living", 0x01, false, 4, false, 4},
      {"living, deadly ground", 0x05, false, 4, false, 4},
      {"living, trigger", 0x01, true, 4, false, 4},
      {"living, deadly ground, trigger", 0x05, true, 4, false, 4},
      {"dying", 0x01, false, 4, true, 2},
      {"killed by the deadly ground in the air", 0x05, false, 0.25f, false, 2},
      {"dying, trigger", 0x01, true, 4, true, 2},
      {"killed by the deadly ground, trigger", 0x05, true, 0.25f, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeroContext own;
    MapBuilder m;
    MapSettings settings;
    settings.flags = c.flags;
    m.Settings(settings);
    m.Size(4000, 4000);
    MapLayerBuilder& layer = m.Layer("player");
    if (c.trigger) {
      MapProtoBuilder& lose = m.Proto(kTypeLoseTrigger).Flags(kProtoUnit | kProtoNoImage);
      // The trigger spans x -1000 to 1000 and y 1000 to 1100, straight under the hero and well
      // above the level's end at 2000.
      m.Object(lose).Position(-1000, 1000).Box(0, 0, 2000, 100).Layer(layer);
    }
    m.Object(m.Proto(kTypeHero)).Position(0, 0).Box(-kBoxW / 2, -kBoxH, kBoxW, kBoxH).Layer(layer);
    ASSERT_TRUE(m.Write("fall.map")) << m.Error();
    own.mLives = 3;
    own.LoadLevel("fall.map");
    ASSERT_NE(own.mHero, nullptr);
    cHero& h = *own.mHero;
    h.mAppearing = 0;
    own.mArmor = c.armor;
    // A blow of 10 is more than the armour of 4, so the hero starts its fall already dying.
    if (c.dying) h.Hit(-10, nullptr, {0, 0}, 1);
    bool passedTrigger = false;
    for (int i = 0; i < 1000; ++i) {
      if (h.mDeathState == 0 && h.mWinState == 0) own.mGameTime += 10;
      // A trigger or the deadly ground can meet the hero before the edge of the level does.
      // Whichever comes first makes the report, and the others must stay silent.
      own.UpdateLevel();
      // The trigger, when there is one, ends the level before the edge does.
      if (c.trigger && !own.events.empty() && h.mY < 1200) passedTrigger = true;
    }
    EXPECT_EQ(own.events, (std::vector<std::string>{"lives 2", "lost"}));
    EXPECT_EQ(h.mDeathState, c.deathAfter);
    EXPECT_EQ(passedTrigger, c.trigger);
    // Even the top of the box is below the edge, so the hero kept falling and the edge had its
    // chance to report a second time.
    EXPECT_GT(h.mY + h.mBoundY, 2000);
    EXPECT_EQ(own.mCameraHeld, 1);
    // The clock stopped with the end.
    EXPECT_LT(own.mGameTime, 10000u);
  }
}

TEST_F(HeroWorld, TheGateWinsOnceItOpens) {
  Load();
  Settle();
  FakeGate gate;
  cProto gateProto;
  gateProto.mTypeId = kTypeExitGate;
  gate.mProto = &gateProto;
  hero->OnTouch(&gate);
  EXPECT_EQ(hero->mWinState, 1);
  // While the gate is closed, the won hero waits in the stand pose for as long as it takes.
  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_EQ(hero->mWinState, 1);
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimStand);
  gate.state = 3;
  Tick();
  EXPECT_EQ(hero->mWinState, 2);
  // The win animation has no image here: end it by hand.
  hero->mPlayer.mPreviousLoopCount = hero->mPlayer.mLoopCount - 1;
  hero->Update();
  EXPECT_EQ(hero->mWinState, 3);
  // Once the pose is over the report comes after a further wait, and the exact event list shows
  // that the 200 ticks bring it a single time.
  for (int i = 0; i < 200; ++i) Tick();
  EXPECT_EQ(hero->mWinState, 4);
  EXPECT_EQ(context.events, (std::vector<std::string>{"exit", "win"}));
  context.mExitGate = nullptr;
}

// The level's emitters running for 700 ms: the sparkles (the hero's own run for ever).
std::vector<const ParticleEmitter*> Sparkles(cLevel& level) {
  std::vector<const ParticleEmitter*> found;
  cParticleSystem& particles = *level.mParticles;
  for (int i = 0; i < particles.GetEmitterCount(); ++i) {
    const ParticleEmitter* emitter = particles.GetEmitter(i);
    // The duration is what tells them apart: the hero's own emitters carry -1. Finished ones are
    // left out by the active flag.
    if (emitter->mActive && emitter->mDuration == 700) found.push_back(emitter);
  }
  return found;
}

TEST_F(HeroWorld, SparklesFallOnResetAndRiseAfterAnAllCoinsWinInMidJump) {
  // The fixture's "win" runs 2 frames in 100 ms, so the win pose ends; an animation steps only
  // with its image.
  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;
  wexo_game_test::WriteHeroFiles();
  CreateTextureCache();
  MapSettings settings;
  settings.allCoins = 1;
  Load(0, settings);
  // The box is measured before any tick, because the reset sparkles were placed around the hero's
  // starting position.
  const float left = hero->mX + hero->mBoundX;
  const float top = hero->mY + hero->mBoundY;
  const float right = left + hero->mBoundW;
  const int sparkleSlots[] = {55, 56};
  auto check = [&](const char* name, int kind, const std::vector<float>& area, int velocityKind,
                   const std::vector<float>& velocity) {
    const std::vector<const ParticleEmitter*> sparkles = Sparkles(*context.mLevel);
    // Exactly two, and in the order of the slots above: the first uses 55 and the second 56.
    ASSERT_EQ(sparkles.size(), 2u) << name;
    for (int k = 0; k < 2; ++k) {
      const ParticleEmitter& e = *sparkles[static_cast<std::size_t>(k)];
      EXPECT_EQ(e.mTemplates[0], EmitterTemplateTable[sparkleSlots[k]]) << name << k;
      EXPECT_EQ(e.mRate, 100) << name;
      EXPECT_EQ(e.mLife, 1000) << name;
      EXPECT_EQ(e.mLifeSpread, 500) << name;
      EXPECT_EQ(e.mPositionArea.mKind, kind) << name;
      for (std::size_t i = 0; i < area.size(); ++i) EXPECT_FLOAT_EQ(e.mPositionArea.mP[i], area[i]) << name << i;
      EXPECT_EQ(e.mVelocityArea.mKind, velocityKind) << name;
      for (std::size_t i = 0; i < velocity.size(); ++i) {
        EXPECT_FLOAT_EQ(e.mVelocityArea.mP[i], velocity[i]) << name << i;
      }
    }
  };
  // The reset area reaches 32 px past the box on both sides and from 150 px above the head down to
  // it. The speeds run from 0.5 to 2.5 with y positive, so the sparkles fall.
  check("reset", kAreaRectangle, {left - 32, top - 150, right + 32, top}, kAreaSegment, {0, 0.5f, 0, 2.5f});
  // Switches off what is running, so that the second check finds nothing but the emitters the win
  // starts.
  for (int i = 0; i < context.mLevel->mParticles->GetEmitterCount(); ++i) {
    context.mLevel->mParticles->GetEmitter(i)->mActive = false;
  }

  // The last coin is taken in mid-jump: the win starts at once, in the air.
  context.mStaticCoinTotal = 1;
  Settle();
  Key(4, true);
  // Waits for the hero to leave the floor; the win has to begin in the air for this test.
  for (int i = 0; i < 20 && hero->mAirborne == 0; ++i) Tick();
  ASSERT_NE(hero->mAirborne, 0);
  context.mCoinsCollected = 1;
  Tick();
  EXPECT_EQ(hero->mWinState, 1);
  EXPECT_LT(Feet(), -10);
  bool posed = false;
  for (int i = 0; i < 300 && hero->mWinState < 3; ++i) {
    Tick();
    if (hero->mAnimIndex == cHero::kAnimWin) {
      posed = true;
      // The win counts from the moment the coin is taken, but the pose waits for the ground, so
      // the feet must be near 0 whenever it is shown.
      EXPECT_NEAR(Feet(), 0, 3.5f);
    }
  }
  EXPECT_TRUE(posed);
  ASSERT_EQ(hero->mWinState, 3);
  // Measured at the end of the pose, where these sparkles start: a strip as wide as the box,
  // reaching 32 px up from the feet.
  const float bottom = Feet();
  const float from = hero->mX + hero->mBoundX;
  check("win", kAreaRectangle, {from, bottom - 32, from + hero->mBoundW, bottom}, kAreaRing,
        {0, -5, 0, 0, 1, 1, 0, 0, 2, 0});
  // The report is due on tick 150 after the pose: 149 ticks stay silent and the next one gives it.
  // With all coins collected it is "gather" in place of "win".
  for (int i = 0; i < 149; ++i) Tick();
  EXPECT_TRUE(context.events.empty());
  Tick();
  EXPECT_EQ(context.events, std::vector<std::string>{"gather"});
  for (int i = 0; i < 50; ++i) Tick();
  EXPECT_EQ(context.events, std::vector<std::string>{"gather"});
}

TEST_F(HeroWorld, ForceWinPlaysTheWinAndReports) {
  Load();
  Settle();
  // Skips both the gate and the wait: the pose starts and "win" is reported within this one call.
  hero->ForceWin();
  EXPECT_EQ(hero->mWinState, 2);
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimWin);
  EXPECT_EQ(context.events, std::vector<std::string>{"win"});
}

// --- Contacts ---------------------------------------------------------------------------

using testing::FakeBarrel;
using testing::FakeProjectile;

TEST_F(HeroWorld, KicksBarrelsAndProjectiles) {
  Load();
  Settle();
  cProto barrelProto;
  barrelProto.mTypeId = kTypeBarrel;
  FakeBarrel barrel;
  barrel.mProto = &barrelProto;
  hero->OnTouch(&barrel);
  EXPECT_EQ(barrel.kickedBy, hero);
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimKick);
  // The record is cleared so that a second kick would show. A barrel that is already rolling must
  // be left alone.
  barrel.kickedBy = nullptr;
  barrel.rolling = true;
  hero->OnTouch(&barrel);
  EXPECT_EQ(barrel.kickedBy, nullptr);

  cProto bulletProto;
  bulletProto.mTypeId = kTypeProjectile;
  FakeProjectile bullet;
  bullet.mProto = &bulletProto;
  // The bullet lies to the hero's right, so the kick has to send it right and upwards, whatever
  // way it and the hero were moving.
  bullet.mX = hero->mX + 50;
  bullet.mY = hero->mY;
  bullet.mVelocity = {1, 3};
  hero->mVelocity = {-2, 0};
  hero->OnTouch(&bullet);
  EXPECT_EQ(bullet.flags, kProjectileKickable | kProjectileKicked);
  EXPECT_FLOAT_EQ(bullet.mVelocity.mX, 8);
  EXPECT_FLOAT_EQ(bullet.mVelocity.mY, -2);
  EXPECT_EQ(bullet.mRestitution, 1);
  EXPECT_FLOAT_EQ(bullet.bounce, 0.7f);
  EXPECT_EQ(hero->mKickCooldown, 15);

  // Each row breaks one condition for a kick and keeps the others, so a refusal can have only that
  // cause.
  struct Refusal {
    const char* name;
    cInstance* ignored;
    cInstance* owner;
    std::uint32_t flags;
    float accelerationY;
  } refusals[] = {{"ignored", hero, nullptr, kProjectileKickable, 2},
                  {"owner", nullptr, hero, kProjectileKickable, 2},
                  {"not kickable", nullptr, nullptr, 0, 2},
                  {"no fall", nullptr, nullptr, kProjectileKickable, 0}};
  for (const Refusal& r : refusals) {
    // The kick above left a cooldown of 15. Without clearing it each row would be refused for that
    // reason, and its own condition would not be tested.
    hero->mKickCooldown = 0;
    bullet.ignored = r.ignored;
    bullet.owner = r.owner;
    bullet.flags = r.flags;
    bullet.accelerationY = r.accelerationY;
    bullet.mVelocity = {0, 0};
    hero->OnTouch(&bullet);
    EXPECT_EQ(bullet.mVelocity.mX, 0) << r.name;
  }

  // Type ids without their views: nothing happens.
  cProto plainProto;
  // The type id alone is not enough: these objects lack the matching view class, so the hero finds
  // nothing to kick and has to carry on.
  for (std::int16_t type : {kTypeBarrel, kTypeProjectile}) {
    plainProto.mTypeId = type;
    cDynamic plain;
    plain.mProto = &plainProto;
    hero->OnTouch(&plain);
  }
}

TEST_F(HeroWorld, ContactsSetTheGroundFlags) {
  Load();
  Settle();
  WallSegment segment;
  // Segment flag 0x4 marks ice and 0x2, used further down, dusty ground.
  segment.mFlags = 0x4;
  Contact contact;
  contact.mSegment = &segment;
  // A contact counts as ground when its normal points up by more than about 0.2. At -0.21 the
  // ticks in the air go back to 0; at -0.19 the slope is too steep and they stay at 5, though the
  // surface flag is still taken over.
  contact.mNormal = {0, -0.21f};
  hero->mAirTicks = 5;
  hero->ApplyContact(contact, {hero->mX, hero->mY}, hero->mVelocity);
  EXPECT_EQ(hero->mAirTicks, 0);
  EXPECT_EQ(hero->mSlippery, 1);
  hero->mAirTicks = 5;
  contact.mNormal = {0, -0.19f};
  segment.mFlags = 0x2;
  hero->ApplyContact(contact, {hero->mX, hero->mY}, hero->mVelocity);
  EXPECT_EQ(hero->mAirTicks, 5);
  EXPECT_EQ(hero->mDustyGround, 1);

  cProto bubbleProto;
  bubbleProto.mTypeId = kTypeBubbleSource;
  cDynamic bubble;
  bubble.mProto = &bubbleProto;
  context.mOxygen = 0;
  hero->OnTouch(&bubble);
  // A single touch of the bubble source adds 100, starting from an empty tank.
  EXPECT_FLOAT_EQ(context.mOxygen, 100);
  EXPECT_EQ(hero->mAirRefilled, 1);
}

using Wexo::testing::HitLog;

TEST_F(HeroWorld, ObjectEdgesBreakOnlyWhenStruckHard) {
  Load();
  Settle();
  // An object at (100, 50) with the box (-20, -10) 40 x 20: its top edge runs (80, 40)-(120, 40).
  WallSegment edge{80, 40, 120, 40, 0, kSegmentObjectEdge | kSegmentSolid};
  struct Case {
    const char* name;
    std::uint16_t type;
    float speedDown;
    std::size_t hits;
  } cases[] = {
      {"breaking surface at -4", kTypeBreakingSurface, 4, 0},
      {"breaking surface at -4.5", kTypeBreakingSurface, 4.5f, 1},
      {"other owner at rest", kTypeElevator, 0, 1},
  };
  for (const Case& c : cases) {
    cProto proto;
    proto.mFlags = kProtoEdgeSegments | kProtoUnit;
    proto.mTypeId = c.type;
    HitLog owner;
    // Set up without a level; the owner enters the hero's level through the update list below.
    owner.Setup(nullptr, &proto);
    owner.mX = 100;
    owner.mY = 50;
    owner.mBoxX = -20;
    owner.mBoxY = -10;
    owner.mBoxW = 40;
    owner.mBoxH = 20;
    owner.Init();
    // Edges belong to the units the level updates.
    context.mLevel->mUpdateList.Push(&owner);
    Contact contact;
    contact.mSegment = &edge;
    contact.mNormal = {0, -1};
    // The normal points up, so falling at 4 gives -4 along it. A breaking surface needs a harder
    // blow than that: -4.5 counts and -4 does not. Other owners are told of a contact even at
    // rest.
    hero->mVelocity = {0, c.speedDown};
    hero->ApplyContact(contact, {hero->mX, hero->mY}, hero->mVelocity);
    // The owner goes out of scope at the end of this pass, so it is taken off the list and the
    // list is compacted first.
    context.mLevel->mUpdateList.Remove(&owner);
    context.mLevel->mUpdateList.Compact();
    ASSERT_EQ(owner.hits.size(), c.hits) << c.name;
    if (c.hits == 0) continue;
    // The hit is only a message that the hero struck the object: no damage and no push, with the
    // hero as its source.
    EXPECT_EQ(owner.hits[0].amount, 0) << c.name;
    EXPECT_EQ(owner.hits[0].source, hero) << c.name;
    EXPECT_EQ(owner.hits[0].push.mX, 0) << c.name;
    EXPECT_EQ(owner.hits[0].push.mY, 0) << c.name;
    EXPECT_EQ(owner.hits[0].share, 1) << c.name;
  }
}

TEST_F(HeroWorld, OnlyElevatorsUpTo300PxForceWalking) {
  Load();
  Settle();
  // The widths lie on either side of the limit: 300 px still forces walking, 301 px does not.
  for (float width : {300.0f, 301.0f}) {
    cProto proto;
    proto.mTypeId = kTypeElevator;
    cDynamic elevator;
    elevator.mProto = &proto;
    elevator.mBoxX = -width / 2;
    elevator.mBoxW = width;
    elevator.mBoxH = 10;
    Contact contact;
    contact.mObject = &elevator;
    contact.mNormal = {0, -1};
    // Begins a new round of contacts as a tick does, before the contact of this width is applied.
    hero->PreCollide();
    hero->ApplyContact(contact, {hero->mX, hero->mY}, hero->mVelocity);
    EXPECT_EQ(hero->mOnElevator, 1) << width;
    EXPECT_EQ(hero->mOnWideElevator, width > 300 ? 1 : 0) << width;
    // The mouse asks for running; only the wide elevator lets it.
    hero->mKeyboardMode = 0;
    hero->mAimX = 200;
    hero->mRunning = 1;
    hero->Update();
    EXPECT_EQ(hero->mRunning, width > 300 ? 1 : 0) << width;
  }
}

// The fit moves the hero down until the top of its box meets a segment that the sweep from the
// feet up runs into; a floor under or inside the box faces away from that sweep.
TEST_F(HeroWorld, SnapDownFitsTheBoxUnderACeilingInsideIt) {
  const struct {
    const char* name;
    float feet;
    bool ceiling;  // a segment facing down across the box, 30 px above the feet
    float newFeet;
  } cases[] = {
      {"ceiling inside the box", -100, true, -90},
      {"the floor under the feet", 0, false, 0},
      {"a floor inside the box: pushed out, not further in", 10, false, 0},
  };
  for (const auto& c : cases) {
    HeroContext own;
    MapBuilder m;
    m.Object(m.Proto(kTypeHero)).Position(0, c.feet).Box(-kBoxW / 2, -kBoxH, kBoxW, kBoxH);
    m.Wall(-1500, 0, 1500, 0, 1);
    // Drawn from right to left, so it faces down. It lies at y -130 while the top of the box is at
    // -140, which is why the fit moves the hero 10 px down and the feet from -100 to -90.
    if (c.ceiling) m.Wall(1500, c.feet - 30, -1500, c.feet - 30, 1);
    ASSERT_TRUE(m.Write("f.map"));
    own.LoadLevel("f.map");
    cHero& h = *own.mHero;
    h.mAppearing = 0;
    h.mVelocity = {0, 0};
    // The flag asks for one fit and is cleared by it. The velocity is zero, so any change in
    // height comes from the fit or from being pushed out of the floor.
    h.mSnapDown = 1;
    h.CollideWorld();
    EXPECT_NEAR(h.mY + h.mBoundY + h.mBoundH, c.newFeet, 0.01f) << c.name;
    EXPECT_EQ(h.mSnapDown, 0) << c.name;
    // Without the flag the box stays where it is.
    const float y = h.mY;
    h.CollideWorld();
    EXPECT_EQ(h.mY, y) << c.name;
  }
}

TEST_F(HeroWorld, APressCostsOneAfterTheMoveThenWaits) {
  Load();
  Settle();
  cProto pressProto;
  pressProto.mTypeId = kTypePress;
  cDynamic press;
  press.mProto = &pressProto;
  Contact contact;
  contact.mObject = &press;
  contact.mT = -2;
  // The normal points down, as for a press that comes from above.
  contact.mNormal = {0, 1};
  hero->ApplyContact(contact, {0, 0}, {0, 0});
  // The contact merely records the press; the armour is taken in the Move that follows. While the
  // protection from that hit lasts, a further contact is not even recorded.
  EXPECT_FLOAT_EQ(context.mArmor, 4);
  hero->Move();
  EXPECT_FLOAT_EQ(context.mArmor, 3);
  hero->ApplyContact(contact, {0, 0}, {0, 0});
  EXPECT_EQ(hero->mPressObject, nullptr);
}

TEST_F(HeroWorld, RandomInputKeepsThePositionFiniteAndTheArmor) {
  map.Wall(-300, 0, -300, -400, 1).Wall(300, -400, 300, 0, 1).Wall(-200, -150, 200, -150, 0);
  Load();
  testing::FakeApp app;
  testing::ScopedAppLink link(&app);
  // A fixed seed makes a failing run repeatable, with the tick printed in the message. The shift
  // drops the lowest bits, which repeat after very few steps in this kind of generator.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  for (int tick = 0; tick < 2000; ++tick) {
    // The stamps are random too, so presses arrive out of order and with wildly different times,
    // far from what steady play would give.
    if (next() % 4 == 0) context.SetHeroKey(static_cast<int>(next() % 9), (next() & 1) != 0, next());
    if (next() % 8 == 0) {
      // The first argument covers -1, 0 and 1, and the coordinates span the whole 16-bit range, so
      // they may be negative or far off the screen.
      context.HeroMouse(static_cast<int>(next() % 3) - 1, static_cast<std::int16_t>(next()),
                        static_cast<std::int16_t>(next()));
    }
    Tick();
    ASSERT_TRUE(std::isfinite(hero->mX) && std::isfinite(hero->mY)) << tick;
  }
  // Nothing in this level can hurt the hero, so any loss of armour would come from the movement
  // code itself.
  EXPECT_FLOAT_EQ(context.mArmor, 4);
}

TEST(HeroMath, AccelerateKeepsSpeedsAboveTheLimitAndNormalizeKeepsZero) {
  float v = 5;
  // A speed already over the limit is neither raised nor pulled back: 5 stays 5. Below it the sum
  // is cut, so 2.5 + 1 gives 3 and not 3.5.
  Accelerate(v, 1, 3);
  EXPECT_EQ(v, 5);
  v = 2.5f;
  Accelerate(v, 1, 3);
  EXPECT_EQ(v, 3);
  FPoint p{3, 4};
  Vec2Normalize(p);
  EXPECT_FLOAT_EQ(p.mX, 0.6f);
  FPoint zero{0, 0};
  // A zero vector has no direction and its length cannot be divided by, so it has to come back as
  // zero and not as an invalid number.
  Vec2Normalize(zero);
  EXPECT_EQ(zero.mX, 0);
}

}  // namespace
}  // namespace Wexo
