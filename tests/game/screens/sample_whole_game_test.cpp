// A new player's whole game on the generated sample data, through the program's screens and the
// host's input only: the splash, the loading screen, the name dialog, the opening story, then
// every level of the world map in the order of play, each played by its way (Right held where
// the build wrote none), its result, the story closing each track, the shop whenever the money
// buys something, the bonus points bought with stars as the map offers them, the final story,
// the win screen and the high-score table. What "profile.dat" and "highscore.dat" hold at the
// end is checked against what the run saw.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/player/HighScores.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/level/CLevelUp.h"
#include "game/screens/level/cGame.h"
#include "game/screens/map/CDialogBuyLevel.h"
#include "game/screens/map/CMapMenu.h"
#include "game/screens/map/cMapHero.h"
#include "game/screens/map/cMapPoint.h"
#include "game/screens/menus/CShopMenu.h"
#include "game/screens/menus/LevelRequest.h"
#include "game/world/cFolder.h"
#include "game/world/cLevel.h"
#include "tests/game/screens/SampleRunKit.h"

namespace {

using wexo_sample_run::SampleRun;

constexpr int kNameDialogId = 103;
constexpr int kScoreDialogId = 102;
constexpr int kShopTutorialDialogId = 112;
constexpr const char* kGoods[] = {"home", "land", "ship", "veran"};
constexpr int kStorySlides[] = {Wexo::SCREEN_STORY_RED, Wexo::SCREEN_STORY_YELLOW, Wexo::SCREEN_STORY_GREEN,
                                Wexo::SCREEN_STORY_BLUE, Wexo::SCREEN_STORY_MAGENTA};

struct Point {
  int track;
  int level;
  bool bonus;
  int starCost;
};

// A level as the run played it.
struct Played {
  int track;
  int level;
  bool bonus;
  // What its result added to the profile.
  std::uint32_t money;
  int stars;
  // Lucky stars on moving coins count, but the level's record keeps only the placed ones.
  bool movingCoins;
};

std::string Name(int track, int level) { return wexo_sample_levels::MapName(track, level); }

class WholeGame {
 public:
  explicit WholeGame(SampleRun& run) : run_(run) {}

  Wexo::CMapMenu* Map() const { return dynamic_cast<Wexo::CMapMenu*>(run_.app->GetScene(Wexo::SCREEN_MAP)); }

  // The points of the world map in the order of play.
  void NotePoints() {
    if (!points.empty() || Map() == nullptr || Map()->mPoints == nullptr) return;
    for (Wexo::cInstance* child : Map()->mPoints->mChildren) {
      if (auto* point = dynamic_cast<Wexo::cMapPoint*>(child)) {
        points.push_back({point->mTrack, point->mLevelNo, point->mBonus != 0, point->mStarCost});
      }
    }
  }

  // The level screen on the level the profile stands on, played to its gate; its result noted.
  // False (with the test failed) when the level was not won.
  bool PlayTheLevel(bool lastOfGame) {
    const Wexo::PlayerProfile& profile = *Wexo::CurrentProfile();
    const int track = profile.track;
    const int level = profile.level;
    SCOPED_TRACE(Name(track, level));
    EXPECT_EQ(Wexo::gLevelRequest.mapPath, "DATA\\MAPS\\" + Name(track, level) + ".map");
    const std::uint32_t money = profile.money;
    const int stars = profile.stars;
    if (!run_.PlayLevel(track, level)) return false;
    const auto* game = dynamic_cast<const Wexo::cGame*>(run_.app->GetScene(Wexo::SCREEN_GAME));
    const bool movingCoins = game != nullptr && game->mLevel->mSettings.MovingCoinCount() != 0;
    if (lastOfGame) {
      // The last level goes to the final story with no result dialog.
      if (!run_.RunUntil([&] { return run_.ShowsScreen(Wexo::SCREEN_FINAL); }, 3000)) {
        ADD_FAILURE() << "the final story does not follow the last level; slots " << run_.Slots();
        return false;
      }
    } else if (run_.WaitForDialog(Wexo::kLevelUpDialogId, 4000) == nullptr) {
      return false;
    }
    played.push_back({track, level, Wexo::gLevelRequest.bonusLevel, Wexo::CurrentProfile()->money - money,
                      Wexo::CurrentProfile()->stars - stars, movingCoins});
    return true;
  }

