// A new player's first session on the generated sample data, through the host's input only:
// the splash, the loading screen, the name dialog, the opening story, level 1-1 played to its
// gate, the world map, the main menu and back, level 1-2 from the map, and the world map again.
// Two shorter sessions are recorded as demos, which play them back the same: one up to part of
// the first level, one across the first level's end into the second.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/DevTools.h"
#include "display/DDImage.h"
#include "game/core/GameRandom.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/level/CLevelUp.h"
#include "game/screens/level/cGame.h"
#include "game/screens/menus/CDialogGameMenu.h"
#include "game/world/cHero.h"
#include "tests/game/screens/SampleRunKit.h"
#include "tests/support/ScratchFolder.h"

namespace {

using wexo_sample_run::SampleRun;

constexpr int kNameDialogId = 103;

// Skips the level's story when it shows one, plays the level by its way with the keys until the
// hero reaches the gate, and waits for the level's result. The level's frames are not drawn:
// nothing here looks at them.
// From the start through the loading screen and the main menu's "Play" into the profile's level,
// drawn or not from the menu on; null, with the failure told, when the level does not come into
// play.
Wexo::cGame* PlayFromTheStart(SampleRun& run, bool drawn) {
  if (!run.Start()) {
    ADD_FAILURE() << "the run did not start";
    return nullptr;
  }
  if (!run.RunUntilHandOver()) {
    ADD_FAILURE() << "no hand-over: " << run.Slots();
    return nullptr;
  }
  if (!run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere")) {
    ADD_FAILURE() << "the loading screen took no click";
    return nullptr;
  }
  run.app->drawing = drawn;
  Wexo::cGame* game = run.PlayFromMainMenu();
  if (game == nullptr) ADD_FAILURE() << run.failure;
  return game;
}

Wexo::CBaseDialog* PlayToTheGate(SampleRun& run, int level) {
  run.app->drawing = false;
  const bool won = run.PlayLevel(0, level);
  run.app->drawing = true;
  if (!won) return nullptr;
  return run.WaitForDialog(Wexo::kLevelUpDialogId, 4000);
}

// From the start to the first level's loading screen, as a new player comes there: the splash,
// the loading screen, the name dialog and the opening story.
void ComeToTheFirstLevel(SampleRun& run) {
  ASSERT_TRUE(run.Start());
  // The splash shows its pictures and gives way to the loading screen by itself.
  ASSERT_NE(run.app->GetScene(Wexo::SCREEN_SPLASH), nullptr);
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"));

  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAIN_MENU));
  ASSERT_NE(run.WaitForDialog(kNameDialogId), nullptr) << "a first run asks for a name";
  run.Type("Tom");
  run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  ASSERT_NE(Wexo::CurrentProfile(), nullptr);
  EXPECT_STREQ(Wexo::CurrentProfile()->name, "Tom");
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart"));

  // A new profile sees the opening story first.
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_STORY_INTRO, "btnSkip"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_LOAD_LEVEL));
  const auto& loading = run.app->GetScene(Wexo::SCREEN_LOAD_LEVEL)->mObjects;
  for (const char* name : {"sprLoading1", "sprLoading2", "sprLoading3", "sprLoading4", "sprLoading5"}) {
    Wexo::sObject* picture = Wexo::FindObject(name, loading);
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(picture->mVisible, std::strcmp(name, "sprLoading1") == 0) << name;
  }
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOAD_LEVEL, "btnClickHere"));
}

