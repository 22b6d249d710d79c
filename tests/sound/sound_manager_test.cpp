// The sound manager and its playbacks: DirectSound units, the channel search and its lazy
// release, slots, silent operation without a device, and the faults of the device.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/testing/faults.h"
#include "platform/testing/faults_audio.h"
#include "sound/DSoundManager.h"
#include "tests/support/AudioFixtures.h"

using namespace Wexo;
using namespace audio_fixtures;

namespace {

// A made-up handle: the tests only need it to be non-null, because a null window is what makes the
// manager run without a device.
w32::HWND Window() { return reinterpret_cast<w32::HWND>(std::uintptr_t{0x2345}); }

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::testing::ResetAudio(); }
  void TearDown() override {
    // The manager must go before the count, since it owns the slot buffers and the playbacks. A
    // buffer still alive after that is a leak and fails the test that caused it.
    manager.reset();
    EXPECT_EQ(plat::testing::LiveSoundBuffers(), 0u);
    plat::testing::ResetAudio();
  }

  // A manager whose slots `ids` hold a 0.1 s 22050 Hz 16-bit mono tone of value 8000.
  void MakeManager(std::initializer_list<int> ids, bool window = true) {
    // A null window gives a manager without a device. An empty `ids` still writes tone.wav, so a
    // test can load it later by itself.
    manager = std::make_unique<DSoundManager>(window ? Window() : nullptr, false);
    WriteFile("tone.wav", MakeWave(1, 22050, 16, Pcm16(std::vector<std::int16_t>(2205, 8000))));
    // Sounds are named without the extension: "tone" finds tone.wav.
    for (int id : ids) ASSERT_TRUE(manager->LoadSoundFile(id, "tone"));
  }

  // Starts a loop that its owner must release, or a one-shot that the manager may delete once it
  // has ended. It uses EXPECT because a fatal assertion needs a function returning void, so null
  // is tested again before Play.
  DSoundInstance* Play(int id, bool looping = false) {
    SoundInstance* s = manager->NewPlayback(id);
    EXPECT_NE(s, nullptr);
    if (s) s->Play(looping, !looping);
    return static_cast<DSoundInstance*>(s);
  }

  // Drives the manager's one-second sweep interval, in milliseconds. It does not move the sound:
  // playbacks advance only when RenderAudio is called.
  w32::testing::ManualClock clock;
  ScratchFolder folder;
  std::unique_ptr<DSoundManager> manager;
};

// The scale has a jump near its bottom: 0.0432 still gives -2000, but 0.04 already gives the full
// -10000. Negative volumes and NaN count as silence.
TEST(SoundUnits, VolumeToAttenuation) {
  const struct {
    double volume;
    int attenuation;
  } cases[] = {
      {0.0, -10000}, {0.04, -10000}, {0.0432, -2000}, {0.05, -1956}, {0.5, -605},
      {1.0, 0},      {-0.5, -10000}, {std::nan(""), -10000},
      {-std::numeric_limits<double>::infinity(), -10000},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VolumeToAttenuation(c.volume), c.attenuation) << c.volume;
  }
  // Volumes above 1.0 are not clamped here; the positive result is left for the buffer to refuse.
  EXPECT_GT(VolumeToAttenuation(1.5), 0);
}

TEST_F(SoundManagerTest, VolumesMultiplyIntoTheBuffer) {
  MakeManager({3});
  manager->SetMasterVolume(0.5);
  SoundInstance* s = manager->NewPlayback(3);
  ASSERT_NE(s, nullptr);
  s->SetVolume(0.5);
  ASSERT_TRUE(s->Play(true, false));
  // -1138 hundredths of a decibel on 8000.
  const double expected = 8000 * std::pow(10.0, -1138 / 2000.0);
  // The product 0.5 x 0.5 = 0.25 gives -1138, so a sample of 8000 comes out near 2158.
  auto out = plat::testing::RenderAudio(10);
  EXPECT_NEAR(out[0], expected, 1.0);
  // The instance reports its own volume, not the product with the master volume.
  EXPECT_DOUBLE_EQ(s->GetVolume(), 0.5);

  // A product above 1.0 is refused by the buffer, which keeps -605.
  manager->SetMasterVolume(1.0);
  s->SetVolume(0.5);
  const double at605 = 8000 * std::pow(10.0, -605 / 2000.0);
  EXPECT_NEAR(plat::testing::RenderAudio(10)[0], at605, 1.0);
  s->SetVolume(1.5);
  EXPECT_NEAR(plat::testing::RenderAudio(10)[0], at605, 1.0);
  // The master volume reaches playing instances.
  manager->SetMasterVolume(0.0);
  EXPECT_EQ(plat::testing::RenderAudio(10)[0], 0);
}

