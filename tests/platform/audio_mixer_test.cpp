// The software mixer as DirectSound buffers see it: gains, pans, resampling, loops, one-shot
// ends, shared data between duplicates, buffer validation and the application gain.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dx/dsound.h"
#include "platform/testing/faults_audio.h"
#include "platform/w32/winmm_mixer.h"

using namespace w32;

namespace {

// A made-up non-null handle that no real window stands behind; the tests only pass it to
// SetCooperativeLevel.
HWND DummyWindow() { return reinterpret_cast<HWND>(std::uintptr_t{0x100}); }

// Gives each test its own device at priority level. A test makes buffers, plays them and pulls
// output with RenderAudio, whose argument is a number of frames and whose result is interleaved
// left and right samples. Play positions move by the frames rendered, so results don't depend on
// real time.
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::ResetAudio();
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ASSERT_EQ(ds->SetCooperativeLevel(DummyWindow(), DSSCL_PRIORITY), DS_OK);
  }
  void TearDown() override {
    // The list owns one reference to each buffer in it. A test that releases a listed buffer
    // itself must also take it off the list, or it would be released twice here.
    for (auto* b : buffers) b->Release();
    ds->Release();
    plat::testing::ResetAudio();
  }

  IDirectSoundBuffer* Make(WORD channels, WORD bits, DWORD rate, const void* bytes, DWORD size) {
    WAVEFORMATEX f{WAVE_FORMAT_PCM, channels, rate, 0, static_cast<WORD>(channels * bits / 8),
                   bits, 0};
    // Filled in after the initializer because it needs nBlockAlign: stereo 8-bit at 11025 has
    // 2-byte frames and so 22050 bytes a second.
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    DSBUFFERDESC d{DSBUFFERDESC1_SIZE, 0x80EA, size, 0, &f};
    IDirectSoundBuffer* b = nullptr;
    // EXPECT, not ASSERT, since gtest's fatal checks can only return from void functions; the null
    // test below stops the helper instead.
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    if (!b) return nullptr;
    Fill(b, bytes, size);
    buffers.push_back(b);
    return b;
  }

  // Overwrites the buffer from offset 0. A lock of the whole buffer from its start doesn't wrap,
  // so no second region is asked for, and the length is checked before the copy so that memcpy
  // stays inside the locked bytes.
  static void Fill(IDirectSoundBuffer* b, const void* bytes, DWORD size) {
    void* p1 = nullptr;
    DWORD n1 = 0;
    ASSERT_EQ(b->Lock(0, size, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    ASSERT_EQ(n1, size);
    std::memcpy(p1, bytes, size);
    ASSERT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
  }

  IDirectSoundBuffer* Mono16(std::vector<std::int16_t> samples, DWORD rate = 44100) {
    return Make(1, 16, rate, samples.data(), static_cast<DWORD>(samples.size() * 2));
  }

  IDirectSound* ds = nullptr;
  std::vector<IDirectSoundBuffer*> buffers;
};

// Counts the leading frames whose left or right sample is not 0.
std::size_t SoundingFrames(const std::vector<std::int16_t>& out) {
  std::size_t n = 0;
  for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
    // The last sounding frame decides the result, so silence between sounding frames is counted
    // too: sound in frames 0 and 2 alone gives 3.
    if (out[i] != 0 || out[i + 1] != 0) n = i / 2 + 1;
  }
  return n;
}