// The first session, from the start to the window closed, and what "profile.dat" holds then.
void PlayTheFirstSession(SampleRun& run) {
  ComeToTheFirstLevel(run);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_NE(PlayToTheGate(run, 0), nullptr);
  const std::uint32_t firstMoney = Wexo::CurrentProfile()->money;
  EXPECT_GT(firstMoney, 0u);
  ASSERT_TRUE(run.ClickDialog(Wexo::kLevelUpDialogId, "btnNextLevel"));

  // The map shows the next point; the main menu and its start lead back there.
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAP));
  EXPECT_EQ(Wexo::CurrentProfile()->level, 1);
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAP, "btnMenu"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAIN_MENU));
  EXPECT_EQ(Wexo::CurrentProfile()->newGame, 0);
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart"));
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAP, "btnPlay"));
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOAD_LEVEL, "btnClickHere"));
  ASSERT_NE(PlayToTheGate(run, 1), nullptr);
  const std::uint32_t bothMoney = Wexo::CurrentProfile()->money;
  EXPECT_GT(bothMoney, firstMoney);
  EXPECT_LT(bothMoney, 3000u) << "the first two levels lead back to the map, not to the shop";
  ASSERT_TRUE(run.ClickDialog(Wexo::kLevelUpDialogId, "btnNextLevel"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAP));

  for (const std::string& box : run.BoxTexts()) ADD_FAILURE() << box;
  EXPECT_GT(run.sandbox.host.FrameCount(), 100);
  run.Close();
  EXPECT_TRUE(run.ended);

  // What the player's file holds after the window closed.
  Wexo::ClearProfiles();
  ASSERT_TRUE(Wexo::LoadProfiles());
  const Wexo::PlayerProfile* tom = Wexo::CurrentProfile();
  ASSERT_NE(tom, nullptr);
  EXPECT_STREQ(tom->name, "Tom");
  EXPECT_EQ(tom->track, 0);
  EXPECT_EQ(tom->level, 2);
  EXPECT_EQ(tom->money, bothMoney);
  Wexo::ClearProfiles();
}

TEST(SamplePlay, ANewPlayerWalksTwoLevels) {
  SampleRun run;
  PlayTheFirstSession(run);
}

// A player holds Right a moment while the first level's opening scene plays, and its release is
// lost on the way (the keyboard holds the key no more, yet no release came, as a window
// manager's focus change can lose one). Once the scene is over the hero stands where it came
// in, and the level's first tip shows, as for a player who holds nothing.
TEST(SamplePlay, AKeyLetGoDuringTheOpeningSceneMovesNothingAfterIt) {
  SampleRun run([] { Wexo::headless::MakeProfileOnLevel("Tom", 0, 0); });
  Wexo::cGame* game = PlayFromTheStart(run, false);
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->mHero, nullptr);
  ASSERT_TRUE(game->IsStoryPlaying());
  run.Key(true, SDLK_RIGHT, SDL_SCANCODE_RIGHT);
  run.RunUpdates(60);
  run.sandbox.host.LetGoUnseen(SDL_SCANCODE_RIGHT);
  ASSERT_TRUE(run.RunUntil([&] { return !game->IsStoryPlaying(); }, 2000));
  const float cameIn = game->mHero->mX;
  run.RunUpdates(200);
  EXPECT_EQ(game->mHero->mX, cameIn);
  EXPECT_TRUE(game->IsTutorialShown());
}

