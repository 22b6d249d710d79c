// The designed sample levels played through the solutions the generator writes beside them:
// each is won through its gate with no life lost, shows what its sections ask for (the warriors
// knocked out, the secrets and their lucky stars found, the plates and bridges over the pits
// used, every pad thrown and every lift ridden, every press and boulder passed unhurt, every
// barrel kicked and box burst, the air taken from every bubble source, no mine set off and no
// blow taken) and takes no longer than its budget.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/WexoAppBase.h"
#include "base/FileUtils.h"
#include "game/app/GameApp.h"
#include "game/app/LevelObjectClasses.h"
#include "game/enemies/cBombBird.h"
#include "game/enemies/cMine.h"
#include "game/enemies/cPressUnit.h"
#include "game/enemies/cTrap.h"
#include "game/objects/cBox.h"
#include "game/objects/cBubbleSource.h"
#include "game/objects/cBullet.h"
#include "game/objects/cCheckpoint.h"
#include "game/objects/cDestroySurface.h"
#include "game/objects/cElevator.h"
#include "game/objects/cFallSurface.h"
#include "game/objects/cJumpad.h"
#include "game/objects/cRollingBarell.h"
#include "game/objects/cRollingStone.h"
#include "game/objects/cStair.h"
#include "game/objects/cStaticCoin.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/level/TutorialPlate.h"
#include "game/screens/level/cGame.h"
#include "game/screens/menus/LevelRequest.h"
#include "game/world/cHero.h"
#include "game/world/cLevel.h"
#include "platform/testing/faults.h"
#include "tests/game/GameTestKit.h"
#include "tests/game/SampleLevelKit.h"
#include "tests/game/screens/SampleRunKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"
#include "tools/levelrun/DoubleJump.h"
#include "tools/levelrun/LevelRunner.h"
#include "tools/levelrun/PersonTiming.h"
#include "tools/levelrun/Solution.h"

namespace {

using wexo_sample_levels::kTrackLengths;
using wexo_sample_levels::MapName;
using wexo_sample_levels::SolutionOf;

// The coin kind of the lucky star.
constexpr int kLuckyStar = 18;
// How near a press or a boulder a hit to the hero counts as its own.
constexpr float kHitReach = 120;

// What stands in the hero's way, watched over a run: every press and trap passed with no hit
// while the hero was near it, every boulder rolled and passed with no hit, every barrel kicked
// into a roll, every box burst.
class Obstacles {
 public:
  explicit Obstacles(Wexo::cLevel& level) {
    for (Wexo::cInstance* object : level.mObjects) {
      if (auto* press = dynamic_cast<Wexo::cPressUnit*>(object)) presses_.push_back({press});
      if (auto* boulder = dynamic_cast<Wexo::cRollingStone*>(object)) boulders_.push_back({boulder});
      if (auto* barrel = dynamic_cast<Wexo::cRollingBarell*>(object)) barrels_.push_back({barrel});
      if (auto* box = dynamic_cast<Wexo::cBox*>(object)) boxes_.push_back(box);
      if (auto* trap = dynamic_cast<Wexo::cTrap*>(object)) traps_.push_back({trap});
    }
  }

  // After each update; `hurt` when the hero lost armour in it.
  void Watch(const Wexo::cHero& hero, bool hurt) {
    for (auto& press : presses_) {
      const float d = std::fabs(press.object->mStart.mX - hero.mX);
      press.hit = press.hit || (hurt && d < kHitReach);
      press.used = press.used || hero.mX > press.object->mStart.mX + kHitReach;
    }
    for (auto& boulder : boulders_) {
      boulder.used = boulder.used || boulder.object->IsRolling();
      boulder.hit = boulder.hit || (hurt && std::fabs(boulder.object->mX - hero.mX) < kHitReach);
    }
    for (auto& barrel : barrels_) barrel.used = barrel.used || barrel.object->IsRolling();
    for (auto& trap : traps_) trap.hit = trap.hit || (hurt && std::fabs(trap.object->mStart.mX - hero.mX) < kHitReach);
  }

  void Check() const {
    for (const auto& press : presses_) {
      EXPECT_TRUE(press.used) << "the hero never passed the press at " << press.object->mStart.mX;
      EXPECT_FALSE(press.hit) << "the press at " << press.object->mStart.mX << " hit the hero";
    }
    for (const auto& boulder : boulders_) {
      EXPECT_TRUE(boulder.used) << "the boulder at " << boulder.object->mStart.mX << " never rolled";
      EXPECT_FALSE(boulder.hit) << "the boulder from " << boulder.object->mStart.mX << " hit the hero";
    }
    for (const auto& barrel : barrels_) {
      EXPECT_TRUE(barrel.used) << "the barrel at " << barrel.object->mStart.mX << " was never kicked";
    }
    for (const auto& trap : traps_) {
      EXPECT_FALSE(trap.hit) << "the trap at " << trap.object->mStart.mX << " hit the hero";
    }
    for (const Wexo::cBox* box : boxes_) EXPECT_FALSE(box->IsAlive()) << "a box left whole at " << box->mStart.mX;
  }

