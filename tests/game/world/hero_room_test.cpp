// The hero under a low roof: a slinking cat that stops where the standing box does not fit stays
// crouched, whatever keys are held, goes on when it moves again and stands once there is room.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/game/world/HeroLevelKit.h"
#include "tests/support/game/KickFakes.h"

namespace wexo_hero_test {
namespace {

class HeroUnderRoof : public HeroLevel {
 protected:
  // The floor along y 0 and a block of rock over x 100 to 700 whose underside stands
  // `clearance` above it.
  void Build(float clearance) {
    map.Wall(-3000, 0, 3000, 0, 1);
    roof = -clearance;
    map.Wall(kRockLeft, roof, kRockLeft, kRockTop, 1);
    map.Wall(kRockLeft, kRockTop, kRockRight, kRockTop, 1);
    map.Wall(kRockRight, kRockTop, kRockRight, roof, 1);
    map.Wall(kRockRight, roof, kRockLeft, roof, 1);
    Load({0, 0}, 0);
  }
  // The top of the box is not above the roof while any of the box is under the rock.
  void ExpectBelowRoof(const std::string& when) {
    const float x = hero->mX;
    if (x + hero->mBoundX + hero->mBoundW < kRockLeft || x + hero->mBoundX > kRockRight) return;
    EXPECT_GE(hero->mY + hero->mBoundY, roof - 0.01f) << when << " at x " << x;
  }
  // Slinks in from the left until the hero's middle passes x.
  void SlinkTo(float x) {
    Key(kSlink, true);
    Key(kRight, true);
    for (int i = 0; i < 2000 && hero->mX < x; ++i) {
      Tick();
      ExpectBelowRoof("slinking in");
    }
    ASSERT_GE(hero->mX, x) << "anim " << hero->mAnimIndex << " box " << hero->mBoundY << " " << hero->mBoundH;
  }

  static constexpr float kRockLeft = 100, kRockRight = 700, kRockTop = -300;
  float roof = 0;
};

// The keys held while the hero stands still under the rock.
struct Stop {
  const char* name;
  std::vector<int> held;
  // A blow taken while stopped: the hurt pose stands, so it waits for room too.
  bool hurt = false;
};

// A failing row prints as its name, keys and blow, not as raw bytes.
void PrintTo(const Stop& stop, std::ostream* out) {
  *out << stop.name << " (key slots held:";
  for (int slot : stop.held) *out << ' ' << slot;
  *out << (stop.hurt ? "; hurt)" : ")");
}

class HeroStopsUnderRoof : public HeroUnderRoof, public ::testing::WithParamInterface<Stop> {};

TEST_P(HeroStopsUnderRoof, StaysCrouchedAndGoesOn) {
  Build(32);
  SlinkTo(300);
  Key(kRight, false);
  Key(kSlink, false);
  for (int slot : GetParam().held) Key(slot, true);
  if (GetParam().hurt) {
    Tick();
    ASSERT_TRUE(hero->Hit(-1, nullptr, {0, 0}, 1));
    ASSERT_EQ(Count("HERO_DAMAGE0"), 1);
  }
  for (int i = 0; i < 200; ++i) {
    Tick();
    ExpectBelowRoof("stopped");
    ASSERT_EQ(hero->mAnimIndex, cHero::kAnimCrouch) << "tick " << i;
  }
  EXPECT_LT(hero->mX, 320);
  for (int slot : GetParam().held) Key(slot, false);
  // On again with the run key alone: slinking while the roof is low, standing up after it.
  Key(kRight, true);
  for (int i = 0; i < 2000 && hero->mX < 800; ++i) {
    Tick();
    ExpectBelowRoof("going on");
  }
  EXPECT_GE(hero->mX, 800);
  EXPECT_EQ(hero->mBoundH, 40);
}

INSTANTIATE_TEST_SUITE_P(Keys, HeroStopsUnderRoof,
                         ::testing::Values(Stop{"None", {}}, Stop{"Slink", {kSlink}}, Stop{"Jump", {kJump}},
                                           Stop{"Up", {kUp}}, Stop{"Down", {kDown}}, Stop{"Walk", {8}},
                                           Stop{"SlinkAndJump", {kSlink, kJump}}, Stop{"Hurt", {}, true}),
                         [](const ::testing::TestParamInfo<Stop>& info) { return std::string(info.param.name); });

TEST_F(HeroUnderRoof, StandsWhereTheStandingBoxFits) {
  Build(40);
  SlinkTo(300);
  Key(kRight, false);
  Key(kSlink, false);
  Tick(5);
  EXPECT_EQ(hero->mAnimIndex, cHero::kAnimStand);
  EXPECT_EQ(hero->mBoundH, 40);
  ExpectBelowRoof("standing");
}

// A cramped hero that kicks a barrel or a falling bullet stays crouched: the kick pose stands,
// and there is no room for it under the rock. The kick itself happens.
TEST_F(HeroUnderRoof, KicksWhileCrampedStayCrouched) {
  Build(32);
  SlinkTo(300);
  Key(kRight, false);
  Key(kSlink, false);
  Tick(5);
  ASSERT_EQ(hero->mAnimIndex, cHero::kAnimCrouch);
  cProto barrelProto;
  barrelProto.mTypeId = kTypeBarrel;
  Wexo::testing::FakeBarrel barrel;
  barrel.mProto = &barrelProto;
  cProto bulletProto;
  bulletProto.mTypeId = kTypeProjectile;
  Wexo::testing::FakeProjectile bullet;
  bullet.mProto = &bulletProto;
  bullet.mX = hero->mX + 30;
  bullet.mY = hero->mY;
  struct Kick {
    const char* what;
    cInstance* object;
    std::function<bool()> kicked;
  };
  const Kick kicks[] = {
      {"a barrel", &barrel, [&] { return barrel.kickedBy == hero; }},
      {"a falling bullet", &bullet, [&] { return (bullet.flags & kProjectileKicked) != 0; }},
  };
  for (const Kick& kick : kicks) {
    SCOPED_TRACE(kick.what);
    hero->OnTouch(kick.object);
    EXPECT_TRUE(kick.kicked());
    for (int i = 0; i < 30; ++i) {
      EXPECT_EQ(hero->mAnimIndex, cHero::kAnimCrouch) << "tick " << i;
      ExpectBelowRoof(std::string("after kicking ") + kick.what);
      Tick();
    }
  }
}

}  // namespace
}  // namespace wexo_hero_test