// A player clicks the first level's "Skip" as its opening scene ends by itself (pointer moved
// there during the scene and left there, the button held 100 ms) and touches nothing for 3 s.
// However the click falls around the end, the press on the button, the release after it, or
// both after it as a person reacts late to the button going, the click was the scene's: the
// hero stays where it came in. So is a click on the button's place while the pointer stays
// there, and any click as the scene ends. A click made once play has shown a while, the pointer
// moved off the button (too little to steer by itself), is the player's and sends the hero
// toward the pointer as any click does.
TEST(SamplePlay, AClickOnSkipAsTheSceneEndsLeavesTheHeroWhereItStands) {
  struct Case {
    const char* name;
    int press;  // updates from the scene's end (the first update it no longer plays)
    int nudge;  // pixels the pointer moves down as the scene ends, off the button; 0: none
    bool steers;
  };
  const Case cases[] = {
      {"press and release before the end", -12, 0, false},
      {"press before the end, release after it", -5, 0, false},
      {"press an update before the end", -1, 0, false},
      {"press at the end", 0, 0, false},
      {"press an update after the end", 1, 0, false},
      {"press two updates after the end", 2, 0, false},
      {"press 0.1 s after the end", 10, 0, false},
      {"press 0.3 s after the end", 30, 0, false},
      {"press 1 s after the end, the pointer still on the button's place", 100, 0, false},
      {"pointer moved off the button, press 0.3 s after the end", 30, 20, false},
      {"pointer moved off the button, press 1 s after the end", 100, 20, true},
  };
  constexpr int kHeldUpdates = 10;
  constexpr int kStillUpdates = 300;
  struct Arrival {
    std::unique_ptr<SampleRun> run;
    Wexo::cGame* game = nullptr;
    int shown = 0;
    int x = 0;
    int y = 0;
  };
  // Into the level with the pointer moved onto "Skip" as its scene starts.
  auto arrive = [](Arrival& at) {
    at.run = std::make_unique<SampleRun>([] { Wexo::headless::MakeProfileOnLevel("Tom", 0, 0); });
    at.game = PlayFromTheStart(*at.run, false);
    ASSERT_NE(at.game, nullptr);
    ASSERT_NE(at.game->mHero, nullptr);
    ASSERT_TRUE(at.game->IsStoryPlaying());
    at.shown = at.run->app->updateCount;
    const Wexo::sObject* skip = Wexo::FindObject("btnSkip", at.game->mObjects);
    ASSERT_NE(skip, nullptr);
    at.x = skip->mX + skip->mWidth / 2;
    at.y = skip->mY + skip->mHeight / 2;
    at.run->Inject(wexo_test::MotionEvent(at.x, at.y));
  };

  // The scene's length when nothing is pressed, the same in every run of the same input.
  int end = 0;
  {
    Arrival at;
    arrive(at);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(at.run->RunUntil([&] { return !at.game->IsStoryPlaying(); }, 5000));
    end = at.run->app->updateCount - at.shown;
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arrival at;
    arrive(at);
    if (::testing::Test::HasFatalFailure()) return;
    SampleRun& run = *at.run;
    const Wexo::cHero& hero = *at.game->mHero;
    float cameIn = 0;
    bool ended = false;
    auto runTo = [&](int update) {
      return run.RunUntil(
          [&] {
            if (!ended && !at.game->IsStoryPlaying()) {
              ended = true;
              cameIn = hero.mX;
              EXPECT_EQ(run.app->updateCount - at.shown, end) << "the scene ended at another update";
            }
            return run.app->updateCount >= at.shown + end + update;
          },
          5000);
    };
    if (c.nudge != 0) {
      ASSERT_TRUE(runTo(1));
      at.y += c.nudge;
      run.Inject(wexo_test::MotionEvent(at.x, at.y));
    }
    ASSERT_TRUE(runTo(c.press));
    ASSERT_EQ(at.game->IsStoryPlaying(), c.press < 0);
    run.Inject(wexo_test::ButtonEvent(true, SDL_BUTTON_LEFT, at.x, at.y));
    ASSERT_TRUE(runTo(c.press + kHeldUpdates));
    run.Inject(wexo_test::ButtonEvent(false, SDL_BUTTON_LEFT, at.x, at.y));
    ASSERT_TRUE(runTo(std::max(c.press, 0) + kHeldUpdates + kStillUpdates));
    ASSERT_TRUE(ended);
    if (c.steers) {
      EXPECT_GT(hero.mX, cameIn) << "a click in play sends the hero toward the pointer";
    } else {
      EXPECT_EQ(hero.mX, cameIn);
    }
  }
}

// The frames of a level played through the screens, each with the updates since the level
// showed, and where its hero ended.
struct LevelSeen {
  std::vector<std::pair<int, std::size_t>> frames;
  float heroX = 0;
  float heroY = 0;
};

