// The fmod music back end and the FMOD side of the sound manager: sample songs and their cache,
// joined songs, module volumes, fades that do not restart, and MP3 sound effects.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/testing/faults.h"
#include "platform/testing/faults_audio.h"
#include "sound/DSoundManager.h"
#include "sound/FModMusicInterface.h"
#include "tests/support/AudioFixtures.h"

using namespace Wexo;
using namespace audio_fixtures;
namespace fs = std::filesystem;

namespace {

// Drives FModMusicInterface and the FMOD side of DSoundManager, comparing rendered output with the
// decoded source samples. Loading a sample song decodes an Ogg file into a wave under "cached", or
// takes the wave already there. The sound manager must be built before the music interface and
// destroyed after it, because it opens and closes the sound system that both use. The back end
// frees nothing on unload, so the fixture checks for leaks only once the sound system is closed.
w32::HWND Window() { return reinterpret_cast<w32::HWND>(std::uintptr_t{0x55}); }

// Copies the bytes instead of casting the pointer, which avoids misaligned reads. The count is
// rounded down, so an odd last byte is dropped.
std::vector<std::int16_t> Samples(const Bytes& pcm) {
  std::vector<std::int16_t> out(pcm.size() / 2);
  std::memcpy(out.data(), pcm.data(), out.size() * 2);
  return out;
}

class FmodBackEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::ResetAudio();
    // The sound manager starts the FMOD sound system; the back end relies on it.
    sounds = std::make_unique<DSoundManager>(Window(), true);
    music = std::make_unique<FModMusicInterface>();
  }
  // Unlike in the bass tests, handles may outlive the music interface; the counts reach 0 only
  // after the sound manager is gone.
  void TearDown() override {
    music.reset();
    sounds.reset();  // closes the sound system, freeing every sample and module
    EXPECT_EQ(plat::testing::LiveMusicHandles(), 0u);
    EXPECT_EQ(plat::testing::LiveSoundBuffers(), 0u);
    plat::testing::ResetAudio();
  }

  ScratchFolder folder;
  std::unique_ptr<DSoundManager> sounds;
  std::unique_ptr<FModMusicInterface> music;
};

