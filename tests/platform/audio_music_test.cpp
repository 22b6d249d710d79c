// The in-process music libraries: their export tables, streams and modules of "bass.dll",
// samples, channels and modules of "fmod.dll", and what they do with broken files.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/bass_api.h"
#include "platform/audio/fmod_api.h"
#include "platform/dx/dsound.h"
#include "platform/testing/faults_audio.h"
#include "platform/w32/modules.h"
#include "tests/support/AudioFixtures.h"

using namespace audio_fixtures;

namespace {

// Casts an export to the function type F. Nothing checks the type against the export, so F must
// match its real signature. A name that isn't exported gives a null pointer.
template <class F>
F Get(w32::HMODULE module, const char* name) {
  return reinterpret_cast<F>(w32::GetProcAddress(module, name));
}

// Holds a module loaded for the length of a scope. The handle may be null after a failed load, so
// tests check it before use, and the destructor then frees nothing.
class Library {
 public:
  explicit Library(const char* name) : handle(w32::LoadLibraryA(name)) {}
  ~Library() {
    if (handle) w32::FreeLibrary(handle);
  }
  w32::HMODULE handle;
};

const char* const kBassNames[] = {
    "BASS_GetVersion", "BASS_Init", "BASS_Free", "BASS_Stop", "BASS_Start",
    "BASS_SetGlobalVolumes", "BASS_SetVolume", "BASS_GetVolume", "BASS_GetInfo",
    "BASS_SetConfig", "BASS_GetConfig", "BASS_ChannelStop", "BASS_ChannelPlay",
    "BASS_ChannelPause", "BASS_ChannelSetAttributes", "BASS_ChannelGetAttributes",
    "BASS_ChannelSetPosition", "BASS_ChannelGetPosition", "BASS_ChannelSetFlags",
    "BASS_ChannelIsActive", "BASS_ChannelSlideAttributes", "BASS_ChannelIsSliding",
    "BASS_ChannelGetLevel", "BASS_ChannelSetFX", "BASS_ChannelRemoveFX",
    "BASS_ChannelGetLength", "BASS_ChannelGetData", "BASS_ChannelPreBuf",
    "BASS_ChannelSetSync", "BASS_ChannelRemoveSync", "BASS_MusicLoad", "BASS_MusicFree",
    "BASS_StreamCreateFile", "BASS_StreamFree", "BASS_FXSetParameters",
    "BASS_FXGetParameters", "BASS_MusicGetAttribute", "BASS_MusicSetAttribute",
    "BASS_MusicGetOrders", "BASS_MusicGetOrderPosition", "BASS_PluginLoad", "BASS_SampleLoad",
    "BASS_SampleFree", "BASS_SampleSetInfo", "BASS_SampleGetInfo", "BASS_SampleGetChannel",
    "BASS_SampleStop", "BASS_ErrorGetCode"};
// The names expected to vanish under the older interface. Each one must also stand in kBassNames,
// since the test loops over that table and looks names up here.
const char* const kNewerOnly[] = {"BASS_SetConfig", "BASS_GetConfig", "BASS_PluginLoad",
                                  "BASS_ChannelGetLength", "BASS_ChannelPreBuf"};

TEST(AudioModules, ExportTablesOfBothInterfaces) {
  // Ties the table to the expected number of exports, so a name added or dropped by accident stops
  // the build.
  static_assert(sizeof kBassNames / sizeof kBassNames[0] == 48);
  {
    Library bass("bass.dll");
    ASSERT_NE(bass.handle, nullptr);
    for (const char* name : kBassNames) EXPECT_NE(w32::GetProcAddress(bass.handle, name), nullptr) << name;
  }
  // The first Library has gone out of scope by now, so the second one is loaded with the older
  // interface already in force. This object is declared before that Library and so outlives it.
  plat::testing::BassOlderInterface older;
  Library bass("bass.dll");
  ASSERT_NE(bass.handle, nullptr);
  for (const char* name : kBassNames) {
    // Compares by content with strcmp, because equal string literals in two tables need not share
    // one address.
    const bool hidden = std::find_if(std::begin(kNewerOnly), std::end(kNewerOnly), [&](const char* n) {
                          return std::strcmp(n, name) == 0;
                        }) != std::end(kNewerOnly);
    // Checks both directions at once: BASS_SetConfig must be missing, and BASS_Init must still be
    // found.
    EXPECT_EQ(w32::GetProcAddress(bass.handle, name) == nullptr, hidden) << name;
  }
}

TEST(AudioModules, DirectSoundCreateCanBeRemoved) {
  Library ds("dsound.dll");
  ASSERT_NE(ds.handle, nullptr);
  EXPECT_NE(w32::GetProcAddress(ds.handle, "DirectSoundCreate"), nullptr);
  // The export is taken away after the module was loaded, and the lookup below uses the same
  // handle. So the removal has to act on a module that is already open.
  plat::testing::DS::RemoveCreate removed;
  EXPECT_EQ(w32::GetProcAddress(ds.handle, "DirectSoundCreate"), nullptr);
}

TEST(AudioModules, FmodHasItsThirtyDecoratedNames) {
  // The number after the @ is the size of the arguments in bytes under stdcall: _FSOUND_Init@12
  // takes three of 4 bytes. The lookup needs the whole decorated string.
  const char* const names[] = {
      "_FSOUND_SetBufferSize@4", "_FSOUND_SetHWND@4", "_FSOUND_Init@12", "_FSOUND_Close@0",
      "_FSOUND_Sample_Load@16", "_FSOUND_Sample_Alloc@28", "_FSOUND_Sample_Free@4",
      "_FSOUND_Sample_Lock@28", "_FSOUND_Sample_Unlock@20", "_FSOUND_Sample_SetLoopPoints@12",
      "_FSOUND_Sample_GetLength@4", "_FSOUND_Sample_GetDefaults@20", "_FSOUND_Sample_GetMode@4",
      "_FSOUND_PlaySound@8", "_FSOUND_StopSound@4", "_FSOUND_SetVolume@8",
      "_FSOUND_SetPaused@8", "_FSOUND_SetLoopMode@8", "_FSOUND_IsPlaying@4",
      "_FSOUND_Stream_OpenFile@12", "_FSOUND_Stream_Close@4", "_FSOUND_Stream_Play@8",
      "_FMUSIC_LoadSong@4", "_FMUSIC_PlaySong@4", "_FMUSIC_StopSong@4", "_FMUSIC_SetLooping@8",
      "_FMUSIC_SetOrder@8", "_FMUSIC_SetPaused@8", "_FMUSIC_SetMasterVolume@8",
      "_FMUSIC_IsPlaying@4"};
  Library fmod("fmod.dll");
  ASSERT_NE(fmod.handle, nullptr);
  for (const char* name : names) EXPECT_NE(w32::GetProcAddress(fmod.handle, name), nullptr) << name;
}

// Gives each test a freshly reset mixer and an initialised library, called through pointers looked
// up by name. The pointers hold as long as lib keeps the module loaded. That covers TearDown,
// because the fixture's members are destroyed after it.
class BassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::ResetAudio();
    ASSERT_NE(lib.handle, nullptr);
    init = Get<bass::BASS_InitFunction>(lib.handle, "BASS_Init");
    freeAll = Get<bass::BASS_VoidFunction>(lib.handle, "BASS_Free");
    streamCreate = Get<bass::BASS_StreamCreateFileFunction>(lib.handle, "BASS_StreamCreateFile");
    streamFree = Get<bass::BASS_StreamFreeFunction>(lib.handle, "BASS_StreamFree");
    musicLoad = Get<bass::BASS_MusicLoadFunction>(lib.handle, "BASS_MusicLoad");
    play = Get<bass::BASS_ChannelPlayFunction>(lib.handle, "BASS_ChannelPlay");
    stop = Get<bass::BASS_ChannelFunction>(lib.handle, "BASS_ChannelStop");
    pause = Get<bass::BASS_ChannelFunction>(lib.handle, "BASS_ChannelPause");
    isActive = Get<bass::BASS_ChannelIsActiveFunction>(lib.handle, "BASS_ChannelIsActive");
    setAttributes =
        Get<bass::BASS_ChannelSetAttributesFunction>(lib.handle, "BASS_ChannelSetAttributes");
    setPosition =
        Get<bass::BASS_ChannelSetPositionFunction>(lib.handle, "BASS_ChannelSetPosition");
    setFlags = Get<bass::BASS_ChannelSetFlagsFunction>(lib.handle, "BASS_ChannelSetFlags");
    setConfig = Get<bass::BASS_SetConfigFunction>(lib.handle, "BASS_SetConfig");
    // The output rate is 44100 Hz, and the tests' frame counts rest on it: 44100 * 3 frames are
    // three seconds.
    ASSERT_TRUE(init(1, 44100, 0, nullptr, nullptr));
  }
  void TearDown() override {
    // Several tests leave their streams and modules open. BASS_Free has to release those before
    // the handles are counted, or the count would not be zero.
    freeAll();
    EXPECT_EQ(plat::testing::LiveMusicHandles(), 0u);
    plat::testing::ResetAudio();
  }

  ScratchFolder folder;
  Library lib{"bass.dll"};
  bass::BASS_InitFunction init;
  bass::BASS_VoidFunction freeAll;
  bass::BASS_StreamCreateFileFunction streamCreate;
  bass::BASS_StreamFreeFunction streamFree;
  bass::BASS_MusicLoadFunction musicLoad;
  bass::BASS_ChannelPlayFunction play;
  bass::BASS_ChannelFunction stop, pause;
  bass::BASS_ChannelIsActiveFunction isActive;
  bass::BASS_ChannelSetAttributesFunction setAttributes;
  bass::BASS_ChannelSetPositionFunction setPosition;
  bass::BASS_ChannelSetFlagsFunction setFlags;
  bass::BASS_SetConfigFunction setConfig;
};