// A player standing on the first level starts the program, whose start-up loading lasts
// `loadingUpdates` updates, goes from the loading screen through the main menu and the map into
// the level, and plays its way for `updates` updates.
LevelSeen PlayTheFirstLevelAfterLoading(int loadingUpdates, int updates) {
  LevelSeen seen;
  SampleRun run([] { Wexo::headless::MakeProfileOnLevel("Tom", 0, 0); });
  run.loadingUpdates = loadingUpdates;
  run.tracing = true;
  EXPECT_TRUE(run.Start());
  EXPECT_TRUE(run.RunUntilHandOver()) << run.Slots();
  if (loadingUpdates >= 0) {
    EXPECT_EQ(run.trace.handOverUpdate, loadingUpdates + 1);
  }
  if (!run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere")) return seen;
  const Wexo::cGame* game = run.PlayFromMainMenu();
  if (game == nullptr) {
    ADD_FAILURE() << run.failure;
    return seen;
  }
  const int shown = run.app->updateCount;
  std::unique_ptr<Wexo::SolutionPlayer> way = wexo_sample_levels::SolutionOf(0, 0);
  EXPECT_NE(way, nullptr);
  if (way == nullptr) return seen;
  run.Wexo::headless::SampleRunner::PlayLevel(way.get(), updates);
  seen.heroX = game->mHero->mX;
  seen.heroY = game->mHero->mY;
  for (const std::string& box : run.BoxTexts()) ADD_FAILURE() << box;
  run.Close();
  for (const auto& [update, hash] : SampleRun::After(run.trace.frames, shown)) seen.frames.emplace_back(update - shown, hash);
  return seen;
}

// However long the start-up loading took, the level started through the screens plays the same
// and shows the same frames at the same updates of its play: the loop's frames are counted from
// the level's start, not from the loading's hand-over. One run hands over while the splash still
// shows, the other keeps the loading screen waiting.
TEST(SamplePlay, ALevelStartedThroughTheScreensIsTheSameHoweverLongTheLoadingTook) {
  constexpr int kUpdates = 700;
  const LevelSeen quick = PlayTheFirstLevelAfterLoading(0, kUpdates);
  const LevelSeen slow = PlayTheFirstLevelAfterLoading(1234, kUpdates);
  EXPECT_GT(quick.frames.size(), 50u);
  EXPECT_EQ(slow.heroX, quick.heroX);
  EXPECT_EQ(slow.heroY, quick.heroY);
  ASSERT_EQ(slow.frames.size(), quick.frames.size());
  for (std::size_t i = 0; i < quick.frames.size(); ++i) {
    ASSERT_EQ(slow.frames[i], quick.frames[i]) << "frame " << i << " of " << quick.frames.size()
                                               << " (updates into the level, hash)";
  }
}

// What a recorded run showed and left: its trace, its demo and "profile.dat".
struct Recording {
  SampleRun::Trace trace;
  std::vector<std::uint8_t> demo;
  std::filesystem::path demoInDataFolder;
  std::vector<std::uint8_t> profile;
  // Updates past `undrawnAfter` and short of `drawnFrom` were not drawn (none when negative).
  int undrawnAfter = -1;
  int drawnFrom = -1;
};

// Plays a level's way for `updates` updates, which end before its gate with no life lost, and
// checks the hero is more than `ahead` along the course from its start.
void PlayPartWay(SampleRun& run, int track, int level, int updates, float ahead) {
  std::unique_ptr<Wexo::SolutionPlayer> way = wexo_sample_levels::SolutionOf(track, level);
  ASSERT_NE(way, nullptr);
  EXPECT_FALSE(run.Wexo::headless::SampleRunner::PlayLevel(way.get(), updates));
  EXPECT_EQ(run.failure.rfind("the gate was not reached", 0), 0u) << run.failure;
  const auto* game = dynamic_cast<const Wexo::cGame*>(run.app->GetScene(Wexo::SCREEN_GAME));
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->mHero, nullptr);
  EXPECT_GT(game->mHero->mX, game->mHero->mStart.mX + ahead) << "the hero is on the course from " << game->mHero->mStart.mX;
}

// Closes the recording run and keeps what it showed and left.
void FinishRecording(SampleRun& run, Recording& recording) {
  for (const std::string& box : run.BoxTexts()) ADD_FAILURE() << box;
  run.Close();
  EXPECT_TRUE(run.ended);
  recording.trace = run.trace;
  recording.demo = Wexo::testing::ReadFileBytes(run.demoFile);
  recording.demoInDataFolder = std::filesystem::relative(run.demoFile, run.sandbox.dataHome);
  recording.profile = Wexo::testing::ReadFileBytes("profile.dat");
}

