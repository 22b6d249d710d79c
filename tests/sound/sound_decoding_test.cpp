// Filling sound slots from files: the wave reader and its quirks, the decoded-sound cache and
// its staleness rules (disk and pack sources), the AU reader, and what failures leave behind.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/faults.h"
#include "platform/testing/faults_audio.h"
#include "formats/PakInterface.h"
#include "formats/PakWriter.h"
#include "sound/DSoundManager.h"
#include "sound/SoundDecoding.h"
#include "tests/support/AudioFixtures.h"

using namespace Wexo;
using namespace audio_fixtures;
namespace fs = std::filesystem;

namespace {

// Fills sound slots from wave, Ogg and AU files and compares the bytes in the sound buffer with
// the expected samples. LoadSoundFile takes a name without extension and tries the cached wave
// first, then the sources; ReadWaveFile and ReadAuFile test one reader directly. A cached wave
// holds the name and time of its source and scrambled samples, so it is valid only while the
// source keeps that time. Failed loads must leave the slot empty and no buffer behind, which the
// tests check by counting live buffers.
w32::HWND Window() { return reinterpret_cast<w32::HWND>(std::uintptr_t{0x77}); }

class DecodingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::testing::ResetAudio();
    // The setting is off, so these tests run without the FMOD library.
    manager = std::make_unique<DSoundManager>(Window(), false);
  }
  void TearDown() override {
    manager.reset();
    EXPECT_EQ(plat::testing::LiveSoundBuffers(), 0u);
  }

  // Returns nothing for an empty slot or a failed lock, so a comparison with real samples then
  // fails instead of crashing. The bytes are copied before Unlock because the pointer is valid
  // only while the buffer is locked.
  Bytes SlotPcm(int id) {
    w32::IDirectSoundBuffer* b = manager->SlotBuffer(id);
    if (!b) return {};
    void* p = nullptr;
    w32::DWORD n = 0;
    if (b->Lock(0, manager->DecodedSize(id), &p, &n, nullptr, nullptr, 0) != w32::DS_OK) return {};
    Bytes out(static_cast<std::uint8_t*>(p), static_cast<std::uint8_t*>(p) + n);
    b->Unlock(p, n, nullptr, 0);
    return out;
  }
  w32::WAVEFORMATEX SlotFormat(int id) {
    w32::WAVEFORMATEX f{};
    // 18 is the size of a WAVEFORMATEX in bytes. The slot must be filled, since the buffer pointer
    // is used unchecked.
    manager->SlotBuffer(id)->GetFormat(&f, 18, nullptr);
    return f;
  }

  // Sets the time explicitly, so a test need not wait for the clock to move on. A negative number
  // means the past.
  static void SetTime(const fs::path& path, int secondsFromNow) {
    fs::last_write_time(path, fs::file_time_type::clock::now() +
                                  std::chrono::seconds(secondsFromNow));
  }

  ScratchFolder folder;
  std::unique_ptr<DSoundManager> manager;
};

// Builds a mono 16-bit wave at 22050 Hz with extra placed between the format and the data. The
// data size is passed apart from the data, so a test can announce more bytes than there are. The
// RIFF size stays 0, and files made here still load.
Bytes WaveWithChunksBeforeData(const Bytes& extra, std::uint32_t dataSize, const Bytes& data) {
  ByteWriter w;
  w.Tag("RIFF").U32(0).Tag("WAVE");
  w.Tag("fmt ").U32(16).U16(1).U16(1).U32(22050).U32(44100).U16(2).U16(16);
  w.Raw(extra);
  w.Tag("data").U32(dataSize).Raw(data);
  return w.bytes;
}

TEST_F(DecodingTest, WaveFormatComesFromChannelsAndBitsOnly) {
  // The last two arguments put a false block size and byte rate into the header. The reader works
  // them out itself: 2 channels x 1 byte = 2 and 2 x 11025 = 22050.
  WriteFile("st.wav", MakeWave(2, 11025, 8, Bytes(100, 0x80), 7, 12345));
  ASSERT_TRUE(manager->ReadWaveFile(1, "st.wav"));
  const w32::WAVEFORMATEX f = SlotFormat(1);
  EXPECT_EQ(f.nBlockAlign, 2);
  EXPECT_EQ(f.nAvgBytesPerSec, 22050u);
  EXPECT_EQ(f.nSamplesPerSec, 11025u);
  EXPECT_EQ(manager->DecodedSize(1), 100u);
}