 private:
  template <typename T>
  struct Item {
    T* object;
    bool used = false;
    bool hit = false;
  };
  std::vector<Item<Wexo::cPressUnit>> presses_;
  std::vector<Item<Wexo::cRollingStone>> boulders_;
  std::vector<Item<Wexo::cRollingBarell>> barrels_;
  std::vector<Item<Wexo::cTrap>> traps_;
  std::vector<const Wexo::cBox*> boxes_;
};

// What the player sees on the way, watched over a run: the anchor of each rope in view, below
// the score line along the view's top, while the hero last stands on the ground before it (so
// the player sees what the jump is at); and a secret's ledge never under a tip shown at full
// strength, its plate or its picture.
class InView {
 public:
  explicit InView(const Wexo::cGame& game) {
    for (Wexo::cInstance* object : game.mLevel->mObjects) {
      const auto* point = dynamic_cast<const Wexo::cStair*>(object);
      if (point != nullptr && point->mParent != nullptr && point->mIndex == 0 &&
          (point->mFlags & (Wexo::kRopeSwinging | Wexo::kRopeRigid)) == Wexo::kRopeSwinging) {
        anchors_.push_back({point->mX, point->mY});
      }
      // The secret's ledge lies along the bottom of the trigger's folder.
      const Wexo::cInstance* folder = object->mParent;
      if (object->TypeId() == Wexo::kTypeSecretTrigger && folder != nullptr) {
        ledges_.push_back({folder->mX + folder->mBoxX, folder->mY + folder->mBoxY + folder->mBoxH, folder->mBoxW});
      }
    }
  }

  // After each update.
  void Watch(const Wexo::cGame& game) {
    const Wexo::cHero& hero = *game.mHero;
    const Wexo::cLevel& level = *game.mLevel;
    const float left = level.mCameraCenter.mX - static_cast<float>(level.mScreenWidth) / 2;
    const float top = level.mCameraCenter.mY - static_cast<float>(level.mScreenHeight) / 2;
    const bool onGround = hero.mAirTicks == 0 && hero.mLatched == 0 && hero.mSwimming == 0;
    for (Anchor& anchor : anchors_) {
      if (onGround && anchor.x > hero.mX && anchor.x - hero.mX < kReach) {
        anchor.seen = true;
        anchor.screenX = anchor.x - left;
        anchor.screenY = anchor.y - top;
      }
    }
    const Wexo::TutorialPlate& tip = game.mTutorial;
    if (tip.current < 0 || tip.fade < Wexo::kTutorialFadeMax) return;
    const Wexo::Image* picture = tip.pages[static_cast<std::size_t>(tip.current)].image;
    if (picture == nullptr) return;
    float x1 = static_cast<float>(tip.plateX + tip.imageX - picture->GetWidth() / 2);
    float y1 = static_cast<float>(tip.plateY + tip.imageY - picture->GetHeight() / 2);
    float x2 = x1 + static_cast<float>(picture->GetWidth());
    float y2 = y1 + static_cast<float>(picture->GetHeight());
    // The plate the tip lies on hides what is behind it as well.
    if (const Wexo::Image* plate = tip.plateImage) {
      x1 = std::min(x1, static_cast<float>(tip.plateX));
      y1 = std::min(y1, static_cast<float>(tip.plateY));
      x2 = std::max(x2, static_cast<float>(tip.plateX + plate->GetWidth()));
      y2 = std::max(y2, static_cast<float>(tip.plateY + plate->GetHeight()));
    }
    for (Ledge& ledge : ledges_) {
      const float lx = ledge.x - left;
      const float ly = ledge.y - top;
      if (lx < x2 && lx + ledge.width > x1 && ly < y2 && ly + kLedgeDepth > y1) ledge.hidden = true;
    }
  }

  void Check() const {
    for (const Anchor& anchor : anchors_) {
      EXPECT_TRUE(anchor.seen) << "the hero never stood before the rope at " << anchor.x;
      if (!anchor.seen) continue;
      EXPECT_TRUE(anchor.screenY >= kScoreLine && anchor.screenX <= kViewWidth)
          << "the rope at " << anchor.x << " hangs from " << anchor.screenX << ", " << anchor.screenY
          << " of the view as the hero leaves the ground for it";
    }
    for (const Ledge& ledge : ledges_) {
      EXPECT_FALSE(ledge.hidden) << "the secret's ledge at " << ledge.x << " lay under a tip";
    }
  }