// Decodes the same bytes separately through TremorDecode and compares that with the mixer's output
// sample by sample. It then takes the same handle through looping, pausing, stopping, seeking and
// freeing.
TEST_F(BassTest, OggStreamRendersTremorsDecodeTimesTheVolume) {
  const Bytes ogg = OggTone("music");
  ASSERT_FALSE(ogg.empty());
  TremorPcm expected;
  ASSERT_TRUE(TremorDecode(ogg, expected));
  ASSERT_EQ(expected.channels, 2);
  WriteFile("music.ogg", ogg);
  // The file was written as music.ogg, so this also checks that names are matched without regard
  // to case.
  const bass::HSTREAM h = streamCreate(0, "MUSIC.OGG", 0, 0, 0);
  ASSERT_NE(h, 0u);
  // Volume 40 of 100 gives the factor 0.4 used below. The -1 and -101 lie outside the ranges of
  // rate and pan and leave both unchanged.
  ASSERT_TRUE(setAttributes(h, -1, 40, -101));
  ASSERT_TRUE(play(h, 1));
  EXPECT_EQ(isActive(h), bass::BASS_ACTIVE_PLAYING);
  // A stereo 16-bit frame is 4 bytes. This is why the channel count was asserted first.
  const std::size_t frames = expected.pcm.size() / 4;
  // The 100 extra frames carry the stream past its end, so that the silence and the stopped state
  // can be seen below.
  auto out = plat::testing::RenderAudio(frames + 100);
  for (std::size_t i = 0; i < frames * 2; ++i) {
    std::int16_t s;
    std::memcpy(&s, expected.pcm.data() + 2 * i, 2);
    // The margin of 1 allows for rounding either way: 1001 * 0.4 is 400.4, and both 400 and 401
    // pass.
    ASSERT_NEAR(out[i], s * 0.4, 1.0) << "sample " << i;
  }
  EXPECT_EQ(out[frames * 2 + 10], 0);
  EXPECT_EQ(isActive(h), bass::BASS_ACTIVE_STOPPED);

  // Looping plays on past the end; pause and stop report their states.
  ASSERT_TRUE(setFlags(h, bass::BASS_SAMPLE_LOOP));
  // The stream has run to its end, so it is restarted from the beginning. The render below goes
  // 1000 frames past the end, where the stream without the loop flag had stopped.
  ASSERT_TRUE(play(h, 1));
  plat::testing::RenderAudio(frames + 1000);
  EXPECT_EQ(isActive(h), bass::BASS_ACTIVE_PLAYING);
  ASSERT_TRUE(pause(h));
  EXPECT_EQ(isActive(h), bass::BASS_ACTIVE_PAUSED);
  ASSERT_TRUE(stop(h));
  EXPECT_EQ(isActive(h), bass::BASS_ACTIVE_STOPPED);

  // A stream position is a byte offset into the decoded PCM.
  ASSERT_TRUE(setPosition(h, 4000));
  // The 0 keeps the position just set, where a 1 would restart from the beginning. Byte 4000 is
  // stereo frame 1000, so the first sample rendered must be the one at that offset.
  ASSERT_TRUE(play(h, 0));
  out = plat::testing::RenderAudio(4);
  std::int16_t s;
  std::memcpy(&s, expected.pcm.data() + 4000, 2);
  // The volume of 40 set at the start still applies after the stop and the seek.
  EXPECT_NEAR(out[0], s * 0.4, 1.0);
  EXPECT_TRUE(streamFree(h));
  // The first call ended the handle, so freeing it again must report failure.
  EXPECT_FALSE(streamFree(h));
}

