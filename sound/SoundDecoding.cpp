// Filling a sound slot from a file: the cached wave file first, then WAV, MP3 (with the FMOD
// setting), Ogg Vorbis and Sun AU sources, read through the pack file functions. Decoded MP3,
// Ogg and AU sounds are cached as scrambled wave files under the data folder, each naming its
// source and that source's time so a changed source is decoded again.

#include "sound/SoundDecoding.h"

#include <tremor/ivorbiscodec.h>
#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/AtomicFile.h"
#include "base/FileUtils.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "formats/PakFile.h"
#include "base/PathUtils.h"
#include "sound/DSoundManager.h"
#include "sound/FmodInstance.h"

namespace Wexo {

using namespace w32;

namespace {

// Vorbis packets decode to at most 4096 frames each and cost at least two bytes of the file
// (lacing and data): no honest file yields more PCM bytes than this many per file byte.
constexpr std::uint64_t kMaxOggBytesPerFileByte = 8192;

// Owns one pack file handle and closes it on destruction, which lets the loaders return early at
// any point. Copying is deleted because two owners would close the same handle twice. The readers
// return false on a short read, so calls can be chained with ||.
class PakFile {
 public:
  explicit PakFile(const std::string& path) : handle(PakFileOpen(path.c_str(), "rb")) {}
  ~PakFile() { Close(); }
  PakFile(const PakFile&) = delete;
  PakFile& operator=(const PakFile&) = delete;

  explicit operator bool() const { return handle != nullptr; }
  void Close() {
    if (handle) PakFileClose(handle);
    // Cleared so that the destructor does not close the handle again after an explicit Close.
    handle = nullptr;
  }
  // Gives the handle away without closing it, for a new owner that will close it.
  PakFileHandle* Release() {
    PakFileHandle* h = handle;
    handle = nullptr;
    return h;
  }
  // The item size is 1, so the result counts bytes and anything short of n is a failure.
  bool ReadBytes(void* out, int n) { return PakFileRead(out, 1, n, handle) == n; }
  bool Tag(const char* expected) {
    char tag[4];
    return ReadBytes(tag, 4) && std::memcmp(tag, expected, 4) == 0;
  }
  bool U16(std::uint16_t& v) {
    std::uint8_t b[2];
    if (!ReadBytes(b, 2)) return false;
    // Built from single bytes, so the result does not depend on the machine's byte order: 0x22
    // 0x56 gives 0x5622, which is 22050.
    v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    return true;
  }
  bool U32(std::uint32_t& v) {
    std::uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    // Each byte is widened to unsigned before the shift, since a top byte of 128 or more shifted
    // by 24 would overflow an int.
    v = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
        (std::uint32_t{b[3]} << 24);
    return true;
  }
  // The big-endian twin of U32, for AU headers: 00 00 56 22 gives 22050.
  bool U32BE(std::uint32_t& v) {
    std::uint8_t b[4];
    if (!ReadBytes(b, 4)) return false;
    v = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
        std::uint32_t{b[3]};
    return true;
  }
  // The file's length, the position left at the start; -1 when it cannot be told.
  long Length() {
    if (PakFileSeek(handle, 0, SEEK_END) != 0) return -1;
    const long length = PakFileTell(handle);
    if (PakFileSeek(handle, 0, SEEK_SET) != 0) return -1;
    return length;
  }

