#pragma once
// Test controls of the audio layer: rendering the shared mixer by hand (playback time moves only
// by rendering) and scoped faults of the sound device, its buffers and the music libraries.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/testing/faults_kernel.h"
#include "platform/w32/types.h"

namespace plat::testing {

// Renders `frames` frames of the shared mixer (44100 Hz, 16-bit, interleaved stereo).
void RenderAudio(std::int16_t* out, std::size_t frames);
std::vector<std::int16_t> RenderAudio(std::size_t frames);

// Stops every voice and restores the application gain; for test set-up.
void ResetAudio();

// Number of sound buffers, music streams, modules and samples alive (leak checks).
std::size_t LiveSoundBuffers();
std::size_t LiveMusicHandles();

namespace DS {

// "DirectSoundCreate" is missing from "dsound.dll".
class RemoveCreate {
 public:
  RemoveCreate();

 private:
  w32::testing::RemoveExport removed_;
};

// Each hook below makes one call fail while it lives.
#define WEXO_DS_FAULT(Name)              \
  class Name {                           \
   public:                               \
    Name();                              \
    ~Name();                             \
    Name(const Name&) = delete;          \
    Name& operator=(const Name&) = delete; \
  };
WEXO_DS_FAULT(FailCreate)        // DirectSoundCreate answers DSERR_NODRIVER
WEXO_DS_FAULT(RefusePriority)    // SetCooperativeLevel (DSSCL_PRIORITY) fails
WEXO_DS_FAULT(FailPrimary)       // creating the primary buffer fails
WEXO_DS_FAULT(FailCreateBuffer)  // creating a secondary buffer fails
WEXO_DS_FAULT(FailLock)          // Lock fails
#undef WEXO_DS_FAULT

// DuplicateSoundBuffer answers `result`.
class FailDuplicate {
 public:
  explicit FailDuplicate(w32::HRESULT result);
  ~FailDuplicate();
  FailDuplicate(const FailDuplicate&) = delete;
  FailDuplicate& operator=(const FailDuplicate&) = delete;
};

}  // namespace DS

// "bass.dll" shows its older interface: no "BASS_SetConfig", "BASS_GetConfig",
// "BASS_PluginLoad", "BASS_ChannelGetLength", "BASS_ChannelPreBuf", and the older forms of
// "BASS_Init" and "BASS_MusicLoad".
class BassOlderInterface {
 public:
  BassOlderInterface();
  ~BassOlderInterface();
  BassOlderInterface(const BassOlderInterface&) = delete;
  BassOlderInterface& operator=(const BassOlderInterface&) = delete;
};

// What the music library stand-ins hold, for checks the libraries' own exports cannot make.
struct BassChannelView {
  bool exists = false;
  bool module = false;
  bool loop = false;
  int volume = 0;   // 0-100
  int amplify = 0;  // modules: 50 = unity
  int order = -1;   // modules: the order playing
};
BassChannelView BassChannel(w32::DWORD handle);
int BassStreamVolume();
int BassMusicVolume();

struct FmodChannelView {
  const void* sample = nullptr;  // null: nothing on the channel
  bool playing = false;
  int loopMode = 0;  // 1 off, 2 normal
  int volume = 0;    // 0-100
};
FmodChannelView FmodChannel(int channel);
// The master volume of every loaded module, in load order.
std::vector<int> FmodModuleVolumes();

}  // namespace plat::testing