TEST_F(SoundManagerTest, PansAddAndOutOfRangeSumsAreRefused) {
  MakeManager({3, 4});
  // The slot's pan is added to the playback's own: 2000 - 500 = 1500. A positive pan attenuates
  // the left side and leaves the right at full level.
  ASSERT_TRUE(manager->SetSlotPan(3, 2000));
  SoundInstance* s = manager->NewPlayback(3);
  ASSERT_NE(s, nullptr);
  s->SetPan(-500);
  s->Play(true, false);
  // Pan 1500: the left side 15 dB down.
  auto out = plat::testing::RenderAudio(10);
  EXPECT_NEAR(out[0], 8000 * std::pow(10.0, -1500 / 2000.0), 1.0);
  EXPECT_EQ(out[1], 8000);
  // Otherwise this loop would go on playing and mix into the next rendering.
  s->Dispose();

  // A pan of 8000 is within DirectSound's limit of 10000 either way; adding 5000 takes the sum
  // beyond it.
  ASSERT_TRUE(manager->SetSlotPan(4, 8000));
  SoundInstance* t = manager->NewPlayback(4);
  ASSERT_NE(t, nullptr);
  t->SetPan(5000);  // 13000: refused, the buffer keeps 8000
  t->Play(true, false);
  out = plat::testing::RenderAudio(10);
  EXPECT_NEAR(out[0], 8000 * std::pow(10.0, -8000 / 2000.0), 1.0);
}

TEST_F(SoundManagerTest, ShiftPitchFromTheSlotFrequency) {
  manager = std::make_unique<DSoundManager>(Window(), false);
  // The samples are 1 rather than 0, so the first zero in the output marks the end of the sound.
  WriteFile("a22.wav", MakeWave(1, 22050, 16, Pcm16(std::vector<std::int16_t>(100, 1))));
  WriteFile("a44.wav", MakeWave(1, 44100, 16, Pcm16(std::vector<std::int16_t>(100, 1))));
  ASSERT_TRUE(manager->LoadSoundFile(1, "a22"));
  ASSERT_TRUE(manager->LoadSoundFile(2, "a44"));
  // Twelve semitones double the frequency. Results are held between 100 and 100000 Hz: two octaves
  // above 44100 would be 176400 and becomes 100000. A shift that is not finite counts as no shift,
  // giving the slot's 22050 and not the frequency left by the earlier shift of 5.
  const struct {
    int slot;
    double semitones;
    w32::DWORD frequency;
  } cases[] = {
      {1, 12, 44100}, {1, -12, 11024}, {1, -200, 100}, {2, 24, 100000}, {1, 0, 22050},
      {1, std::nan(""), 22050}, {1, std::numeric_limits<double>::infinity(), 22050},
  };
  for (const auto& c : cases) {
    SoundInstance* s = manager->NewPlayback(c.slot);
    ASSERT_NE(s, nullptr);
    s->ShiftPitch(5);  // successive shifts do not add up
    s->ShiftPitch(c.semitones);
    // Duration at the output rate tells the frequency: 100 frames at f Hz.
    s->Play(false, true);
    std::size_t frames = 0;
    // The output is interleaved stereo, so index 2 * frames is the left sample. The longest case,
    // 100 frames at 100 Hz, lasts 44100 output frames and fits into the 50000 rendered.
    for (auto out = plat::testing::RenderAudio(50000); frames < 50000 && out[2 * frames];) {
      ++frames;
    }
    const double expectedFrames = 100.0 * 44100.0 / c.frequency;
    EXPECT_NEAR(static_cast<double>(frames), expectedFrames, 1.0) << c.semitones;
  }
}

// Valid slots are 0 to 255. Ids outside that range are refused or ignored by every call here, and
// the loaded slot 5 still works afterwards.
TEST_F(SoundManagerTest, PlaybackIdsAndEmptySlots) {
  MakeManager({5});
  EXPECT_EQ(manager->NewPlayback(256), nullptr);
  EXPECT_EQ(manager->NewPlayback(-1), nullptr);
  EXPECT_EQ(manager->NewPlayback(7), nullptr);  // empty slot with a device
  EXPECT_FALSE(manager->SetSlotVolume(256, 1.0));
  EXPECT_FALSE(manager->SetSlotPan(-1, 0));
  EXPECT_FALSE(manager->LoadSoundFile(-3, "tone"));
  manager->FreeSound(-3);
  manager->FreeSound(1000);
  EXPECT_NE(manager->NewPlayback(5), nullptr);
}

