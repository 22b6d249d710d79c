// The sound events of the bonuses and the gate, through the sound table into a recording sound
// manager: every event here is bound to one sound, so each play adds one playback.

#include <gtest/gtest.h>

#include <string>

#include "game/objects/cEntrance.h"
#include "game/objects/cEntranceFlag.h"
#include "game/objects/cStaticCoin.h"
#include "game/world/SoundTable.h"
#include "resources/ResourceBinding.h"
#include "tests/game/objects/ObjectsTestKit.h"
#include "tests/support/game/GameTestApp.h"

namespace Wexo {
namespace {

// Sends the sound events of bonuses and the gate into a recorder and checks how many playbacks
// each step adds. SetUp writes a small sound table that links five events to one sound, loads it,
// and only then swaps the recorder in for the app's sound manager. The tests call OnTouch and
// Update directly and compare the running total from Plays, which is not reset within a test.
// TearDown puts the replaced global values back.
class ObjectSounds : public wexo_objects_test::ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    savedSplash = SOUND_SPLASH;
    SOUND_SPLASH = 12;
    testing::IniWriter ini;
    ini.Section("SPLASH").Key("vol", "1");
    for (const char* event : {"BONUS_0", "BONUS_12", "WIN_FLAG", "WIN_START_DESTRUCTION", "WIN_FINISH_DESTRUCTION"}) {
      ini.Section(event).Key("link0", "SPLASH");
    }
    ini.Write("data/sound/sound.ini");
    // Dropped between writing and loading, so that the table comes from the file just written.
    IniFreeCache();
    LoadSoundTable();
    savedSounds = game.app->soundManager;
    game.app->soundManager = &sounds;
    sounds.givePlaybacks = true;
  }
  void TearDown() override {
    game.app->soundManager = savedSounds;
    SOUND_SPLASH = savedSplash;
    ObjectsTest::TearDown();
  }
  int Plays() const {
    int plays = 0;
    // rfind with position 0 finds the text only at the start of the line, so a line counts 1 if it
    // begins with "New" and 0 otherwise.
    for (const std::string& line : sounds.playbackLog) plays += line.rfind("New", 0) == 0;
    return plays;
  }

  wexo_game_test::GameTestApp game;
  wexo_test::RecordingSoundManager sounds;
  SoundManager* savedSounds = nullptr;
  int savedSplash = 0;
};

TEST_F(ObjectSounds, APickUpPlaysItsKindsSoundOnce) {
  MapBuilder map;
  MapProtoBuilder& coin = map.Proto(kTypeStaticCoin);
  map.Object(coin).Position(5, 5).Effect("kind", 0);
  map.Object(coin).Position(5, 5).Effect("kind", kBonusKindLife);
  map.Object(map.Proto(kTypeHero)).Position(0, 0).Box(0, 0, 10, 10);
  Load(map);
  ASSERT_NE(context.mHero, nullptr);
  Find<cStaticCoin>(0)->OnTouch(context.mHero);
  EXPECT_EQ(Plays(), 1);
  Find<cStaticCoin>(0)->OnTouch(context.mLevel->mObjects[1]);
  Find<cStaticCoin>(1)->OnTouch(context.mHero);
  // One count covers both touches: it goes from 1 to 2, so the coin already picked up adds
  // nothing.
  EXPECT_EQ(Plays(), 2);
}

TEST_F(ObjectSounds, TheGatePlaysAtTouchBreakAndOpen) {
  MapBuilder map;
  MapObjectBuilder& group = map.Object(map.Proto(kTypeFolder));
  map.Object(map.Proto(cEntrance::kTypeId)).Position(0, 0).Box(0, 0, 64, 64).Parent(group);
  map.Object(map.Proto(cEntranceFlag::kTypeId)).Position(-20, 0).Box(0, 0, 16, 60).Parent(group);
  map.Object(map.Proto(kTypeHero)).Position(10, 10).Box(0, 0, 10, 10);
  Load(map);
  auto* gate = Find<cEntrance>();
  auto* flag = Find<cEntranceFlag>();
  ASSERT_NE(gate, nullptr);
  ASSERT_NE(flag, nullptr);
  gate->OnTouch(context.mHero);
  EXPECT_EQ(Plays(), 1);
  gate->OnTouch(context.mHero);
  EXPECT_EQ(Plays(), 1);
  // Indexed by gate state; -1 marks a state not seen yet, so each entry keeps the count from the
  // first tick in that state.
  std::vector<int> playsAtState(4, -1);
  // The limit of 200 ends the loop if the gate never opens; entry 3 then stays -1 and the last
  // check fails.
  for (int tick = 0; tick < 200 && gate->GateState() != 3; ++tick) {
    flag->Update();
    gate->Update();
    if (playsAtState[gate->GateState()] < 0) playsAtState[gate->GateState()] = Plays();
  }
  // Without a face the gate opens on its first update in the breaking state.
  EXPECT_EQ(playsAtState[1], 1);
  // One playback from the touch, one from the start of the breaking and one from its end.
  EXPECT_EQ(playsAtState[3], 3);
}

}  // namespace
}  // namespace Wexo
