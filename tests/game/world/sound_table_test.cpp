// The positional sound table read from a fixture sound.ini and played into the recording sound
// manager: defaults, pan, vertical weight, the range edge, groups and the random pick, the
// silent cases, looped and periodic sounds, and one play through the real sound manager.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/core/GameRandom.h"
#include "game/core/IniReader.h"
#include "game/world/SoundTable.h"
#include "game/world/cContext.h"
#include "platform/testing/faults_audio.h"
#include "resources/ResourceBinding.h"
#include "sound/DSoundManager.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/game/GameTestApp.h"
#include "tests/support/game/IniWriter.h"

namespace {

using Strings = std::vector<std::string>;
using Wexo::FPoint;

class Sounds : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = {Wexo::SOUND_BUTTON, Wexo::SOUND_SPLASH, Wexo::SOUND_HERO_RUN0,
              Wexo::SOUND_HERO_RUN1, Wexo::SOUND_HERO_RUN2};
    Wexo::SOUND_BUTTON = 11;
    Wexo::SOUND_SPLASH = 12;
    Wexo::SOUND_HERO_RUN0 = 13;
    Wexo::SOUND_HERO_RUN1 = 14;
    Wexo::SOUND_HERO_RUN2 = 15;
    Wexo::testing::IniWriter ini;
    ini.Section("BUTTON")
        .Section("SPLASH").Key("pan", "1").Key("rad_pan", "400").Key("rad_vol", "800")
        .Section("HERO_RUN0").Key("y_param", "0.5")
        .Section("HERO_RUN1").Key("vol", "0.5").Key("min_vol", "0.25").Key("rad_vol", "100")
        .Section("pair").Key("link0", "BUTTON").Key("link1", "SPLASH").Key("vol", "0.1")
        .Section("forward").Key("link0", "HERO_RUN2")
        .Section("HERO_RUN2").Key("min_vol", "0")
        .Section("NOT_A_SOUND");
    ini.Write("data/sound/sound.ini");
    Wexo::IniFreeCache();
    Wexo::LoadSoundTable();
    sounds().givePlaybacks = true;
  }
  void TearDown() override {
    Wexo::SOUND_BUTTON = saved_[0];
    Wexo::SOUND_SPLASH = saved_[1];
    Wexo::SOUND_HERO_RUN0 = saved_[2];
    Wexo::SOUND_HERO_RUN1 = saved_[3];
    Wexo::SOUND_HERO_RUN2 = saved_[4];
  }
  wexo_test::RecordingSoundManager& sounds() { return game.sounds(); }
  // The log since the last call.
  Strings Take() {
    Strings log = sounds().playbackLog;
    sounds().playbackLog.clear();
    return log;
  }

  wexo_game_test::GameGlobalsReset globals;
  wexo_game_test::GameTestApp game;

 private:
  std::vector<int> saved_;
};