  // From the level's result to the next level's screen: the track's closing story, the shop,
  // the world map with its offer of a bonus point, the point of the next level clicked, and the
  // level's loading screen clicked through.
  bool ToTheNextLevel() {
    if (!run_.ClickDialog(Wexo::kLevelUpDialogId, "btnNextLevel")) return false;
    for (int screens = 0; screens < 8; ++screens) {
      int shown = -1;
      const int candidates[] = {Wexo::SCREEN_STORY_RED,  Wexo::SCREEN_STORY_YELLOW, Wexo::SCREEN_STORY_GREEN,
                                Wexo::SCREEN_STORY_BLUE, Wexo::SCREEN_STORY_MAGENTA, Wexo::SCREEN_SHOP,
                                Wexo::SCREEN_MAP,        Wexo::SCREEN_LOAD_LEVEL};
      run_.RunUntil([&] {
        for (int id : candidates) {
          if (run_.ShowsScreen(id)) shown = id;
        }
        return shown >= 0;
      });
      if (shown < 0) {
        ADD_FAILURE() << "no screen follows; slots " << run_.Slots();
        return false;
      }
      if (shown == Wexo::SCREEN_LOAD_LEVEL) return run_.ClickScreen(Wexo::SCREEN_LOAD_LEVEL, "btnClickHere");
      if (shown == Wexo::SCREEN_SHOP) {
        if (!Shop()) return false;
      } else if (shown == Wexo::SCREEN_MAP) {
        if (!OnTheMap()) return false;
      } else {
        slides.push_back({shown, Name(played.back().track, played.back().level)});
        if (!run_.ClickScreen(shown, "btnSkip")) return false;
      }
    }
    ADD_FAILURE() << "the way to the next level goes round in circles";
    return false;
  }

  // The shop: its first visit's note closed, the cheapest good the money buys bought, then on to
  // the map.
  bool Shop() {
    run_.RunUntil([&] { return run_.OpenDialog(kShopTutorialDialogId) != nullptr; }, 100);
    if (run_.OpenDialog(kShopTutorialDialogId) != nullptr && !run_.ClickDialog(kShopTutorialDialogId, "btnOk")) {
      return false;
    }
    auto* shop = dynamic_cast<Wexo::CShopMenu*>(run_.app->GetScene(Wexo::SCREEN_SHOP));
    if (shop == nullptr) return false;
    ++shopVisits;
    if (prices.empty()) {
      for (const Wexo::ShopGood& good : shop->goods) prices.emplace_back(std::begin(good.costs), std::end(good.costs));
    }
    // The price of a good's next level; -1 once it is complete.
    auto price = [&](int g) {
      const Wexo::ShopGood& good = shop->goods[g];
      return good.levelIndex + 1 < Wexo::kShopLevelCount ? good.costs[good.levelIndex + 1] : -1;
    };
    int cheapest = -1;
    for (int g = 0; g < 4; ++g) {
      if (price(g) < 0 || static_cast<std::uint32_t>(price(g)) > Wexo::CurrentProfile()->money) continue;
      if (cheapest < 0 || price(g) < price(cheapest)) cheapest = g;
    }
    if (cheapest >= 0) {
      const std::uint32_t before = Wexo::CurrentProfile()->money;
      const int cost = price(cheapest);
      if (!run_.ClickScreen(Wexo::SCREEN_SHOP, std::string("spr_btn_") + kGoods[cheapest])) return false;
      if (!run_.RunUntil([&] { return !shop->Buying(); }, 2000)) {
        ADD_FAILURE() << "the purchase of " << kGoods[cheapest] << " does not end";
        return false;
      }
      EXPECT_EQ(Wexo::CurrentProfile()->money, before - static_cast<std::uint32_t>(cost)) << kGoods[cheapest];
      spent += before - Wexo::CurrentProfile()->money;
      ++goodsBought[cheapest];
    }
    return run_.ClickScreen(Wexo::SCREEN_SHOP, "button_next");
  }

  // Whether the shop has a good the money buys (read from the shop's own prices on the first
  // visit; before it, the shop has not opened to the player).
  bool ShopWorthAVisit() const {
    const Wexo::PlayerProfile& profile = *Wexo::CurrentProfile();
    if (prices.empty() || profile.shopIntro < 3) return false;
    for (int g = 0; g < 4; ++g) {
      const int next = profile.shopLevels[g] + 1;
      if (next < static_cast<int>(prices[g].size()) && static_cast<std::uint32_t>(prices[g][next]) <= profile.money) {
        return true;
      }
    }
    return false;
  }