// Two ways to have no device: variant 0 passes a null window, variant 1 passes a window but lets
// the creation of the device fail.
TEST_F(SoundManagerTest, WithoutADeviceEverythingIsSilent) {
  for (int variant = 0; variant < 2; ++variant) {
    SCOPED_TRACE(variant);
    std::unique_ptr<plat::testing::DS::FailCreate> fail;
    if (variant == 1) fail = std::make_unique<plat::testing::DS::FailCreate>();
    MakeManager({}, variant == 1);
    EXPECT_FALSE(manager->HasDevice());
    // Loading reports success so that callers carry on, yet no slot is filled.
    EXPECT_TRUE(manager->LoadSoundFile(4, "tone"));
    EXPECT_EQ(manager->CountSounds(), 0);
    // Slot 9 is empty, but without a device the caller gets a silent instance instead of null. It
    // remembers its volume, while Play returns false.
    SoundInstance* s = manager->NewPlayback(9);
    ASSERT_NE(s, nullptr);
    s->SetVolume(0.3);
    s->ShiftPitch(3);
    EXPECT_FALSE(s->Play(false, true));
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_DOUBLE_EQ(s->GetVolume(), 0.3);
    // Ends this variant's manager first; a plain assignment in the next pass would build the new
    // one while the old one still lived.
    manager.reset();
  }
}

TEST_F(SoundManagerTest, MissingCreateExportMeansNoDevice) {
  plat::testing::DS::RemoveCreate removed;
  MakeManager({});
  EXPECT_FALSE(manager->HasDevice());
  EXPECT_NE(manager->NewPlayback(0), nullptr);
}

TEST_F(SoundManagerTest, FinishedOneShotGivesItsChannelToThe33rd) {
  MakeManager({1});
  WriteFile("short.wav", MakeWave(1, 44100, 16, Pcm16(std::vector<std::int16_t>(10, 100))));
  ASSERT_TRUE(manager->LoadSoundFile(2, "short"));
  // One short one-shot and 31 loops take all 32 channels.
  Play(2);
  for (int i = 1; i < 32; ++i) Play(1, true);
  clock.Advance(300);  // within the second: no sweep
  EXPECT_EQ(manager->NewPlayback(1), nullptr);  // the short one still plays
  // The ten frames at 44100 Hz end within these twenty. The clock has not moved, so the release
  // below comes from the search finding no free channel, not from the timed sweep.
  plat::testing::RenderAudio(20);
  // The channel search runs before the slot test: a request for an empty slot gets nothing but
  // still deletes the finished instance.
  const std::size_t buffers = plat::testing::LiveSoundBuffers();
  EXPECT_EQ(manager->NewPlayback(200), nullptr);
  EXPECT_EQ(plat::testing::LiveSoundBuffers(), buffers - 1);
  EXPECT_NE(manager->NewPlayback(1), nullptr);  // the freed channel
  // A playback holds its channel from its creation, even if Play is never called.
  EXPECT_EQ(manager->NewPlayback(1), nullptr);
}

TEST_F(SoundManagerTest, StopAllReleasesOneShotsAtTheNextSweepButKeepsLoops) {
  MakeManager({1});
  for (int i = 0; i < 16; ++i) Play(1, false);
  for (int i = 0; i < 16; ++i) Play(1, true);
  EXPECT_EQ(manager->NewPlayback(1), nullptr);
  // Unlike Stop on a single instance, StopAll leaves the automatic release of one-shots in place.
  manager->StopAll();
  clock.Advance(1001);
  // The search sweeps once (deleting the 16 stopped one-shots), then takes the first channel.
  for (int i = 0; i < 16; ++i) EXPECT_NE(manager->NewPlayback(1), nullptr) << i;
  // The 16 stopped loops still hold their channels, so a 17th playback finds none.
  EXPECT_EQ(manager->NewPlayback(1), nullptr);
}