TEST_F(DecodingTest, WaveChunkWalk) {
  const Bytes pcm = Pcm16({1, 2, 3, 4});
  struct Case {
    const char* what;
    Bytes file;
    bool loads;
  };
  ByteWriter list;
  // The reader goes on exactly 3 bytes after the header. If it skipped a pad byte, it would miss
  // the start of the "data" tag.
  list.Tag("LIST").U32(3).U8(9).U8(9).U8(9);  // odd size, no pad byte
  ByteWriter huge;
  // Together with the 8 bytes of the chunk header this size makes 2 to the power of 32, which is 0
  // in 32 bits. A walk that wrapped would come back to the same chunk forever.
  huge.Tag("junk").U32(0xFFFFFFF8u);
  ByteWriter tag3;
  // The other fields fit together, 4 bytes per sample and 22050 x 4 = 88200, so this header is
  // refused for the kind of format and not for a contradiction.
  tag3.Tag("RIFF").U32(0).Tag("WAVE").Tag("fmt ").U32(16).U16(3).U16(1).U32(22050).U32(88200);
  tag3.U16(4).U16(32).Tag("data").U32(8).Raw(pcm);
  ByteWriter noData;
  noData.Tag("RIFF").U32(0).Tag("WAVE").Tag("fmt ").U32(16).U16(1).U16(1).U32(22050);
  noData.U32(44100).U16(2).U16(16);
  // "data past the end" announces 9 bytes where 8 follow: it is refused, not shortened.
  const Case cases[] = {
      {"odd LIST chunk", WaveWithChunksBeforeData(list.bytes, 8, pcm), true},
      {"format tag 3", tag3.bytes, false},
      {"data past the end", WaveWithChunksBeforeData({}, 9, pcm), false},
      {"chunk size 0xFFFFFFF8", WaveWithChunksBeforeData(huge.bytes, 8, pcm), false},
      {"no data chunk", noData.bytes, false},
      {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, false},
      {"empty", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("c.wav", c.file);
    // Taken for each row, because the manager holds a buffer of its own besides the slots.
    const std::size_t buffersBefore = plat::testing::LiveSoundBuffers();
    EXPECT_EQ(manager->ReadWaveFile(2, "c.wav"), c.loads);
    if (c.loads) {
      EXPECT_EQ(SlotPcm(2), pcm);
    } else {
      EXPECT_EQ(manager->SlotBuffer(2), nullptr);
      EXPECT_EQ(plat::testing::LiveSoundBuffers(), buffersBefore);
    }
    // Empties the slot, so a failing row cannot find the sound of the row before it.
    manager->FreeSound(2);
  }
}

TEST_F(DecodingTest, DepAndXorChunks) {
  const Bytes pcm = Pcm16({100, -100, 300, -300});
  Bytes scrambled = pcm;
  for (auto& b : scrambled) b ^= 0x3C;
  WriteFile("src.ogg", Bytes{1, 2, 3});
  w32::FILETIME t{};
  // The stored time must be the one the reader will find, so it is read through the same function
  // and not computed.
  ASSERT_TRUE(GetSourceFileTime("src.ogg", &t));

  ByteWriter dep;
  // The chunk size counts everything after the header: 2 bytes for the name length, 7 for the name
  // and 8 for the time, which is 7 + 10.
  dep.Tag("dep ").U32(7 + 10).U16(7).Text("src.ogg").U32(t.dwLowDateTime).U32(t.dwHighDateTime);
  ByteWriter x;
  // The chunk carries one byte, which is applied to each byte of the data behind it.
  x.Tag("xor ").U32(1).U8(0x3C);
  ByteWriter both;
  both.Raw(dep.bytes).Raw(x.bytes);
  WriteFile("ok.wav", WaveWithChunksBeforeData(both.bytes, 8, scrambled));
  ASSERT_TRUE(manager->ReadWaveFile(1, "ok.wav"));
  EXPECT_EQ(SlotPcm(1), pcm);

  // A stale time fails; so does a missing source (time 0 against a stored time).
  ByteWriter stale;
  // One unit in the low word is enough: the times must be equal, and a newer or older one is not
  // told apart.
  stale.Tag("dep ").U32(17).U16(7).Text("src.ogg").U32(t.dwLowDateTime + 1).U32(t.dwHighDateTime);
  WriteFile("stale.wav", WaveWithChunksBeforeData(stale.bytes, 8, pcm));
  EXPECT_FALSE(manager->ReadWaveFile(1, "stale.wav"));
  ByteWriter gone;
  gone.Tag("dep ").U32(17).U16(7).Text("gon.ogg").U32(t.dwLowDateTime).U32(t.dwHighDateTime);
  WriteFile("gone.wav", WaveWithChunksBeforeData(gone.bytes, 8, pcm));
  EXPECT_FALSE(manager->ReadWaveFile(1, "gone.wav"));

  // A 300-character name is cut to 255: the time is then read from the name's bytes.
  const std::string longName(300, 'n');
  ByteWriter cut;
  // The stored time is 0, the same as for a missing source, so this chunk would pass if the whole
  // name were read. Cut to 255, the reader takes eight letters n as the time, and that does not
  // match.
  cut.Tag("dep ").U32(310).U16(300).Text(longName).U64(0);
  WriteFile("long.wav", WaveWithChunksBeforeData(cut.bytes, 8, pcm));
  EXPECT_FALSE(manager->ReadWaveFile(1, "long.wav"));
}

TEST_F(DecodingTest, OggIsDecodedOnceAndCached) {
  const Bytes tone = OggTone("tone_a");
  ASSERT_FALSE(tone.empty());
  TremorPcm expected;
  ASSERT_TRUE(TremorDecode(tone, expected));
  WriteFile("sfx/hit.ogg", tone);
  ASSERT_TRUE(manager->LoadSoundFile(4, "sfx\\hit"));
  EXPECT_EQ(SlotPcm(4), expected.pcm);

  const Bytes cache = ReadFile("cached/sfx/hit.wav");
  const std::string source = "sfx\\hit.ogg";
  const std::size_t n = source.size();
  // The parts add up to 71 + n: 36 for the RIFF header and format, 18 + n for "dep ", 9 for "xor "
  // and 8 for the data header. The offsets below follow from this.
  ASSERT_EQ(cache.size(), 71 + n + expected.pcm.size());
  // Joins four bytes with the lowest first. Each is widened before the shift, so a high bit does
  // not turn the value negative.
  auto u32 = [&](std::size_t at) {
    return std::uint32_t{cache[at]} | (std::uint32_t{cache[at + 1]} << 8) |
           (std::uint32_t{cache[at + 2]} << 16) | (std::uint32_t{cache[at + 3]} << 24);
  };
  auto text = [&](std::size_t at, std::size_t len) {
    return std::string(cache.begin() + std::ptrdiff_t(at), cache.begin() + std::ptrdiff_t(at + len));
  };
  EXPECT_EQ(text(0, 4), "RIFF");
  // The RIFF size counts as if the file were a plain wave with a 44-byte header; the "dep " and
  // "xor " chunks are left out of it.
  EXPECT_EQ(u32(4), expected.pcm.size() + 36);
  EXPECT_EQ(text(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(16), 16u);
  EXPECT_EQ(u32(24), 22050u);
  EXPECT_EQ(u32(28), 44100u);
  EXPECT_EQ(text(36, 4), "dep ");
  EXPECT_EQ(u32(40), n + 10);
  EXPECT_EQ(cache[44] | (cache[45] << 8), static_cast<int>(n));
  // The source name is stored with the backslash of the request, although the file was written
  // with a forward slash.
  EXPECT_EQ(text(46, n), source);
  w32::FILETIME t{};
  ASSERT_TRUE(GetSourceFileTime(source, &t));
  EXPECT_EQ(u32(46 + n), t.dwLowDateTime);
  EXPECT_EQ(u32(50 + n), t.dwHighDateTime);
  EXPECT_EQ(text(54 + n, 4), "xor ");
  EXPECT_EQ(u32(58 + n), 1u);
  EXPECT_EQ(cache[62 + n], kCacheScrambleByte);
  EXPECT_EQ(text(63 + n, 4), "data");
  EXPECT_EQ(u32(67 + n), expected.pcm.size());
  for (std::size_t i = 0; i < expected.pcm.size(); ++i) {
    // The scramble byte is applied to the samples only; the headers above were compared as they
    // are.
    ASSERT_EQ(cache[71 + n + i], expected.pcm[i] ^ kCacheScrambleByte) << i;
  }
}

TEST_F(DecodingTest, CacheFollowsTheSourceTime) {
  const Bytes a = OggTone("tone_a");
  const Bytes b = OggTone("tone_b");
  ASSERT_FALSE(a.empty());
  TremorPcm pa, pb;
  ASSERT_TRUE(TremorDecode(a, pa));
  ASSERT_TRUE(TremorDecode(b, pb));
  WriteFile("sfx/hit.ogg", a);
  // Puts the first version into the past, so the time set later is sure to differ.
  SetTime("sfx/hit.ogg", -100);
  const auto oldTime = fs::last_write_time("sfx/hit.ogg");
  ASSERT_TRUE(manager->LoadSoundFile(1, "sfx\\hit"));
  ASSERT_EQ(SlotPcm(1), pa.pcm);

  // Another tone with the old time: the cache still answers.
  WriteFile("sfx/hit.ogg", b);
  // Writing the file has changed its time, so the old one is put back. The cache judges by the
  // time alone and does not notice the new content.
  fs::last_write_time("sfx/hit.ogg", oldTime);
  ASSERT_TRUE(manager->LoadSoundFile(1, "sfx\\hit"));
  EXPECT_EQ(SlotPcm(1), pa.pcm);

  // A new time: decoded again and the cache rewritten.
  SetTime("sfx/hit.ogg", -10);
  ASSERT_TRUE(manager->LoadSoundFile(1, "sfx\\hit"));
  EXPECT_EQ(SlotPcm(1), pb.pcm);
  const Bytes cache = ReadFile("cached/sfx/hit.wav");
  ASSERT_GT(cache.size(), pb.pcm.size());
  // Checks the file itself and not just the slot: the last byte belongs to the second tone, so the
  // cache was rewritten and not merely skipped.
  EXPECT_EQ(cache[cache.size() - 1], pb.pcm.back() ^ kCacheScrambleByte);
}

TEST_F(DecodingTest, CacheComesBeforeTheSourcesAndChunksAfterDataAreIgnored) {
  const Bytes tone = OggTone("tone_a");
  ASSERT_FALSE(tone.empty());
  TremorPcm expected;
  ASSERT_TRUE(TremorDecode(tone, expected));
  WriteFile("sfx/hit.ogg", tone);
  ASSERT_TRUE(manager->LoadSoundFile(1, "sfx\\hit"));
  // A wave of the same name added later does not replace the cached Ogg sound.
  WriteFile("sfx/hit.wav", MakeWave(1, 8000, 8, Bytes(64, 0x10)));
  ASSERT_TRUE(manager->LoadSoundFile(1, "sfx\\hit"));
  EXPECT_EQ(SlotPcm(1), expected.pcm);

  const Bytes pcm = Pcm16({7, 8});
  ByteWriter after;
  // Were this chunk applied, each byte would be inverted. The reader is done once it has met the
  // data.
  after.Raw(WaveWithChunksBeforeData({}, 4, pcm)).Tag("xor ").U32(1).U8(0xFF);
  WriteFile("after.wav", after.bytes);
  ASSERT_TRUE(manager->ReadWaveFile(2, "after.wav"));
  EXPECT_EQ(SlotPcm(2), pcm);
}

TEST_F(DecodingTest, PackEntryTimeKeepsTheCacheHonest) {
  const Bytes a = OggTone("tone_a");
  const Bytes b = OggTone("tone_b");
  ASSERT_FALSE(a.empty());
  TremorPcm pa, pb;
  ASSERT_TRUE(TremorDecode(a, pa));
  ASSERT_TRUE(TremorDecode(b, pb));
  // Makes a pack with one entry under the same name but with the given tone and time. Only the low
  // word of the time varies between the two packs.
  auto mount = [&](const Bytes& data, std::uint32_t time, const char* pakName) {
    std::string error;
    EXPECT_TRUE(WritePakFile(pakName, {{"sfx\\hit.ogg", data, w32::FILETIME{time, 0x01D0}}},
                             &error))
        << error;
    auto pak = std::make_unique<PakInterface>();
    EXPECT_TRUE(pak->MountPak(pakName));
    return pak;
  };
  {
    auto pak = mount(a, 1111, "one.pak");
    // Comes after pak in its block, so the pack is withdrawn before it is destroyed and the second
    // one starts alone.
    ScopedPakPublication published(pak.get());
    ASSERT_TRUE(manager->LoadSoundFile(1, "sfx\\hit"));
    EXPECT_EQ(SlotPcm(1), pa.pcm);
    const Bytes cache = ReadFile("cached/sfx/hit.wav");
    ASSERT_GT(cache.size(), 66u);
    // The time stands at 46 + n, and "sfx\hit.ogg" has n = 11 characters, so its low word begins
    // at 57.
    EXPECT_EQ(cache[57] | (cache[58] << 8), 1111);  // the entry's time, low word
  }
  {
    auto pak = mount(b, 2222, "two.pak");
    ScopedPakPublication published(pak.get());
    ASSERT_TRUE(manager->LoadSoundFile(1, "sfx\\hit"));
    // The cache written from the first pack carries 1111 while the entry now says 2222, so the
    // sound is decoded again.
    EXPECT_EQ(SlotPcm(1), pb.pcm);
  }
}

TEST_F(DecodingTest, NamesThatWriteNoCache) {
  const Bytes tone = OggTone("tone_a");
  ASSERT_FALSE(tone.empty());
  WriteFile("ab.ogg", tone);
  WriteFile("abs/x.ogg", tone);
  ASSERT_TRUE(manager->LoadSoundFile(1, "ab"));
  ASSERT_TRUE(manager->LoadSoundFile(2, (folder.Path() / "abs" / "x").string()));
  WriteFile("deep/up.ogg", tone);
  ASSERT_TRUE(manager->LoadSoundFile(3, "deep\\..\\deep\\up"));
  // One check at the end covers the short name, the absolute path and the path with "..": had one
  // of them written a cache, the folder would still be there.
  EXPECT_FALSE(fs::exists("cached"));
}

TEST_F(DecodingTest, UnwritableCacheStillLoadsAndLeavesNoPartialFile) {
  WriteFile("sfx/hit.ogg", OggTone("tone_a"));
  WriteFile("cached", Bytes{1});  // a file where the cache folder should be
  ASSERT_TRUE(manager->LoadSoundFile(1, "sfx\\hit"));
  EXPECT_GT(manager->DecodedSize(1), 0u);
  // Searches the whole folder, since a file left half written would carry the extension .tmp
  // wherever it was begun.
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
    EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
  }
}

TEST_F(DecodingTest, FailedFormatsPassOnAndLeaveNothing) {
  const Bytes tone = OggTone("music");
  ASSERT_FALSE(tone.empty());
  // Half a file starts like a proper Ogg but breaks off. The load must drop what was decoded and
  // pass on to the AU file.
  WriteFile("snd.ogg", Bytes(tone.begin(), tone.begin() + std::ptrdiff_t(tone.size() / 2)));
  WriteFile("snd.au", MakeAu(24, 4, 2, 8000, 1, Bytes{0x00, 0x10, 0xF0, 0x7F}));
  const std::size_t before = plat::testing::LiveSoundBuffers();  // the primary buffer
  ASSERT_TRUE(manager->LoadSoundFile(9, "snd"));
  // The AU samples are signed and the buffer wants unsigned ones, so 0x80 is added to each: 0x00
  // becomes 0x80 and 0xF0 becomes 0x70.
  EXPECT_EQ(SlotPcm(9), (Bytes{0x80, 0x90, 0x70, 0xFF}));
  EXPECT_EQ(plat::testing::LiveSoundBuffers(), before + 1);

  // Nothing readable: false, the slot empty and free, the name remembered.
  WriteFile("bad.wav", Bytes{'R', 'I', 'F', 'F'});
  WriteFile("bad.ogg", Bytes(tone.begin(), tone.begin() + 200));
  WriteFile("bad.au", MakeAu(24, 4, 3, 8000, 1, Bytes(4, 0)));
  EXPECT_FALSE(manager->LoadSoundFile(0, "bad"));
  EXPECT_EQ(manager->SlotBuffer(0), nullptr);
  EXPECT_EQ(manager->DecodedSize(0), 0u);
  // The slot counts as free although it remembers the name. Asking for "bad" again then gives slot
  // 0.
  EXPECT_EQ(manager->FirstFreeSlot(), 0);
  EXPECT_EQ(plat::testing::LiveSoundBuffers(), before + 1);
  EXPECT_EQ(manager->FindOrLoadSound("bad"), 0);
}

// The top bit holds the sign: 0x80 and 0x00 give the same size with opposite signs, and 0xFF and
// 0x7F are both zero.
TEST(MuLaw, ExpansionTable) {
  const struct {
    std::uint8_t in;
    std::int16_t out;
  } cases[] = {{0x80, 31616}, {0x00, -31616}, {0xFF, 0}, {0x7F, 0}, {240, 120}, {144, 15744}};
  for (const auto& c : cases) EXPECT_EQ(ExpandMuLaw(c.in), c.out) << int(c.in);
}

TEST_F(DecodingTest, AuFiles) {
  WriteFile("mu.au", MakeAu(24, 6, 1, 8000, 1, Bytes{0x80, 0x00, 0xFF, 0x7F, 240, 144}));
  ASSERT_TRUE(manager->ReadAuFile(1, "mu.au"));
  // Each byte grows into a 16-bit sample, so 6 bytes of input fill 12 bytes of the slot.
  EXPECT_EQ(SlotPcm(1), Pcm16({31616, -31616, 0, 0, 120, 15744}));
  EXPECT_EQ(SlotFormat(1).wBitsPerSample, 16);

  // The data begins at 32 and not right behind the 24-byte header, so the reader has to follow the
  // offset field.
  WriteFile("lin.au", MakeAu(32, 4, 2, 8000, 2, Bytes{0x00, 0x7F, 0x80, 0xFF}));
  ASSERT_TRUE(manager->ReadAuFile(2, "lin.au"));
  EXPECT_EQ(SlotPcm(2), (Bytes{0x80, 0xFF, 0x00, 0x7F}));
  EXPECT_EQ(SlotFormat(2).nBlockAlign, 2);

  struct Bad {
    const char* what;
    Bytes file;
  };
  // The sizes are all larger than the 64 bytes present, one of them by a single byte, and the
  // offsets lie inside the header or behind the end of the file.
  const Bad bad[] = {
      {"encoding 3", MakeAu(24, 4, 3, 8000, 1, Bytes(4, 0))},
      {"size 0xFFFFFFFF", MakeAu(24, 0xFFFFFFFFu, 1, 8000, 1, Bytes(64, 0))},
      {"size 0x20000000", MakeAu(24, 0x20000000u, 1, 8000, 1, Bytes(64, 0))},
      {"size past the end", MakeAu(24, 65, 2, 8000, 1, Bytes(64, 0))},
      {"offset below 24", MakeAu(16, 4, 2, 8000, 1, Bytes(8, 0))},
      {"offset past the end", MakeAu(4000, 4, 2, 8000, 1, Bytes(8, 0))},
      {"no magic", Bytes{'.', 's', 'n', 'x'}},
  };
  for (const Bad& b : bad) {
    WriteFile("bad.au", b.file);
    EXPECT_FALSE(manager->ReadAuFile(3, "bad.au")) << b.what;
    // Slot 3 was not filled before, so it needs no clearing between rows and any buffer found here
    // comes from the refused file.
    EXPECT_EQ(manager->SlotBuffer(3), nullptr) << b.what;
  }
  WriteFile("only.au", MakeAu(24, 4, 3, 8000, 1, Bytes(4, 0)));
  // The same refused encoding through the general load: with no other source of that name, the
  // whole load fails.
  EXPECT_FALSE(manager->LoadSoundFile(4, "only"));
}

}  // namespace