// Volume and pan are in hundredths of a decibel. Pan lowers only the side it moves away from: at
// 2000 the left gain is 10^(-2000/2000) = 0.1, so 16384 becomes 1638, while the right side keeps
// its full level.
TEST_F(MixerTest, AttenuationAndPanFollowDecibels) {
  struct Case {
    LONG volume, pan;
    int left, right;
  };
  // 16384 x 10^(-600/2000) = 8211.4; pan 2000 lowers the left side by 20 dB more.
  const Case cases[] = {
      {-600, 0, 8211, 8211},
      {0, 10000, 0, 16384},
      {0, -10000, 16384, 0},
      {0, 2000, 1638, 16384},
      {-10000, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "volume " << c.volume << " pan " << c.pan);
    auto* b = Mono16(std::vector<std::int16_t>(4410, 16384));
    ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
    ASSERT_EQ(b->SetPan(c.pan), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    auto out = plat::testing::RenderAudio(100);
    // Samples 20 and 21 are the left and right of frame 10; the tolerance of 1 allows for rounding
    // of the gain.
    EXPECT_NEAR(out[20], c.left, 1);
    EXPECT_NEAR(out[21], c.right, 1);
    // Only 100 of the 4410 frames have been rendered and the buffer lives until TearDown, so
    // without the stop it would sound in the next case's mix.
    b->Stop();
  }
}

TEST_F(MixerTest, FrequencySetsTheDuration) {
  // One second of sound at 22050 Hz must fill 44100 output frames. Rendering 50000 leaves room to
  // see it end.
  auto* b = Mono16(std::vector<std::int16_t>(22050, 1000), 22050);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(SoundingFrames(plat::testing::RenderAudio(50000)), 44100u);

  // Played at 44100 Hz, each source frame gives one output frame, so the same data lasts half as
  // long.
  ASSERT_EQ(b->SetFrequency(44100), DS_OK);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(SoundingFrames(plat::testing::RenderAudio(50000)), 22050u);
}

TEST_F(MixerTest, LoopCrossesItsWrapWithoutRepeatOrGap) {
  std::vector<std::int16_t> ramp(1000);
  // Values run from -5000 to 4990 in steps of 10, all different, so a repeated or skipped frame
  // shows up as a wrong sample.
  for (int i = 0; i < 1000; ++i) ramp[i] = static_cast<std::int16_t>(i * 10 - 5000);
  auto* b = Mono16(ramp);
  ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  // Blocks of odd sizes put the wrap at different points of a render.
  std::vector<std::int16_t> all;
  // The blocks add up to 3057 frames and cross the wrap three times: 667 frames into the second
  // block, then 643 and 1643 frames into the third.
  for (std::size_t n : {333u, 1024u, 1700u}) {
    auto out = plat::testing::RenderAudio(n);
    all.insert(all.end(), out.begin(), out.end());
  }
  for (std::size_t i = 0; i < all.size() / 2; ++i) {
    ASSERT_EQ(all[2 * i], ramp[i % 1000]) << "frame " << i;
  }
  DWORD status = 0;
  ASSERT_EQ(b->GetStatus(&status), DS_OK);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(MixerTest, EightBitMidpointIsSilence) {
  // 8-bit PCM is unsigned with its zero at 128; read as signed, these bytes would be loud. The 100
  // stereo frames at 11025 Hz last 400 output frames, so the render also covers the end.
  std::vector<std::uint8_t> mid(200, 128);
  auto* b = Make(2, 8, 11025, mid.data(), 200);
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  EXPECT_EQ(SoundingFrames(plat::testing::RenderAudio(500)), 0u);
}

TEST_F(MixerTest, OneShotEndsStoppedAtPositionZero) {
  auto* b = Mono16(std::vector<std::int16_t>(100, 500));
  ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
  DWORD status = 0;
  b->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING);
  plat::testing::RenderAudio(60);
  DWORD play = 0;
  b->GetCurrentPosition(&play, nullptr);
  // Positions are in bytes: 60 frames of 2 bytes each.
  EXPECT_EQ(play, 120u);
  // Only 40 frames are left, so the end falls inside this block. The position then reads 0, not
  // the buffer's length.
  plat::testing::RenderAudio(60);
  b->GetStatus(&status);
  EXPECT_EQ(status, 0u);
  b->GetCurrentPosition(&play, nullptr);
  EXPECT_EQ(play, 0u);
}

TEST_F(MixerTest, DuplicateSharesDataButNotSettings) {
  auto* original = Mono16(std::vector<std::int16_t>(4000, 1000));
  ASSERT_EQ(original->SetVolume(-600), DS_OK);
  ASSERT_EQ(original->SetPan(-300), DS_OK);
  ASSERT_EQ(original->SetFrequency(22050), DS_OK);
  IDirectSoundBuffer* dup = nullptr;
  // The duplicate starts with the settings the original has at this moment; later changes to one
  // must not reach the other.
  ASSERT_EQ(ds->DuplicateSoundBuffer(original, &dup), DS_OK);
  buffers.push_back(dup);
  LONG v = 0, p = 0;
  DWORD f = 0;
  dup->GetVolume(&v);
  dup->GetPan(&p);
  dup->GetFrequency(&f);
  EXPECT_EQ(v, -600);
  EXPECT_EQ(p, -300);
  EXPECT_EQ(f, 22050u);

  ASSERT_EQ(dup->SetVolume(0), DS_OK);
  ASSERT_EQ(dup->SetPan(0), DS_OK);
  ASSERT_EQ(dup->SetFrequency(44100), DS_OK);
  original->GetVolume(&v);
  EXPECT_EQ(v, -600);
  ASSERT_EQ(dup->Play(0, 0, 0), DS_OK);
  DWORD status = 0;
  original->GetStatus(&status);
  EXPECT_EQ(status, 0u);

  EXPECT_EQ(plat::testing::RenderAudio(10)[0], 1000);
  // Written through the original while the duplicate plays; the next render must already use the
  // new samples.
  Fill(original, std::vector<std::int16_t>(4000, -2000).data(), 8000);
  EXPECT_EQ(plat::testing::RenderAudio(10)[0], -2000);
  DWORD dupPos = 0, origPos = 0;
  dup->GetCurrentPosition(&dupPos, nullptr);
  original->GetCurrentPosition(&origPos, nullptr);
  // Two renders of 10 frames at 44100 Hz, 2 bytes a frame, make 40. At the original's 22050 Hz it
  // would be half that.
  EXPECT_EQ(dupPos, 40u);
  EXPECT_EQ(origPos, 0u);

  // The data outlives the original while a duplicate holds it.
  original->Release();
  // The original was listed first, so this drops the reference just released and TearDown won't
  // release it again.
  buffers.erase(buffers.begin());
  EXPECT_EQ(plat::testing::RenderAudio(10)[0], -2000);
}

TEST_F(MixerTest, OutOfRangeSettingsAreRejectedAndKept) {
  auto* b = Mono16(std::vector<std::int16_t>(100, 0));
  // Valid values other than the defaults go in first, so a rejected call that still stored or
  // clamped its argument would be noticed below.
  ASSERT_EQ(b->SetVolume(-605), DS_OK);
  ASSERT_EQ(b->SetPan(8000), DS_OK);
  ASSERT_EQ(b->SetFrequency(22050), DS_OK);
  EXPECT_EQ(b->SetVolume(376), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetPan(13000), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetPan(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
  EXPECT_EQ(b->SetFrequency(100001), DSERR_INVALIDPARAM);
  LONG v = 0, p = 0;
  DWORD f = 0;
  b->GetVolume(&v);
  b->GetPan(&p);
  b->GetFrequency(&f);
  EXPECT_EQ(v, -605);
  EXPECT_EQ(p, 8000);
  EXPECT_EQ(f, 22050u);
}

TEST_F(MixerTest, BufferCreationChecksFormatAndSize) {
  struct Case {
    WORD tag, channels, bits;
    DWORD rate, size;
    HRESULT expected;
  };
  // Rates 100 and 100000 are the accepted ends, with 99 and 100001 just outside. Size 3 fails for
  // being under the 4-byte minimum, not for splitting a frame: 0x0FFFFFFF / 64 is 4194303, odd
  // with 2-byte frames, and is accepted.
  const Case cases[] = {
      {1, 1, 16, 22050, 4, DS_OK},
      {1, 2, 8, 100, 0x0FFFFFFF / 64, DS_OK},
      {1, 1, 16, 100000, 16, DS_OK},
      {3, 1, 16, 22050, 100, DSERR_BADFORMAT},
      {1, 3, 16, 22050, 100, DSERR_BADFORMAT},
      {1, 0, 16, 22050, 100, DSERR_BADFORMAT},
      {1, 1, 24, 22050, 100, DSERR_BADFORMAT},
      {1, 1, 16, 99, 100, DSERR_BADFORMAT},
      {1, 1, 16, 100001, 100, DSERR_BADFORMAT},
      {1, 1, 16, 22050, 3, DSERR_INVALIDPARAM},
      {1, 1, 16, 22050, 0x10000000, DSERR_INVALIDPARAM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.tag << " " << c.channels << " " << c.bits << " "
                                    << c.rate << " " << c.size);
    // The average byte rate stays 0 here, and the valid formats are still expected to be accepted.
    WAVEFORMATEX f{c.tag, c.channels, c.rate, 0, static_cast<WORD>(c.channels * c.bits / 8),
                   c.bits, 0};
    DSBUFFERDESC d{DSBUFFERDESC1_SIZE, 0x80EA, c.size, 0, &f};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), c.expected);
    if (c.expected == DS_OK) {
      ASSERT_NE(b, nullptr);
      // New data is silence.
      void* p1 = nullptr;
      DWORD n1 = 0;
      // Four bytes is the smallest size accepted above, so this lock fits every buffer that gets
      // here.
      ASSERT_EQ(b->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DS_OK);
      const auto* bytes = static_cast<const std::uint8_t*>(p1);
      EXPECT_EQ(bytes[0], c.bits == 8 ? 0x80 : 0);
      b->Unlock(p1, n1, nullptr, 0);
      b->Release();
    } else {
      EXPECT_EQ(b, nullptr);
    }
  }
}

TEST_F(MixerTest, PrimaryBufferFormatNeedsPriorityLevel) {
  DSBUFFERDESC d{DSBUFFERDESC1_SIZE, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(ds->CreateSoundBuffer(&d, &primary, nullptr), DS_OK);
  WAVEFORMATEX want{WAVE_FORMAT_PCM, 1, 22050, 22050, 1, 8, 0};
  // The request succeeds, yet GetFormat goes on reporting 16-bit stereo at 44100 Hz.
  EXPECT_EQ(primary->SetFormat(&want), DS_OK);
  WAVEFORMATEX got{};
  ASSERT_EQ(primary->GetFormat(&got, 18, nullptr), DS_OK);
  EXPECT_EQ(got.nSamplesPerSec, 44100u);
  EXPECT_EQ(got.wBitsPerSample, 16);
  EXPECT_EQ(got.nChannels, 2);
  ASSERT_EQ(ds->SetCooperativeLevel(DummyWindow(), DSSCL_NORMAL), DS_OK);
  EXPECT_EQ(primary->SetFormat(&want), DSERR_PRIOLEVELNEEDED);
  primary->Release();

  // A primary buffer is described with size 0; the same description with a size must be refused.
  d.dwBufferBytes = 100;
  EXPECT_EQ(ds->CreateSoundBuffer(&d, &primary, nullptr), DSERR_INVALIDPARAM);
}

TEST_F(MixerTest, ApplicationGainScalesTheWholeMix) {
  HMIXER mixer = nullptr;
  ASSERT_EQ(mixerOpen(&mixer, 0, 0, 0, 0), MMSYSERR_NOERROR);
  MIXERLINEA line{};
  line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
  // Each mixer call supplies the key for the next: the component type finds the line ID, the line
  // ID finds the volume control, and the control ID reads and sets the value.
  ASSERT_EQ(mixerGetLineInfoA(mixer, &line, MIXER_OBJECTF_HMIXER |
                                                MIXER_GETLINEINFOF_COMPONENTTYPE),
            MMSYSERR_NOERROR);
  MIXERCONTROLA control{};
  MIXERLINECONTROLSA controls{};
  controls.dwLineID = line.dwLineID;
  controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
  controls.cControls = 1;
  // The size in bytes of one MIXERCONTROLA.
  controls.cbmxctrl = 148;
  controls.pamxctrl = &control;
  ASSERT_EQ(mixerGetLineControlsA(mixer, &controls, MIXER_OBJECTF_HMIXER |
                                                        MIXER_GETLINECONTROLSF_ONEBYTYPE),
            MMSYSERR_NOERROR);
  MIXERCONTROLDETAILS_UNSIGNED value{0};
  MIXERCONTROLDETAILS details{};
  details.dwControlID = control.dwControlID;
  details.cChannels = 1;
  details.cbDetails = 4;
  // The details point at value, so the same structure serves reads and writes; only value changes
  // between calls.
  details.paDetails = &value;
  ASSERT_EQ(mixerGetControlDetailsA(mixer, &details, MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
  EXPECT_EQ(value.dwValue, 65535u);

  auto* b = Mono16(std::vector<std::int16_t>(1000, 20000));
  b->Play(0, 0, DSBPLAY_LOOPING);
  EXPECT_EQ(plat::testing::RenderAudio(4)[0], 20000);
  value.dwValue = 32767;
  ASSERT_EQ(mixerSetControlDetails(mixer, &details, MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
  // 20000 x 32767 / 65535 is just under 10000. The buffer is already playing, so the gain must act
  // on the next render.
  EXPECT_NEAR(plat::testing::RenderAudio(4)[0], 10000, 1);
  // Cleared first, so that the 32767 read back can only have come from the mixer.
  value.dwValue = 0;
  ASSERT_EQ(mixerGetControlDetailsA(mixer, &details, MIXER_OBJECTF_HMIXER), MMSYSERR_NOERROR);
  EXPECT_EQ(value.dwValue, 32767u);
  EXPECT_EQ(mixerClose(mixer), MMSYSERR_NOERROR);
  EXPECT_EQ(mixerClose(mixer), MMSYSERR_INVALHANDLE);
}

TEST_F(MixerTest, SumsClampToSixteenBits) {
  auto* a = Mono16(std::vector<std::int16_t>(100, 30000));
  auto* b = Mono16(std::vector<std::int16_t>(100, 30000));
  a->Play(0, 0, 0);
  b->Play(0, 0, 0);
  // The sum of 60000 must stop at the largest 16-bit value; wrapping round would give -5536.
  EXPECT_EQ(plat::testing::RenderAudio(4)[0], 32767);
}

}  // namespace