TEST_F(SoundManagerTest, StopClearsAutoRelease) {
  MakeManager({1});
  for (int i = 0; i < 32; ++i) {
    SoundInstance* s = Play(1, false);
    s->Stop();  // a stopped one-shot waits for its owner
  }
  clock.Advance(2000);
  // All 32 stopped instances outlive the sweep interval, so no channel comes free.
  EXPECT_EQ(manager->NewPlayback(1), nullptr);
}

TEST_F(SoundManagerTest, SlotCountsAndFreeSlots) {
  MakeManager({0, 1, 2, 3, 4});
  manager->FreeSound(3);
  manager->FreeSound(1);
  EXPECT_EQ(manager->CountSounds(), 3);
  EXPECT_EQ(manager->FirstFreeSlot(), 1);
  // A playback keeps its own duplicate when its slot is freed.
  SoundInstance* s = Play(0, true);
  manager->FreeSound(0);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_EQ(plat::testing::RenderAudio(4)[0], 8000);
  manager->FreeAllSounds();
  EXPECT_EQ(manager->CountSounds(), 0);
  // Slots 2 and 4 still carry the name, and the search gives the lower one.
  EXPECT_EQ(manager->FindOrLoadSound("tone"), 2);  // the name stays after FreeAllSounds
}

TEST_F(SoundManagerTest, FailedDuplicateDropsThePlaybackQuietly) {
  MakeManager({1});
  w32::testing::CaptureDebugOutput log;
  {
    plat::testing::DS::FailDuplicate fail(w32::DSERR_ALLOCATED);
    EXPECT_EQ(manager->NewPlayback(1), nullptr);
  }
  EXPECT_NE(log.Text().find("DSERR_ALLOCATED"), std::string::npos) << log.Text();
  {
    // E_INVALIDARG and DSERR_INVALIDPARAM are the same code, so the log shows the DirectSound
    // name.
    plat::testing::DS::FailDuplicate fail(w32::E_INVALIDARG);
    EXPECT_EQ(manager->NewPlayback(1), nullptr);
  }
  EXPECT_NE(log.Text().find("DSERR_INVALIDPARAM"), std::string::npos) << log.Text();
  // The channel stayed free.
  for (int i = 0; i < 32; ++i) EXPECT_NE(manager->NewPlayback(1), nullptr);
}

// Two setup steps may fail without costing the device: the priority request and the primary
// buffer. Each pass arms one fault, which lasts until its pointer goes out of scope.
TEST_F(SoundManagerTest, RefusedPriorityStillPlays) {
  for (int fault = 0; fault < 2; ++fault) {
    std::unique_ptr<plat::testing::DS::RefusePriority> refuse;
    std::unique_ptr<plat::testing::DS::FailPrimary> primary;
    if (fault == 0) refuse = std::make_unique<plat::testing::DS::RefusePriority>();
    else primary = std::make_unique<plat::testing::DS::FailPrimary>();
    MakeManager({1});
    EXPECT_TRUE(manager->HasDevice());
    Play(1, true);
    EXPECT_EQ(plat::testing::RenderAudio(4)[0], 8000);
    // Same order as in TearDown: the manager goes before the audio state is reset.
    manager.reset();
    plat::testing::ResetAudio();
  }
}

TEST_F(SoundManagerTest, MixerVolumeIsTheApplicationGain) {
  MakeManager({1});
  EXPECT_DOUBLE_EQ(manager->GetMixerVolume(), 1.0);
  Play(1, true);
  manager->SetMixerVolume(0.5);
  // The gain is stored in 16 bits: 0.5 x 65535 = 32767.5 is cut to 32767, so the value read back
  // is slightly below 0.5.
  EXPECT_NEAR(manager->GetMixerVolume(), 32767 / 65535.0, 1e-12);
  EXPECT_NEAR(plat::testing::RenderAudio(4)[0], 4000, 1);
}

TEST_F(SoundManagerTest, FindOrLoadSound) {
  MakeManager({});
  // Free slots are taken from the top, so the first load lands in 255. The second call finds the
  // name and loads nothing, which keeps the count at 1.
  EXPECT_EQ(manager->FindOrLoadSound("tone"), 255);
  EXPECT_EQ(manager->FindOrLoadSound("tone"), 255);
  EXPECT_EQ(manager->CountSounds(), 1);
  EXPECT_EQ(manager->FindOrLoadSound("nothing"), -1);
  // The failed name stays in its slot: asking again gives that (empty) slot without loading.
  const int again = manager->FindOrLoadSound("nothing");
  EXPECT_EQ(again, 254);
  EXPECT_EQ(manager->CountSounds(), 1);
}

}  // namespace
