// The bass music back end: what LoadSong makes of a name, the fades stepped by Update, volume
// limits, the music volume in both library interfaces, and how songs start.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/testing/faults.h"
#include "platform/testing/faults_audio.h"
#include "formats/PakInterface.h"
#include "formats/PakWriter.h"
#include "sound/BassMusicInterface.h"
#include "tests/support/AudioFixtures.h"

using namespace Wexo;
using namespace audio_fixtures;

namespace {

// Drives BassMusicInterface against the simulated audio library, looking at its song records and
// at what the library was told or renders. A song goes from LoadSong, which makes a stream or a
// module handle, through PlaySong or a fade to UnloadSong. Fades move only when Update is called,
// one step per call, so the tests count calls instead of waiting. The fixture writes its songs
// into a scratch folder and demands at the end that no music handle is left.
w32::HWND Window() { return reinterpret_cast<w32::HWND>(std::uintptr_t{0x99}); }

class BassBackEndTest : public ::testing::Test {
 protected:
  // The audio state is cleared before the interface is built, so nothing from an earlier test is
  // counted. "a" and "a.it" differ only in the extension, so that loading by bare name can be told
  // apart.
  void SetUp() override {
    plat::testing::ResetAudio();
    WriteFile("song.mod", MakeModule(4));
    WriteFile("a.it", MakeModule(4));
    WriteFile("a", MakeModule(2));
    WriteFile("tune.ogg", OggTone("music"));
    music = std::make_unique<BassMusicInterface>(Window());
  }
  // The interface goes first, since its destructor has to free the handles. Resetting the audio
  // before the count could hide a leak.
  void TearDown() override {
    music.reset();
    EXPECT_EQ(plat::testing::LiveMusicHandles(), 0u);
    plat::testing::ResetAudio();
  }

  // The id must be loaded: Song returns null for an unknown id and the result is not checked here.
  double Volume(int id) { return music->Song(id)->volume; }

