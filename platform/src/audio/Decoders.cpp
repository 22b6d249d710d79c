// Decoders of the music library stand-ins over Tremor, libmpg123 and libxmp. Files are decoded
// from memory; output is always 16-bit signed little-endian.

#include "platform/src/audio/Decoders.h"

#include <tremor/ivorbiscodec.h>
#include <tremor/ivorbisfile.h>
#include <mpg123.h>
#include <xmp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/w32/crt.h"

namespace plat::audio {
namespace {

// Largest decoded sound accepted (the size limit of a sound buffer).
constexpr std::size_t kMaxDecodedBytes = 0x0FFFFFFF;
// A length stated by the file itself is believed up to this many decoded bytes per byte of the
// file (the sound manager's Ogg loader keeps the same bound), so a short file claiming an hour
// is refused before a buffer of that size is made.
constexpr std::uint64_t kMaxDecodedBytesPerFileByte = 8192;
// Largest file read whole.
constexpr long kMaxFileBytes = 0x10000000;

// Puts a little-endian value together byte by byte, so neither alignment nor the host's byte order
// matters. Each byte is widened before the shift, which keeps a top byte of 128 or more out of the
// sign bit of an int.
std::uint32_t U32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}
std::uint16_t U16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A read cursor over bytes held in memory, for the decoders' callbacks.
struct MemoryCursor {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;

  // pos stays at or below size, so the subtraction cannot wrap. The early return also keeps memcpy
  // away from the null pointer an empty vector may give.
  std::size_t Read(void* out, std::size_t bytes) {
    const std::size_t n = std::min(bytes, size - pos);
    if (n == 0) return 0;
    std::memcpy(out, data + pos, n);
    pos += n;
    return n;
  }
  // A failed seek leaves pos as it was. With size 100 and pos 40, SEEK_CUR by -50 gives target -10
  // and is refused; a target equal to size is allowed and the next Read returns 0.
  bool Seek(std::int64_t offset, int whence) {
    std::int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<std::int64_t>(pos);
    else if (whence == SEEK_END) base = static_cast<std::int64_t>(size);
    else if (whence != SEEK_SET) return false;
    // Bounding the offset first keeps the addition below from overflowing.
    if (offset > static_cast<std::int64_t>(size) || offset < -static_cast<std::int64_t>(size)) {
      return false;
    }
    const std::int64_t target = base + offset;
    if (target < 0 || target > static_cast<std::int64_t>(size)) return false;
    pos = static_cast<std::size_t>(target);
    return true;
  }
};

// ---- Ogg Vorbis ----------------------------------------------------------------------------

std::size_t OggRead(void* out, std::size_t size, std::size_t count, void* source) {
  if (size == 0) return 0;
  auto* c = static_cast<MemoryCursor*>(source);
  // The item count is cut to just over what the source holds, so the product cannot overflow: for
  // 100 bytes and size 1, a count of 4096 becomes 101, and Read then cuts that to what is left.
  return c->Read(out, size * std::min(count, c->size / size + 1)) / size;
}
int OggSeek(void* source, ogg_int64_t offset, int whence) {
  return static_cast<MemoryCursor*>(source)->Seek(offset, whence) ? 0 : -1;
}
long OggTell(void* source) { return static_cast<long>(static_cast<MemoryCursor*>(source)->pos); }

// Decodes Ogg Vorbis from bytes it does not own: the vector must outlive the decoder. The library
// keeps the address of the cursor member, so the object must stay in place once Open has run. Open
// must succeed before the other methods are used.
class OggDecoder {
 public:
  explicit OggDecoder(const std::vector<std::uint8_t>& bytes) {
    cursor.data = bytes.data();
    cursor.size = bytes.size();
  }
  ~OggDecoder() {
    if (open) ov_clear(&file);
  }
  bool Open() {
    // There is no close callback, because the bytes belong to the caller.
    const ov_callbacks callbacks{&OggRead, &OggSeek, nullptr, &OggTell};
    if (ov_open_callbacks(&cursor, &file, nullptr, 0, callbacks) < 0) return false;
    // Set before the format checks, so a stream opened but then refused is still cleared by the
    // destructor.
    open = true;
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1) return false;
    channels = static_cast<std::uint16_t>(info->channels);
    rate = static_cast<std::uint32_t>(std::clamp<long>(info->rate, kMinRate, kMaxRate));
    return true;
  }
  // Frames read, 0 at the end or on an error (a change of the channel count is one).
  std::size_t Read(std::int16_t* out, std::size_t frames) {
    // Two bytes per sample: 4096 stereo frames are 16384 bytes.
    const std::size_t bytes = frames * channels * 2;
    std::size_t done = 0;
    while (done < bytes) {
      int section = 0;
      // One call may give far less than was asked for, so the loop goes on until the buffer is
      // full. The request is capped at 1 MiB because the length parameter is an int.
      const long n = ov_read(&file, reinterpret_cast<char*>(out) + done,
                             static_cast<int>(std::min<std::size_t>(bytes - done, 1 << 20)),
                             &section);
      if (n <= 0) break;
      const vorbis_info* info = ov_info(&file, -1);
      // Checked before the bytes are counted, so a block with another channel count is left out of
      // the result.
      if (!info || info->channels != channels) break;
      done += static_cast<std::size_t>(n);
    }
    return done / (std::size_t{channels} * 2);
  }
  // The length the last page states, -1 when there is none.
  std::int64_t TotalFrames() {
    const ogg_int64_t total = ov_pcm_total(&file, -1);
    return total >= 0 ? total : -1;
  }
  bool Rewind() { return ov_pcm_seek(&file, 0) == 0; }
  bool SeekFrame(std::uint64_t frame) {
    return ov_pcm_seek(&file, static_cast<ogg_int64_t>(frame)) == 0;
  }