 private:
  // How far ahead a rope is the one the hero stands before; the rope hangs over a pit, a jump on.
  static constexpr float kReach = 400;
  static constexpr float kScoreLine = 48;
  static constexpr float kViewWidth = 800;
  static constexpr float kLedgeDepth = 24;
  struct Anchor {
    float x, y;
    bool seen = false;
    float screenX = 0;
    float screenY = 0;
  };
  struct Ledge {
    float x, y, width;
    bool hidden = false;
  };
  std::vector<Anchor> anchors_;
  std::vector<Ledge> ledges_;
};

using SampleSolutions = wexo_sample_levels::SampleLevelTest;

// Each track's ways on their own, so that the tracks run side by side.
class SampleSolutionsOfATrack : public SampleSolutions, public ::testing::WithParamInterface<int> {};

TEST_P(SampleSolutionsOfATrack, EveryDesignedLevelIsWonThroughItsSolution) {
  const int track = GetParam();
  std::vector<std::string> designed;
  for (int level = 0; level < kTrackLengths[track]; ++level) {
    std::unique_ptr<Wexo::SolutionPlayer> way = SolutionOf(track, level);
    if (way == nullptr) continue;
    SCOPED_TRACE(MapName(track, level));
    designed.push_back(MapName(track, level));
    Wexo::SolutionPlayer& player = *way;
    const Wexo::Solution& solution = player.solution();
    ASSERT_NE(solution.budgetMs, 0u);

    std::unique_ptr<Wexo::cGame> game = Open(track, level);
    ASSERT_NE(game->mHero, nullptr);
    const int lives = game->mLives;
    bool lifeLost = false;
    // Twice the budget: a run past it still reports where it stood.
    const int ticks = static_cast<int>(solution.budgetMs / 10) * 2;
    bool won = false;
    // A plate that fell comes back once it is out of view, so its fall is noted as it happens.
    std::vector<const Wexo::cFallSurface*> plates;
    for (Wexo::cInstance* object : game->mLevel->mObjects) {
      if (const auto* plate = dynamic_cast<const Wexo::cFallSurface*>(object)) plates.push_back(plate);
    }
    std::vector<bool> setOff(plates.size(), false);
    // Pads and lifts by where they start: a pad that throws once may leave the level, so they
    // are looked up afresh each tick.
    std::set<std::pair<float, float>> pads;
    std::set<std::pair<float, float>> lifts;
    for (Wexo::cInstance* object : game->mLevel->mObjects) {
      if (const auto* pad = dynamic_cast<const Wexo::cJumpad*>(object)) pads.insert({pad->mStart.mX, pad->mStart.mY});
      if (const auto* lift = dynamic_cast<const Wexo::cElevator*>(object)) {
        lifts.insert({lift->mStart.mX, lift->mStart.mY});
      }
    }
    Obstacles obstacles(*game->mLevel);
    InView view(*game);
    std::set<std::pair<float, float>> thrown;
    std::set<std::pair<float, float>> carried;
    // Bubble sources stay where they are: each must give the hero air, the oxygen rising while
    // the hero is in its box.
    std::vector<const Wexo::cBubbleSource*> sources;
    for (Wexo::cInstance* object : game->mLevel->mObjects) {
      if (const auto* source = dynamic_cast<const Wexo::cBubbleSource*>(object)) sources.push_back(source);
    }
    std::vector<bool> breathed(sources.size(), false);
    const int mines = static_cast<int>(std::count_if(game->mLevel->mObjects.begin(), game->mLevel->mObjects.end(),
                                                     [](const Wexo::cInstance* o) {
                                                       return dynamic_cast<const Wexo::cMine*>(o) != nullptr;
                                                     }));
    // Every bird that carries a bomb drops one (and misses).
    std::set<const Wexo::cInstance*> bombers;
    for (Wexo::cInstance* object : game->mLevel->mObjects) {
      const auto* bird = dynamic_cast<const Wexo::cBombBird*>(object);
      if (bird != nullptr && bird->mBirdPreset != nullptr && bird->mBirdPreset->BombImage() != nullptr &&
          bird->mBirdPreset->Has(Wexo::kBirdFlyBomb)) {
        bombers.insert(bird);
      }
    }
    std::set<const Wexo::cInstance*> bombed;
    // Whatever hurts the hero (a fish's bite, a mine, a bomb, a spike) takes armour.
    const float armor = game->mArmor;
    float lowestArmor = armor;
    for (int i = 0; i < ticks && !won; ++i) {
      player.Steer(*game);
      const float armour = game->mArmor;
      const float oxygen = game->mOxygen;
      game->Update();
      obstacles.Watch(*game->mHero, game->mArmor < armour);
      view.Watch(*game);
      lowestArmor = std::min(lowestArmor, game->mArmor);
      for (Wexo::cInstance* object : game->mLevel->mObjects) {
        const auto* bomb = dynamic_cast<const Wexo::cBullet*>(object);
        if (bomb != nullptr && bombers.count(bomb->mOwner) != 0) bombed.insert(bomb->mOwner);
      }
      for (std::size_t b = 0; b < sources.size(); ++b) {
        Wexo::FPoint min;
        Wexo::FPoint max;
        sources[b]->GetRect(min, max);
        const Wexo::cHero& hero = *game->mHero;
        const bool inside = hero.mX >= min.mX && hero.mX <= max.mX && hero.mY >= min.mY && hero.mY - 20 <= max.mY;
        breathed[b] = breathed[b] || (inside && hero.mSwimming != 0 && game->mOxygen > oxygen);
      }
      for (std::size_t p = 0; p < plates.size(); ++p) setOff[p] = setOff[p] || plates[p]->mTriggered != 0;
      for (Wexo::cInstance* object : game->mLevel->mObjects) {
        const auto* pad = dynamic_cast<const Wexo::cJumpad*>(object);
        if (pad != nullptr && pad->mActive != 0) thrown.insert({pad->mStart.mX, pad->mStart.mY});
        const auto* lift = dynamic_cast<const Wexo::cElevator*>(object);
        if (lift != nullptr && game->mHero->mOnElevator != 0 &&
            (lift->mX != lift->mStart.mX || lift->mY != lift->mStart.mY)) {
          carried.insert({lift->mStart.mX, lift->mStart.mY});
        }
      }
      lifeLost = lifeLost || game->mLives < lives || game->mHero->mDeathState != 0;
      won = game->IsExitReached();
    }
    EXPECT_TRUE(won) << "the hero stopped at " << game->mHero->mX << ", " << game->mHero->mY
                     << " waiting at line " << player.WaitingLine();
    EXPECT_FALSE(lifeLost);
    for (const std::string& unmet : player.Unmet(*game)) ADD_FAILURE() << unmet;
    // Every lucky star of a secret place was picked up.
    for (Wexo::cInstance* object : game->mLevel->mObjects) {
      const auto* coin = dynamic_cast<const Wexo::cStaticCoin*>(object);
      if (coin != nullptr && coin->mKind == kLuckyStar) {
        EXPECT_FALSE(coin->IsAlive()) << "a lucky star left at " << coin->mX << ", " << coin->mY;
      }
    }
    // The surfaces over the pits carried the hero: every falling plate was set off, every piece of
    // a breaking bridge was cracked or broken.
    for (std::size_t p = 0; p < plates.size(); ++p) {
      EXPECT_TRUE(setOff[p]) << "a falling plate at " << plates[p]->mStart.mX << " never carried the hero";
    }
    for (Wexo::cInstance* object : game->mLevel->mObjects) {
      if (const auto* piece = dynamic_cast<const Wexo::cDestroySurface*>(object)) {
        EXPECT_TRUE(!piece->IsAlive() || piece->mCrackTarget > 0)
            << "a bridge piece at " << piece->mX << " never cracked under the hero";
      }
    }
    // Every pad threw the hero, every lift moved with the hero on board.
    for (const auto& [x, y] : pads) {
      EXPECT_TRUE(thrown.count({x, y}) != 0) << "the pad at " << x << ", " << y << " never threw the hero";
    }
    for (const auto& [x, y] : lifts) {
      EXPECT_TRUE(carried.count({x, y}) != 0) << "the lift at " << x << ", " << y << " never carried the hero";
    }
    obstacles.Check();
    view.Check();
    for (std::size_t b = 0; b < sources.size(); ++b) {
      EXPECT_TRUE(breathed[b]) << "the bubble source at " << sources[b]->mX << " never gave the hero air";
    }
    EXPECT_GE(lowestArmor, armor) << "the hero took a blow";
    EXPECT_EQ(bombed.size(), bombers.size()) << "a bird carried its bomb past the hero";
    // A mine set off leaves the level.
    int minesLeft = 0;
    for (Wexo::cInstance* object : game->mLevel->mObjects) {
      if (dynamic_cast<const Wexo::cMine*>(object) != nullptr && object->IsAlive()) ++minesLeft;
    }
    EXPECT_EQ(minesLeft, mines) << "a mine went off";
    EXPECT_EQ(game->mSecretsFound, game->mSecretTotal);
    // The warriors on the way are knocked out but those the way leaves behind; the fish and
    // birds are gone round.
    EXPECT_EQ(game->mMonstersKnockedOut, solution.expectedKnockouts) << "of " << game->mMonsterTotal << " monsters";
    std::printf("%s: won in %.1f s of a budget of %.1f s\n", MapName(track, level).c_str(),
                static_cast<double>(game->mGameTime) / 1000, static_cast<double>(solution.budgetMs) / 1000);
  }
  for (const auto& box : sandbox.host.Boxes()) ADD_FAILURE() << box.textUtf8;
  // Tracks 1 and 2 are designed throughout.
  if (track < 2) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      EXPECT_NE(std::find(designed.begin(), designed.end(), MapName(track, level)), designed.end())
          << MapName(track, level);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tracks, SampleSolutionsOfATrack, wexo_sample_levels::EachTrack(),
                         wexo_sample_levels::TrackName);

// A player who drops into the water of a water level without meaning to swims back out: up to
// the surface and a jump from there lands on the bank it fell from, at any of the basins' depths
// (a plain pool, a deep pool with a fish far ahead of the bank).
TEST_F(SampleSolutions, AHeroThatFallsInSwimsBackToTheBank) {
  struct Case {
    int track;
    int level;
  };
  for (const Case& c : {Case{3, 0}, Case{3, 1}}) {
    SCOPED_TRACE(MapName(c.track, c.level));
    Wexo::Solution way;
    Wexo::TimelineError error;
    ASSERT_TRUE(Wexo::ParseSolution("hold right\nwait until swim\nrelease right\nhold left\n"
                                    "hold up until y <= 125\npress jump 300\nwait until ground\nrelease left\n",
                                    way, error))
        << error.line << ": " << error.message;
    Wexo::SolutionPlayer player(std::move(way));
    std::unique_ptr<Wexo::cGame> game = Open(c.track, c.level);
    ASSERT_NE(game->mHero, nullptr);
    const float bank = game->mHero->mY;
    const int lives = game->mLives;
    float fellAt = 0;
    bool lifeLost = false;
    for (int i = 0; i < 6000 && !player.Finished(); ++i) {
      player.Steer(*game);
      game->Update();
      if (fellAt == 0 && game->mHero->mSwimming != 0) fellAt = game->mHero->mX;
      lifeLost = lifeLost || game->mLives < lives || game->mHero->mDeathState != 0;
    }
    EXPECT_TRUE(player.Finished()) << "the hero is at " << game->mHero->mX << ", " << game->mHero->mY
                                   << " waiting at line " << player.WaitingLine();
    EXPECT_FALSE(lifeLost);
    if (player.GroundBreachSeen()) ADD_FAILURE() << player.GroundBreachSeen()->Text();
    EXPECT_NE(fellAt, 0);
    EXPECT_LT(game->mHero->mX, fellAt) << "back on the near bank";
    EXPECT_EQ(game->mHero->mY, bank);
    EXPECT_EQ(game->mHero->mSwimming, 0);
  }
}

// The same way played through the program's own screens, as a player comes to the level: the
// loading screen, the main menu, the world map and the level's loading screen clicked through
// with the pointer (left where the last button was), the level's opening played out, and the
// way steered before every update of the program's loop.
TEST(SampleSolutionsOnScreen, TheWayThroughALevelWinsItFromTheWorldMap) {
  constexpr int kTrack = 0;
  constexpr int kLevel = 2;
  std::unique_ptr<Wexo::SolutionPlayer> way = SolutionOf(kTrack, kLevel);
  ASSERT_NE(way, nullptr) << MapName(kTrack, kLevel);
  Wexo::SolutionPlayer& player = *way;

  wexo_sample_run::SampleRun run([] {
    Wexo::ClearProfiles();
    ASSERT_TRUE(Wexo::CreateProfile("Tom", false, true));
    Wexo::PlayerProfile& profile = *Wexo::CurrentProfile();
    profile.track = profile.openTrack = kTrack;
    profile.level = profile.openLevel = kLevel;
    profile.newGame = 0;
    Wexo::SaveProfiles();
    Wexo::ClearProfiles();
  });
  ASSERT_TRUE(run.Start());
  // Nothing here looks at a picture: the frames are not drawn.
  run.app->drawing = false;
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"));
  Wexo::cGame* game = run.PlayFromMainMenu();
  ASSERT_NE(game, nullptr) << run.failure;
  ASSERT_NE(game->mHero, nullptr);
  ASSERT_EQ(Wexo::gLevelRequest.mapPath, "DATA\\MAPS\\" + MapName(kTrack, kLevel) + ".map");
  ASSERT_TRUE(run.RunUntil([&] { return game->mStoryDone; }, 2000));
  const int lives = game->mLives;
  bool lifeLost = false;
  // The pointer rests on the level where the loading screen's button was: the keys steer.
  bool keysSteer = true;
  run.app->beforeUpdate = [&] {
    if (run.app->GetScene(Wexo::SCREEN_GAME) != game) return;
    player.Steer(*game);
    lifeLost = lifeLost || game->mLives < lives || game->mHero->mDeathState != 0;
    keysSteer = keysSteer && game->mHero->mKeyboardMode != 0;
  };
  run.RunUntil([&] { return game->IsExitReached() || lifeLost; }, static_cast<int>(player.solution().budgetMs / 10) * 2);
  run.app->beforeUpdate = nullptr;
  EXPECT_TRUE(game->IsExitReached()) << "the hero stopped at " << game->mHero->mX << ", " << game->mHero->mY
                                     << " waiting at line " << player.WaitingLine();
  EXPECT_FALSE(lifeLost);
  EXPECT_EQ(game->mLives, lives);
  EXPECT_TRUE(keysSteer) << "the pointer took the steering";
  for (const std::string& unmet : player.Unmet(*game)) ADD_FAILURE() << unmet;
}

// Each track's ways on their own, so that the tracks run side by side.
class SampleWaysInTheRunner : public ::testing::TestWithParam<int> {};

// The same ways played by the headless level runner, with no application: the runner must play a
// level as the level screen does (its pictures, the hero's start, the power-ups), so each designed
// level is won there too, with no life lost, no blow taken and the way's expectations met.
TEST_P(SampleWaysInTheRunner, EveryDesignedLevelIsWonByTheLevelRunner) {
  Wexo::testing::ScratchFolder folder{"wexo-sample-runner"};
  std::filesystem::copy(WEXO_FIRST_DATA_DIR, "data", std::filesystem::copy_options::recursive);
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
  ASSERT_EQ(Wexo::gWexoApp, nullptr);
  Wexo::RegisterLevelObjectClasses();
  const int track = GetParam();
  int played = 0;
  for (int level = 0; level < kTrackLengths[track]; ++level) {
    std::unique_ptr<Wexo::SolutionPlayer> way = SolutionOf(track, level);
    if (way == nullptr) continue;
    SCOPED_TRACE(MapName(track, level));
    ++played;
    Wexo::SolutionPlayer& player = *way;
    Wexo::LevelRunner runner;
    runner.Load(wexo_sample_levels::LevelPath(track, level));
    Wexo::cContext& context = runner.context();
    ASSERT_NE(context.mHero, nullptr);
    const int lives = context.mLives;
    const float armor = context.mArmor;
    float lowestArmor = armor;
    bool lifeLost = false;
    bool won = false;
    const int ticks = static_cast<int>(player.solution().budgetMs / 10) * 2;
    for (int i = 0; i < ticks && !won; ++i) {
      player.Steer(context);
      runner.Tick();
      lowestArmor = std::min(lowestArmor, context.mArmor);
      lifeLost = lifeLost || context.mLives < lives || context.mHero->mDeathState != 0;
      won = context.IsExitReached();
    }
    EXPECT_TRUE(won) << "the hero stopped at " << context.mHero->mX << ", " << context.mHero->mY
                     << " waiting at line " << player.WaitingLine();
    EXPECT_FALSE(lifeLost);
    EXPECT_GE(lowestArmor, armor) << "the hero took a blow";
    // Every checkpoint on the way woke as the hero passed it: a life lost after it restarts there.
    for (const Wexo::cInstance* object : context.mLevel->mObjects) {
      if (const auto* checkpoint = dynamic_cast<const Wexo::cCheckpoint*>(object)) {
        EXPECT_NE(checkpoint->mWoken, 0) << "the checkpoint at " << checkpoint->mX << " never took the hero";
      }
    }
    for (const std::string& unmet : player.Unmet(context)) ADD_FAILURE() << unmet;
  }
  EXPECT_GT(played, 0);
}

INSTANTIATE_TEST_SUITE_P(Tracks, SampleWaysInTheRunner, wexo_sample_levels::EachTrack(), wexo_sample_levels::TrackName);

// A person presses jump again anywhere in the span the sloppy players draw from, which ends at
// least 50 ms before the second press stops counting. Every double jump of the designed levels (their ways name each
// in a comment) clears what it meets by 20 px for a press anywhere in that span, by the hero's
// own double jump measured in the runner: a step or ledge lies that far below the lowest top
// (standing or running) and the highest step top reached at a run from the ways' take-off, and
// a pit, from the earliest take-off, that far short of the shortest landing at a run. The ways'
// own second press lies in the span.
TEST(SampleSolutionsInTheRunner, EveryDoubleJumpClearsWithAPressAnywhereInAPersonsSpan) {
  Wexo::testing::ScratchFolder folder{"wexo-double-jumps"};
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
  Wexo::RegisterLevelObjectClasses();
  constexpr std::uint32_t kFromMs = Wexo::person::kSecondPressFromMs;
  constexpr std::uint32_t kBeforeCloseMs = 50;
  constexpr float kSpare = 20;
  // How far before a step's face the ways take off for a double jump up it.
  constexpr float kStepTakeOff = 115;
  Wexo::DoubleJumpCurve curves[2];
  std::string error;
  ASSERT_TRUE(Wexo::MeasureDoubleJump("flat.map", false, 10, 100, kStepTakeOff, curves[0], error)) << error;
  ASSERT_TRUE(Wexo::MeasureDoubleJump("flat.map", true, 10, 100, kStepTakeOff, curves[1], error)) << error;
  // The span the sloppy players draw from ends at least that long before the hero's window.
  const std::uint32_t toMs = Wexo::person::kSecondPressToMs;
  ASSERT_GE(std::min(curves[0].WindowCloseMs(), curves[1].WindowCloseMs()), toMs + kBeforeCloseMs);
  ASSERT_LE(std::max(curves[0].WindowOpenMs(), curves[1].WindowOpenMs()), kFromMs);
  const float height = std::min({curves[0].LowestHeight(kFromMs, toMs), curves[1].LowestHeight(kFromMs, toMs),
                                  curves[1].LowestStepTop(kFromMs, toMs)});
  const float width = curves[1].ShortestWidth(kFromMs, toMs);
  int found = 0;
  for (int track = 0; track < 5; ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      const std::string path = std::string(WEXO_SAMPLE_SOLUTIONS_DIR) + "/" + MapName(track, level) + ".solution";
      std::unique_ptr<std::uint8_t[]> data;
      std::int32_t length = 0;
      if (!Wexo::ReadWholeFileBytes(path.c_str(), data, length)) continue;
      SCOPED_TRACE(MapName(track, level));
      const std::string text(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length));
      constexpr std::string_view kMark = "# double jump ";
      for (std::size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at + 1)) {
        const std::string line = text.substr(at, text.find('\n', at) - at);
        SCOPED_TRACE(line);
        float size = 0;
        float before = 0;
        unsigned press = 0;
        if (std::sscanf(line.c_str(), "# double jump up %f px, pressed again %u ms after", &size, &press) == 2) {
          EXPECT_LE(size + kSpare, height) << "lowest top " << height;
        } else if (std::sscanf(line.c_str(), "# double jump over %f px from %f px before it, pressed again %u ms after",
                               &size, &before, &press) == 3) {
          EXPECT_LE(before + size + kSpare, width) << "shortest landing " << width;
        } else {
          ADD_FAILURE() << "not a double jump's line";
          continue;
        }
        EXPECT_GE(press, kFromMs);
        EXPECT_LE(press, toMs);
        ++found;
      }
    }
  }
  EXPECT_GT(found, 0);
}

