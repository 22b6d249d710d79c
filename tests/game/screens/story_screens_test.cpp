// The slide, final and win screens in a game application: where the slides go on to and what
// they do with the shop visit, the final screen's epilogues between its scenes, and the win
// screen's salvos, bursts and flash on a particle host of its layout.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/MersenneTwister.h"
#include "game/app/GameApp.h"
#include "game/screens/menus/GameGlobals.h"
#include "game/core/GameRandom.h"
#include "game/core/TextureCache.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/player/HighScores.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/sSprite.h"
#include "game/screens/menus/CDialogGameMenu.h"
#include "game/screens/menus/CFade.h"
#include "game/screens/menus/ScreenTable.h"
#include "game/screens/story/CFinalMenu.h"
#include "game/screens/story/CSlideMenu.h"
#include "game/screens/story/CWinMenu.h"
#include "game/screens/story/DialogueSet.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/IniWriter.h"
#include "tests/support/game/TemplateFixtures.h"

namespace {

using Wexo::testing::IniWriter;

constexpr float kPi = 3.1415927f;

// Holds a whole game application for each test, with a layout, one profile and two story scenes on
// disk. The slide, final and win tests build their screens on top of it and read the outcome from
// the application's fade and the profile.
class StoryScreens : public ::testing::Test {
 protected:
  // The order matters: the layout is on disk before the application is made, and a profile exists
  // before a slide screen reads money and shopIntro from it.
  void SetUp() override {
    Wexo::LayoutWriter writer;
    writer.AddSection("mnSlide");
    writer.AddSection("mnFinal");
    writer.AddSection("dlgGame");
    auto& win = writer.AddSection("mnWin");
    // mnWin gets both the particle host and the flash sprite. mnWinBare has neither, so a win
    // screen on it finds null for both.
    win.Child("firework", 3, 6).Prop("_intMaxParticles", "4000").Prop("_intMaxEmitters", "300");
    win.Child("sprAddPlane", 3, 0);
    writer.AddSection("mnWinBare");
    ASSERT_TRUE(wexo_game_test::WriteGameLayout(writer));
    app = std::make_unique<Wexo::GameApp>(std::make_unique<wexo_game_test::RecordingServices>());
    app->StartScenes(Wexo::SCREEN_MAIN_MENU);
    Wexo::CreateTextureCache();
    Wexo::ClearProfiles();
    ASSERT_TRUE(Wexo::CreateProfile("Tom", false, false));
    // Two scenes that never hand over by time.
    for (const char* name : {"DATA/STORY/diamond_red_0.ini", "DATA/STORY/diamond_red_1.ini"}) {
      IniWriter scene;
      // A scene hands over at its duration less next_scene_time, so a negative value puts that
      // moment long after the 1000 ms the track lasts. Within these tests only a skip moves the
      // story on.
      scene.Section("main").Key("next_scene_time", "-100000");
      scene.Section("a").Key("finish_time", "1000");
      scene.Write(name);
    }
  }
  void TearDown() override {
    // The dialogue set and the profiles are globals that outlive the fixture. They are emptied
    // here while the application still exists, since members are destroyed only after TearDown.
    Wexo::TheDialogueSet.Release();
    Wexo::ClearProfiles();
  }
  // Where the scene fade was last sent, or -1 -1.
  std::pair<int, int> Fade() const {
    const Wexo::CFade* fade = app->fade;
    // Only a fade that is running out counts as sent, so ResetFade is enough to make this return
    // -1 -1 again.
    if (fade == nullptr || fade->mState != Wexo::CFade::FADE_OUT) return {-1, -1};
    return {fade->mFrom, fade->mTo};
  }
  // The fade belongs to the application and outlives a screen. Without the reset, the target left
  // by an earlier case could satisfy the next check.
  void ResetFade() { app->fade->mState = Wexo::CFade::FADE_IN; }