// A playback's clock start and how many updates its start-up loading lasts (see
// SampleRunner::loadingUpdates; negative: as long as the machine takes).
struct Playback {
  w32::DWORD clockStart;
  int loadingUpdates;
};
constexpr Playback kOnOtherClocks[] = {{987654u, -1}, {12345678u, -1}};

// The demo played back, each time in a fresh copy of the data (changed by `prepare` as the
// recording's was), on a clock that starts elsewhere: from the start-up loading's hand-over on
// (the loading thread runs on real time, and the demo's loading record puts the hand-over at the
// same update), each playback shows the same frames and screens and leaves the same
// "profile.dat". Updates the recording did not draw are not drawn here either.
void ExpectPlaybacksTheSame(const Recording& live, const std::string& demoName,
                            const std::function<void()>& prepare = {},
                            std::span<const Playback> playbacks = kOnOtherClocks) {
  ASSERT_FALSE(live.demo.empty());
  ASSERT_FALSE(live.profile.empty());
  ASSERT_GE(live.trace.handOverUpdate, 0);
  ASSERT_FALSE(live.trace.frames.empty());
  for (const auto& [clockStart, loadingUpdates] : playbacks) {
    SCOPED_TRACE("playback on a clock from " + std::to_string(clockStart) + ", the loading lasting " +
                 std::to_string(loadingUpdates) + " updates");
    SampleRun replay(prepare);
    Wexo::testing::WriteFileBytes(replay.sandbox.dataHome / live.demoInDataFolder, live.demo);
    replay.playFrom = demoName;
    replay.tracing = true;
    replay.loadingUpdates = loadingUpdates;
    replay.sandbox.clock.Advance(clockStart);
    ASSERT_TRUE(replay.Start());
    if (live.undrawnAfter >= 0) {
      replay.app->undrawnAfter = live.undrawnAfter;
      replay.app->drawnFrom = live.drawnFrom;
    }
    ASSERT_TRUE(replay.RunUntilHandOver()) << replay.Slots();
    replay.RunUntil([&] { return replay.ended; }, live.trace.frames.back().first + 500);
    EXPECT_TRUE(replay.ended) << "the demo's close ends the playback";
    // The time left stays inside the corner the hashes leave out.
    if (const Wexo::DDImage* time = replay.app->DevOverlays().demoTimeImage; time != nullptr) {
      EXPECT_LE(time->mWidth + 10, SampleRun::kCornerWidth);
      EXPECT_LE(time->mHeight + 15, SampleRun::kCornerHeight);
    } else {
      ADD_FAILURE() << "the playback showed no time";
    }
    replay.Close();
    for (const std::string& box : replay.BoxTexts()) ADD_FAILURE() << box;

    const int from = std::max(live.trace.handOverUpdate, replay.trace.handOverUpdate);
    const auto liveFrames = SampleRun::After(live.trace.frames, from);
    const auto playedFrames = SampleRun::After(replay.trace.frames, from);
    EXPECT_GT(liveFrames.size(), 100u);
    EXPECT_EQ(playedFrames.size(), liveFrames.size());
    for (std::size_t i = 0; i < liveFrames.size() && i < playedFrames.size(); ++i) {
      ASSERT_EQ(playedFrames[i], liveFrames[i]) << "frame " << i << " of " << liveFrames.size();
    }
    EXPECT_EQ(SampleRun::After(replay.trace.screens, from), SampleRun::After(live.trace.screens, from));
    EXPECT_EQ(Wexo::testing::ReadFileBytes("profile.dat"), live.profile);
  }
}