  // The world map: an offered bonus point bought, the shop visited when the money buys
  // something, then the selected point (the next level) clicked.
  bool OnTheMap() {
    NotePoints();
    Wexo::CMapMenu* map = Map();
    if (map == nullptr || map->mMapHero == nullptr) return false;
    if (!run_.RunUntil([&] { return map->mMapState == Wexo::MAP_STATE_FREE || run_.OpenDialog(Wexo::CDialogBuyLevel::kDialogId) != nullptr; })) {
      ADD_FAILURE() << "the map neither offers nor frees its points";
      return false;
    }
    if (run_.OpenDialog(Wexo::CDialogBuyLevel::kDialogId) != nullptr) {
      const Wexo::cMapPoint* offered = map->mOffered;
      if (offered == nullptr) return false;
      const int stars = Wexo::CurrentProfile()->stars;
      bought.push_back({offered->mTrack, offered->mLevelNo, true, offered->mStarCost});
      if (!run_.ClickDialog(Wexo::CDialogBuyLevel::kDialogId, "btnYes")) return false;
      // The stars fly from the point to the counter; then the point is the player's.
      if (!run_.RunUntil([&] {
            return run_.app->GetDialogCount() == 0 && !map->mBuying && map->mMapState == Wexo::MAP_STATE_FREE;
          })) {
        ADD_FAILURE() << "the purchase of " << Name(bought.back().track, bought.back().level) << " does not end";
        return false;
      }
      EXPECT_EQ(Wexo::CurrentProfile()->stars, stars - bought.back().starCost);
    }
    if (ShopWorthAVisit()) {
      if (!run_.ClickScreen(Wexo::SCREEN_MAP, "btnTrophy")) return false;
      if (!run_.WaitForScreen(Wexo::SCREEN_SHOP)) return false;
      if (!Shop()) return false;
      if (!run_.WaitForScreen(Wexo::SCREEN_MAP)) return false;
      map = Map();
      if (map == nullptr || map->mMapHero == nullptr) return false;
    }
    // The token walks to the next point and the view pans there; then the point is clicked.
    if (!run_.RunUntil([&] {
          return map->mMapState == Wexo::MAP_STATE_FREE && map->mMapHero->mArrived && map->mSettled &&
                 map->mSelected != nullptr && InView(*map, *map->mSelected);
        })) {
      const Wexo::FPoint at = map->mSelected != nullptr ? map->PointScreenPosition(*map->mSelected) : Wexo::FPoint{};
      ADD_FAILURE() << "the next point does not come into view: state " << map->mMapState << ", token arrived "
                    << map->mMapHero->mArrived << ", settled " << map->mSettled << ", point at " << at.mX << ", "
                    << at.mY;
      return false;
    }
    const Wexo::cMapPoint& point = *map->mSelected;
    const Wexo::FPoint at = map->PointScreenPosition(point);
    const int x = static_cast<int>(at.mX + point.mBoxX + point.mBoxW / 2);
    const int y = static_cast<int>(at.mY + point.mBoxY + point.mBoxH / 2);
    run_.Inject(wexo_test::MotionEvent(x, y));
    run_.Step();
    run_.Inject(wexo_test::ButtonEvent(true, SDL_BUTTON_LEFT, x, y));
    run_.RunUpdates(2);
    run_.Inject(wexo_test::ButtonEvent(false, SDL_BUTTON_LEFT, x, y));
    // The token vanishes, then the level's loading screen takes over.
    return run_.WaitForScreen(Wexo::SCREEN_LOAD_LEVEL);
  }

  static bool InView(const Wexo::CMapMenu& map, const Wexo::cMapPoint& point) {
    const Wexo::FPoint at = map.PointScreenPosition(point);
    const float x = at.mX + point.mBoxX + point.mBoxW / 2;
    const float y = at.mY + point.mBoxY + point.mBoxH / 2;
    return x > 0 && x < 800 && y > 0 && y < 600;
  }

  std::vector<Point> points;
  std::vector<Played> played;
  std::vector<Point> bought;
  // Each story slide with the level whose result led to it.
  std::vector<std::pair<int, std::string>> slides;
  // The shop's prices by good and level, as its screen read them.
  std::vector<std::vector<int>> prices;
  int shopVisits = 0;
  int goodsBought[4] = {};
  std::uint32_t spent = 0;

