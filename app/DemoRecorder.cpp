// The demo file: header, markers and the record bit stream; recording and playback of records.

#include "app/DemoRecorder.h"

#include <cstdio>
#include <cstdlib>

#include "app/DevTools.h"
#include "app/WexoAppBase.h"
#include "base/AtomicFile.h"
#include "base/FileUtils.h"
#include "base/MersenneTwister.h"
#include "base/PathUtils.h"
#include "formats/PakFile.h"

namespace Wexo {

namespace {

// Width of the update delta that opens a record. `kMaxDelta` is the largest value these bits hold,
// so the two must change together, and with them the format of the file.
constexpr int kDeltaBits = 4;
constexpr int kMaxDelta = 15;
constexpr std::size_t kMaxProductVersion = 255;

// Little-endian fields of the file header, read from a byte image. A field past the end fails.
class HeaderReader {
 public:
  HeaderReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}
  // `Field` and `Text` move `pos_` only after checking or clamping against this, so it stays at or
  // below `size_` and the unsigned subtraction cannot wrap.
  std::size_t Left() const { return size_ - pos_; }
  std::size_t Position() const { return pos_; }
  bool U16(std::uint32_t& value) { return Field(2, value); }
  bool U32(std::uint32_t& value) { return Field(4, value); }
  // Up to `count` bytes, fewer at the end.
  std::string Text(std::size_t count) {
    if (count > Left()) count = Left();
    std::string text(reinterpret_cast<const char*>(bytes_ + pos_), count);
    pos_ += count;
    return text;
  }

 private:
  // Bytes 34 12 (hex) read with width 2 give 0x1234. When too few bytes are left, neither `value`
  // nor the position changes.
  bool Field(int width, std::uint32_t& value) {
    if (Left() < static_cast<std::size_t>(width)) return false;
    value = 0;
    for (int i = 0; i < width; ++i) value |= std::uint32_t{bytes_[pos_ + i]} << (8 * i);
    pos_ += static_cast<std::size_t>(width);
    return true;
  }

  const std::uint8_t* bytes_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// Bits of a byte image, least significant first, without copying it.
class BitWalker {
 public:
  // `start` is a bit position. Sizes are counted in signed 64-bit bits, so a start past the end
  // makes `Left` negative and reads are refused instead of wrapping.
  BitWalker(const std::uint8_t* bytes, std::size_t size, std::int64_t start = 0)
      : bytes_(bytes), bits_(static_cast<std::int64_t>(size) * 8), pos_(start) {}
  std::int64_t Left() const { return bits_ - pos_; }
  // False (nothing read) when fewer than `count` bits are left.
  bool Read(int count, std::uint32_t& value) {
    if (Left() < count) return false;
    value = 0;
    // The first bit read becomes bit 0 of the value: byte 0x35 read as two groups of 4 gives 5,
    // then 3. `count` may be 32 at most, the width of `value`.
    for (int i = 0; i < count; ++i, ++pos_) {
      std::uint32_t bit = (bytes_[pos_ / 8] >> (pos_ % 8)) & 1u;
      value |= bit << i;
    }
    return true;
  }
  bool Skip(std::int64_t count) {
    if (count < 0 || Left() < count) return false;
    pos_ += count;
    return true;
  }