  ScratchFolder folder;
  std::unique_ptr<BassMusicInterface> music;
};

TEST_F(BassBackEndTest, NamesMakeStreamsOrModules) {
  // The extension is recognised in capitals too, and the name finds tune.ogg on the disk.
  ASSERT_TRUE(music->LoadSong(1, "TUNE.OGG"));
  ASSERT_TRUE(music->LoadSong(2, "a.it"));
  ASSERT_TRUE(music->LoadSong(3, "a"));
  EXPECT_NE(music->Song(1)->stream, 0u);
  EXPECT_EQ(music->Song(1)->module, 0u);
  EXPECT_NE(music->Song(2)->module, 0u);
  // A name without an extension is treated as a module.
  EXPECT_NE(music->Song(3)->module, 0u);
  EXPECT_FALSE(music->LoadSong(4, "missing.xm"));
  EXPECT_FALSE(music->LoadSong(4, "missing.ogg"));
  // A failed load leaves no record, so the id stays free for another try.
  EXPECT_EQ(music->Song(4), nullptr);

  // A second load of an id keeps the first record and leaves no handle open.
  const auto first = *music->Song(1);
  const std::size_t handles = plat::testing::LiveMusicHandles();
  EXPECT_TRUE(music->LoadSong(1, "tune.ogg"));
  // The call reports success for an id in use even though the name is another one; song 2 stays
  // what it was.
  EXPECT_TRUE(music->LoadSong(2, "song.mod"));
  EXPECT_EQ(music->Song(1)->stream, first.stream);
  EXPECT_EQ(plat::testing::LiveMusicHandles(), handles);

  music->UnloadSong(2);
  EXPECT_EQ(music->Song(2), nullptr);
  // One handle per song, so a single unload lowers the count by exactly one.
  EXPECT_EQ(plat::testing::LiveMusicHandles(), handles - 1);
  music->UnloadAllSongs();
  EXPECT_EQ(plat::testing::LiveMusicHandles(), 0u);
}

// From 0 to 1 in steps of 0.005 takes 1 / 0.005 = 200 updates. The first stands alone, the loop
// runs 198 more, which brings the volume to about 0.995, and the last one ends the fade.
TEST_F(BassBackEndTest, FadeInTakesTwoHundredTicks) {
  ASSERT_TRUE(music->LoadSong(1, "song.mod"));
  music->FadeSongIn(1, 0, 0.005, false);
  music->Update();
  EXPECT_DOUBLE_EQ(Volume(1), 0.005);
  for (int i = 1; i < 199; ++i) music->Update();
  EXPECT_LT(Volume(1), 1.0);
  music->Update();
  EXPECT_DOUBLE_EQ(Volume(1), 1.0);
  EXPECT_EQ(music->Song(1)->fadeStep, 0.0);
  EXPECT_EQ(plat::testing::BassChannel(music->Song(1)->module).volume, 100);
  EXPECT_TRUE(music->IsSongPlaying(1));
}

// 0.5 + 0.5 is exactly 1.0, and the step is cleared only once the sum goes past the end. The third
// update reaches 1.5, is cut back to 1.0 and clears the step.
TEST_F(BassBackEndTest, FadeLandingOnItsEndRunsOneMoreTick) {
  ASSERT_TRUE(music->LoadSong(1, "song.mod"));
  music->FadeSongIn(1, 0, 0.5, false);
  music->Update();
  music->Update();
  EXPECT_EQ(Volume(1), 1.0);
  EXPECT_EQ(music->Song(1)->fadeStep, 0.5);
  music->Update();
  EXPECT_EQ(Volume(1), 1.0);
  EXPECT_EQ(music->Song(1)->fadeStep, 0.0);
}

TEST_F(BassBackEndTest, ModulesAreCheckedThroughThePackButLoadedFromTheDisk) {
  std::string error;
  ASSERT_TRUE(WritePakFile("music.pak", {{"packed.xm", MakeModule(2), {}}}, &error)) << error;
  PakInterface pak;
  ASSERT_TRUE(pak.MountPak("music.pak"));
  // Declared after pak, so it is destroyed first and the pack is withdrawn while it still exists.
  ScopedPakPublication published(&pak);
  // The module is found in the pack, but the library opens it from the disk, where there is no
  // such file.
  EXPECT_FALSE(music->LoadSong(1, "packed.xm"));
  EXPECT_TRUE(music->LoadSong(2, "song.mod"));
}

TEST_F(BassBackEndTest, FadeOutStopsOnTheTwoHundredthTickWhenAsked) {
  for (bool stop : {true, false}) {
    SCOPED_TRACE(stop);
    ASSERT_TRUE(music->LoadSong(1, "song.mod"));
    music->PlaySong(1, 0, false);
    music->FadeSongOut(1, stop, 0.005);
    // After 199 steps of 0.005 the volume is about 0.005 and the song still plays; the next update
    // brings it to 0.
    for (int i = 0; i < 199; ++i) music->Update();
    EXPECT_TRUE(music->IsSongPlaying(1));
    music->Update();
    EXPECT_EQ(Volume(1), 0.0);
    EXPECT_EQ(music->IsSongPlaying(1), !stop);
    // LoadSong keeps the record of an id in use, so without this the second pass would begin with
    // the faded volume and not with a new song.
    music->UnloadSong(1);
  }
}

// With the volume already at 0 there is nothing to step, so no fade starts and Update does not
// stop the song. FadeAllSongsOut does lead to a stop at the next update, even from 0.
TEST_F(BassBackEndTest, FadeOutAtZeroOnlyStoresTheStopFlag) {
  ASSERT_TRUE(music->LoadSong(1, "song.mod"));
  music->PlaySong(1, 0, false);
  music->ChangeSongVolume(1, 0.0);
  music->FadeSongOut(1, true, 0.005);
  EXPECT_EQ(music->Song(1)->fadeStep, 0.0);
  EXPECT_TRUE(music->Song(1)->stopWhenFaded);
  music->Update();
  EXPECT_TRUE(music->IsSongPlaying(1));
  music->FadeAllSongsOut(true, 0.005);
  music->Update();
  EXPECT_FALSE(music->IsSongPlaying(1));
}

TEST_F(BassBackEndTest, VolumeLimitCapsAndStopsAFade) {
  ASSERT_TRUE(music->LoadSong(1, "song.mod"));
  music->PlaySong(1, 0, false);
  music->ChangeSongVolume(1, 0.8);
  music->SetSongVolumeLimit(1, 0.5);
  // The limit acts at once on the current volume and brings it from 0.8 down to 0.5.
  EXPECT_DOUBLE_EQ(Volume(1), 0.5);
  music->StopSong(1);
  music->FadeSongIn(1, 0, 0.1, false);
  // Twenty steps of 0.1 would add 2.0, far beyond the limit, so the fade must end at 0.5.
  for (int i = 0; i < 20; ++i) music->Update();
  EXPECT_DOUBLE_EQ(Volume(1), 0.5);
  EXPECT_EQ(plat::testing::BassChannel(music->Song(1)->module).volume, 50);
}

TEST_F(BassBackEndTest, MusicVolumeOnTheNewerInterface) {
  music->SetMusicVolume(0.85);
  EXPECT_EQ(plat::testing::BassStreamVolume(), 85);
  EXPECT_EQ(plat::testing::BassMusicVolume(), 85);  // The profile's volume is a float a hair below 0.7: still 70 percent.
  // 0.7f is about 0.69999999, which makes 69.999999 percent. Simply cutting off the fraction would
  // give 69.
  music->SetMusicVolume(0.7f);
  EXPECT_EQ(plat::testing::BassStreamVolume(), 70);
  EXPECT_EQ(plat::testing::BassMusicVolume(), 70);
}

TEST(BassOlderInterfaceTest, MusicVolumeUsesTheGlobalVolumes) {
  ScratchFolder folder;
  plat::testing::ResetAudio();
  // Must be in place before the interface is built, because the constructor picks the functions it
  // will use.
  plat::testing::BassOlderInterface older;
  auto music = std::make_unique<BassMusicInterface>(Window());
  music->SetMusicVolume(0.85);  // 0.85 x 40
  EXPECT_EQ(plat::testing::BassStreamVolume(), 34);
  EXPECT_EQ(plat::testing::BassMusicVolume(), 34);
  WriteFile("song.mod", MakeModule(4));
  ASSERT_TRUE(music->LoadSong(1, "song.mod"));
  music->PlaySong(1, 2, false);
  plat::testing::RenderAudio(1000);
  // The starting order given to PlaySong has to arrive through the older interface too.
  EXPECT_EQ(plat::testing::BassChannel(music->Song(1)->module).order, 2);
}

TEST_F(BassBackEndTest, PlaySongStartsModulesAtAnOrderAndStreamsOnce) {
  ASSERT_TRUE(music->LoadSong(1, "song.mod"));
  music->PlaySong(1, 3, false);
  plat::testing::RenderAudio(1000);
  auto view = plat::testing::BassChannel(music->Song(1)->module);
  EXPECT_EQ(view.order, 3);
  EXPECT_TRUE(view.loop);
  // Ten seconds of output at 44100 Hz: the module loops, so it is still playing afterwards.
  plat::testing::RenderAudio(44100 * 10);
  EXPECT_TRUE(music->IsSongPlaying(1));

  TremorPcm expected;
  ASSERT_TRUE(TremorDecode(OggTone("music"), expected));
  ASSERT_TRUE(music->LoadSong(2, "tune.ogg"));
  // Silences the module so that the rendered output holds the stream alone and can be compared
  // with the decoded samples.
  music->StopSong(1);
  music->PlaySong(2, 0, true);
  music->ChangeSongVolume(2, 0.6);
  // A frame is 4 bytes here, two channels of 16 bits, so the output has frames * 2 samples.
  const std::size_t frames = expected.pcm.size() / 4;
  auto out = plat::testing::RenderAudio(frames);
  // The step is odd, so the samples picked alternate between the left and the right channel.
  for (std::size_t i = 0; i < frames * 2; i += 97) {
    std::int16_t s;
    std::memcpy(&s, expected.pcm.data() + 2 * i, 2);
    // The tolerance of 1 leaves room for rounding when the samples are scaled by 0.6.
    ASSERT_NEAR(out[i], s * 0.6, 1.0) << i;
  }
  // Renders a little past the last frame, so that the stream, started without looping, comes to
  // its end.
  plat::testing::RenderAudio(100);
  EXPECT_FALSE(music->IsSongPlaying(2));
}

// Song 2 is loaded but not started. Resuming all must bring back only what was paused and not
// start a song that was idle.
TEST_F(BassBackEndTest, PauseAndResumeAll) {
  ASSERT_TRUE(music->LoadSong(1, "song.mod"));
  ASSERT_TRUE(music->LoadSong(2, "tune.ogg"));
  music->PlaySong(1, 0, false);
  music->PauseAllSongs();
  EXPECT_FALSE(music->IsSongPlaying(1));
  EXPECT_FALSE(music->IsSongPlaying(2));
  music->ResumeAllSongs();
  EXPECT_TRUE(music->IsSongPlaying(1));
  EXPECT_FALSE(music->IsSongPlaying(2));
  music->SetSongAmplification(1, 1.0);
  EXPECT_EQ(plat::testing::BassChannel(music->Song(1)->module).amplify, 100);
}

// The base class stands in when there is no music: calls on songs that were not loaded are
// accepted and do nothing.
TEST(SilentMusic, BaseClassDoesNothing) {
  MusicInterface silent;
  EXPECT_FALSE(silent.LoadSong(1, "x.ogg"));
  silent.PlaySong(1, 0, false);
  silent.Update();
  EXPECT_FALSE(silent.IsSongPlaying(1));
}

}  // namespace