// The shorter session is recorded as it is played: the first level's way, steered with the
// keys, stops part way along the course and the window is closed there.
TEST(SamplePlay, TheDemoOfAPlayerPartWayThroughTheFirstLevelPlaysBackTheSame) {
  // Four seconds of the course: the hero runs, jumps and picks up coins on the way.
  constexpr int kCourseUpdates = 400;
  Recording live;
  {
    SampleRun run;
    run.recordTo = "first.dmo";
    run.tracing = true;
    ComeToTheFirstLevel(run);
    if (HasFatalFailure()) return;
    PlayPartWay(run, 0, 0, kCourseUpdates, 500);
    if (HasFatalFailure()) return;
    FinishRecording(run, live);
  }
  ExpectPlaybacksTheSame(live, "first.dmo");
}

// A player standing on the first level plays it to its gate, goes on from the result dialog to
// the world map and from there into the second level, and closes the window part way along it.
// The first level's own updates are not drawn (in the playbacks neither): what the demo must
// carry across is the level's end, the result, the map and the next level's start.
TEST(SamplePlay, TheDemoOfAPlayerCrossingALevelsEndPlaysBackTheSame) {
  constexpr int kSecondLevelUpdates = 300;
  const auto prepare = [] { Wexo::headless::MakeProfileOnLevel("Tom", 0, 0); };
  Recording live;
  {
    SampleRun run(prepare);
    run.recordTo = "cross.dmo";
    run.tracing = true;
    ASSERT_NE(PlayFromTheStart(run, true), nullptr);
    live.undrawnAfter = run.app->undrawnAfter = run.app->updateCount;
    const bool won = run.PlayLevel(0, 0);
    live.drawnFrom = run.app->drawnFrom = run.app->updateCount;
    ASSERT_TRUE(won);
    ASSERT_NE(run.WaitForDialog(Wexo::kLevelUpDialogId, 4000), nullptr);
    ASSERT_TRUE(run.ClickDialog(Wexo::kLevelUpDialogId, "btnNextLevel"));
    ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAP));
    EXPECT_EQ(Wexo::CurrentProfile()->level, 1);
    ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAP, "btnPlay"));
    ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOAD_LEVEL, "btnClickHere"));
    PlayPartWay(run, 0, 1, kSecondLevelUpdates, 200);
    if (HasFatalFailure()) return;
    FinishRecording(run, live);
  }
  ExpectPlaybacksTheSame(live, "cross.dmo", prepare);
}


// A hero caught by a level's first turning pad rides it on through the in-game menu: Escape
// pauses the level and Escape or the menu's "Play on" resumes it, and however often the player
// looks away so, whatever the hands do meanwhile, the pad throws the hero only at a press of jump
// made in play. Played through the host's keys on 3-4, 3-6 and 3-8, where the first pad stands
// over open ground, over a pit and over water.
class PadPause : public ::testing::TestWithParam<int> {};