 private:
  SampleRun& run_;
};

TEST(SampleWholeGame, ANewPlayerPlaysEveryLevelThroughTheScreensToTheHighScores) {
  SampleRun run;
  WholeGame game(run);
  ASSERT_TRUE(run.Start());
  ASSERT_NE(run.app->GetScene(Wexo::SCREEN_SPLASH), nullptr);
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  // Thirty times the normal speed, the keys straight into the hero's slots, and the frames not
  // drawn (nothing here looks at a picture): the whole game takes a few minutes where every
  // access is checked.
  run.app->speed = 30;
  run.keysThroughHost = false;
  run.app->drawing = false;
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAIN_MENU));
  ASSERT_NE(run.WaitForDialog(kNameDialogId), nullptr) << "a first run asks for a name";
  run.Type("Tom");
  run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  ASSERT_NE(Wexo::CurrentProfile(), nullptr);
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart"));
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_STORY_INTRO, "btnSkip"));
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOAD_LEVEL, "btnClickHere"));

  // Level after level until the last one of the game.
  for (int levels = 0; levels < 60; ++levels) {
    const bool last = Wexo::gLevelRequest.lastLevelOfGame;
    ASSERT_TRUE(game.PlayTheLevel(last));
    if (last) break;
    ASSERT_TRUE(game.ToTheNextLevel()) << run.failure;
  }
  ASSERT_TRUE(run.ShowsScreen(Wexo::SCREEN_FINAL));

  // The final story: clicks move its lines on until the win screen takes over.
  ASSERT_TRUE(run.ClickThroughFinalStory());
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_WIN, "btnContinue"));
  ASSERT_NE(run.WaitForDialog(kScoreDialogId), nullptr);
  ASSERT_TRUE(run.ClickDialog(kScoreDialogId, "btnOk"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAIN_MENU));
  for (const std::string& box : run.BoxTexts()) ADD_FAILURE() << box;
  run.Close();
  EXPECT_TRUE(run.ended);

  // Every point was played in the order of play: the ordinary ones each once, a bonus point
  // when it was free or bought.
  ASSERT_FALSE(game.points.empty());
  std::vector<std::string> expected;
  for (const Point& point : game.points) {
    const bool bought = std::any_of(game.bought.begin(), game.bought.end(), [&](const Point& b) {
      return b.track == point.track && b.level == point.level;
    });
    if (!point.bonus || point.starCost == 0 || bought) expected.push_back(Name(point.track, point.level));
  }
  std::vector<std::string> seen;
  for (const Played& level : game.played) seen.push_back(Name(level.track, level.level));
  EXPECT_EQ(seen, expected);
  // A track's story comes as the player goes on to its last level.
  std::vector<std::pair<int, std::string>> stories;
  for (int track = 0; track < 5; ++track) {
    stories.emplace_back(kStorySlides[track], Name(track, wexo_sample_levels::kTrackLengths[track] - 2));
  }
  EXPECT_EQ(game.slides, stories);
  EXPECT_GE(game.shopVisits, 1);
  EXPECT_GE(game.goodsBought[0] + game.goodsBought[1] + game.goodsBought[2] + game.goodsBought[3], 1);

  // What the player's file holds: the last point reached, the money of every result less what
  // the shop took, the stars won less those paid, the lucky stars of each level, the bonus points
  // bought and the goods.
  Wexo::ClearProfiles();
  ASSERT_TRUE(Wexo::LoadProfiles());
  const Wexo::PlayerProfile* tom = Wexo::CurrentProfile();
  ASSERT_NE(tom, nullptr);
  EXPECT_STREQ(tom->name, "Tom");
  const Point& lastPoint = game.points.back();
  EXPECT_EQ(tom->openTrack, lastPoint.track);
  EXPECT_EQ(tom->openLevel, lastPoint.level);
  std::uint32_t money = 0;
  int stars = 0;
  for (const Played& level : game.played) {
    money += level.money;
    stars += level.stars;
    SCOPED_TRACE(Name(level.track, level.level));
    const Wexo::LevelRecord* record = Wexo::LevelRecordAt(*tom, level.track, level.level);
    ASSERT_NE(record, nullptr);
    const int found = std::popcount(record->foundMask & 0x3FFFFFFFu);
    if (level.movingCoins) {
      EXPECT_LE(found, level.stars);
    } else {
      EXPECT_EQ(found, level.stars);
    }
  }
  int paid = 0;
  for (const Point& point : game.points) {
    const bool bought = std::any_of(game.bought.begin(), game.bought.end(), [&](const Point& b) {
      return b.track == point.track && b.level == point.level;
    });
    if (bought) paid += point.starCost;
    EXPECT_EQ(Wexo::LevelRecordAt(*tom, point.track, point.level)->bought, bought ? 1 : 0)
        << Name(point.track, point.level);
  }
  EXPECT_EQ(tom->money, money - game.spent);
  EXPECT_EQ(tom->stars, stars - paid);
  for (int g = 0; g < 4; ++g) EXPECT_EQ(tom->shopLevels[g] + 1, game.goodsBought[g]) << kGoods[g];
  std::printf("levels played %zu, bonus points bought %zu, shop visits %d, money %u, stars %d\n", game.played.size(),
              game.bought.size(), game.shopVisits, tom->money, tom->stars);

  // The high-score table holds the player's money first.
  Wexo::ClearHighScores();
  ASSERT_TRUE(Wexo::LoadHighScores());
  const Wexo::HighScoreEntry* first = Wexo::HighScoreAt(0);
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->name, "Tom");
  EXPECT_EQ(first->score, tom->money);
  Wexo::ClearHighScores();
  Wexo::ClearProfiles();
}

}  // namespace