// Plays a constant tone and a silent MP3 together. The MP3 adds nothing to the mix, so the output
// shows the WAV level under the global stream volume.
TEST_F(BassTest, WaveAndMp3StreamsAndGlobalVolumes) {
  WriteFile("a.wav", MakeWave(1, 22050, 16, Pcm16(std::vector<std::int16_t>(2205, 10000))));
  WriteFile("s.mp3", MakeSilentMp3(4));
  const bass::HSTREAM wav = streamCreate(0, "a.wav", 0, 0, 0);
  const bass::HSTREAM mp3 = streamCreate(0, "s.mp3", 0, 0, 0);
  ASSERT_NE(wav, 0u);
  ASSERT_NE(mp3, 0u);
  // A global volume of 50 halves each stream: 10000 * 50 / 100 = 5000, the level expected below.
  ASSERT_TRUE(setConfig(bass::BASS_CONFIG_GVOL_STREAM, 50));
  EXPECT_EQ(plat::testing::BassStreamVolume(), 50);
  ASSERT_TRUE(play(wav, 1));
  ASSERT_TRUE(play(mp3, 1));
  auto out = plat::testing::RenderAudio(100);
  // Samples 50 and 51 are the left and right of output frame 25. The mono source has to reach both
  // sides at the same level.
  EXPECT_NEAR(out[50], 5000, 1);
  EXPECT_NEAR(out[51], 5000, 1);
  // 2205 frames at 22050 Hz last 4410 output frames.
  out = plat::testing::RenderAudio(4400);
  // With the 100 frames rendered before, this is output frame 4400, just short of the end at 4410.
  // A stream that ran out early would give 0 here.
  EXPECT_NE(out[2 * 4300], 0);
  plat::testing::RenderAudio(100);
  EXPECT_EQ(isActive(wav), bass::BASS_ACTIVE_STOPPED);
}