// The mines of the sample levels in the level runner: the data in a scratch folder, the
// level's classes registered.
class SampleMinesInTheRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy(WEXO_FIRST_DATA_DIR, "data", std::filesystem::copy_options::recursive);
    Wexo::RegisterLevelObjectClasses();
  }
  // The centres of the level's mines, or of those not yet set off.
  static std::vector<Wexo::FPoint> Mines(const Wexo::cContext& context, bool aliveOnly) {
    std::vector<Wexo::FPoint> centres;
    for (const Wexo::cInstance* object : context.mLevel->mObjects) {
      if (dynamic_cast<const Wexo::cMine*>(object) != nullptr && (!aliveOnly || object->IsAlive())) {
        centres.push_back(object->GetCenter());
      }
    }
    return centres;
  }

  Wexo::testing::ScratchFolder folder{"wexo-sample-mines"};
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
};

// How a person meets a mine: where the hero's box centre starts from the mine's centre, the key
// that takes it there and how fast it comes (a jump from the bank lands on a mine near the
// surface at speed).
struct MineApproach {
  const char* name;
  Wexo::FPoint from;
  int key;
  Wexo::FPoint velocity;
};
enum MineKey { kMineLeft = 0, kMineRight = 1, kMineUp = 2, kMineDown = 3 };
constexpr MineApproach kMineApproaches[] = {{"from above", {-8, -110}, kMineDown, {0, 0}},
                                            {"jumped onto from the bank", {-90, -150}, kMineRight, {3, 6}},
                                            {"jumped onto from the bank, nearer", {-60, -150}, kMineRight, {3, 6}},
                                            {"jumped onto from the bank, nearer still", {-30, -150}, kMineRight, {3, 6}},
                                            {"from the left", {-110, 0}, kMineRight, {0, 0}},
                                            {"from the right", {110, 0}, kMineLeft, {0, 0}},
                                            {"from below", {0, 110}, kMineUp, {0, 0}}};

