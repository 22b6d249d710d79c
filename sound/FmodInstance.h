#pragma once
// The shared "fmod.dll" of the sound manager and the fmod music back end: loaded on first use,
// every export looked up by its decorated name, freed when the last user lets go.

#include <string>

#include "platform/audio/fmod_api.h"
#include "platform/w32/types.h"

namespace Wexo {

class FMOD_INSTANCE {
 public:
  FMOD_INSTANCE();
  virtual ~FMOD_INSTANCE();
  FMOD_INSTANCE(const FMOD_INSTANCE&) = delete;
  FMOD_INSTANCE& operator=(const FMOD_INSTANCE&) = delete;

  w32::HMODULE module = nullptr;
  // The first export that was not found, or null.
  const char* missingExport = nullptr;
  fmodlib::SetBufferSizeFunction FSOUND_SetBufferSize = nullptr;
  fmodlib::SetHWNDFunction FSOUND_SetHWND = nullptr;
  fmodlib::InitFunction FSOUND_Init = nullptr;
  fmodlib::CloseFunction FSOUND_Close = nullptr;
  fmodlib::SampleLoadFunction FSOUND_Sample_Load = nullptr;
  fmodlib::SampleAllocFunction FSOUND_Sample_Alloc = nullptr;
  fmodlib::SampleFreeFunction FSOUND_Sample_Free = nullptr;
  fmodlib::SampleLockFunction FSOUND_Sample_Lock = nullptr;
  fmodlib::SampleUnlockFunction FSOUND_Sample_Unlock = nullptr;
  fmodlib::SampleSetLoopPointsFunction FSOUND_Sample_SetLoopPoints = nullptr;
  fmodlib::SampleGetLengthFunction FSOUND_Sample_GetLength = nullptr;
  fmodlib::SampleGetDefaultsFunction FSOUND_Sample_GetDefaults = nullptr;
  fmodlib::SampleGetModeFunction FSOUND_Sample_GetMode = nullptr;
  fmodlib::PlaySoundFunction FSOUND_PlaySound = nullptr;
  fmodlib::ChannelFunction FSOUND_StopSound = nullptr;
  fmodlib::ChannelSetFunction FSOUND_SetVolume = nullptr;
  fmodlib::ChannelSetFunction FSOUND_SetPaused = nullptr;
  fmodlib::ChannelSetFunction FSOUND_SetLoopMode = nullptr;
  fmodlib::ChannelFunction FSOUND_IsPlaying = nullptr;
  fmodlib::UnusedFunction FSOUND_Stream_OpenFile = nullptr;
  fmodlib::UnusedFunction FSOUND_Stream_Close = nullptr;
  fmodlib::UnusedFunction FSOUND_Stream_Play = nullptr;
  fmodlib::MusicLoadSongFunction FMUSIC_LoadSong = nullptr;
  fmodlib::MusicFunction FMUSIC_PlaySong = nullptr;
  fmodlib::MusicFunction FMUSIC_StopSong = nullptr;
  fmodlib::MusicSetFunction FMUSIC_SetLooping = nullptr;
  fmodlib::MusicSetFunction FMUSIC_SetOrder = nullptr;
  fmodlib::MusicSetFunction FMUSIC_SetPaused = nullptr;
  fmodlib::MusicSetFunction FMUSIC_SetMasterVolume = nullptr;
  fmodlib::MusicFunction FMUSIC_IsPlaying = nullptr;
};

// Takes a reference to the shared instance, loading the library on first use. A missing
// library or export is reported in a box and ends the process.
FMOD_INSTANCE* AcquireFmodInstance();
void ReleaseFmodInstance();
// The shared instance, or null when nobody holds it.
FMOD_INSTANCE* FmodInstance();

// Shows a missing-library error box (no owner, caption "Error", stop icon) and ends the process
// with exit code 1, reporting the failure to whoever started it.
[[noreturn]] void FailMissingLibrary(const char* text);

}  // namespace Wexo