// Seeks a module to an order before it plays, then shows that the loop flag decides whether it
// outlives its last order.
TEST_F(BassTest, ModuleStartsAtTheOrderAsked) {
  WriteFile("song.mod", MakeModule(4));
  const bass::HMUSIC h = musicLoad(0, "song.mod", 0, 0, bass::BASS_SAMPLE_LOOP, 0);
  ASSERT_NE(h, 0u);
  // Stopping a module that has not been played yet must succeed too.
  ASSERT_TRUE(stop(h));
  // The value is 0x80000003 sign-extended to 64 bits. The 3 in its low part is the order the
  // channel must report after the render.
  ASSERT_TRUE(setPosition(h, 0xFFFFFFFF80000003ull));
  ASSERT_TRUE(play(h, 0));
  // 2000 frames are about 45 ms, enough to get the module going and short enough to stay within
  // the order asked for.
  plat::testing::RenderAudio(2000);
  auto view = plat::testing::BassChannel(h);
  EXPECT_TRUE(view.module);
  EXPECT_TRUE(view.loop);
  EXPECT_EQ(view.order, 3);
  // Looping modules run on past their last order.
  plat::testing::RenderAudio(44100 * 12);
  EXPECT_EQ(isActive(h), bass::BASS_ACTIVE_PLAYING);
  // Clears the loop flag while the module plays. It must take effect without a restart, so that
  // the next 12 seconds run to the end and stop.
  ASSERT_TRUE(setFlags(h, 0));
  plat::testing::RenderAudio(44100 * 12);
  EXPECT_EQ(isActive(h), bass::BASS_ACTIVE_STOPPED);
}