TEST_P(PadPause, ATurningPadsRideOutlastsThePause) {
  constexpr int kTrack = 2;
  constexpr int kRight = 1;
  constexpr int kJump = 4;
  const int kLevel = GetParam();
  SampleRun run([&] { Wexo::headless::MakeProfileOnLevel("Tom", kTrack, kLevel); });
  Wexo::cGame* game = PlayFromTheStart(run, false);
  ASSERT_NE(game, nullptr);
  ASSERT_NE(game->mHero, nullptr);
  // Past the level's story, then the way's keys until the hero rides a pad.
  EXPECT_FALSE(run.Wexo::headless::SampleRunner::PlayLevel(nullptr, 0));
  std::unique_ptr<Wexo::SolutionPlayer> way = wexo_sample_levels::SolutionOf(kTrack, kLevel);
  ASSERT_NE(way, nullptr);
  const Wexo::cHero& hero = *game->mHero;
  std::vector<int> down;
  const auto key = [&](int slot, bool pressed) {
    ASSERT_TRUE(run.SlotKey(slot, pressed)) << "slot " << slot;
    std::erase(down, slot);
    if (pressed) down.push_back(slot);
  };
  for (int i = 0; i < 60000 && !hero.IsOnTurningJumpad(); ++i) {
    way->Steer(*game, key);
    ASSERT_TRUE(run.Step());
  }
  ASSERT_TRUE(hero.IsOnTurningJumpad()) << hero.mX << " " << hero.mY << " line " << way->WaitingLine();
  // The jump that reached the pad stays held, as a player's thumb stays on the key; the other
  // keys are let go.
  for (const int slot : std::vector<int>(down)) {
    if (slot != kJump) key(slot, false);
  }
  if (std::find(down.begin(), down.end(), kJump) == down.end()) key(kJump, true);

  // What the hands do while the menu is up; each look resumes after 60 updates of menu.
  enum class Hands { kJumpHeldThrough, kStill, kJumpPressedInMenu, kJumpTappedInMenu, kRunPressedInMenu, kPlayOnClicked };
  const struct {
    const char* name;
    Hands hands;
  } looks[] = {
      {"jump held from the catch through the menu", Hands::kJumpHeldThrough},
      {"hands still", Hands::kStill},
      {"jump pressed in the menu and held on", Hands::kJumpPressedInMenu},
      {"jump pressed and let go in the menu", Hands::kJumpTappedInMenu},
      {"right pressed in the menu and held on", Hands::kRunPressedInMenu},
      {"Play on clicked, the pointer left there", Hands::kPlayOnClicked},
      {"hands still again", Hands::kStill},
  };
  for (const auto& look : looks) {
    run.RunUpdates(80);
    ASSERT_TRUE(hero.IsOnTurningJumpad()) << "before: " << look.name;
    run.Press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    run.RunUpdates(30);
    EXPECT_NE(Wexo::gGamePaused, 0) << look.name;
    if (look.hands == Hands::kJumpPressedInMenu || look.hands == Hands::kJumpTappedInMenu) key(kJump, true);
    if (look.hands == Hands::kRunPressedInMenu) key(kRight, true);
    run.RunUpdates(look.hands == Hands::kJumpTappedInMenu ? 5 : 30);
    if (look.hands == Hands::kJumpTappedInMenu) key(kJump, false);
    if (look.hands == Hands::kPlayOnClicked) {
      ASSERT_TRUE(run.ClickDialog(Wexo::kGameMenuDialogId, "btnOk"));
    } else {
      run.Press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    }
    for (int i = 0; i < 200; ++i) {
      // Keys still held from the menu or from before it are let go a while into play.
      if (i == 20) {
        for (const int slot : std::vector<int>(down)) key(slot, false);
      }
      run.RunUpdates(1);
      ASSERT_TRUE(hero.IsOnTurningJumpad()) << look.name << ", " << i * 10 << " ms after the menu";
    }
  }
  // A press made in play throws the hero still.
  key(kJump, true);
  run.RunUpdates(5);
  EXPECT_FALSE(hero.IsOnTurningJumpad());
  key(kJump, false);
}

INSTANTIATE_TEST_SUITE_P(Levels, PadPause, ::testing::Values(3, 5, 7),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level3_" + std::to_string(info.param + 1); });

// A player standing on the first level records a demo on a machine whose start-up loading
// keeps the loading screen waiting, goes through the main menu and the map into the level and
// closes the window part way along it. Played back where the loading ends before the splash
// does, and where it outlasts the recorded hand-over, the demo takes the recorded course to the
// same end.
TEST(SamplePlay, TheDemoOfAPlayerIsPlayedBackTheSameHoweverLongItsLoadingTakes) {
  const auto prepare = [] { Wexo::headless::MakeProfileOnLevel("Tom", 0, 0); };
  constexpr int kRecordedLoading = 1234;
  Recording live;
  {
    SampleRun run(prepare);
    run.recordTo = "held.dmo";
    run.tracing = true;
    run.loadingUpdates = kRecordedLoading;
    ASSERT_NE(PlayFromTheStart(run, true), nullptr);
    PlayPartWay(run, 0, 0, 400, 500);
    if (HasFatalFailure()) return;
    FinishRecording(run, live);
  }
  EXPECT_EQ(live.trace.handOverUpdate, kRecordedLoading + 1);
  const Playback playbacks[] = {{987654u, 0}, {987654u, 2 * kRecordedLoading}};
  ExpectPlaybacksTheSame(live, "held.dmo", prepare, playbacks);
}

}  // namespace
