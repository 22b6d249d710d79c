#pragma once
// Demo recording and playback as the application sees it. This base class records nothing and
// plays nothing; the demo format implements it.

#include <cstdint>
#include <string>
#include <vector>

#include "base/PathUtils.h"
#include "platform/w32/user.h"

namespace Wexo {

class WexoAppBase;

class DemoLink {
 public:
  virtual ~DemoLink() = default;

  // Playback: reads the demo file; false with a text for the user.
  virtual bool ReadDemoFile(const std::string& path, std::string& errorText) {
    errorText = "Unable to read demo file: " + SlashedPath(path);
    return false;
  }
  // Saves the recording at the end of the run; false (errno telling why) when it is lost. This
  // base class records nothing, so nothing is lost.
  virtual bool WriteDemoFile(const std::string&) { return true; }

  // Plays the records due at the application's update count.
  virtual void PlayDemoInput(WexoAppBase&) {}
  // The next record waits for this update count and must be played first.
  virtual bool RecordDueAt(int) { return false; }
  // Playback has reached the record of the loading's end.
  virtual bool ReachedLoaderEnd() { return true; }
  virtual void WriteLoaderEnd() {}
  // A character typed during playback (the playback keys).
  virtual void PlaybackChar(int) {}
  // The updates the played recording runs for; 0 without one.
  virtual int TotalUpdates() { return 0; }

  // Recording of one queued window message.
  virtual void RecordMessage(const w32::MSG&) {}
  virtual void RecordMouseInside(bool) {}
  // The mode switch cleared the held keys; playback clears them at the same point.
  virtual void RecordKeyStatesCleared() {}

  // Settings: a store's success bit, a load's found bit with type and bytes.
  virtual void RecordStore(bool) {}
  virtual bool ReplayStore() { return false; }
  virtual void RecordLoad(bool, std::uint32_t, const std::uint8_t*, std::uint32_t) {}
  // False when the recording found nothing. `capacity` bounds what is read into `bytes`; a
  // larger value leaves `bytes` empty and gives its real size in `size`.
  virtual bool ReplayLoad(std::uint32_t& type, std::vector<std::uint8_t>& bytes,
                          std::uint32_t& size, std::uint32_t capacity) {
    (void)type;
    (void)bytes;
    (void)size;
    (void)capacity;
    return false;
  }

  virtual void WriteDisplayRecord(bool, int) {}
  virtual void ReadDisplayRecord(bool&, int&) {}
  virtual void RecordOrReplayString(std::string&) {}
  virtual void RecordOrReplayBool(bool&) {}
};

}  // namespace Wexo