TEST_F(Sounds, DistanceSetsVolumeAndPan) {
  ASSERT_NE(Wexo::gSoundTable, nullptr);
  EXPECT_EQ(Wexo::gSoundTable->mEntries.size(), 8u);
  struct Case {
    const char* name;
    FPoint offset;
    Strings log;
  };
  const Case cases[] = {
      // No keys: vol 1, min_vol 0, range 400: a quarter of the squared range is 0.75.
      {"BUTTON", {200, 0}, {"New 11", "SetVolume 0.75", "SetPan 0", "Play 0 1"}},
      // The side position is limited to -1: pan -100, which the framework takes x 100.
      {"SPLASH", {-600, 0}, {"New 12", "SetVolume 0.4375", "SetPan -10000", "Play 0 1"}},
      {"SPLASH", {100, 0}, {"New 12", "SetVolume 0.984375", "SetPan 2500", "Play 0 1"}},
      // y_param 0.5: 400 above counts as 200 to the side.
      {"HERO_RUN0", {0, -400}, {"New 13", "SetVolume 0.75", "SetPan 0", "Play 0 1"}},
      // At the edge of the range min_vol plays; beyond nothing does.
      {"HERO_RUN1", {0, 100}, {"New 14", "SetVolume 0.25", "SetPan 0", "Play 0 1"}},
      {"HERO_RUN1", {0, 100.01f}, {}},
      // A link to a section below, a name that is no bound sound, an unknown name.
      {"forward", {0, 0}, {}},
      {"NOT_A_SOUND", {0, 0}, {}},
      {"nothing", {0, 0}, {}},
      {"", {0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.offset.mX));
    Wexo::PlaySoundAtOffset(c.name, c.offset, 1.0f);
    EXPECT_EQ(Take(), c.log);
  }
  // Without distance: vol and pan as they are.
  Wexo::PlaySoundByName("SPLASH");
  EXPECT_EQ(Take(), (Strings{"New 12", "SetVolume 1", "SetPan 10000", "Play 0 1"}));
  Wexo::PlaySoundAtOffset("BUTTON", {0, 0}, 0.5f);
  EXPECT_EQ(Take(), (Strings{"New 11", "SetVolume 0.5", "SetPan 0", "Play 0 1"}));
}

TEST_F(Sounds, GroupsPickAMemberFromTheGameRandom) {
  // The first draws from the start state, 15-bit and signed.
  Wexo::GameRandom random;
  for (int expected : {16401, 29573, 21679, 31563, 13082}) EXPECT_EQ(random.Next(), expected);
  random = Wexo::GameRandom();
  for (int expected : {16401, -3195, 21679, -1205, -19686}) {
    EXPECT_EQ(random.NextSigned(), expected);
  }
  random = Wexo::GameRandom();
  // n 0 still takes its draw; the product does not overflow.
  EXPECT_EQ(Wexo::NextRandomInt(random, 0), 0);
  EXPECT_EQ(Wexo::NextRandomInt(random, 2000000000), 1804992675);

  // 2 x 16401 / 32768 = 1: the second member, with its own vol and pan.
  Wexo::PlaySoundAtOffset("pair", {100, 0}, 1.0f);
  EXPECT_EQ(Take(), (Strings{"New 12", "SetVolume 0.984375", "SetPan 2500", "Play 0 1"}));
  EXPECT_EQ(Wexo::gGameRandom.mState, Wexo::GameRandom::kInitialState * 214013u + 2531011u);
  Wexo::gGameRandom.mState = 0;  // next draw 38: the first member
  Wexo::PlaySoundByName("pair");
  EXPECT_EQ(Take(), (Strings{"New 11", "SetVolume 1", "SetPan 0", "Play 0 1"}));

  // No manager and no instance: silence.
  sounds().givePlaybacks = false;
  Wexo::PlaySoundByName("BUTTON");
  EXPECT_TRUE(Take().empty());
  Wexo::SoundManager* manager = game.app->soundManager;
  game.app->soundManager = nullptr;
  Wexo::PlaySoundByName("BUTTON");
  game.app->soundManager = manager;
}