// Each approach two tests over every other mine of each level (the first, third, ... and the
// second, fourth, ...), so that they run side by side.
constexpr int kMineShares = 2;
class SampleMinesMet : public SampleMinesInTheRunner, public ::testing::WithParamInterface<int> {};

// Every mine of the sample levels set off as a person meets it: dropped onto from above (from
// the bank, or swimming down), swum into from either side and from below. Wherever the blast
// throws the hero, it never ends inside solid ground (a bank's top is solid from above only)
// and never leaves the view, whose top edge is held too.
TEST_P(SampleMinesMet, EveryMineSetOffKeepsTheHeroOutOfTheGroundAndInView) {
  const MineApproach& approach = kMineApproaches[GetParam() / kMineShares];
  const std::size_t first = static_cast<std::size_t>(GetParam() % kMineShares);
  int blasts = 0;
  for (int track = 0; track < 5; ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      std::vector<Wexo::FPoint> mines;
      {
        Wexo::LevelRunner runner;
        runner.Load(wexo_sample_levels::LevelPath(track, level));
        mines = Mines(runner.context(), false);
      }
      for (std::size_t m = first; m < mines.size(); m += kMineShares) {
        const Wexo::FPoint mine = mines[m];
        SCOPED_TRACE(MapName(track, level) + ", the mine at " + std::to_string(static_cast<int>(mine.mX)) + ", " +
                     std::to_string(static_cast<int>(mine.mY)) + " " + approach.name);
        Wexo::LevelRunner runner;
        runner.Load(wexo_sample_levels::LevelPath(track, level));
        Wexo::cContext& context = runner.context();
        Wexo::cHero* hero = context.mHero;
        ASSERT_NE(hero, nullptr);
        // Held in its place until the camera has found it there.
        const auto place = [&] {
          const Wexo::FPoint centre = hero->GetCenter();
          hero->mX += mine.mX + approach.from.mX - centre.mX;
          hero->mY += mine.mY + approach.from.mY - centre.mY;
          hero->mVelocity = {0, 0};
        };
        for (int i = 0; i < 300; ++i) {
          place();
          runner.Tick();
        }
        place();
        // A mine that rests on the pool's floor is met from below by nobody.
        if (Wexo::HeroInsideGround(context, 0)) continue;
        hero->mVelocity = approach.velocity;
        context.SetHeroKey(approach.key, true, context.mGameTime + 1);
        const int lives = context.mLives;
        bool set = false;
        for (int i = 0; i < 700 && context.mLives == lives && hero->mDeathState == 0; ++i) {
          runner.Tick();
          set = set || Mines(context, true).size() < mines.size();
          std::optional<Wexo::GroundBreach> breach = Wexo::HeroInsideGround(context, i);
          if (!breach) breach = Wexo::HeroOutOfView(context, i);
          if (breach) {
            ADD_FAILURE() << breach->Text();
            break;
          }
        }
        blasts += set ? 1 : 0;
      }
    }
  }
  EXPECT_GT(blasts, 0);
}