TEST_F(BassTest, BrokenFilesGiveNoHandle) {
  const Bytes ogg = OggTone("tone_a");
  ASSERT_FALSE(ogg.empty());
  // The module flag picks the loader: musicLoad when it is true, streamCreate when it is false.
  struct Case {
    const char* name;
    Bytes bytes;
    bool module;
  };
  const Case cases[] = {
      {"empty.ogg", {}, false},
      {"head.ogg", Bytes(ogg.begin(), ogg.begin() + 40), false},
      {"junk.wav", MakeWave(1, 22050, 16, {}), false},
      {"fmt3.wav", [] {
         // A well-formed header around 32-bit float samples, format tag 3. The sizes agree: 22050
         // * 4 = 88200 bytes a second, and 4 + 24 + 12 = 40 for the RIFF size. So the sample
         // format is what has to be refused.
         ByteWriter w;
         w.Tag("RIFF").U32(40).Tag("WAVE").Tag("fmt ").U32(16).U16(3).U16(1).U32(22050);
         w.U32(88200).U16(4).U16(32).Tag("data").U32(4).U32(0);
         return w.bytes;
       }(), false},
      {"junk.it", Bytes(100, 0x55), true},
      {"missing.ogg", {}, false},
  };
  for (const Case& c : cases) {
    // missing.ogg is never written, so opening it fails, while empty.ogg exists with no bytes.
    // Both must end in a zero handle.
    if (std::string(c.name) != "missing.ogg") WriteFile(c.name, c.bytes);
    const w32::DWORD h = c.module ? musicLoad(0, c.name, 0, 0, 0, 0) : streamCreate(0, c.name, 0, 0, 0);
    EXPECT_EQ(h, 0u) << c.name;
  }
}

TEST_F(BassTest, DamagedOggStreamsStopCleanly) {
  const Bytes ogg = OggTone("music");
  ASSERT_FALSE(ogg.empty());
  std::vector<Bytes> damaged;
  // The first damaged copy is simply cut off halfway. The next two keep their length but have a
  // run of bytes changed from the middle on.
  damaged.emplace_back(ogg.begin(), ogg.begin() + std::ptrdiff_t(ogg.size() / 2));
  for (std::size_t width : {16u, 1000u}) {
    Bytes c = ogg;
    // XOR with a non-zero value changes every byte it touches, whatever the byte was. The file
    // must have at least 2000 bytes for the wider run to fit in its second half.
    for (std::size_t i = c.size() / 2; i < c.size() / 2 + width; ++i) c[i] ^= 0x5A;
    damaged.push_back(c);
  }
  for (std::size_t k = 0; k < damaged.size(); ++k) {
    SCOPED_TRACE(k);
    WriteFile("cut.ogg", damaged[k]);
    // Refused at once, or played until the damage, and then stopped even though it loops.
    const bass::HSTREAM h = streamCreate(0, "cut.ogg", 0, 0, bass::BASS_SAMPLE_LOOP);
    // A refusal is an accepted outcome here, and it leaves no handle to play or free.
    if (h == 0) continue;
    ASSERT_TRUE(play(h, 1));
    // Three seconds must be longer than the sound part of the file. A stream that looped back at
    // the damage would still be playing afterwards.
    plat::testing::RenderAudio(44100 * 3);
    EXPECT_EQ(isActive(h), bass::BASS_ACTIVE_STOPPED);
    ASSERT_TRUE(streamFree(h));
  }
}