TEST_F(Sounds, LoopedSoundsFollowTheSourceAndStopOnce) {
  Wexo::LoopedSound loop;
  Wexo::StartLoopedSound(loop);  // no entry
  EXPECT_TRUE(Take().empty());
  loop.mEntry = Wexo::FindSoundEntry(Wexo::gSoundTable, "HERO_RUN2");
  ASSERT_NE(loop.mEntry, nullptr);
  Wexo::StartLoopedSound(loop);
  Wexo::StartLoopedSound(loop);
  EXPECT_EQ(Take(), (Strings{"New 15", "Play 1 0"}));
  // No range test: far beyond, min_vol 0 would give a negative volume; it stays at 0.
  Wexo::UpdateLoopedSoundAt(loop, {800, 0}, 1.0f);
  EXPECT_EQ(Take(), (Strings{"SetVolume 0", "SetPan 0"}));
  Wexo::UpdateLoopedSoundPosition(loop, {200, 0}, 2.0f);
  EXPECT_EQ(Take(), (Strings{"SetVolume 1", "SetPan 0"}));
  // A position that is not a number leaves the sound as it was.
  Wexo::UpdateLoopedSoundPosition(loop, {std::nanf(""), 0}, 1.0f);
  EXPECT_TRUE(Take().empty());
  Wexo::StopLoopedSound(loop);
  Wexo::StopLoopedSound(loop);
  EXPECT_EQ(Take(), (Strings{"Dispose"}));
  EXPECT_EQ(loop.mInstance, nullptr);

  // Without an instance the update starts one at the computed levels.
  Wexo::UpdateLoopedSoundAt(loop, {200, 0}, 1.0f);
  EXPECT_EQ(Take(), (Strings{"New 15", "SetVolume 0.75", "SetPan 0", "Play 1 0"}));
  ASSERT_NE(loop.mInstance, nullptr);
  Wexo::StopLoopedSound(loop);
  Take();
}

TEST_F(Sounds, PeriodicSoundsRepeatAfterPeriodAndOffset) {
  Wexo::testing::IniWriter()
      .Section("talk").Key("name", "BUTTON").Key("period", "1000").Key("offset", "500")
      .Write("talk.ini");
  Wexo::PeriodicSound periodic;
  periodic.mLastPlayTime = 77;
  Wexo::ReadPeriodicSound(periodic, "talk", "talk.ini");
  EXPECT_EQ(periodic.mName, "BUTTON");
  EXPECT_EQ(periodic.mPeriod, 1000);
  EXPECT_EQ(periodic.mOffset, 500);
  EXPECT_EQ(periodic.mLastPlayTime, 0u);

  // Nothing without a running level.
  Wexo::UpdatePeriodicSound(periodic);
  EXPECT_TRUE(Take().empty());
  Wexo::cContext level;
  Wexo::gRunningLevel = &level;
  std::vector<std::uint32_t> played;
  for (level.mGameTime = 0; level.mGameTime <= 5000; level.mGameTime += 10) {
    Wexo::UpdatePeriodicSound(periodic);
    if (!Take().empty()) played.push_back(level.mGameTime);
  }
  EXPECT_EQ(played, (std::vector<std::uint32_t>{1500, 3000, 4500}));

  level.mGameTime = 6000;
  Wexo::UpdatePeriodicSoundAt(periodic, {200, 0});
  EXPECT_EQ(Take(), (Strings{"New 11", "SetVolume 0.75", "SetPan 0", "Play 0 1"}));
  Wexo::gRunningLevel = nullptr;
}

TEST_F(Sounds, ThePanReachesTheRealSoundBuffer) {
  plat::testing::ResetAudio();
  delete game.app->soundManager;
  auto* manager = new Wexo::DSoundManager(reinterpret_cast<w32::HWND>(std::uintptr_t{0x2345}), false);
  game.app->soundManager = manager;
  audio_fixtures::WriteFile(
      "tone.wav", audio_fixtures::MakeWave(1, 22050, 16,
                                           audio_fixtures::Pcm16(std::vector<std::int16_t>(2205, 8000))));
  ASSERT_TRUE(manager->LoadSoundFile(12, "tone"));
  Wexo::PlaySoundAtOffset("SPLASH", {-600, 0}, 1.0f);
  const std::vector<std::int16_t> out = plat::testing::RenderAudio(10);
  // Full left: the right side 100 dB down.
  EXPECT_GT(out[0], 0);
  EXPECT_EQ(out[1], 0);
  game.app->soundManager = nullptr;
  delete manager;
  EXPECT_EQ(plat::testing::LiveSoundBuffers(), 0u);
  plat::testing::ResetAudio();
}

}  // namespace