TEST_F(FmodBackEndTest, SampleSongIsCachedAndPlaysOnItsChannel) {
  const Bytes tone = OggTone("tone_a");
  ASSERT_FALSE(tone.empty());
  TremorPcm expected;
  ASSERT_TRUE(TremorDecode(tone, expected));
  WriteFile("data/music/bonus.ogg", tone);
  ASSERT_TRUE(music->LoadSampleSong(2, "data/music/bonus", true));
  const Bytes cache = ReadFile("cached/bonus.wav");
  // The cache is a plain wave: 12 bytes of RIFF header, 24 of format chunk and 8 of data header
  // make 44, with the samples unchanged behind them.
  ASSERT_EQ(cache.size(), 44 + expected.pcm.size());
  EXPECT_EQ(std::string(cache.begin(), cache.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(cache.begin() + 36, cache.begin() + 40), "data");
  EXPECT_TRUE(std::equal(expected.pcm.begin(), expected.pcm.end(), cache.begin() + 44));

  music->PlaySong(2, 0, false);
  const auto channel = plat::testing::FmodChannel(2);
  EXPECT_TRUE(channel.playing);
  // The song was loaded with looping on, and the channel it plays on has the number of the song.
  EXPECT_EQ(channel.loopMode, 2);
  EXPECT_EQ(channel.volume, 100);

  // The cache answers the next load, whatever the source became.
  WriteFile("data/music/bonus.ogg", OggTone("tone_b"));
  // Song 3 is new to the back end, so its samples must come from cached/bonus.wav: the source on
  // the disk already holds tone_b.
  ASSERT_TRUE(music->LoadSampleSong(3, "data/music/bonus", false));
  music->PlaySong(3, 0, false);
  // Only song 3 may sound, or the output would be a mix and not match the source samples.
  music->StopSong(2);
  // 22050 Hz on the 44100 Hz output: every even output frame is a source frame.
  auto out = plat::testing::RenderAudio(2000);
  const auto first = Samples(expected.pcm);
  // Two output frames for each source frame and two channels per output frame: source sample i is
  // found at 4 * i.
  for (std::size_t i = 0; i < 1000; ++i) ASSERT_EQ(out[4 * i], first[i]) << i;
}

TEST_F(FmodBackEndTest, ModuleVolumeFollowsMusicAndSongVolume) {
  WriteFile("song.mod", MakeModule(3));
  ASSERT_TRUE(music->LoadSong(1, "song.mod"));
  music->PlaySong(1, 0, false);
  EXPECT_EQ(plat::testing::FmodModuleVolumes(), std::vector<int>{100});
  music->SetMusicVolume(0.5);
  EXPECT_EQ(plat::testing::FmodModuleVolumes(), std::vector<int>{50});
  // The two volumes are multiplied: 0.5 x 0.5 = 0.25, sent as 25.
  music->ChangeSongVolume(1, 0.5);
  EXPECT_EQ(plat::testing::FmodModuleVolumes(), std::vector<int>{25});
  EXPECT_TRUE(music->IsSongPlaying(1));
  // The song volume stands at 0.5, so two steps of 0.25 reach 0; the check for the stop waits for
  // a third update.
  music->FadeAllSongsOut(true, 0.25);
  music->Update();
  music->Update();
  music->Update();
  EXPECT_FALSE(music->IsSongPlaying(1));
}

TEST_F(FmodBackEndTest, JoinedSongPlaysItsIntroOnceThenLoops) {
  TremorPcm intro, loop;
  ASSERT_TRUE(TremorDecode(OggTone("intro"), intro));
  ASSERT_TRUE(TremorDecode(OggTone("loop"), loop));
  WriteFile("m/intro.ogg", OggTone("intro"));
  WriteFile("m/loop.ogg", OggTone("loop"));
  ASSERT_TRUE(music->LoadJoinedSampleSong(5, "m/intro", "m/loop", true));
  music->PlaySong(5, 0, false);
  const auto a = Samples(intro.pcm);
  const auto b = Samples(loop.pcm);
  // Long enough for the intro and three rounds of the loop, so the joints from intro to loop and
  // from loop to loop are both covered.
  const std::size_t total = a.size() + 3 * b.size();
  auto out = plat::testing::RenderAudio(total);
  for (std::size_t i = 0; i < total; ++i) {
    // The intro is used once, then the index wraps within the loop part. Every frame is compared,
    // so one lost or doubled sample at a joint would fail the test.
    const std::int16_t want = i < a.size() ? a[i] : b[(i - a.size()) % b.size()];
    ASSERT_EQ(out[2 * i], want) << "frame " << i;
  }
}

TEST_F(FmodBackEndTest, JoinedPartsOfDifferentRatesAreRefused) {
  WriteFile("m/intro.ogg", OggTone("intro"));
  WriteFile("m/odd_rate.ogg", OggTone("odd_rate"));
  // A refused join must also free what it opened for the intro, whether the second part has
  // another rate or does not exist.
  const std::size_t before = plat::testing::LiveMusicHandles();
  EXPECT_FALSE(music->LoadJoinedSampleSong(6, "m/intro", "m/odd_rate", true));
  EXPECT_FALSE(music->LoadJoinedSampleSong(6, "m/intro", "m/none", true));
  EXPECT_EQ(plat::testing::LiveMusicHandles(), before);
  EXPECT_EQ(music->Song(6), nullptr);
}

TEST_F(FmodBackEndTest, FadeInDoesNotRestartAPlayingSample) {
  std::vector<std::int16_t> ramp(20000);
  // Each sample holds its own index, so the output value tells the playing position. 20000 stays
  // below 32767, the largest 16-bit sample.
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i);
  // Written straight into the cache, so no Ogg source is needed. The folder in "any/ramp" plays no
  // part in the cache name.
  WriteFile("cached/ramp.wav", MakeWave(1, 44100, 16, Pcm16(ramp)));
  ASSERT_TRUE(music->LoadSampleSong(1, "any/ramp", false));
  music->PlaySong(1, 0, false);
  plat::testing::RenderAudio(500);
  music->FadeSongIn(1, 0, 0.5, false);
  const auto out = plat::testing::RenderAudio(4);
  // 500 frames have been rendered, so the next sample is 500. A restart would give 0, and a volume
  // set back to 0 would give silence.
  EXPECT_EQ(out[0], 500);
  EXPECT_DOUBLE_EQ(music->Song(1)->fadeStep, 0.5);
}

// The limit, the amplification and pausing all songs change neither the volume nor the playing
// state, and unloading keeps the record. Code that works with both back ends cannot count on these
// calls here.
TEST_F(FmodBackEndTest, OperationsTheBackEndLeavesAlone) {
  WriteFile("song.mod", MakeModule(3));
  ASSERT_TRUE(music->LoadSong(1, "song.mod"));
  music->PlaySong(1, 0, false);
  music->SetSongVolumeLimit(1, 0.2);
  music->SetSongAmplification(1, 0.1);
  music->PauseAllSongs();
  EXPECT_EQ(plat::testing::FmodModuleVolumes(), std::vector<int>{100});
  EXPECT_TRUE(music->IsSongPlaying(1));
  music->UnloadSong(1);
  music->UnloadAllSongs();
  EXPECT_NE(music->Song(1), nullptr);
  music->PauseSong(1);
  music->ResumeAllSongs();
  plat::testing::RenderAudio(1000);
  music->ResumeSong(1);
  EXPECT_TRUE(music->IsSongPlaying(1));
}

TEST_F(FmodBackEndTest, Mp3EffectsDecodeOnlyWithTheFmodSetting) {
  WriteFile("sfx/boom.mp3", MakeSilentMp3(5));
  ASSERT_TRUE(sounds->LoadSoundFile(1, "sfx\\boom"));
  // Five MP3 frames of 1152 samples at 2 bytes each make 11520 bytes.
  EXPECT_EQ(sounds->DecodedSize(1), 5u * 1152u * 2u);
  EXPECT_TRUE(fs::exists("cached/sfx/boom.wav"));

  DSoundManager plain(Window(), false);
  EXPECT_FALSE(plain.LoadSoundFile(1, "sfx\\boom2"));
  // Another name than boom, since the cached boom.wav would be found without decoding any MP3.
  WriteFile("sfx/other.mp3", MakeSilentMp3(5));
  EXPECT_FALSE(plain.LoadSoundFile(2, "sfx\\other"));
}

}  // namespace