  wexo_test::AppSandbox sandbox;
  Wexo::testing::ScratchFolder folder{"wexo-stories"};
  wexo_game_test::GameGlobalsReset globals;
  // Declared last so that it is destroyed first, while the sandbox, the folder and the reset
  // globals are still in place.
  std::unique_ptr<Wexo::GameApp> app;
};

// The shop detour needs the map as next screen, enough money and shopIntro at 0, which then
// becomes 1. The next slide to the map turns 1 into 2 and goes to the map; 2 and 7 stay as they
// are. 2999 is too little, and the test below shows that 3000 is enough.
TEST_F(StoryScreens, SlidesGoOnToTheMapOrOnceToTheShop) {
  Wexo::PlayerProfile& profile = *Wexo::CurrentProfile();
  const struct {
    int next;
    std::uint32_t money;
    std::uint8_t shopIntro;
    int fadeTo;
    std::uint8_t shopIntroAfter;
  } kCases[] = {
      {Wexo::SCREEN_LOAD_LEVEL, 5000, 0, Wexo::SCREEN_LOAD_LEVEL, 0},
      {Wexo::SCREEN_MAP, 5000, 0, Wexo::SCREEN_SHOP, 1},
      {Wexo::SCREEN_MAP, 2999, 0, Wexo::SCREEN_MAP, 0},
      {Wexo::SCREEN_MAP, 5000, 1, Wexo::SCREEN_MAP, 2},
      {Wexo::SCREEN_MAP, 5000, 2, Wexo::SCREEN_MAP, 2},
      {Wexo::SCREEN_MAP, 5000, 7, Wexo::SCREEN_MAP, 7},
  };
  for (const auto& c : kCases) {
    profile.money = c.money;
    // Set afresh for each case because a slide may change it on its way out.
    profile.shopIntro = c.shopIntro;
    ResetFade();
    // An empty story goes on at the first update.
    Wexo::CSlideMenu slide("mnSlide", "absent", 4, c.next);
    slide.Update();
    EXPECT_EQ(Fade(), std::make_pair(4, c.fadeTo)) << c.next << " " << c.money;
    EXPECT_EQ(profile.shopIntro, c.shopIntroAfter);
    EXPECT_TRUE(slide.mDone);
  }
}

TEST_F(StoryScreens, SkipGoesOnOnceAndThePausedGameHoldsTheStory) {
  Wexo::PlayerProfile& profile = *Wexo::CurrentProfile();
  // Exactly 3000 is the lowest sum that still leads to the shop; 2999 in the table above leads to
  // the map.
  profile.money = 3000;
  profile.shopIntro = 0;
  Wexo::CSlideMenu slide("mnSlide", "diamond_red", Wexo::SCREEN_STORY_RED, Wexo::SCREEN_MAP);
  ASSERT_EQ(slide.mStory->scenes.size(), 2u);
  slide.Update();
  EXPECT_EQ(Fade(), std::make_pair(-1, -1));
  Wexo::gGamePaused = 1;
  slide.Update();
  // Two updates have run but only the first counted: one update is 10 ms of story, and the paused
  // one added nothing.
  EXPECT_EQ(slide.mStory->scenes[0]->elapsed, 10u);
  Wexo::gGamePaused = 0;

  // The skip leaves the whole slide show, not just one scene: the first of two scenes is only 10
  // ms in, yet the fade starts at once.
  slide.OnClick("btnSkip");
  EXPECT_EQ(Fade(), std::make_pair(4, 12));
  EXPECT_EQ(profile.shopIntro, 1);
  // A double click, or a click after the story ended: the shop visit stays.
  slide.OnClick("btnSkip");
  // If the second click ran the hand-over again, shopIntro 1 would become 2 and the fade would go
  // to the map, as in the table's case that starts from 1.
  EXPECT_EQ(Fade(), std::make_pair(4, 12));
  EXPECT_EQ(profile.shopIntro, 1);

  slide.OnClick("btnMenu");
  auto* menu = dynamic_cast<Wexo::CDialogGameMenu*>(app->GetDialog(107));
  ASSERT_NE(menu, nullptr);
  // The menu is told the slide's own screen, not the one that comes next.
  EXPECT_EQ(menu->mFromScene, Wexo::SCREEN_STORY_RED);
}

TEST_F(StoryScreens, TheScreenTableBuildsTheStoryScreens) {
  Wexo::ScreenArgs args;
  args.layout = "mnSlide";
  args.slideSet = "diamond_red";
  args.ownId = 4;
  args.nextId = 13;
  // The caller owns what the table returns, so each screen goes into a unique_ptr. The casts then
  // check which class was built for the number.
  std::unique_ptr<Wexo::CBaseMenu> slide(Wexo::CreateScreenById(4, args));
  auto* asSlide = dynamic_cast<Wexo::CSlideMenu*>(slide.get());
  ASSERT_NE(asSlide, nullptr);
  EXPECT_EQ(asSlide->mStory->scenes.size(), 2u);
  EXPECT_EQ(asSlide->mNextScreen, 13);
  args.layout = "mnFinal";
  std::unique_ptr<Wexo::CBaseMenu> final(Wexo::CreateScreenById(9, args));
  EXPECT_NE(dynamic_cast<Wexo::CFinalMenu*>(final.get()), nullptr);
  args.layout = "mnWin";
  std::unique_ptr<Wexo::CBaseMenu> win(Wexo::CreateScreenById(11, args));
  EXPECT_NE(dynamic_cast<Wexo::CWinMenu*>(win.get()), nullptr);
}

TEST_F(StoryScreens, SlidePicturesLeaveTheCacheWithTheScreen) {
  wexo_game_test::WriteTgaFile("pic.tga", 4, 4);
  IniWriter scene;
  scene.Section("a").Key("image", "pic.tga").Key("finish_time", "100");
  scene.Write("DATA/STORY/scene_0.ini");
  {
    Wexo::CSlideMenu slide("mnSlide", "scene", 3, 14);
    // The count must be read inside the block, while the slide is alive; its destructor is what
    // empties the cache for the check below.
    EXPECT_EQ(Wexo::gTextureCache->mMain.Count(), 1);
  }
  EXPECT_EQ(Wexo::gTextureCache->mMain.Count(), 0);
}

// Adds three long scenes and three epilogues for the final screen, which alternates between them:
// an epilogue with the story paused, then a stretch of the next scene.
class FinalScreen : public StoryScreens {
 protected:
  void SetUp() override {
    StoryScreens::SetUp();
    for (int n = 0; n < 3; ++n) {
      IniWriter scene;
      scene.Section("main").Key("next_scene_time", "-100000");
      scene.Section("a").Key("finish_time", "100000");
      scene.Write("DATA/STORY/final_" + std::to_string(n) + ".ini");
      IniWriter epilogue;
      // Epilogue n gets n + 1 lines, so the line counts 1, 2 and 3 tell the tests which epilogue
      // is loaded.
      for (int line = 0; line <= n; ++line) {
        epilogue.Section(std::to_string(line)).Key("char", "Anyone").Key("text", "none");
      }
      epilogue.Write("DATA/STORY/epilog" + std::to_string(n) + ".ini");
    }
  }
  // Updates until the running epilogue has finished.
  int UntilDialogueFinished(Wexo::CFinalMenu& screen) {
    int updates = 0;
    // The limit turns an epilogue that never ends into a failed check instead of a hang.
    while (!Wexo::TheDialogueSet.IsDialogueFinished() && updates < 10000) {
      screen.Update();
      ++updates;
    }
    return updates;
  }
};

TEST_F(FinalScreen, EpiloguesPlayBetweenTheScenesAndTheEndFadesToTheWinScreen) {
  Wexo::CFinalMenu screen("mnFinal");
  EXPECT_TRUE(screen.mStory->paused);
  EXPECT_EQ(Wexo::TheDialogueSet.DialogueLineCount(), 1);
  EXPECT_EQ(Wexo::TheDialogueSet.state, Wexo::kDialogueChange);
  Wexo::gGamePaused = 1;  // the final screen does not stop for it
  UntilDialogueFinished(screen);
  // Scene 0 never ticks: the story is paused during the first epilogue and is then skipped
  // straight to scene 1.
  EXPECT_EQ(screen.mStory->scenes[0]->elapsed, 0u);
  // The update that finished the epilogue has handed the story on.
  EXPECT_EQ(screen.mPhase, 1);
  EXPECT_EQ(screen.mStory->current, 1u);
  // 200 updates of 10 ms are exactly the 2000 ms after which the story pauses and the second
  // epilogue loads. The last scene below takes 300 updates, 3000 ms.
  for (int i = 0; i < 200; ++i) screen.Update();
  EXPECT_EQ(screen.mStory->scenes[1]->elapsed, 2000u);
  EXPECT_TRUE(screen.mStory->paused);
  EXPECT_EQ(screen.mPhase, 2);
  EXPECT_EQ(Wexo::TheDialogueSet.DialogueLineCount(), 2);

  // A key release moves the epilogue on by one line, a mouse release by another.
  screen.KeyUp(32);
  EXPECT_EQ(Wexo::TheDialogueSet.current, 1u);
  screen.OnMouseUp(1, 1, 1);
  EXPECT_EQ(Wexo::TheDialogueSet.current, 2u);
  UntilDialogueFinished(screen);
  EXPECT_EQ(screen.mPhase, 3);
  for (int i = 0; i < 300; ++i) screen.Update();
  EXPECT_EQ(screen.mStory->scenes[2]->elapsed, 3000u);
  EXPECT_EQ(Wexo::TheDialogueSet.DialogueLineCount(), 3);
  EXPECT_EQ(Fade(), std::make_pair(-1, -1));
  UntilDialogueFinished(screen);  // and the skip past the last scene
  EXPECT_TRUE(screen.mStory->finished);
  EXPECT_EQ(Fade(), std::make_pair(-1, -1));
  // The story finishes in one update and the screen acts on it in the next, hence the extra call
  // before the fade is seen.
  screen.Update();
  EXPECT_EQ(Fade(), std::make_pair(9, 11));
  EXPECT_TRUE(screen.mDone);
}

TEST_F(FinalScreen, SkipAndMissingEpiloguesGoOn) {
  {
    Wexo::CFinalMenu screen("mnFinal");
    screen.OnClick("btnSkip");
    EXPECT_EQ(Fade(), std::make_pair(9, 11));
  }
  ResetFade();
  std::remove("DATA/STORY/epilog0.ini");
  // The INI reader keeps the last file it read, so the deleted epilogue could otherwise still come
  // from memory.
  Wexo::IniFreeCache();
  Wexo::CFinalMenu screen("mnFinal");
  EXPECT_EQ(Wexo::TheDialogueSet.DialogueLineCount(), 0);
  // With no lines the epilogue counts as over, and one update moves on to phase 1.
  screen.Update();
  EXPECT_EQ(screen.mPhase, 1);
}

class WinScreen : public StoryScreens {
 protected:
  void SetUp() override {
    StoryScreens::SetUp();
    // Both generators are seeded after the base set-up, so numbers drawn there cannot shift the
    // leans and delays expected below.
    Wexo::SeedGlobalRandom(4357);
    Wexo::gGameRandom.mState = 125423;
  }
  // The active emitters started with a template slot.
  static std::vector<Wexo::ParticleEmitter*> Active(Wexo::cParticleSystem& system, int slot) {
    std::vector<Wexo::ParticleEmitter*> found;
    for (int i = 0; i < system.GetEmitterCount(); ++i) {
      Wexo::ParticleEmitter* e = system.GetEmitter(i);
      // Emitters are matched by the template pointer itself, so the table must not change between
      // launch and count.
      if (e->mActive && e->mTemplates[0] == Wexo::EmitterTemplateTable[slot]) found.push_back(e);
    }
    return found;
  }
  Wexo::testing::TemplateTableScope templates;
};

TEST_F(WinScreen, SalvosLeanAndWaitAsTheSeedSays) {
  Wexo::CWinMenu screen("mnWin");
  ASSERT_NE(screen.mFirework, nullptr);
  ASSERT_NE(screen.mFlashSprite, nullptr);
  screen.Update();
  ASSERT_EQ(screen.mRockets.size(), 9u);
  const float leans[] = {-18, 12, -6};
  // The delays fit 500 ms shared among the rockets in whole numbers: 500 / 3 = 166, then 332, and
  // 500 / 2 = 250 for the salvo of two.
  const int delays[] = {0, 166, 332};
  // Each rocket is three emitters whose angles lie pi / 400 apart, at -1.5, -0.5 and 0.5 steps, so
  // the middle one is slightly off the rocket's own line.
  const float parts[] = {-0.0117809735f, -0.0039269908f, 0.0039269908f};
  for (int r = 0; r < 3; ++r) {
    for (int p = 0; p < 3; ++p) {
      const Wexo::FireworkRocket& rocket = screen.mRockets[r * 3 + p];
      const Wexo::ParticleEmitter& e = *rocket.emitter;
      EXPECT_EQ(rocket.part, p);
      EXPECT_EQ(e.mStartDelay, delays[r]);
      EXPECT_EQ(e.mDuration, -1);
      EXPECT_EQ(e.mTemplates[0], Wexo::EmitterTemplateTable[52]);
      EXPECT_EQ(e.mOwnTemplate, Wexo::EmitterTemplateTable[51]);
      EXPECT_FLOAT_EQ(e.mForceY, 0.05f);
      EXPECT_FLOAT_EQ(e.mVelocityInheritance, 0.7f);
      EXPECT_FLOAT_EQ(e.mColorSpreadG, -0.3f);
      // Y grows downwards, so -pi / 2 is straight up and a positive lean goes right: 12 degrees
      // gives a heading of -78 degrees.
      const float expected = -kPi / 2 + leans[r] * kPi / 180 + parts[p];
      // The first rocket has not moved yet: its velocity is still the launch one.
      EXPECT_NEAR(std::atan2(e.mVY - (r == 0 ? 0.05f : 0), e.mVX), expected, 2e-3f) << r << p;
    }
  }
  // With the update above, these make 151 updates without a second salvo.
  for (int i = 0; i < 150; ++i) {
    screen.mRockets.clear();  // keep the bursts out of the count
    screen.Update();
    EXPECT_TRUE(screen.mRockets.empty()) << i;
  }
  screen.Update();  // update 152
  EXPECT_FALSE(screen.mRockets.empty());

  // A salvo of two: 18 degrees left and 9 right, 0 and 250 ms apart.
  screen.mRockets.clear();
  screen.LaunchRockets(2);
  ASSERT_EQ(screen.mRockets.size(), 6u);
  EXPECT_EQ(screen.mRockets[3].emitter->mStartDelay, 250);
  // Index 4 is the middle part of the second rocket, hence the -0.0039 in the expected angle. No
  // update has run since the launch, so the velocity needs no correction.
  const Wexo::ParticleEmitter& right = *screen.mRockets[4].emitter;
  EXPECT_NEAR(std::atan2(right.mVY, right.mVX), -kPi / 2 + 9 * kPi / 180 - 0.0039269908f, 2e-3f);
}

TEST_F(WinScreen, ARocketBurstsAtTheTopAndTheFlashFades) {
  Wexo::CWinMenu screen("mnWin");
  // Keeps the screen from launching salvos of its own, which would add rockets and bursts to the
  // counts.
  screen.mSalvoCountdown = 100000;
  screen.LaunchRocket(Wexo::FPoint{450, 350}, 3, -kPi / 2, 0);
  ASSERT_EQ(screen.mRockets.size(), 3u);
  for (Wexo::FireworkRocket& rocket : screen.mRockets) {
    // A fixed climb of 5 px per update replaces the launch velocity, so the time and height of the
    // burst can be worked out.
    rocket.emitter->mVX = 0;
    rocket.emitter->mVY = -5;
  }
  int ticks = 0;
  while (!screen.mRockets.empty() && ticks < 1000) {
    screen.Update();
    ++ticks;
  }
  // At 0.05 per update the climb stops after 100 updates. The burst comes some 30 later, when the
  // rocket is sinking at about 1.5 px per update.
  EXPECT_GE(ticks, 129);
  EXPECT_LE(ticks, 133);
  auto& system = *screen.mFirework;
  const auto sparks = Active(system, 58);
  ASSERT_EQ(sparks.size(), 16u);
  EXPECT_EQ(Active(system, 57).size(), 1u);
  EXPECT_EQ(Active(system, 52).size(), 0u);  // the climbing emitters are switched off
  EXPECT_FLOAT_EQ(sparks[0]->mColorR, 1.0f);
  EXPECT_FLOAT_EQ(sparks[0]->mColorG, 200 / 255.0f);
  // Opposite sparks start 8 px either side of the top of the climb (350 - 5 x 130 + 0.05 x
  // 130 x 129 / 2 ~ 119) and have made one 5 px step outwards in the same update.
  const Wexo::FPoint a = sparks[0]->mPositionArea.Centre();
  // The 16 sparks form a ring, so number 8 is opposite number 0 and the midpoint of the two is the
  // burst's centre.
  const Wexo::FPoint b = sparks[8]->mPositionArea.Centre();
  EXPECT_NEAR(std::hypot(a.mX - b.mX, a.mY - b.mY), 2 * (8 + 5), 1e-3f);
  EXPECT_NEAR((a.mY + b.mY) / 2, 119, 2);
  EXPECT_EQ(screen.mFlash, 20);  // the burst comes after the update's flash step

  // Three bursts raise the flash to 50 only; it falls to 0 in 50 updates.
  for (int i = 0; i < 3; ++i) screen.Explode(0, Wexo::FPoint{100, 100});
  EXPECT_EQ(screen.mFlash, 50);
  screen.Update();
  // Whole-number division: 49 x 255 / 50 = 249.
  EXPECT_EQ(screen.mFlashSprite->mColor.mAlpha, 49 * 255 / 50);
  for (int i = 0; i < 49; ++i) screen.Update();
  EXPECT_EQ(screen.mFlash, 0);
  EXPECT_EQ(screen.mFlashSprite->mColor.mAlpha, 0);
}

TEST_F(WinScreen, WithoutHostOrSpriteNothingLaunchesAndNothingBreaks) {
  Wexo::CWinMenu screen("mnWinBare");
  EXPECT_EQ(screen.mFirework, nullptr);
  EXPECT_EQ(screen.mFlashSprite, nullptr);
  // 200 updates pass both moments at which mnWin launched a salvo, the first update and the 152nd.
  for (int i = 0; i < 200; ++i) screen.Update();
  EXPECT_TRUE(screen.mRockets.empty());
  // Set by hand, as no burst can raise it here. The countdown must go on even without a sprite to
  // show it.
  screen.mFlash = 30;
  screen.Update();
  EXPECT_EQ(screen.mFlash, 29);
}

TEST_F(WinScreen, ContinueEntersTheMoneyOnceAndShowsTheTable) {
  Wexo::ClearHighScores();
  Wexo::CurrentProfile()->money = 4321;
  Wexo::CWinMenu screen("mnWinBare");
  screen.OnClick("btnOther");
  EXPECT_EQ(Wexo::HighScoreAt(0)->score, 0u);
  screen.OnClick("btnContinue");
  EXPECT_EQ(Wexo::HighScoreAt(0)->score, 4321u);
  // An empty second place shows that the one click entered the money a single time.
  EXPECT_EQ(Wexo::HighScoreAt(1)->score, 0u);
}

}  // namespace