  PakFileHandle* handle;
};

// Locks a whole slot buffer (the first part only, as the buffer is static).
struct SlotLock {
  SlotLock(IDirectSoundBuffer* b, DWORD bytes) : buffer(b) {
    ok = b && b->Lock(0, bytes, &data, &length, nullptr, nullptr, 0) == DS_OK;
  }
  // Succeeds at most once. ok is cleared first, so a second call, including the destructor's,
  // returns without touching the buffer; this lets callers unlock, check the result and then
  // release the buffer.
  bool Unlock() {
    if (!ok) return false;
    ok = false;
    return buffer->Unlock(data, length, nullptr, 0) == DS_OK;
  }
  ~SlotLock() { Unlock(); }
  IDirectSoundBuffer* buffer;
  void* data = nullptr;
  DWORD length = 0;
  bool ok = false;
};

// Tremor's callbacks over the pack file functions.
std::size_t OggRead(void* out, std::size_t size, std::size_t count, void* file) {
  if (!file || size == 0) return 0;
  // Keeps size * count within an int, as the pack functions take ints.
  const std::size_t capped = std::min<std::size_t>(count, 0x7FFFFFFF / size);
  const int n = PakFileRead(out, static_cast<int>(size), static_cast<int>(capped),
                            static_cast<PakFileHandle*>(file));
  // A negative result becomes 0, because as an unsigned count it would look like a huge read.
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}
int OggClose(void* file) { return PakFileClose(static_cast<PakFileHandle*>(file)); }
long OggTell(void* file) { return PakFileTell(static_cast<PakFileHandle*>(file)); }
int OggSeek(void* file, ogg_int64_t offset, int origin) {
  return OggSeekCallback(file, offset, origin);
}

// Compares whole path parts, split at either slash: "a\..\b" is caught, while "a..b" is an
// ordinary name.
bool NameHasParentStep(const std::string& name) {
  std::size_t start = 0;
  // The limit includes name.size(), where a name ending in a slash has one last empty part.
  while (start <= name.size()) {
    std::size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    if (name.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

// Looks for a plain file first and the pack second. When no time is found the result is false and
// the time is zero, which callers that ignore the result depend on.
bool GetSourceFileTime(const std::string& path, FILETIME* time) {
  *time = FILETIME{0, 0};
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    const BOOL ok = GetFileTime(file, nullptr, nullptr, time);
    CloseHandle(file);
    if (!ok) *time = FILETIME{0, 0};
    return ok != 0;
  }
  // A source only in the pack has the entry's own time, so a pack update renews the cache.
  PakFileHandle* handle = PakFileOpen(path.c_str(), "rb");
  if (!handle) return false;
  const bool inPack = handle->entry != nullptr;
  if (inPack) *time = handle->entry->fileTime;
  PakFileClose(handle);
  return inPack;
}

// Writes the low width bytes of value, lowest first: 36 with width 4 gives 24 00 00 00 in hex.
void PutLittleEndian(std::uint8_t* at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Ends right after the format chunk, so a caller can add chunks of its own before the data chunk's
// header, as WriteCacheWave does.
std::array<std::uint8_t, 36> PcmWaveHeader(std::uint32_t channels, std::uint32_t rate,
                                           std::uint32_t bits, std::uint32_t dataBytes) {
  const std::uint32_t align = channels * bits / 8;
  std::array<std::uint8_t, 36> h{};
  std::memcpy(&h[0], "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 36 header bytes, 8 for the data chunk's header
  // and the data make dataBytes + 44, less 8 is dataBytes + 36.
  PutLittleEndian(&h[4], dataBytes + 36, 4);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  PutLittleEndian(&h[16], 16, 4);
  PutLittleEndian(&h[20], 1, 2);  // PCM
  PutLittleEndian(&h[22], channels, 2);
  PutLittleEndian(&h[24], rate, 4);
  // Bytes per second: 16-bit stereo at 22050 has an align of 4 and gives 88200.
  PutLittleEndian(&h[28], align * rate, 4);
  PutLittleEndian(&h[32], align, 2);
  PutLittleEndian(&h[34], bits, 2);
  return h;
}

// Expands one mu-law byte to 16-bit PCM. The top bit gives the sign, and setting it folds both
// halves onto 128 to 255, where each run of 16 codes has twice the step of the run above it. Code
// 255 gives 0; code 128 gives (40672 - 32768) * 4 = 31616 and code 0 gives -31616, so the result
// fits 16 bits.
std::int16_t ExpandMuLaw(std::uint8_t b) {
  const int sign = b >= 128 ? 1 : -1;
  const int v = b | 128;
  int m = 0;
  if (v >= 240) m = (255 - v) * 2;
  else if (v >= 224) m = (247 - v) * 4;
  else if (v >= 208) m = (235 - v) * 8;
  else if (v >= 192) m = (221 - v) * 16;
  else if (v >= 176) m = (206 - v) * 32;
  else if (v >= 160) m = 12192 - v * 64;
  else if (v >= 144) m = 22368 - v * 128;
  else m = 40672 - v * 256;
  return static_cast<std::int16_t>(m * sign * 4);
}

int OggSeekCallback(void* file, std::int64_t offset, int origin) {
  if (!file) return -1;
  // The pack functions take a 32-bit offset.
  return PakFileSeek(static_cast<PakFileHandle*>(file),
                     static_cast<long>(static_cast<std::int32_t>(offset)), origin);
}

int OggOpenCallbacks(PakFileHandle* file, void* decoderState) {
  // The order is fixed by ov_callbacks: read, seek, close, tell.
  const ov_callbacks callbacks{&OggRead, &OggSeek, &OggClose, &OggTell};
  return ov_open_callbacks(file, static_cast<OggVorbis_File*>(decoderState), nullptr, 0,
                           callbacks);
}

// ---- the slot loaders ----------------------------------------------------------------------

bool DSoundManager::MakeSlotBuffer(int id, unsigned channels, std::uint32_t rate, unsigned bits,
                                   std::uint64_t bytes) {
  // A slot holds one buffer: a decoder that follows a failed one must not leak its buffer.
  DropSlot(id);
  // DirectSound refuses sizes outside these limits. Testing the 64-bit size here also makes the
  // later cast to DWORD lossless.
  if (!directSound || bytes < DSBSIZE_MIN || bytes > DSBSIZE_MAX) return false;
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<WORD>(channels);
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = static_cast<WORD>(bits);
  format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  format.nAvgBytesPerSec = format.nBlockAlign * rate;
  DSBUFFERDESC desc{DSBUFFERDESC1_SIZE,
                    DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY |
                        DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS,
                    static_cast<DWORD>(bytes), 0, &format};
  if (directSound->CreateSoundBuffer(&desc, &buffers[id], nullptr) != DS_OK) {
    buffers[id] = nullptr;
    return false;
  }
  // WriteCacheWave takes the size of the sound from here, so it must match the buffer.
  decodedSizes[id] = static_cast<std::uint32_t>(bytes);
  return true;
}

// Can be called on an empty slot, so failure paths need not know whether a buffer was made.
void DSoundManager::DropSlot(int id) {
  if (buffers[id]) buffers[id]->Release();
  buffers[id] = nullptr;
  decodedSizes[id] = 0;
}

// Fills the slot from the first source that works: cache, WAV, MP3, Ogg, AU. A WAV source is not
// copied to the cache. The result of WriteCacheWave is ignored because the slot is already filled
// and a missing cache just means decoding again next time.
bool DSoundManager::LoadSoundFile(int id, const std::string& fileName) {
  if (!ValidId(id)) return false;
  FreeSound(id);
  // Without a sound device loading counts as success, with the slot left empty.
  if (!directSound) return true;
  sourceNames[id] = fileName;
  std::string cachePath;
  // The length test comes first so that the characters at 0 and 1 exist. Rooted names and names
  // with a drive, like "C:\a", leave cachePath empty, which makes WriteCacheWave return at once.
  const bool relative = fileName.size() > 2 && fileName[0] != '\\' && fileName[0] != '/' &&
                        fileName[1] != ':';
  // A name that climbs out of its folder would put its cache outside the cache folder.
  if (relative && !NameHasParentStep(fileName)) {
    cachePath = GetDataFolder() + "cached\\" + fileName + ".wav";
    // This fails for a cache whose source has a new time, and the source is then decoded and
    // cached again below.
    if (ReadWaveFile(id, cachePath)) return true;
    MakeDirectories(PathDirectory(cachePath));
  }
  if (ReadWaveFile(id, fileName + ".wav")) return true;
  if (useFmod && DecodeMp3File(id, fileName + ".mp3")) {
    WriteCacheWave(cachePath, id, fileName + ".mp3");
    return true;
  }
  if (DecodeOggFile(id, fileName + ".ogg")) {
    WriteCacheWave(cachePath, id, fileName + ".ogg");
    return true;
  }
  if (ReadAuFile(id, fileName + ".au")) {
    WriteCacheWave(cachePath, id, fileName + ".au");
    return true;
  }
  DropSlot(id);
  return false;
}

// Walks the chunks up to the data chunk, reading ordinary PCM waves and the cache files of
// WriteCacheWave alike. The "dep " and "xor " chunks take effect only if they come before the
// data.
bool DSoundManager::ReadWaveFile(int id, const std::string& path) {
  if (!ValidId(id)) return false;
  PakFile file(path);
  if (!file) return false;
  const long length = file.Length();
  std::uint32_t ignored = 0;
  if (length < 0 || !file.Tag("RIFF") || !file.U32(ignored) || !file.Tag("WAVE")) return false;
  // These values stand if no format chunk precedes the data: 16-bit mono at 22050.
  std::uint16_t channels = 1, bits = 16;
  std::uint32_t rate = 22050;
  // XOR with 0 changes nothing, so a wave without an "xor " chunk is read as it is.
  std::uint8_t scramble = 0;
  if (PakFileAtEnd(file.handle)) return false;
  for (;;) {
    char chunk[4] = {};
    std::uint32_t size = 0;
    file.ReadBytes(chunk, 4);
    if (!file.U32(size)) return false;
    const long p = PakFileTell(file.handle);
    if (p < 0) return false;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      std::uint16_t tag = 0, align = 0;
      std::uint32_t perSecond = 0;
      // Format tag 1 is plain PCM; compressed waves are refused.
      if (!file.U16(tag) || !file.U16(channels) || !file.U32(rate) || !file.U32(perSecond) ||
          !file.U16(align) || !file.U16(bits) || tag != 1) {
        return false;
      }
    } else if (std::memcmp(chunk, "dep ", 4) == 0) {
      std::uint16_t n = 0;
      if (!file.U16(n)) return false;
      n = std::min<std::uint16_t>(n, 255);
      std::string source(n, '\0');
      std::uint32_t low = 0, high = 0;
      if (!file.ReadBytes(source.data(), n) || !file.U32(low) || !file.U32(high)) return false;
      FILETIME now{};
      // The result can be ignored: a source that is gone gives time zero, which differs from a
      // nonzero stored time and so rejects the cache.
      GetSourceFileTime(source, &now);
      if (now.dwLowDateTime != low || now.dwHighDateTime != high) return false;
    } else if (std::memcmp(chunk, "xor ", 4) == 0) {
      if (!file.ReadBytes(&scramble, 1)) return false;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // The data must be in the file before any buffer is made for it.
      if (std::uint64_t(p) + size > std::uint64_t(length)) return false;
      if (!MakeSlotBuffer(id, channels, rate, bits, size)) return false;
      SlotLock lock(buffers[id], size);
      if (!lock.ok) {
        DropSlot(id);
        return false;
      }
      const int read = PakFileRead(lock.data, 1, static_cast<int>(lock.length), file.handle);
      file.Close();
      auto* bytes = static_cast<std::uint8_t*>(lock.data);
      for (DWORD i = 0; i < lock.length; ++i) bytes[i] ^= scramble;
      // Unlock has to come first in this test. It clears the lock's ok, so after DropSlot releases
      // the buffer the lock's destructor leaves it alone.
      if (!lock.Unlock() || read != static_cast<int>(size)) {
        DropSlot(id);
        return false;
      }
      return true;
    }
    // No pad byte after chunks of odd size. A size reaching past the end fails rather than
    // seeking anywhere else.
    const std::uint64_t next = std::uint64_t(p) + size;
    if (next >= std::uint64_t(length)) return false;
    // Counts from the start of the chunk's body, however much of it was read: after an 18-byte
    // format chunk, of which 16 bytes are read above, the next header is still found.
    if (PakFileSeek(file.handle, static_cast<long>(next), SEEK_SET) != 0) return false;
    if (PakFileAtEnd(file.handle)) return false;
  }
}

// Uses the shared FMOD instance without taking a reference, so it works only while another user
// holds one. FMOD decodes the file into a sample of its own, whose bytes are copied to the slot's
// buffer before the sample is freed.
bool DSoundManager::DecodeMp3File(int id, const std::string& path) {
  if (!ValidId(id) || !useFmod || !FmodInstance()) return false;
  FMOD_INSTANCE* f = FmodInstance();
  fmodlib::FSOUND_SAMPLE* sample = f->FSOUND_Sample_Load(-1, path.c_str(), 0, 0);
  if (!sample) return false;
  const unsigned mode = f->FSOUND_Sample_GetMode(sample);
  const unsigned channels = (mode & fmodlib::FSOUND_MONO) ? 1 : 2;
  const unsigned bits = (mode & fmodlib::FSOUND_8BITS) ? 8 : 16;
  int frequency = 0;
  f->FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
  const std::uint64_t bytes =
      std::uint64_t{f->FSOUND_Sample_GetLength(sample)} * (channels * bits / 8);
  // The frequency is tested before it is cast to unsigned, where a negative one would pass as a
  // very high rate.
  if (frequency <= 0 || !MakeSlotBuffer(id, channels, static_cast<std::uint32_t>(frequency), bits,
                                        bytes)) {
    f->FSOUND_Sample_Free(sample);
    return false;
  }
  SlotLock lock(buffers[id], static_cast<DWORD>(bytes));
  if (lock.ok) {
    void *p1 = nullptr, *p2 = nullptr;
    unsigned l1 = 0, l2 = 0;
    if (f->FSOUND_Sample_Lock(sample, 0, static_cast<int>(bytes), &p1, &p2, &l1, &l2)) {
      // The two locks may return different lengths; the smaller one keeps the copy inside both.
      std::memcpy(lock.data, p1, std::min<std::size_t>(l1, lock.length));
      f->FSOUND_Sample_Unlock(sample, p1, p2, l1, l2);
    }
  }
  lock.Unlock();
  f->FSOUND_Sample_Free(sample);
  return true;
}

// Decodes the whole file straight into the slot's locked buffer, sized beforehand from the
// stream's total frame count. The slot is kept only if the decoder fills that buffer exactly to
// the end.
bool DSoundManager::DecodeOggFile(int id, const std::string& path) {
  if (!ValidId(id)) return false;
  PakFile file(path);
  if (!file) return false;
  const long length = file.Length();
  if (length <= 0) return false;
  OggVorbis_File ogg{};
  // When opening fails Tremor has not taken over the handle, so the PakFile still closes it.
  if (OggOpenCallbacks(file.handle, &ogg) < 0) return false;
  // From here Tremor owns the handle and closes it in ov_clear.
  file.Release();
  const vorbis_info* info = ov_info(&ogg, -1);
  const ogg_int64_t total = ov_pcm_total(&ogg, -1);
  bool ok = info && (info->channels == 1 || info->channels == 2) && info->rate > 0 && total > 0;
  std::uint64_t bytes = 0;
  if (ok) {
    // Tremor delivers 16-bit samples, hence the 2: 44100 stereo frames take 44100 * 2 * 2 = 176400
    // bytes.
    bytes = std::uint64_t(total) * std::uint64_t(info->channels) * 2;
    // The frame count comes from the file itself, so it is held against the file's length before
    // memory is reserved: a file of 1000 bytes may claim at most 8,192,000 bytes of PCM.
    ok = bytes <= DSBSIZE_MAX && bytes <= std::uint64_t(length) * kMaxOggBytesPerFileByte &&
         MakeSlotBuffer(id, static_cast<unsigned>(info->channels),
                        static_cast<std::uint32_t>(info->rate), 16, bytes);
  }
  if (!ok) {
    ov_clear(&ogg);
    return false;
  }
  SlotLock lock(buffers[id], static_cast<DWORD>(bytes));
  if (!lock.ok) {
    ov_clear(&ogg);
    DropSlot(id);
    return false;
  }
  auto* write = static_cast<char*>(lock.data);
  std::uint64_t left = lock.length;
  // One ov_read call returns only part of what is asked for, so the loop goes on until the buffer
  // is full.
  while (left > 0) {
    int section = 0;
    const long n = ov_read(&ogg, write, static_cast<int>(std::min<std::uint64_t>(left, 1u << 30)),
                           &section);
    // 0 is the end of the stream and a negative value an error; both leave left above 0, and the
    // test after the loop then drops the slot.
    if (n <= 0) break;
    write += n;
    left -= static_cast<std::uint64_t>(n);
  }
  const bool unlocked = lock.Unlock();
  ov_clear(&ogg);
  if (!unlocked || left != 0) {
    DropSlot(id);
    return false;
  }
  return true;
}

// Reads mono or stereo AU files in two encodings: 1, mu-law, widened to 16 bits, and 2, linear
// 8-bit.
bool DSoundManager::ReadAuFile(int id, const std::string& path) {
  if (!ValidId(id)) return false;
  PakFile file(path);
  if (!file) return false;
  const long length = file.Length();
  std::uint32_t offset = 0, size = 0, encoding = 0, rate = 0, channels = 0;
  if (length < 0 || !file.Tag(".snd") || !file.U32BE(offset) || !file.U32BE(size) ||
      !file.U32BE(encoding) || !file.U32BE(rate) || !file.U32BE(channels)) {
    return false;
  }
  // The header fields are checked against the file before anything is made from them.
  if (offset < 24 || offset > std::uint64_t(length) || size > std::uint64_t(length) - offset) {
    return false;
  }
  if (PakFileSeek(file.handle, static_cast<long>(offset), SEEK_SET) != 0) return false;
  unsigned bits = 0;
  if (encoding == 1) bits = 16;
  else if (encoding == 2) bits = 8;
  else return false;
  if (channels < 1 || channels > 2) return false;
  // The size of the PCM, not of the file's data: 8000 mu-law bytes become 16 * 8000 / 8 = 16000.
  const std::uint64_t bytes = std::uint64_t(bits) * size / 8;
  if (!MakeSlotBuffer(id, channels, rate, bits, bytes)) return false;
  SlotLock lock(buffers[id], static_cast<DWORD>(bytes));
  if (!lock.ok) {
    DropSlot(id);
    return false;
  }
  // Read into a separate block because mu-law output is twice as long as its input.
  std::vector<std::uint8_t> data(size);
  const int read = PakFileRead(data.data(), 1, static_cast<int>(size), file.handle);
  file.Close();
  auto* out = static_cast<std::uint8_t*>(lock.data);
  if (encoding == 2) {
    // 8-bit PCM buffers are unsigned; AU's linear bytes are signed.
    for (std::uint32_t i = 0; i < size; ++i) out[i] = data[i] ^ 0x80;
  } else {
    for (std::uint32_t i = 0; i < size; ++i) {
      const auto s = static_cast<std::uint16_t>(ExpandMuLaw(data[i]));
      // The low byte goes first, as 16-bit PCM buffers expect.
      out[2 * i] = static_cast<std::uint8_t>(s & 0xFF);
      out[2 * i + 1] = static_cast<std::uint8_t>(s >> 8);
    }
  }
  if (!lock.Unlock() || read != static_cast<int>(size)) {
    DropSlot(id);
    return false;
  }
  return true;
}

// Saves a filled slot as a wave file that ReadWaveFile accepts while the source keeps its time.
// Returns false without writing if there is no cache path or the slot is empty.
bool DSoundManager::WriteCacheWave(const std::string& cachePath, int id,
                                   const std::string& sourcePath) {
  if (cachePath.empty() || !ValidId(id) || !buffers[id]) return false;
  const std::uint32_t size = decodedSizes[id];
  SlotLock lock(buffers[id], size);
  if (!lock.ok) return false;
  WAVEFORMATEX format{};
  buffers[id]->GetFormat(&format, 18, nullptr);
  FILETIME time{};
  GetSourceFileTime(sourcePath, &time);
  const std::size_t n = std::min<std::size_t>(sourcePath.size(), 0xFFFF);

  // The plain wave header, then the source's name and time, the scrambling byte and the data
  // chunk's header: 71 bytes and the name.
  std::vector<std::uint8_t> header(71 + n);
  const auto wave = PcmWaveHeader(format.nChannels, format.nSamplesPerSec,
                                  format.wBitsPerSample, size);
  std::copy(wave.begin(), wave.end(), header.begin());
  std::uint8_t* chunks = header.data() + wave.size();
  std::memcpy(chunks, "dep ", 4);
  // The chunk's body is the 2-byte name length, the name and the 8-byte time, so n + 10.
  PutLittleEndian(chunks + 4, static_cast<std::uint32_t>(n + 10), 4);
  PutLittleEndian(chunks + 8, static_cast<std::uint32_t>(n), 2);
  std::memcpy(chunks + 10, sourcePath.data(), n);
  // Moves past the name, so the offsets below count from the time field whatever the name's
  // length.
  chunks += 10 + n;
  PutLittleEndian(chunks, time.dwLowDateTime, 4);
  PutLittleEndian(chunks + 4, time.dwHighDateTime, 4);
  std::memcpy(chunks + 8, "xor ", 4);
  PutLittleEndian(chunks + 12, 1, 4);
  chunks[16] = kCacheScrambleByte;
  std::memcpy(chunks + 17, "data", 4);
  PutLittleEndian(chunks + 21, size, 4);

  AtomicFile out(cachePath);
  bool ok = out.Write(header.data(), header.size());
  const auto* pcm = static_cast<const std::uint8_t*>(lock.data);
  std::uint8_t chunk[4096];
  for (std::size_t done = 0; ok && done < lock.length;) {
    const std::size_t k = std::min<std::size_t>(sizeof chunk, lock.length - done);
    // Scrambled in a small copy, because pcm is the live sound buffer and must stay playable.
    // ReadWaveFile applies the same XOR again to restore the bytes. 10000 bytes go out as 4096,
    // 4096 and 1808.
    for (std::size_t i = 0; i < k; ++i) chunk[i] = pcm[done + i] ^ kCacheScrambleByte;
    ok = out.Write(chunk, k);
    done += k;
  }
  // After a failed write Commit is skipped, so an incomplete cache file is not put in place.
  ok = ok && out.Commit();
  const bool unlocked = lock.Unlock();
  return ok && unlocked;
}

}  // namespace Wexo
