#pragma once
// The demo file and its record stream: recording every input and outside read at its update,
// and playing them back update by update. One recorder per application object.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/CrashReporter.h"
#include "app/DemoLink.h"
#include "app/HTTPTransfer.h"
#include "base/Buffer.h"

namespace Wexo {

class WexoAppBase;

struct DemoMarker {
  std::string name;
  std::int32_t update = 0;
};

// Long-form record kinds of the stream.
enum DemoRecordType : int {
  kDemoMouseAbsolute = 0,
  kDemoActivation = 1,
  kDemoMinimized = 2,
  kDemoKeyDown = 3,
  kDemoKeyUp = 4,
  kDemoChar = 5,
  kDemoClose = 6,
  kDemoMouseEnter = 7,
  kDemoMouseLeave = 8,
  kDemoLoadingDone = 9,
  kDemoKeyStatesCleared = 10,
  kDemoRegistryRead = 11,
  kDemoRegistryWrite = 12,
  kDemoHTTPResult = 17,
  kDemoDataBlock = 18,
  kDemoMouseWheel = 21,
  kDemoDisplayMode = 23,
  kDemoFiller = 31,
};

// Short-form record kinds.
enum DemoShortType : int { kDemoMouseRelative = 0, kDemoMouseButton = 1 };

class DemoRecorder : public DemoLink, public HTTPDemoLink, public CrashDemoWriter {
 public:
  static constexpr std::uint32_t kMagic = 0x42BEEF78;
  static constexpr std::uint32_t kVersion = 2;
  // Larger files are refused before anything is allocated for them.
  static constexpr std::int64_t kMaxFileSize = std::int64_t{64} * 1024 * 1024;
  // The shortest record: a header of delta, form and a short kind.
  static constexpr int kShortestRecordBits = 10;

  explicit DemoRecorder(WexoAppBase& app);
  ~DemoRecorder() override;
  DemoRecorder(const DemoRecorder&) = delete;
  DemoRecorder& operator=(const DemoRecorder&) = delete;

  // ---- The file -------------------------------------------------------------------------------
  bool ReadDemoFile(const std::string& path, std::string& errorText) override;
  // Parses a whole file image into the demo state, as ReadDemoFile does after reading it.
  bool ParseDemoFile(const std::uint8_t* bytes, std::size_t size, std::string& errorText);
  // Written whole or not at all; only while recording. A file in the data folder makes the
  // folders it needs. False with errno telling why when nothing was written.
  bool WriteDemoFile(const std::string& path) override;
  // The file image WriteDemoFile writes.
  std::vector<std::uint8_t> BuildDemoFile() const;
  // Reads the whole file into the buffer (reset first); false when it cannot be opened.
  static bool ReadFileToBuffer(const std::string& path, Buffer& buffer);

  // ---- Recording -----------------------------------------------------------------------------
  // The delta of a new record, with fillers for long gaps; false once recording is frozen.
  bool WriteDemoTimeDelta();
  void RecordMessage(const w32::MSG& message) override;
  void RecordMouseInside(bool inside) override;
  void RecordKeyStatesCleared() override;
  void WriteLoaderEnd() override;
  void RecordStore(bool success) override;
  void RecordLoad(bool found, std::uint32_t type, const std::uint8_t* data,
                  std::uint32_t size) override;
  void WriteDisplayRecord(bool windowed, int refreshRate) override;

  // ---- Playback ------------------------------------------------------------------------------
  // Reads the pending header when needed; true when it is due at the current update count.
  bool ReadDemoTimeDelta();
  void PlayDemoInput(WexoAppBase& app) override;
  bool RecordDueAt(int updateCount) override;
  bool ReachedLoaderEnd() override { return demoLoadingDone; }
  void PlaybackChar(int character) override;
  int TotalUpdates() override { return demoTotalUpdates; }
  bool ReplayStore() override;
  bool ReplayLoad(std::uint32_t& type, std::vector<std::uint8_t>& bytes, std::uint32_t& size,
                  std::uint32_t capacity) override;
  void ReadDisplayRecord(bool& windowed, int& refreshRate) override;
  // The stream has nothing more to play.
  bool StreamEnded() const;
  void ToggleDemoSound();

  // ---- Data, both ways -----------------------------------------------------------------------
  void RecordOrReplayData(Buffer& data);
  void RecordOrReplayString(std::string& text) override;
  void RecordOrReplayBool(bool& flag) override;

  // ---- HTTP results --------------------------------------------------------------------------
  bool Recording() override;
  bool PlayingBack() override;
  void WriteHTTPResult(std::uint32_t transferId, int result, const std::string& content) override;
  bool ReplayHTTPResult(std::uint32_t transferId, int& result, std::string& content) override;

  // ---- The crash handler ---------------------------------------------------------------------
  // Stops every record writer; the stream is then only read, from the crashing thread.
  void FreezeRecording() override { frozen_.store(true, std::memory_order_release); }
  void WriteEndRecord() override;

  // ---- State ---------------------------------------------------------------------------------
  Buffer demoStream;
  std::int32_t demoTotalUpdates = 0;
  std::vector<DemoMarker> demoMarkers;
  std::int32_t recordUpdate = 0;
  bool headerNeeded = true;
  bool recordShortForm = false;
  int recordType = 0;
  bool demoLoadingDone = false;

 private:
  // The time since the last record, as fillers and a delta; also after the freeze.
  void PutTimeDelta();
  bool Frozen() const { return frozen_.load(std::memory_order_acquire); }
  // Header of a record at the current update; false (nothing written) once frozen.
  bool BeginRecord(bool shortForm, int kind);
  void RecordMouse(const w32::MSG& message);
  // Replays read their record here: false when nothing can be replayed (closed by the user,
  // or the stream ended).
  bool BeginReplay();
  // Bits left to read in the stream.
  std::int64_t BitsLeft() const;
  // A replayed length that does not fit ends the stream.
  void EndStream();
  // Says once on stderr where a cut file's whole records ended.
  void ReportCutStream();
  // The next data block into `data`; false (data unchanged) when nothing was replayed.
  bool ReplayData(Buffer& data);

  WexoAppBase& app_;
  std::atomic<bool> frozen_{false};
  bool streamCut_ = false;
  // A file cut inside a record plays its whole records: the bits they fill, where the cut
  // record starts in the file, the last whole record's update, and whether that was said.
  std::int64_t wholeBits_ = -1;
  std::size_t cutAtByte_ = 0;
  std::uint32_t cutAfterUpdate_ = 0;
  std::string cutFile_;
  bool cutReported_ = false;
  // The stream's first record of a type no recording writes, in bytes from the file's start and
  // with its type; -1 without one.
  std::int64_t strangeAtByte_ = -1;
  std::uint32_t strangeType_ = 0;
  bool crashWriterSet_ = false;
};

// Walks the record stream as playback would read it, allocating nothing: the bits of its whole
// records. When a record runs past the end, `cut` is set and `lastUpdate` is the update of the
// last whole record (0 without one). `strange`, when given, gets the bit position of the first
// record of a type no recording writes (played as one without payload, but a sign of damage),
// or -1.
std::int64_t WalkDemoStream(const std::uint8_t* bytes, std::size_t size, bool& cut,
                            std::uint32_t& lastUpdate, std::int64_t* strange = nullptr);

}  // namespace Wexo