// Works as BassTest does, for the decorated exports of the other library. Samples and songs that a
// test leaves open are released by close in TearDown, before the live handles are counted.
class FmodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::ResetAudio();
    ASSERT_NE(lib.handle, nullptr);
    load = Get<fmodlib::SampleLoadFunction>(lib.handle, "_FSOUND_Sample_Load@16");
    alloc = Get<fmodlib::SampleAllocFunction>(lib.handle, "_FSOUND_Sample_Alloc@28");
    lock = Get<fmodlib::SampleLockFunction>(lib.handle, "_FSOUND_Sample_Lock@28");
    unlock = Get<fmodlib::SampleUnlockFunction>(lib.handle, "_FSOUND_Sample_Unlock@20");
    loopPoints =
        Get<fmodlib::SampleSetLoopPointsFunction>(lib.handle, "_FSOUND_Sample_SetLoopPoints@12");
    length = Get<fmodlib::SampleGetLengthFunction>(lib.handle, "_FSOUND_Sample_GetLength@4");
    mode = Get<fmodlib::SampleGetModeFunction>(lib.handle, "_FSOUND_Sample_GetMode@4");
    playSound = Get<fmodlib::PlaySoundFunction>(lib.handle, "_FSOUND_PlaySound@8");
    close = Get<fmodlib::CloseFunction>(lib.handle, "_FSOUND_Close@0");
    loadSong = Get<fmodlib::MusicLoadSongFunction>(lib.handle, "_FMUSIC_LoadSong@4");
    // Opens 64 channels, numbered 0 to 63. The test that plays on channel 64 relies on this count.
    ASSERT_TRUE(Get<fmodlib::InitFunction>(lib.handle, "_FSOUND_Init@12")(44100, 64, 2));
  }
  void TearDown() override {
    close();
    EXPECT_EQ(plat::testing::LiveMusicHandles(), 0u);
    plat::testing::ResetAudio();
  }

  ScratchFolder folder;
  Library lib{"fmod.dll"};
  fmodlib::SampleLoadFunction load;
  fmodlib::SampleAllocFunction alloc;
  fmodlib::SampleLockFunction lock;
  fmodlib::SampleUnlockFunction unlock;
  fmodlib::SampleSetLoopPointsFunction loopPoints;
  fmodlib::SampleGetLengthFunction length;
  fmodlib::SampleGetModeFunction mode;
  fmodlib::PlaySoundFunction playSound;
  fmodlib::CloseFunction close;
  fmodlib::MusicLoadSongFunction loadSong;
};

// Loads one sample from each container and checks its length in frames and its format bits. The
// samples stay loaded until TearDown closes the library.
TEST_F(FmodTest, SamplesOfEachFormat) {
  WriteFile("s.mp3", MakeSilentMp3(7));
  // 400 bytes of 8-bit stereo are 2 bytes a frame, which gives the 200 frames expected below.
  WriteFile("a.wav", MakeWave(2, 11025, 8, Bytes(400, 0x90)));
  WriteFile("t.ogg", OggTone("tone_a"));
  auto* mp3 = load(-1, "s.mp3", 0, 0);
  ASSERT_NE(mp3, nullptr);
  // An MPEG-1 Layer III frame holds 1152 samples, so seven of them decode to 8064.
  EXPECT_EQ(length(mp3), 7u * 1152u);
  // The mask keeps two bits. Equality with FSOUND_MONO then says both that the sample is mono and
  // that it is not 8-bit. The WAV below must show the reverse.
  EXPECT_EQ(mode(mp3) & (fmodlib::FSOUND_MONO | fmodlib::FSOUND_8BITS), fmodlib::FSOUND_MONO);
  auto* wav = load(-1, "a.wav", 0, 0);
  ASSERT_NE(wav, nullptr);
  EXPECT_EQ(length(wav), 200u);
  EXPECT_EQ(mode(wav) & (fmodlib::FSOUND_MONO | fmodlib::FSOUND_8BITS), fmodlib::FSOUND_8BITS);
  auto* ogg = load(-1, "t.ogg", 0, 0);
  ASSERT_NE(ogg, nullptr);
  EXPECT_EQ(length(ogg), 11025u);
  EXPECT_EQ(load(-1, "none.ogg", 0, 0), nullptr);
}

