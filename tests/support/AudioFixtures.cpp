/*
 * Builds sound files byte by byte in memory, finds the Ogg tones next to the test program, and
 * decodes Ogg data with Tremor as a reference. The ByteWriter methods append to one growing buffer
 * and return the writer, so a header reads as a chain of calls in file order. The Ogg decoder
 * reads from memory through a small cursor and three callbacks that stand in for a file.
 */
#include "tests/support/AudioFixtures.h"

#include <tremor/ivorbiscodec.h>
#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace audio_fixtures {

// Writes exactly four bytes: a shorter tag is padded with spaces, a longer one is cut.
ByteWriter& ByteWriter::Tag(std::string_view t) {
  for (std::size_t i = 0; i < 4; ++i) bytes.push_back(i < t.size() ? std::uint8_t(t[i]) : ' ');
  return *this;
}
ByteWriter& ByteWriter::U8(std::uint8_t v) {
  bytes.push_back(v);
  return *this;
}
ByteWriter& ByteWriter::U16(std::uint16_t v) {
  bytes.push_back(std::uint8_t(v));
  bytes.push_back(std::uint8_t(v >> 8));
  return *this;
}
ByteWriter& ByteWriter::U32(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
  return *this;
}
// Highest byte first: 24 becomes 00 00 00 18 in hexadecimal.
ByteWriter& ByteWriter::U32BE(std::uint32_t v) {
  for (int i = 3; i >= 0; --i) bytes.push_back(std::uint8_t(v >> (8 * i)));
  return *this;
}
ByteWriter& ByteWriter::U64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) bytes.push_back(std::uint8_t(v >> (8 * i)));
  return *this;
}
ByteWriter& ByteWriter::Raw(const Bytes& b) {
  bytes.insert(bytes.end(), b.begin(), b.end());
  return *this;
}
// Writes the text as it is, with its zero bytes and without padding or a terminator; MakeModule
// relies on this for its blank names.
ByteWriter& ByteWriter::Text(std::string_view t) {
  bytes.insert(bytes.end(), t.begin(), t.end());
  return *this;
}

Bytes Pcm16(const std::vector<std::int16_t>& samples) {
  ByteWriter w;
  // The cast keeps the bit pattern of negative samples: -1 becomes FF FF.
  for (std::int16_t s : samples) w.U16(std::uint16_t(s));
  return w.bytes;
}

Bytes MakeAu(std::uint32_t offset, std::uint32_t size, std::uint32_t encoding,
             std::uint32_t rate, std::uint32_t channels, const Bytes& data) {
  ByteWriter w;
  // These six fields take 24 bytes. The values are written as given, not checked against the data;
  // an offset up to 24 adds no padding, and padding stops at 64 bytes however large the offset is.
  w.Text(".snd").U32BE(offset).U32BE(size).U32BE(encoding).U32BE(rate).U32BE(channels);
  while (w.bytes.size() < offset && w.bytes.size() < 64) w.U8(0);
  w.Raw(data);
  return w.bytes;
}

Bytes MakeSilentMp3(int frames) {
  // 144 x 128000 / 44100 = 417 bytes per frame without the padding slot.
  constexpr std::size_t kFrameBytes = 417;
  Bytes out;
  for (int i = 0; i < frames; ++i) {
    const std::size_t at = out.size();
    out.resize(at + kFrameBytes, 0);
    // These eight bits and the top three of the next byte form the frame sync.
    out[at] = 0xFF;
    out[at + 1] = 0xFB;  // MPEG-1, Layer III, no CRC
    out[at + 2] = 0x90;  // 128 kbit/s, 44100 Hz, no padding
    out[at + 3] = 0xC0;  // mono
  }
  return out;
}