  // Zero until Open succeeds; Read divides by it.
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;

 private:
  MemoryCursor cursor;
  OggVorbis_File file{};
  bool open = false;
};

// ---- MPEG audio ----------------------------------------------------------------------------

void InitMpg123() {
  // The library is initialised once, however many decoders open at the same time.
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

ssize_t MpgRead(void* source, void* out, size_t bytes) {
  return static_cast<ssize_t>(static_cast<MemoryCursor*>(source)->Read(out, bytes));
}
// Returns the new position, as lseek does, where the Ogg callback returns 0 for success.
off_t MpgSeek(void* source, off_t offset, int whence) {
  auto* c = static_cast<MemoryCursor*>(source);
  if (!c->Seek(offset, whence)) return -1;
  return static_cast<off_t>(c->pos);
}

// Offers the same methods as OggDecoder, so the templates below take either. The same rules hold:
// the bytes outlive the object, and it does not move after Open.
class Mp3Decoder {
 public:
  explicit Mp3Decoder(const std::vector<std::uint8_t>& bytes) {
    cursor.data = bytes.data();
    cursor.size = bytes.size();
  }
  ~Mp3Decoder() {
    if (handle) {
      mpg123_close(handle);
      mpg123_delete(handle);
    }
  }
  bool Open() {
    InitMpg123();
    int error = 0;
    handle = mpg123_new(nullptr, &error);
    if (!handle) return false;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Clears the accepted output formats, then allows 16-bit mono and stereo at each rate the
    // library lists. Without this the library could choose another sample encoding, which Read's
    // frame arithmetic does not cover.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i) {
      mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    // The callbacks must be in place before mpg123_open_handle, which passes them the cursor.
    if (mpg123_replace_reader_handle(handle, &MpgRead, &MpgSeek, nullptr) != MPG123_OK) {
      return false;
    }
    if (mpg123_open_handle(handle, &cursor) != MPG123_OK) return false;
    long r = 0;
    int ch = 0, encoding = 0;
    // Getting the format makes the library look for the first MPEG frame, so data without one
    // fails here.
    if (mpg123_getformat(handle, &r, &ch, &encoding) != MPG123_OK) return false;
    if (ch < 1 || ch > 2 || encoding != MPG123_ENC_SIGNED_16 || r < 1) return false;
    channels = static_cast<std::uint16_t>(ch);
    rate = static_cast<std::uint32_t>(std::clamp<long>(r, kMinRate, kMaxRate));
    return true;
  }
  std::size_t Read(std::int16_t* out, std::size_t frames) {
    const std::size_t bytes = frames * channels * 2;
    std::size_t done = 0;
    while (done < bytes) {
      size_t got = 0;
      const int result = mpg123_read(handle, reinterpret_cast<unsigned char*>(out) + done,
                                     bytes - done, &got);
      // Counted before the result is examined, since the call that reports the end can also
      // deliver bytes.
      done += got;
      // A format notice is not an end: decoding goes on if the channel count is the same, and
      // stops otherwise.
      if (result == MPG123_NEW_FORMAT) {
        long r = 0;
        int ch = 0, encoding = 0;
        mpg123_getformat(handle, &r, &ch, &encoding);
        if (ch != channels) break;
        continue;
      }
      // Stopping on zero bytes keeps a call that succeeds without output from repeating forever.
      if (result != MPG123_OK || got == 0) break;
    }
    return done / (std::size_t{channels} * 2);
  }
  // The offset counts samples per channel, not MPEG frames.
  bool SeekFrame(std::uint64_t frame) {
    return mpg123_seek(handle, static_cast<off_t>(frame), SEEK_SET) >= 0;
  }
  // Not known without scanning the whole file, which the decoding does anyway.
  std::int64_t TotalFrames() { return -1; }

  std::uint16_t channels = 0;
  std::uint32_t rate = 0;

 private:
  MemoryCursor cursor;
  mpg123_handle* handle = nullptr;
};

// Decodes a file into one block of PCM. A decoder that knows its length gets a single buffer of
// that size; otherwise the buffer grows chunk by chunk. `out` is written on success alone, so a
// failure leaves the caller's sound untouched.
template <class Decoder>
bool DecodeWhole(const std::vector<std::uint8_t>& file, DecodedSound& out) {
  Decoder decoder(file);
  if (!decoder.Open()) return false;
  auto data = std::make_shared<PcmData>();
  data->channels = decoder.channels;
  data->bits = 16;
  const std::size_t frameBytes = std::size_t{decoder.channels} * 2;
  if (const std::int64_t total = decoder.TotalFrames(); total >= 0) {
    // One buffer of the stated length; a stream that ends early keeps what it gave.
    const auto frames = static_cast<std::uint64_t>(total);
    // The division comes first so that the product after it cannot overflow. For stereo the first
    // limit is 67108863 frames; by the second, a file of 10000 bytes may state up to 81920000
    // decoded bytes, or 20480000 stereo frames.
    if (frames == 0 || frames > kMaxDecodedBytes / frameBytes ||
        frames * frameBytes > file.size() * kMaxDecodedBytesPerFileByte) {
      return false;
    }
    data->bytes.resize(static_cast<std::size_t>(frames) * frameBytes);
    const std::size_t got = decoder.Read(reinterpret_cast<std::int16_t*>(data->bytes.data()),
                                         static_cast<std::size_t>(frames));
    data->bytes.resize(got * frameBytes);
  } else {
    constexpr std::size_t kChunkFrames = 4096;
    for (;;) {
      const std::size_t used = data->bytes.size();
      // Tested before growing. A sound that reaches the limit is refused, not cut short.
      if (used + kChunkFrames * frameBytes > kMaxDecodedBytes) return false;
      data->bytes.resize(used + kChunkFrames * frameBytes);
      const std::size_t got =
          decoder.Read(reinterpret_cast<std::int16_t*>(data->bytes.data() + used), kChunkFrames);
      data->bytes.resize(used + got * frameBytes);
      // A short chunk marks the end: 10000 frames arrive as 4096, 4096 and 1808.
      if (got < kChunkFrames) break;
    }
  }
  if (data->bytes.empty()) return false;
  // Growing by chunks can leave spare capacity, which would otherwise be held as long as the sound
  // is.
  data->bytes.shrink_to_fit();
  out.data = std::move(data);
  out.rate = decoder.rate;
  return true;
}

// ---- streams -------------------------------------------------------------------------------

class PcmStream final : public MusicStream {
 public:
  explicit PcmStream(DecodedSound s) : sound(std::move(s)) {}
  std::uint16_t Channels() const override { return sound.data->channels; }
  std::uint32_t Rate() const override { return sound.rate; }
  std::size_t Fill(std::int16_t* out, std::size_t frames) override {
    const PcmData& d = *sound.data;
    const std::size_t total = d.Frames();
    // The wrap happens at the start of a call, so one Fill does not cross the loop point. With
    // 1000 frames, position 900 and 512 wanted, this call gives 100 and the next, when looping,
    // starts again from frame 0.
    if (position >= total) {
      if (!loop || total == 0) return 0;
      position = 0;
    }
    const std::size_t n = std::min(frames, total - position);
    const std::size_t samples = n * d.channels;
    const std::uint8_t* src = d.bytes.data() + position * d.FrameBytes();
    for (std::size_t i = 0; i < samples; ++i) {
      // 8-bit samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
      // becomes 32512.
      out[i] = d.bits == 8 ? static_cast<std::int16_t>((src[i] - 128) * 256)
                           : static_cast<std::int16_t>(U16(src + 2 * i));
    }
    position += n;
    return n;
  }
  bool SeekFrame(std::uint64_t frame) override {
    // A position right at the end is accepted; the next Fill then ends or wraps.
    if (frame > sound.data->Frames()) return false;
    position = static_cast<std::size_t>(frame);
    return true;
  }

 private:
  DecodedSound sound;
  std::size_t position = 0;
};

// Keeps the compressed file in memory and decodes it as Fill asks. Open must succeed before the
// stream is used.
template <class Decoder>
class DecodingStream final : public MusicStream {
 public:
  explicit DecodingStream(std::vector<std::uint8_t> f) : file(std::move(f)), decoder(file) {}
  bool Open() { return decoder.Open(); }
  std::uint16_t Channels() const override { return decoder.channels; }
  std::uint32_t Rate() const override { return decoder.rate; }
  std::size_t Fill(std::int16_t* out, std::size_t frames) override {
    if (failed) return 0;
    std::size_t got = decoder.Read(out, frames);
    if (got == 0 && loop) {
      // A stream that gives nothing right after a rewind is broken, not looping.
      if (!decoder.SeekFrame(0)) {
        failed = true;
        return 0;
      }
      got = decoder.Read(out, frames);
    }
    // Also reached at the plain end of a stream that does not loop. Later calls then return 0
    // without asking the decoder, until SeekFrame clears the flag.
    if (got == 0) failed = true;
    return got;
  }
  bool SeekFrame(std::uint64_t frame) override {
    failed = false;
    return decoder.SeekFrame(frame);
  }

 private:
  // Must stay declared before decoder: members are built in this order, and the decoder takes
  // pointers into this vector.
  std::vector<std::uint8_t> file;
  Decoder decoder;
  bool failed = false;
};

// Plays tracker modules through libxmp, in stereo at the fixed output rate. The flags record how
// far set-up came, so the destructor can undo just those stages, in reverse order: player, module,
// context.
class ModuleStream final : public MusicStream {
 public:
  ModuleStream() : context(xmp_create_context()) {}
  ~ModuleStream() override {
    if (!context) return;
    if (playing) xmp_end_player(context);
    if (loaded) xmp_release_module(context);
    xmp_free_context(context);
  }
  bool Open(const std::vector<std::uint8_t>& file) {
    if (!context || file.empty()) return false;
    if (xmp_load_module_from_memory(context, file.data(), static_cast<long>(file.size())) != 0) {
      return false;
    }
    // Set before the player starts, so the module is released even if Restart fails.
    loaded = true;
    return Restart(0);
  }
  std::uint16_t Channels() const override { return 2; }
  std::uint32_t Rate() const override { return kOutputRate; }
  std::size_t Fill(std::int16_t* out, std::size_t frames) override {
    if (!playing || ended) return 0;
    // Four bytes per frame: two channels of 16 bits. The last argument is the loop count at which
    // to stop, and 0 turns that check off. The library fills a partly used last buffer with
    // silence, so the end shows up on the following call.
    const int result =
        xmp_play_buffer(context, out, static_cast<int>(frames * 4), loop ? 0 : 1);
    if (result != 0) {
      ended = true;
      return 0;
    }
    return frames;
  }
  // The start is the one frame position supported; other places are reached by order, through
  // SeekOrder.
  bool SeekFrame(std::uint64_t frame) override { return frame == 0 && Restart(0); }
  bool SeekOrder(int order) override { return Restart(order); }
  int CurrentOrder() {
    xmp_frame_info info{};
    xmp_get_frame_info(context, &info);
    return info.pos;
  }

 private:
  // Ends a running player, starts a new one and then jumps to the order. Order 0 or below needs no
  // jump, as a new player begins at the start. If the jump is refused the result is false, but the
  // player stays active.
  bool Restart(int order) {
    if (playing) xmp_end_player(context);
    playing = xmp_start_player(context, static_cast<int>(kOutputRate), 0) == 0;
    ended = false;
    if (!playing) return false;
    if (order > 0 && xmp_set_position(context, order) < 0) return false;
    return true;
  }

  xmp_context context;
  bool loaded = false;
  bool playing = false;
  bool ended = false;
};

}  // namespace