// The Ogg page CRC: polynomial 0x04C11DB7, no reflection, over the page with its CRC zeroed.
void SetOggPageCrc(Bytes& ogg, std::size_t page, std::size_t length) {
  // The checksum field is bytes 22 to 25 of the page header. It must be zero while the sum is
  // taken, because a reader computes it that way.
  for (int i = 0; i < 4; ++i) ogg[page + 22 + i] = 0;
  std::uint32_t crc = 0;
  for (std::size_t i = page; i < page + length; ++i) {
    // Each byte enters at the top of the register and is shifted out high bit first, as a sum
    // without reflection requires.
    crc ^= std::uint32_t{ogg[i]} << 24;
    for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  // Stored low byte first: a sum of 0x11223344 is written as 44 33 22 11.
  for (int i = 0; i < 4; ++i) ogg[page + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

// The file with its last page claiming `frames` frames in all.
Bytes WithStatedLength(Bytes ogg, std::uint64_t frames) {
  // Starts 4 bytes before the end so that the comparison stays inside the file, then walks back to
  // the last page mark. The input must hold at least one page, since nothing else ends the search.
  std::size_t page = ogg.size() - 4;
  while (std::memcmp(&ogg[page], "OggS", 4) != 0) --page;
  // Bytes 6 to 13 of the header are the granule position, low byte first. One minute at 44100 Hz
  // is 2646000 frames, written as F0 5F 28 and five zeros.
  for (int i = 0; i < 8; ++i) ogg[page + 6 + i] = static_cast<std::uint8_t>(frames >> (8 * i));
  // The sum covers the header just changed. With the old one the page would count as damaged, and
  // its stated length would never be tested. The last page runs to the end of the file, which
  // gives its length.
  SetOggPageCrc(ogg, page, ogg.size() - page);
  return ogg;
}

// Ogg samples are decoded into one buffer of the length the last page states, holding what
// Tremor's own loop gives (a stream that ends before that length keeps what it has). A length
// past 8192 decoded bytes per byte of the file is refused before any buffer is made.
TEST_F(FmodTest, OggSamplesDecodeIntoTheLengthTheFileStates) {
  const Bytes ogg = OggTone("music");
  ASSERT_FALSE(ogg.empty());
  std::size_t lastPage = ogg.size() - 4;
  while (std::memcmp(&ogg[lastPage], "OggS", 4) != 0) --lastPage;
  // For a file of 10000 bytes the limit is 81920000 decoded bytes, or 20480000 stereo frames. One
  // frame more must be refused.
  const std::uint64_t perByteLimit = ogg.size() * 8192 / 4;  // stereo frames
  // In order: the file as it is, one stating a minute, one without its last page, one a single
  // frame over the limit, and one stating 2^40 frames.
  const struct Case {
    Bytes file;
    bool loads;
  } cases[] = {
      {ogg, true},
      {WithStatedLength(ogg, 44100 * 60), true},
      {Bytes(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(lastPage)), true},
      {WithStatedLength(ogg, perByteLimit + 1), false},
      {WithStatedLength(ogg, std::uint64_t{1} << 40), false},
  };
  for (const Case& c : cases) {
    // The distance from the start of the array is the index of the case. This works because the
    // loop variable is a reference into the array and not a copy.
    SCOPED_TRACE(&c - cases);
    WriteFile("s.ogg", c.file);
    auto* sample = load(-1, "s.ogg", 0, 0);
    if (!c.loads) {
      EXPECT_EQ(sample, nullptr);
      continue;
    }
    ASSERT_NE(sample, nullptr);
    TremorPcm tremor;
    ASSERT_TRUE(TremorDecode(c.file, tremor));
    ASSERT_EQ(tremor.channels, 2);
    ASSERT_EQ(length(sample) * 4u, tremor.pcm.size());
    void *p1 = nullptr, *p2 = nullptr;
    unsigned l1 = 0, l2 = 0;
    const int bytes = static_cast<int>(tremor.pcm.size());
    ASSERT_TRUE(lock(sample, 0, bytes, &p1, &p2, &l1, &l2));
    // A lock from offset 0 over the whole sample must come back as one piece. The comparison below
    // reads all its bytes through p1 and depends on that.
    ASSERT_EQ(l1, static_cast<unsigned>(bytes));
    EXPECT_EQ(std::memcmp(p1, tremor.pcm.data(), tremor.pcm.size()), 0);
    ASSERT_TRUE(unlock(sample, p1, p2, l1, l2));
  }
}

TEST_F(FmodTest, JoinedSampleLoopsItsSecondPart) {
  // Intro of 100 frames of 1000, loop part of 50 frames of -3000, joined in one sample.
  auto* joined = alloc(-1, 150, fmodlib::FSOUND_MONO | fmodlib::FSOUND_16BITS | 2, 44100, 255,
                       128, 0);
  ASSERT_NE(joined, nullptr);
  void *p1 = nullptr, *p2 = nullptr;
  unsigned l1 = 0, l2 = 0;
  // 150 mono frames of 16 bits are 300 bytes, the whole sample.
  ASSERT_TRUE(lock(joined, 0, 300, &p1, &p2, &l1, &l2));
  ASSERT_EQ(l1, 300u);
  Bytes pcm = Pcm16(std::vector<std::int16_t>(100, 1000));
  Bytes tail = Pcm16(std::vector<std::int16_t>(50, -3000));
  // 200 bytes of intro and 100 of loop part make the 300 bytes copied into the lock.
  pcm.insert(pcm.end(), tail.begin(), tail.end());
  std::memcpy(p1, pcm.data(), 300);
  ASSERT_TRUE(unlock(joined, p1, p2, l1, l2));
  // The loop starts at frame 100 and covers 50 frames. Playback runs through frames 0 to 149 once,
  // then repeats 100 to 149, so output frame 150 must be -3000 again and not 1000.
  ASSERT_TRUE(loopPoints(joined, 100, 50));
  ASSERT_EQ(playSound(3, joined), 3);
  // The sample and the output both run at 44100 Hz, so one output frame is one sample frame and
  // the values can be compared exactly.
  auto out = plat::testing::RenderAudio(1000);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(out[2 * i], i < 100 ? 1000 : -3000) << "frame " << i;
  }
  auto view = plat::testing::FmodChannel(3);
  EXPECT_TRUE(view.playing);
  // The 2 put into the mode at allocation must reach the channel that plays the sample.
  EXPECT_EQ(view.loopMode, 2);
  // Channel 64 is the first one past the 64 opened in SetUp.
  EXPECT_EQ(playSound(64, joined), -1);
}

TEST_F(FmodTest, ModulesLoadAndBrokenOnesDoNot) {
  WriteFile("song.mod", MakeModule(2));
  WriteFile("bad.mod", Bytes(64, 0x11));
  EXPECT_NE(loadSong("song.mod"), nullptr);
  EXPECT_EQ(loadSong("bad.mod"), nullptr);
  // The refused file must leave no entry behind, so the good song is the one module counted.
  EXPECT_EQ(plat::testing::FmodModuleVolumes().size(), 1u);
}

}  // namespace