 private:
  const std::uint8_t* bytes_;
  std::int64_t bits_;
  std::int64_t pos_;
};

// The payload of a record in the walk; false when it runs past the end. `known` is cleared for
// a type no recording writes.
bool SkipPayload(BitWalker& walker, bool shortForm, int kind, bool& known) {
  known = true;
  std::uint32_t value = 0;
  // The short form has two kinds: a relative move with two 6-bit deltas, and a button with 1 bit
  // for down and 3 for the code. These widths, like those below, must match what recording writes
  // and playback reads.
  if (shortForm) return walker.Skip(kind == kDemoMouseRelative ? 12 : 4);
  switch (kind) {
    case kDemoMouseAbsolute:
      return walker.Skip(24);
    case kDemoActivation:
    case kDemoRegistryWrite:
      return walker.Skip(1);
    case kDemoMinimized:
    case kDemoKeyDown:
    case kDemoKeyUp:
    case kDemoMouseWheel:
      return walker.Skip(8);
    case kDemoDisplayMode:
      return walker.Skip(16);
    case kDemoChar:
      // The first bit chooses between a 16-bit and an 8-bit character.
      if (!walker.Read(1, value)) return false;
      return walker.Skip(value != 0 ? 16 : 8);
    case kDemoRegistryRead:
      if (!walker.Read(1, value)) return false;
      // A load that found nothing ends after its found bit. Otherwise the type, the size in bytes
      // and the bytes themselves follow.
      if (value == 0) return true;
      if (!walker.Skip(32) || !walker.Read(32, value)) return false;
      // Widened before the multiplication, since a damaged size near 2^32 times 8 would not fit in
      // 32 bits.
      return walker.Skip(std::int64_t{value} * 8);
    case kDemoHTTPResult: {
      if (!walker.Skip(32 + 8) || !walker.Read(16, value)) return false;
      // The string's length is read signed, as the replay reads it: negative is empty.
      const auto length = static_cast<std::int16_t>(value);
      return length <= 0 || walker.Skip(std::int64_t{length} * 8);
    }
    case kDemoDataBlock:
      if (!walker.Read(32, value)) return false;
      return walker.Skip(std::int64_t{value} * 8);
    case kDemoClose:
    case kDemoMouseEnter:
    case kDemoMouseLeave:
    case kDemoLoadingDone:
    case kDemoKeyStatesCleared:
    case kDemoFiller:
      return true;
    default:
      // The payload length of such a type cannot be known, so it counts as empty and the walk goes
      // on right after the type bits.
      known = false;
      return true;
  }
}

// Reads `count` bits at a bit position of a buffer without moving its read position.
std::uint32_t PeekBits(const Buffer& buffer, int position, int count) {
  BitWalker walker(buffer.Data(), static_cast<std::size_t>(buffer.ByteSize()), position);
  std::uint32_t value = 0;
  // The result is not checked: with fewer than `count` bits left, `value` stays 0.
  walker.Read(count, value);
  return value;
}

// Lowest byte first, the order in which `HeaderReader::U32` puts them together again.
void PutU32Bytes(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

// Steps through the records without acting on them and returns how many bits hold complete ones,
// or the full size when nothing is cut. `lastUpdate` gets the update of the last complete record,
// and `strange`, if given, the bit position of the first record of unknown type, or -1.
std::int64_t WalkDemoStream(const std::uint8_t* bytes, std::size_t size, bool& cut,
                            std::uint32_t& lastUpdate, std::int64_t* strange) {
  BitWalker walker(bytes, size);
  cut = false;
  lastUpdate = 0;
  if (strange != nullptr) *strange = -1;
  std::uint32_t update = 0;
  std::int64_t whole = 0;
  // Fewer bits than the shortest record are the padding of the last byte and do not count as a
  // cut.
  while (walker.Left() >= DemoRecorder::kShortestRecordBits) {
    std::uint32_t delta = 0;
    std::uint32_t form = 0;
    std::uint32_t kind = 0;
    const std::int64_t start = static_cast<std::int64_t>(size) * 8 - walker.Left();
    walker.Read(kDeltaBits, delta);
    walker.Read(1, form);
    // Deltas add up: records with 3, 15 and 2 fall on updates 3, 18 and 20.
    update += delta;
    bool known = true;
    if (!walker.Read(form != 0 ? 1 : 5, kind) ||
        !SkipPayload(walker, form != 0, static_cast<int>(kind), known)) {
      cut = true;
      return whole;
    }
    if (!known && strange != nullptr && *strange < 0) *strange = start;
    // Moved only after header and payload were both stepped over, so at a cut it still points to
    // the end of the last complete record.
    whole = static_cast<std::int64_t>(size) * 8 - walker.Left();
    lastUpdate = update;
  }
  return static_cast<std::int64_t>(size) * 8;
}

DemoRecorder::DemoRecorder(WexoAppBase& app) : app_(app) {
  // Transfers of the running application record their results here and replay them from here.
  ProcessHTTPTransfer().SetDemoLink(this);
}

// Takes back only its own registrations. The transfer's link is compared first, because another
// recorder may have been set since, and that one must stay.
DemoRecorder::~DemoRecorder() {
  if (crashWriterSet_) SetCrashDemoWriter(nullptr);
  HTTPTransfer& transfer = ProcessHTTPTransfer();
  if (transfer.GetDemoLink() == this) transfer.SetDemoLink(nullptr);
}

// ---- The file ---------------------------------------------------------------------------------

bool DemoRecorder::ReadDemoFile(const std::string& path, std::string& errorText) {
  PakFileHandle* file = PakFileOpen(path.c_str(), "rb");
  if (file == nullptr) {
    errorText = "Demo file not found: " + SlashedPath(path);
    return false;
  }
  std::vector<std::uint8_t> bytes;
  bool tooLarge = false;
  std::uint8_t chunk[65536];
  for (;;) {
    int got = PakFileRead(chunk, 1, static_cast<int>(sizeof chunk), file);
    if (got <= 0) break;
    // Checked before the chunk is appended, so the vector never grows beyond `kMaxFileSize`,
    // whatever the file's real length.
    if (static_cast<std::int64_t>(bytes.size()) + got > kMaxFileSize) {
      tooLarge = true;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  PakFileClose(file);
  if (tooLarge) {
    errorText = "Invalid demo file.";
    return false;
  }
  if (!ParseDemoFile(bytes.data(), bytes.size(), errorText)) return false;
  // Set after parsing, because `ParseDemoFile` clears the name.
  cutFile_ = SlashedPath(path);
  // Such a record plays as one that does nothing; the player is told that the file is damaged.
  if (strangeAtByte_ >= 0) {
    std::fprintf(stderr, "the demo file %s is damaged: a record of type %u at byte %lld is of no kind a recording writes\n",
                 cutFile_.c_str(), strangeType_, static_cast<long long>(strangeAtByte_));
    std::fflush(stderr);
  }
  return true;
}

// Reads the fields in the order `BuildDemoFile` writes them: magic, version, seed, product
// version, marker block, total updates, record stream. Until the last check has passed, results go
// to locals, so a refused file leaves the application and an earlier demo as they were.
bool DemoRecorder::ParseDemoFile(const std::uint8_t* bytes, std::size_t size,
                                 std::string& errorText) {
  static const char* const kInvalid = "Invalid demo file.";
  // A null image counts as an empty one and is refused at the first field.
  if (bytes == nullptr) size = 0;
  if (static_cast<std::int64_t>(size) > kMaxFileSize) {
    errorText = kInvalid;
    return false;
  }
  HeaderReader reader(bytes, size);
  std::uint32_t magic = 0;
  std::uint32_t version = 0;
  std::uint32_t seed = 0;
  std::uint32_t versionLength = 0;
  if (!reader.U32(magic) || magic != kMagic || !reader.U32(version) || !reader.U32(seed) ||
      !reader.U16(versionLength)) {
    errorText = kInvalid;
    return false;
  }
  std::string productVersion =
      reader.Text(versionLength > kMaxProductVersion ? kMaxProductVersion : versionLength);
  // The text must be equal to the running application's, byte for byte.
  if (productVersion != app_.versionText) {
    // A damaged file's bytes would show as garbage, or end the text early.
    for (char& c : productVersion) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
    }
    errorText = "This demo file appears to be for '" + productVersion + "'";
    return false;
  }

  std::vector<DemoMarker> markers;
  // Files of a lower version go straight from the product version to the total update count.
  if (version >= 2) {
    std::uint32_t blockSize = 0;
    // A block that fills all the remaining bytes is refused too, since the update count and the
    // stream must follow it.
    if (!reader.U32(blockSize) || blockSize >= reader.Left()) {
      errorText = kInvalid;
      return false;
    }
    // The block gets a reader of its own, so a bad name length cannot reach into the stream. The
    // outer reader steps over the whole block, whatever part of it the markers use.
    HeaderReader block(bytes + reader.Position(), blockSize);
    reader.Text(blockSize);
    std::uint32_t count = 0;
    block.U32(count);
    std::uint32_t read = 0;
    // `count` comes from the file and may be huge. Nothing is reserved for it, and the loop ends
    // as soon as the block runs out.
    while (read < count) {
      std::uint32_t nameLength = 0;
      std::uint32_t update = 0;
      // The name and the 4 bytes of its update must fit together, so the `U32` after the name
      // cannot fail.
      if (!block.U16(nameLength) || block.Left() < std::size_t{nameLength} + 4) break;
      DemoMarker marker;
      marker.name = block.Text(nameLength);
      block.U32(update);
      marker.update = static_cast<std::int32_t>(update);
      markers.push_back(std::move(marker));
      ++read;
    }
    if (read != count) {
      errorText = kInvalid;
      return false;
    }
  }

  std::uint32_t total = 0;
  if (!reader.U32(total) || reader.Left() == 0) {
    errorText = kInvalid;
    return false;
  }
  const std::uint8_t* stream = bytes + reader.Position();
  bool cut = false;
  std::uint32_t lastUpdate = 0;
  std::int64_t strangeBit = -1;
  // The whole stream is walked once before playback, so the place of a cut is known from the start
  // and playback can stop at the last complete record.
  const std::int64_t wholeBits = WalkDemoStream(stream, reader.Left(), cut, lastUpdate, &strangeBit);

  // From here on nothing fails. The recorded seed is set again so that the run draws the same
  // random numbers as the recorded one.
  app_.randomSeed = seed;
  SeedGlobalRandom(seed);
  demoTotalUpdates = static_cast<std::int32_t>(total);
  demoMarkers = std::move(markers);
  demoStream.Reset();
  demoStream.PutBytes(stream, static_cast<int>(reader.Left()));
  recordUpdate = 0;
  // No header has been read yet; the first call of `ReadDemoTimeDelta` fetches one and counts its
  // delta from update 0.
  headerNeeded = true;
  recordShortForm = false;
  recordType = 0;
  demoLoadingDone = false;
  streamCut_ = false;
  // -1 means an uncut stream, for which `BitsLeft` uses the size of the buffer instead.
  wholeBits_ = cut ? wholeBits : -1;
  // An offset in the file, not in the stream: with the stream starting at byte 40 and 100 whole
  // bits, it is 40 + 12 = 52.
  cutAtByte_ = reader.Position() + static_cast<std::size_t>(wholeBits / 8);
  cutAfterUpdate_ = lastUpdate;
  cutFile_.clear();
  cutReported_ = false;
  strangeAtByte_ = -1;
  if (strangeBit >= 0) {
    strangeAtByte_ = static_cast<std::int64_t>(reader.Position()) + strangeBit / 8;
    // Steps over the delta and the form bit to the type: for a record starting at bit 100, the
    // five bits from 105 on. Only the long form can be of unknown type.
    BitWalker at(stream, reader.Left(), strangeBit + kDeltaBits + 1);
    at.Read(5, strangeType_);
  }
  return true;
}

// Puts the file together in memory from the current state. The total is the update count at the
// time of the call, so the end record should already be in the stream.
std::vector<std::uint8_t> DemoRecorder::BuildDemoFile() const {
  std::vector<std::uint8_t> out;
  PutU32Bytes(out, kMagic);
  PutU32Bytes(out, kVersion);
  PutU32Bytes(out, app_.randomSeed);
  std::size_t length = app_.versionText.size();
  // The length field has 16 bits; without the limit it would disagree with the number of bytes
  // that follow.
  if (length > 0xFFFF) length = 0xFFFF;
  out.push_back(static_cast<std::uint8_t>(length));
  out.push_back(static_cast<std::uint8_t>(length >> 8));
  out.insert(out.end(), app_.versionText.begin(), app_.versionText.begin() + static_cast<long>(length));

  // Built separately, because the size of the block stands before it in the file.
  Buffer block;
  block.PutU32(static_cast<std::uint32_t>(demoMarkers.size()));
  for (const DemoMarker& marker : demoMarkers) {
    block.PutString(marker.name);
    block.PutU32(static_cast<std::uint32_t>(marker.update));
  }
  PutU32Bytes(out, static_cast<std::uint32_t>(block.ByteSize()));
  out.insert(out.end(), block.Data(), block.Data() + block.ByteSize());
  PutU32Bytes(out, static_cast<std::uint32_t>(app_.updateCount));
  // Without any records there may be no data pointer to form a range from.
  if (demoStream.Data() != nullptr) {
    out.insert(out.end(), demoStream.Data(), demoStream.Data() + demoStream.ByteSize());
  }
  return out;
}

bool DemoRecorder::WriteDemoFile(const std::string& path) {
  if (!app_.recording) return false;
  // A fresh account has no data folder until the first file is saved into it.
  const std::string data = GetDataFolder();
  // Folders are made only for a path that starts with the data folder's and goes on after it;
  // elsewhere a missing folder is not created.
  if (!data.empty() && path.size() > data.size() && path.compare(0, data.size(), data) == 0) {
    MakeDirectories(PathDirectory(path));
  }
  return WriteWholeFile(path, BuildDemoFile());
}

// The buffer is emptied first, so after a failed open it holds nothing rather than its former
// content.
bool DemoRecorder::ReadFileToBuffer(const std::string& path, Buffer& buffer) {
  buffer.Reset();
  PakFileHandle* file = PakFileOpen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::uint8_t chunk[65536];
  for (;;) {
    int got = PakFileRead(chunk, 1, static_cast<int>(sizeof chunk), file);
    if (got <= 0) break;
    buffer.PutBytes(chunk, got);
  }
  PakFileClose(file);
  return true;
}

// ---- Recording --------------------------------------------------------------------------------

bool DemoRecorder::WriteDemoTimeDelta() {
  // Once frozen, the stream takes no more records by this way. `WriteEndRecord` goes around the
  // check by calling `PutTimeDelta` itself.
  if (Frozen()) return false;
  PutTimeDelta();
  return true;
}

// Writes the updates passed since the previous record. A gap too wide for the delta field is
// bridged with filler records: 40 becomes two fillers of 15 and a delta of 10, while exactly 15
// needs none. The caller must go on with the form bit and the type, or the stream is out of step.
void DemoRecorder::PutTimeDelta() {
  std::int64_t gap = std::int64_t{app_.updateCount} - recordUpdate;
  while (gap > kMaxDelta) {
    demoStream.PutBits(kMaxDelta, kDeltaBits);
    demoStream.PutBits(0, 1);
    demoStream.PutBits(kDemoFiller, 5);
    recordUpdate += kMaxDelta;
    gap -= kMaxDelta;
  }
  // An update count behind the last record's is written as 0, since the field has no sign.
  demoStream.PutBits(static_cast<std::uint32_t>(gap < 0 ? 0 : gap), kDeltaBits);
  recordUpdate = app_.updateCount;
}

// Writes delta, form and type; the caller adds the payload, and only after true. On false nothing
// was written, and a payload alone would shift all later records.
bool DemoRecorder::BeginRecord(bool shortForm, int kind) {
  if (!WriteDemoTimeDelta()) return false;
  // A recording under way is what a crash saves and uploads.
  if (!crashWriterSet_) {
    SetCrashDemoWriter(this);
    crashWriterSet_ = true;
  }
  demoStream.PutBits(shortForm ? 1 : 0, 1);
  // The two forms number their kinds separately: one bit is enough for the two short kinds, five
  // for the long ones.
  demoStream.PutBits(static_cast<std::uint32_t>(kind), shortForm ? 1 : 5);
  return true;
}

// Writes up to two records for a message: first the move to its position, if it changed, then the
// button. Playback relies on this order, as a button record carries no position and uses the last
// one.
void DemoRecorder::RecordMouse(const w32::MSG& message) {
  // The logical position the widgets received: a replay passes it on as it stands, whatever
  // the window's scaling was.
  int x = w32::GET_X_LPARAM(message.lParam);
  int y = w32::GET_Y_LPARAM(message.lParam);
  if (app_.widgetManager != nullptr) app_.widgetManager->MapMouseCoordinates(x, y);
  const int dx = x - app_.lastDemoMouseX;
  const int dy = y - app_.lastDemoMouseY;
  // Six signed bits hold -32 to 31, so up to 31 either way goes into the short form. From (100,
  // 50) to (110, 45) the deltas are 10 and -5, stored as 10 and 59.
  if (std::abs(dx) < 32 && std::abs(dy) < 32) {
    if ((dx != 0 || dy != 0) && BeginRecord(true, kDemoMouseRelative)) {
      demoStream.PutBits(static_cast<std::uint32_t>(dx) & 0x3F, 6);
      demoStream.PutBits(static_cast<std::uint32_t>(dy) & 0x3F, 6);
    }
  } else if (BeginRecord(false, kDemoMouseAbsolute)) {
    demoStream.PutBits(static_cast<std::uint32_t>(x) & 0xFFF, 12);
    demoStream.PutBits(static_cast<std::uint32_t>(y) & 0xFFF, 12);
  }
  bool down = true;
  // The sign tells the buttons apart: 1 and 2 are a left click and double click, -1 and -2 the
  // same for the right, 3 is the middle one. As three signed bits, -2 is stored as 6. 0 means no
  // button.
  int code = 0;
  switch (message.message) {
    case w32::WM_LBUTTONDOWN: code = 1; break;
    case w32::WM_LBUTTONDBLCLK: code = 2; break;
    case w32::WM_RBUTTONDOWN: code = -1; break;
    case w32::WM_RBUTTONDBLCLK: code = -2; break;
    case w32::WM_MBUTTONDOWN: code = 3; break;
    case w32::WM_LBUTTONUP: down = false; code = 1; break;
    case w32::WM_RBUTTONUP: down = false; code = -1; break;
    case w32::WM_MBUTTONUP: down = false; code = 3; break;
    default: break;
  }
  if (code != 0 && BeginRecord(true, kDemoMouseButton)) {
    demoStream.PutBits(down ? 1 : 0, 1);
    demoStream.PutBits(static_cast<std::uint32_t>(code) & 7, 3);
  }
  // The base for the next deltas. Playback keeps the same two fields by adding up what it reads,
  // so both sides must update them after each move.
  app_.lastDemoMouseX = x;
  app_.lastDemoMouseY = y;
}

void DemoRecorder::RecordMessage(const w32::MSG& message) {
  const std::uint32_t key = static_cast<std::uint32_t>(message.wParam) & 0xFF;
  switch (message.message) {
    case w32::WM_ACTIVATEAPP:
      if (BeginRecord(false, kDemoActivation)) demoStream.PutBits(message.wParam != 0 ? 1 : 0, 1);
      return;
    case w32::WM_CLOSE:
      BeginRecord(false, kDemoClose);
      return;
    case w32::WM_SIZE:
      if (BeginRecord(false, kDemoMinimized)) {
        // `PutBool` fills the 8 bits that `SkipPayload` steps over for this kind, unlike the
        // single bit of an activation.
        demoStream.PutBool(message.wParam == w32::SIZE_MINIMIZED);
      }
      return;
    case w32::WM_KEYDOWN:
    case w32::WM_SYSKEYDOWN:
      if (BeginRecord(false, kDemoKeyDown)) demoStream.PutBits(key, 8);
      return;
    case w32::WM_KEYUP:
    case w32::WM_SYSKEYUP:
      if (BeginRecord(false, kDemoKeyUp)) demoStream.PutBits(key, 8);
      return;
    case w32::WM_CHAR:
      if (BeginRecord(false, kDemoChar)) {
        // Marks the 8-bit form; playback can read the 16-bit one as well.
        demoStream.PutBits(0, 1);
        demoStream.PutBits(key, 8);
      }
      return;
    case w32::WM_MOUSEWHEEL:
      if (BeginRecord(false, kDemoMouseWheel)) {
        // Whole notches, with the fraction dropped: a wheel delta of 240 gives 2, and -120 gives
        // -1, stored as 0xFF and read back signed.
        const int steps = w32::GET_WHEEL_DELTA_WPARAM(message.wParam) / w32::WHEEL_DELTA;
        demoStream.PutBits(static_cast<std::uint32_t>(steps) & 0xFF, 8);
      }
      return;
    default:
      // Reached only by messages without a case above, so the wheel never gets here.
      if (message.message >= w32::WM_MOUSEMOVE && message.message <= w32::WM_MBUTTONUP) {
        RecordMouse(message);
      }
      return;
  }
}

void DemoRecorder::RecordMouseInside(bool inside) {
  BeginRecord(false, inside ? kDemoMouseEnter : kDemoMouseLeave);
}

void DemoRecorder::RecordKeyStatesCleared() { BeginRecord(false, kDemoKeyStatesCleared); }

void DemoRecorder::WriteLoaderEnd() { BeginRecord(false, kDemoLoadingDone); }

void DemoRecorder::RecordStore(bool success) {
  if (BeginRecord(false, kDemoRegistryWrite)) demoStream.PutBits(success ? 1 : 0, 1);
}

void DemoRecorder::RecordLoad(bool found, std::uint32_t type, const std::uint8_t* data,
                              std::uint32_t size) {
  if (!BeginRecord(false, kDemoRegistryRead)) return;
  // Keeps the recorded size and the bytes in agreement when there is no data.
  if (data == nullptr) size = 0;
  demoStream.PutBits(found ? 1 : 0, 1);
  // `ReplayLoad` also stops after a cleared found bit, so nothing may follow it.
  if (!found) return;
  demoStream.PutU32(type);
  demoStream.PutU32(size);
  demoStream.PutBytes(data, static_cast<int>(size));
}

void DemoRecorder::WriteDisplayRecord(bool windowed, int refreshRate) {
  if (!BeginRecord(false, kDemoDisplayMode)) return;
  demoStream.PutBool(windowed);
  // Only the low 8 bits of the rate are kept.
  demoStream.PutByte(static_cast<std::uint8_t>(refreshRate));
}

// Ends the stream with a filler at the current update, so that the recorded time reaches the end
// of the run even when no input came last. It has no payload and does nothing when played.
void DemoRecorder::WriteEndRecord() {
  // Written after the freeze, from the thread that writes the file.
  PutTimeDelta();
  demoStream.PutBits(0, 1);
  demoStream.PutBits(kDemoFiller, 5);
}

// ---- Playback ---------------------------------------------------------------------------------

std::int64_t DemoRecorder::BitsLeft() const {
  // After `EndStream` nothing counts as left, whatever the buffer still holds. Otherwise the end
  // is that of the last complete record, or of the buffer when the stream is not cut.
  if (streamCut_) return 0;
  const std::int64_t end = wholeBits_ >= 0 ? wholeBits_ : std::int64_t{demoStream.DataBitSize()};
  return end - demoStream.ReadBitPosition();
}

void DemoRecorder::ReportCutStream() {
  // Says nothing for an uncut stream, and speaks once per parsed file, though playback may come
  // here again on later updates.
  if (wholeBits_ < 0 || cutReported_) return;
  cutReported_ = true;
  std::fprintf(stderr, "the demo file %s is cut at byte %zu: played up to update %u of %d\n",
               cutFile_.empty() ? "being played" : cutFile_.c_str(), cutAtByte_,
               cutAfterUpdate_, demoTotalUpdates);
  std::fflush(stderr);
}

// With a header already read the stream has not ended, however few bits are left: that record is
// still to be played, and it may have no payload at all.
bool DemoRecorder::StreamEnded() const {
  // The last byte's padding is shorter than any record: it is not a move to (0, 0).
  return headerNeeded && BitsLeft() < kShortestRecordBits;
}

// Used when a payload claims more than the stream holds. Dropping the pending header too makes
// `StreamEnded` true at once.
void DemoRecorder::EndStream() {
  streamCut_ = true;
  headerNeeded = true;
}

// Reads the next header once and keeps it in `recordUpdate`, `recordShortForm` and `recordType`
// until a consumer sets `headerNeeded`. True means the record is due at the current update. The
// read position then stands at the payload, which the consumer must read in full.
bool DemoRecorder::ReadDemoTimeDelta() {
  if (headerNeeded) {
    if (StreamEnded()) return false;
    recordUpdate += demoStream.GetBits(kDeltaBits, false);
    recordShortForm = demoStream.GetBits(1, false) != 0;
    recordType = demoStream.GetBits(recordShortForm ? 1 : 5, false);
    headerNeeded = false;
  }
  return app_.updateCount == recordUpdate;
}

bool DemoRecorder::RecordDueAt(int updateCount) {
  if (!app_.playingDemo || app_.closedByUser || StreamEnded()) return false;
  // Reads ahead if needed; the record stays pending for whoever plays it.
  ReadDemoTimeDelta();
  return recordUpdate == updateCount;
}

// Plays records until the next one lies on another update, the stream ends or the run stops. Each
// turn takes one record: header, then payload, then the action on the widgets or the application.
void DemoRecorder::PlayDemoInput(WexoAppBase&) {
  WexoAppBase& app = app_;
  while (app.playingDemo && !app.shutDown && !app.closedByUser) {
    if (StreamEnded()) {
      ReportCutStream();
      break;
    }
    if (app.updateCount != recordUpdate) break;
    // A header just read for a later update leads back to the check above, which then leaves the
    // loop with the record still pending.
    if (!ReadDemoTimeDelta()) continue;
    // Set before acting, so that replays made by the action read their own records next.
    headerNeeded = true;
    AppWidgetManager* widgets = app.widgetManager;
    // Must be tested before the type, because the same number means different kinds in the two
    // forms.
    if (recordShortForm) {
      if (recordType == kDemoMouseRelative) {
        // Signed deltas are added to the last position, the counterpart of the subtraction in
        // `RecordMouse`.
        app.lastDemoMouseX += demoStream.GetBits(6, true);
        app.lastDemoMouseY += demoStream.GetBits(6, true);
        widgets->MouseMove(app.lastDemoMouseX, app.lastDemoMouseY);
      } else {
        const bool down = demoStream.GetBits(1, false) != 0;
        const int code = demoStream.GetBits(3, true);
        if (down) {
          widgets->MouseDown(app.lastDemoMouseX, app.lastDemoMouseY, code);
        } else {
          widgets->MouseUp(app.lastDemoMouseX, app.lastDemoMouseY, code);
        }
      }
      continue;
    }
    switch (recordType) {
      case kDemoMouseAbsolute:
        app.lastDemoMouseX = demoStream.GetBits(12, false);
        app.lastDemoMouseY = demoStream.GetBits(12, false);
        widgets->MouseMove(app.lastDemoMouseX, app.lastDemoMouseY);
        break;
      case kDemoActivation:
        app.activeApp = demoStream.GetBits(1, false) != 0;
        app.UpdateFocus();
        if (app.activeApp && !app.windowed) widgets->InvalidateAll();
        if (app.linkOpening && !app.activeApp) app.OnOpenLinkDone(app.linkUrl);
        break;
      case kDemoMinimized: {
        const bool minimized = demoStream.GetBool();
        // The sound is switched only on a real change; a repeated record of the same state just
        // updates the focus.
        if (!app.shutDown && minimized != app.minimized) {
          app.minimized = minimized;
          if (minimized) {
            app.Mute(true);
          } else {
            app.Unmute(true);
            widgets->InvalidateAll();
          }
        }
        app.UpdateFocus();
        break;
      }
      case kDemoKeyDown:
        widgets->KeyDown(demoStream.GetBits(8, false));
        break;
      case kDemoKeyUp:
        widgets->KeyUp(demoStream.GetBits(8, false));
        break;
      case kDemoChar: {
        const bool wide = demoStream.GetBits(1, false) != 0;
        const int character = demoStream.GetBits(wide ? 16 : 8, false);
        // Only the low byte reaches the widgets, also for a 16-bit character.
        widgets->KeyChar(static_cast<char>(character & 0xFF));
        break;
      }
      case kDemoClose:
        // The loop condition checks `shutDown` before another record is taken.
        app.Shutdown();
        break;
      case kDemoMouseEnter:
        app.mouseInWindow = true;
        app.ApplyCursor();
        break;
      case kDemoMouseLeave:
        widgets->MouseExit();
        app.mouseInWindow = false;
        app.ApplyCursor();
        break;
      case kDemoLoadingDone:
        demoLoadingDone = true;
        break;
      case kDemoKeyStatesCleared:
        app.ClearKeyStates();
        break;
      case kDemoMouseWheel:
        widgets->MouseWheel(static_cast<std::int8_t>(demoStream.GetBits(8, true)));
        break;
      case kDemoDisplayMode:
        app.windowed = demoStream.GetBool();
        app.refreshRate = demoStream.GetByte();
        break;
      case kDemoRegistryRead:
      case kDemoRegistryWrite:
      case kDemoHTTPResult:
      case kDemoDataBlock: {
        // A replay the run did not ask for at this point: its payload is stepped over so the
        // records after it are read where they begin.
        BitWalker walker(demoStream.Data(), static_cast<std::size_t>(demoStream.ByteSize()),
                         demoStream.ReadBitPosition());
        // The walker measures on the side how long the payload is; the stream's own position moves
        // only in the loop below.
        const std::int64_t before = walker.Left();
        bool known = true;
        if (!SkipPayload(walker, false, recordType, known)) {
          EndStream();
          break;
        }
        // Taken in pieces of up to 16 bits: a payload of 40 goes as 16, 16 and 8.
        for (std::int64_t skip = before - walker.Left(); skip > 0; skip -= 16) {
          demoStream.GetBits(skip > 16 ? 16 : static_cast<int>(skip), false);
        }
        break;
      }
      // Fillers and unknown types end here. Their delta was already added when the header was
      // read, which is all a filler is for.
      default:
        break;
    }
  }
}

void DemoRecorder::PlaybackChar(int character) {
  WexoAppBase& app = app_;
  switch (character) {
    case '+':
      app.speed *= 1.5;
      break;
    case '-':
      app.speed /= 1.5;
      break;
    case '=':
      app.speed = 1.0;
      break;
    case '0':
      app.jumpTargetUpdate = demoTotalUpdates;
      break;
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': {
      // Milliseconds before the end for the keys 4 to 9. With a frame time of 10 and 20000 updates
      // in total, key 6 gives 20000 - 60000 / 10 = 14000. The check below keeps a frame time of 0
      // out of the division.
      static const int kBeforeEndMs[] = {120000, 90000, 60000, 30000, 10000, 5000};
      if (app.frameTime > 0) {
        app.jumpTargetUpdate = demoTotalUpdates - kBeforeEndMs[character - '4'] / app.frameTime;
      }
      break;
    }
    case 'J':
    case 'j':
      ShowDemoJumpDialog(app, *this);
      break;
    case 'L':
    case 'l':
      ShowDemoMarkerList(app, *this);
      break;
    case 'M':
    case 'm':
      app.fastForward = true;
      break;
    case 'N':
    case 'n':
      // Goes forward by a single update.
      app.jumpTargetUpdate = app.updateCount + 1;
      app.fastForwardRedraw = true;
      break;
    case 'P':
    case 'p':
      app.paused = !app.paused;
      app.ResyncTiming();
      break;
    case 'S':
    case 's':
      ToggleDemoSound();
      break;
    default:
      break;
  }
}

// Music and effects are switched each by its own volume. Only a volume other than 0 is saved, so
// silence never overwrites the value to return to.
void DemoRecorder::ToggleDemoSound() {
  WexoAppBase& app = app_;
  const double music = app.GetMusicVolume();
  if (music != 0) {
    app.savedMusicVolume = music;
    app.SetMusicVolume(0);
  } else {
    app.SetMusicVolume(app.savedMusicVolume);
  }
  const double sfx = app.GetSfxVolume();
  if (sfx != 0) {
    app.savedSfxVolume = sfx;
    app.SetSfxVolume(0);
  } else {
    app.SetSfxVolume(app.savedSfxVolume);
  }
}

// Takes the next record for a replay, with no look at its type or update. The run must therefore
// ask for its replays in the order in which they were recorded. On true the payload is next in the
// stream.
bool DemoRecorder::BeginReplay() {
  if (app_.closedByUser || StreamEnded()) return false;
  ReadDemoTimeDelta();
  headerNeeded = true;
  return true;
}

bool DemoRecorder::ReplayStore() {
  if (!BeginReplay()) return false;
  return demoStream.GetBits(1, false) != 0;
}

bool DemoRecorder::ReplayLoad(std::uint32_t& type, std::vector<std::uint8_t>& bytes,
                              std::uint32_t& size, std::uint32_t capacity) {
  // When this or the found bit gives false, the caller's `type`, `bytes` and `size` are left as
  // they were.
  if (!BeginReplay()) return false;
  if (demoStream.GetBits(1, false) == 0) return false;
  const auto recordedType = static_cast<std::uint32_t>(demoStream.GetU32());
  const auto recordedSize = static_cast<std::uint32_t>(demoStream.GetU32());
  // Checked in 64 bits and before memory is taken, so a damaged size cannot ask for more than the
  // stream holds.
  if (std::int64_t{recordedSize} * 8 > BitsLeft()) {
    EndStream();
    return false;
  }
  type = recordedType;
  size = recordedSize;
  bytes.clear();
  if (recordedSize > capacity) {
    // Too large for the caller: stepped over, so the stream stays in step.
    for (std::uint32_t i = 0; i < recordedSize; ++i) demoStream.GetByte();
    return true;
  }
  bytes.resize(recordedSize);
  demoStream.GetBytes(bytes.data(), static_cast<int>(recordedSize));
  return true;
}

void DemoRecorder::ReadDisplayRecord(bool& windowed, int& refreshRate) {
  // Without a record both values keep what the caller passed in.
  if (!BeginReplay()) return;
  windowed = demoStream.GetBool();
  refreshRate = demoStream.GetByte();
}

// ---- Data, both ways --------------------------------------------------------------------------

bool DemoRecorder::ReplayData(Buffer& data) {
  if (!BeginReplay()) return false;
  const auto length = static_cast<std::uint32_t>(demoStream.GetU32());
  if (std::int64_t{length} * 8 > BitsLeft()) {
    EndStream();
    return false;
  }
  // Read into a separate vector first; `data` is replaced only after the length has proved to fit.
  std::vector<std::uint8_t> bytes(length);
  demoStream.GetBytes(bytes.data(), static_cast<int>(length));
  data.Reset();
  data.PutBytes(bytes.data(), static_cast<int>(length));
  return true;
}

// Recording writes the block, playback replaces it with the recorded one, and in neither mode
// `data` stays as it is.
void DemoRecorder::RecordOrReplayData(Buffer& data) {
  if (app_.recording) {
    if (!BeginRecord(false, kDemoDataBlock)) return;
    demoStream.PutU32(static_cast<std::uint32_t>(data.ByteSize()));
    demoStream.PutBytes(data.Data(), data.ByteSize());
  } else if (app_.playingDemo) {
    ReplayData(data);
  }
}

void DemoRecorder::RecordOrReplayString(std::string& text) {
  if (app_.recording) {
    // Going through a buffer gives the text the size field of a data block, so `SkipPayload` can
    // step over it without knowing what is inside. The flag below is handled the same way.
    Buffer data;
    data.PutString(text);
    RecordOrReplayData(data);
  } else if (app_.playingDemo) {
    Buffer data;
    if (ReplayData(data)) text = data.GetString();
  }
}

void DemoRecorder::RecordOrReplayBool(bool& flag) {
  if (app_.recording) {
    Buffer data;
    data.PutBool(flag);
    RecordOrReplayData(data);
  } else if (app_.playingDemo) {
    Buffer data;
    if (ReplayData(data)) flag = data.GetBool();
  }
}

// ---- HTTP results -----------------------------------------------------------------------------

bool DemoRecorder::Recording() { return app_.recording && !Frozen(); }

bool DemoRecorder::PlayingBack() { return app_.playingDemo; }

// The transfer's id goes first, so that `ReplayHTTPResult` can look at it before taking the
// record.
void DemoRecorder::WriteHTTPResult(std::uint32_t transferId, int result,
                                   const std::string& content) {
  if (!app_.recording || !BeginRecord(false, kDemoHTTPResult)) return;
  demoStream.PutU32(transferId);
  demoStream.PutBits(static_cast<std::uint32_t>(result) & 0xFF, 8);
  demoStream.PutString(content);
}

bool DemoRecorder::ReplayHTTPResult(std::uint32_t transferId, int& result,
                                    std::string& content) {
  if (!app_.playingDemo || app_.closedByUser || StreamEnded()) return false;
  // Unlike `BeginReplay`, this takes a record only if it is an HTTP result due now. In the other
  // cases the header stays pending for `PlayDemoInput` or another reader.
  if (!ReadDemoTimeDelta() || recordShortForm || recordType != kDemoHTTPResult) return false;
  // Another transfer's result stays pending for its own reader.
  if (PeekBits(demoStream, demoStream.ReadBitPosition(), 32) != transferId) return false;
  headerNeeded = true;
  // The id was only peeked at; this moves past it.
  demoStream.GetU32();
  const int replayed = demoStream.GetBits(8, false);
  // Lengths from 0x8000 up turn negative and give an empty text, with no bytes read, which agrees
  // with `SkipPayload`.
  const auto length = static_cast<std::int16_t>(demoStream.GetU16());
  if (std::int64_t{length} * 8 > BitsLeft()) {
    EndStream();
    return false;
  }
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    for (char& c : text) c = static_cast<char>(demoStream.GetByte());
  }
  // The outputs are set only now, so a cut record leaves them untouched.
  result = replayed;
  content = std::move(text);
  return true;
}

}  // namespace Wexo