// Leaves `out` empty on failure. An empty file succeeds with an empty vector, so callers must
// handle size 0.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>& out) {
  out.clear();
  if (!path) return false;
  std::FILE* f = plat::fopen(path, "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  ok = ok && size >= 0 && size <= kMaxFileBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<std::size_t>(size));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  if (!ok) out.clear();
  return ok;
}

// Walks the RIFF chunks and accepts uncompressed PCM with one or two channels of 8 or 16 bits.
// Unknown chunks are skipped, and the first data chunk ends the search.
bool DecodeWave(const std::vector<std::uint8_t>& file, DecodedSound& out) {
  const std::size_t size = file.size();
  const std::uint8_t* p = file.data();
  if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
    return false;
  }
  std::uint16_t channels = 0, bits = 0;
  std::uint32_t rate = 0;
  std::size_t pos = 12;
  // pos does not exceed size here, so the subtraction cannot wrap; the test at the end of the loop
  // keeps that true.
  while (size - pos >= 8) {
    const std::uint32_t length = U32(p + pos + 4);
    const std::size_t body = pos + 8;
    // Compared with what remains instead of added to pos, so a huge length cannot overflow.
    if (length > size - body) return false;
    if (std::memcmp(p + pos, "fmt ", 4) == 0) {
      if (length < 16 || U16(p + body) != 1) return false;
      channels = U16(p + body + 2);
      rate = U32(p + body + 4);
      bits = U16(p + body + 14);
      if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate < kMinRate ||
          rate > kMaxRate) {
        return false;
      }
    } else if (std::memcmp(p + pos, "data", 4) == 0) {
      // Without an earlier format chunk the samples cannot be interpreted.
      if (channels == 0) return false;
      auto data = std::make_shared<PcmData>();
      data->channels = channels;
      data->bits = bits;
      // Drops an incomplete last frame: 1003 bytes of 16-bit stereo keep 1000.
      const std::size_t usable = length - length % data->FrameBytes();
      if (usable == 0) return false;
      data->bytes.assign(p + body, p + body + usable);
      out.data = std::move(data);
      out.rate = rate;
      return true;
    }
    // Chunks are padded to an even length: one at 12 with length 5 has its body at 20, and the
    // next begins at 26.
    pos = body + length + (length & 1u);
    if (pos > size) return false;
  }
  return false;
}