INSTANTIATE_TEST_SUITE_P(Approaches, SampleMinesMet,
                         ::testing::Range(0, kMineShares * static_cast<int>(std::size(kMineApproaches))),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Approach" + std::to_string(info.param / kMineShares + 1) +
                                  static_cast<char>('A' + info.param % kMineShares);
                         });

// A player who jumps into a mine pool from its bank, with a single jump or a double jump at a
// run from the bank's edge, comes down in open water: no mine goes off in the second after the
// hero is in the water, time enough to choose the lane of the first column.
TEST_F(SampleMinesInTheRunner, AJumpIntoAMinePoolFromItsBankLandsClearOfTheMines) {
  constexpr float kColumnSpacing = 600;
  const char* const jumps[] = {"at x EDGE press jump 250\n", "at x EDGE press jump 200\nat jumped 300 press jump 200\n"};
  int pools = 0;
  for (int track = 0; track < 5; ++track) {
    for (int level = 0; level < kTrackLengths[track]; ++level) {
      // The first column of each pool (none stands within a column's spacing before it) and the
      // bank's edge before it: the end of the nearest floor on the bank's level.
      std::vector<float> edges;
      {
        Wexo::LevelRunner runner;
        runner.Load(wexo_sample_levels::LevelPath(track, level));
        Wexo::cLevel& map = *runner.context().mLevel;
        std::set<float> columns;
        for (const Wexo::FPoint mine : Mines(runner.context(), false)) columns.insert(mine.mX);
        const float bank = runner.context().mHero->mY;
        float previous = -1e9f;
        for (const float x : columns) {
          if (x - previous > kColumnSpacing) {
            float edge = -1e9f;
            map.mSegmentGrid.QueryBox(x - 3000, bank - 1, x, bank + 1, [&](const Wexo::WallSegment& s) {
              if (s.mY1 == bank && s.mY2 == bank && s.mX2 > s.mX1 && s.mX2 <= x) edge = std::max(edge, s.mX2);
            });
            edges.push_back(edge);
          }
          previous = x;
        }
      }
      for (const float edge : edges) {
        ++pools;
        for (const char* jump : jumps) {
          SCOPED_TRACE(MapName(track, level) + ", the pool from x " + std::to_string(static_cast<int>(edge)) + ": " + jump);
          std::string way = std::string("hold right\n") + jump + "wait until swim\nwait 1000\n";
          way.replace(way.find("EDGE"), 4, std::to_string(static_cast<int>(edge) - 12));
          Wexo::Solution solution;
          Wexo::TimelineError error;
          ASSERT_TRUE(Wexo::ParseSolution(way, solution, error)) << error.line << ": " << error.message;
          Wexo::SolutionPlayer player(std::move(solution));
          Wexo::LevelRunner runner;
          runner.Load(wexo_sample_levels::LevelPath(track, level));
          Wexo::cContext& context = runner.context();
          Wexo::cHero* hero = context.mHero;
          const float bank = hero->mY;
          // On the bank a run-up before its edge, the camera on it.
          for (int i = 0; i < 200; ++i) {
            hero->mX = edge - 300;
            hero->mY = bank;
            hero->mVelocity = {0, 0};
            runner.Tick();
          }
          const std::size_t before = Mines(context, true).size();
          for (int i = 0; i < 1000 && !player.Finished(); ++i) {
            player.Steer(context);
            runner.Tick();
          }
          EXPECT_TRUE(player.Finished()) << "waiting at line " << player.WaitingLine();
          EXPECT_EQ(Mines(context, true).size(), before) << "a mine went off; the hero is now " << hero->mX - edge << " px from the bank";
        }
      }
    }
  }
  EXPECT_GT(pools, 0);
}

}  // namespace