// The layout is fixed: 1084 bytes of header, 1024 bytes per pattern, then the 32-byte sample, so
// four orders give 5212 bytes. The order table has 128 entries, so `orders` must lie between 1 and
// 128.
Bytes MakeModule(int orders) {
  ByteWriter w;
  w.Text(std::string(20, '\0'));
  constexpr std::uint16_t kSampleWords = 16;
  for (int s = 0; s < 31; ++s) {
    w.Text(std::string(22, '\0'));
    if (s == 0) {
      w.U8(0).U8(kSampleWords);        // length in words, big-endian
      w.U8(0).U8(64);                  // finetune 0, volume 64
      w.U8(0).U8(0).U8(0).U8(kSampleWords);  // repeat from 0 for the whole sample
    } else {
      // The 30 unused samples have length 0 and the customary repeat length of one word.
      w.U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(1);
    }
  }
  w.U8(std::uint8_t(orders)).U8(127);
  // Players derive the number of patterns from the highest entry in this table, so the unused
  // entries must stay 0.
  for (int i = 0; i < 128; ++i) w.U8(i < orders ? std::uint8_t(i) : 0);
  w.Tag("M.K.");
  // A smaller period is a higher note. The list repeats after eight patterns, so pitches are
  // distinct only up to there.
  static const std::uint16_t kPeriods[] = {428, 339, 285, 214, 170, 143, 113, 107};
  for (int p = 0; p < orders; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int ch = 0; ch < 4; ++ch) {
        if (row == 0 && ch == 0) {
          const std::uint16_t period = kPeriods[p % 8];
          // The period is split over two bytes: 428 is 0x1AC and gives 01 AC. The upper half of
          // the first byte would hold the high bits of the sample number, which are 0 for sample
          // 1.
          w.U8(std::uint8_t(0x00 | (period >> 8))).U8(std::uint8_t(period & 0xFF));
          w.U8(0x10).U8(0x00);  // sample 1, no effect
        } else {
          w.U32(0);
        }
      }
    }
  }
  // Samples are signed bytes: 16 of +64, then 16 of -64, make one square wave.
  for (int i = 0; i < kSampleWords * 2; ++i) w.U8(i < kSampleWords ? 0x40 : 0xC0);
  return w.bytes;
}

// Starts from the running program's own path, so the working directory does not matter. If the
// link can't be read, the path is empty.
std::filesystem::path OggTonePath(std::string_view name) {
  char exe[4096] = {};
  // readlink adds no terminator, so the string below is built from the returned length.
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  return std::filesystem::path(std::string(exe, std::size_t(n))).parent_path() / "fixtures" /
         "ogg" / (std::string(name) + ".ogg");
}

Bytes OggTone(std::string_view name) { return ReadFile(OggTonePath(name)); }

namespace {

// Borrows the bytes, which must outlive it. `pos` never exceeds their size; CursorRead relies on
// that when it subtracts.
struct Cursor {
  const Bytes* bytes;
  std::size_t pos;
};
// Follows fread: it returns whole items, fewer near the end and 0 at the end.
std::size_t CursorRead(void* out, std::size_t size, std::size_t count, void* source) {
  auto* c = static_cast<Cursor*>(source);
  const std::size_t want = size * count;
  const std::size_t n = std::min(want, c->bytes->size() - c->pos);
  std::memcpy(out, c->bytes->data() + c->pos, n);
  c->pos += n;
  return size ? n / size : 0;
}
int CursorSeek(void* source, ogg_int64_t offset, int whence) {
  auto* c = static_cast<Cursor*>(source);
  std::int64_t base = whence == SEEK_CUR ? std::int64_t(c->pos)
                      : whence == SEEK_END ? std::int64_t(c->bytes->size())
                                           : 0;
  const std::int64_t target = base + offset;
  // The position just past the last byte is allowed, because the decoder seeks to the end to learn
  // the length. A refused seek leaves the position unchanged.
  if (target < 0 || target > std::int64_t(c->bytes->size())) return -1;
  c->pos = std::size_t(target);
  return 0;
}
long CursorTell(void* source) { return long(static_cast<Cursor*>(source)->pos); }

}  // namespace

bool TremorDecode(const Bytes& ogg, TremorPcm& out) {
  Cursor cursor{&ogg, 0};
  OggVorbis_File file;
  // The close callback is null, since the cursor lives on the stack and owns nothing.
  const ov_callbacks callbacks{&CursorRead, &CursorSeek, nullptr, &CursorTell};
  // On failure `out` is left untouched.
  if (ov_open_callbacks(&cursor, &file, nullptr, 0, callbacks) < 0) return false;
  vorbis_info* info = ov_info(&file, -1);
  out.channels = info->channels;
  out.rate = info->rate;
  out.pcm.clear();
  char buffer[4096];
  for (;;) {
    int section = 0;
    const long n = ov_read(&file, buffer, sizeof buffer, &section);
    // Zero means the end and a negative value an error. Either ends the loop, and the samples
    // decoded so far stay in `out`.
    if (n <= 0) break;
    out.pcm.insert(out.pcm.end(), buffer, buffer + n);
  }
  // This frees the stream's info as well, so channels and rate had to be copied before.
  ov_clear(&file);
  return true;
}

void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  Wexo::testing::WriteFileBytes(path, bytes);
}

Bytes ReadFile(const std::filesystem::path& path) { return Wexo::testing::ReadFileBytes(path); }

}  // namespace audio_fixtures