bool DecodeOgg(const std::vector<std::uint8_t>& file, DecodedSound& out) {
  return DecodeWhole<OggDecoder>(file, out);
}

bool DecodeMp3(const std::vector<std::uint8_t>& file, DecodedSound& out) {
  return DecodeWhole<Mp3Decoder>(file, out);
}

// Chooses by the first four bytes, and anything unrecognised goes to the MP3 decoder. There is no
// second try: a RIFF file that DecodeWave refuses is not offered to the others.
bool DecodeSound(const std::vector<std::uint8_t>& file, DecodedSound& out) {
  if (file.size() >= 4 && std::memcmp(file.data(), "RIFF", 4) == 0) return DecodeWave(file, out);
  if (file.size() >= 4 && std::memcmp(file.data(), "OggS", 4) == 0) return DecodeOgg(file, out);
  return DecodeMp3(file, out);
}

// Trusts the caller's kind instead of looking at the bytes. A wave is decoded whole at once, while
// Ogg and MP3 streams take over the file and decode as they play. Null means the file could not be
// opened as that kind.
std::unique_ptr<MusicStream> OpenSoundStream(std::vector<std::uint8_t> file, SoundKind kind) {
  switch (kind) {
    case SoundKind::Wave: {
      DecodedSound sound;
      if (!DecodeWave(file, sound)) return nullptr;
      return std::make_unique<PcmStream>(std::move(sound));
    }
    case SoundKind::Ogg: {
      auto s = std::make_unique<DecodingStream<OggDecoder>>(std::move(file));
      if (!s->Open()) return nullptr;
      return s;
    }
    case SoundKind::Mp3: {
      auto s = std::make_unique<DecodingStream<Mp3Decoder>>(std::move(file));
      if (!s->Open()) return nullptr;
      return s;
    }
  }
  return nullptr;
}

std::unique_ptr<MusicStream> OpenModuleStream(const std::vector<std::uint8_t>& file) {
  auto s = std::make_unique<ModuleStream>();
  if (!s->Open(file)) return nullptr;
  return s;
}

// Gives -1 for a stream that is not a module, so callers need not know which kind they hold.
int ModuleOrderOf(MusicStream& stream) {
  auto* m = dynamic_cast<ModuleStream*>(&stream);
  return m ? m->CurrentOrder() : -1;
}

}  // namespace plat::audio
