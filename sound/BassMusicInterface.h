/*
 * Declares a table of BASS entry points, a record for each loaded song and the music player that
 * joins the two. The table is shared: AcquireBassInstance and ReleaseBassInstance count its users,
 * and each acquire needs one release. The player holds one reference for its whole life and keeps
 * its records by song id. A record carries the BASS handle together with the volume state that the
 * player changes and then sends to the channel.
 */
#pragma once
// The music back end over "bass.dll": streams (".wav", ".ogg", ".mp3") and tracker modules by
// song id, each with its own volume, maximum and fade stepped by Update once per tick.

#include <map>
#include <string>

#include "platform/audio/bass_api.h"
#include "sound/MusicInterface.h"

namespace Wexo {

// Owns the loaded DLL and the addresses found in it. It cannot be copied, because two copies would
// both free the same module.
class BASS_INSTANCE {
 public:
  BASS_INSTANCE();
  virtual ~BASS_INSTANCE();
  BASS_INSTANCE(const BASS_INSTANCE&) = delete;
  BASS_INSTANCE& operator=(const BASS_INSTANCE&) = delete;

  // Null when the DLL could not be loaded; the pointers below are then null too.
  w32::HMODULE module = nullptr;
  // True when the DLL exports BASS_SetConfig. It selects between the old and new forms of the init
  // and music load functions.
  bool newInterface = false;
  // The text of the first missing required export, or empty.
  std::string missingText;

  bass::BASS_UnusedFunction BASS_GetVersion = nullptr;
  // After a successful load, either this or BASS_Init is set, depending on newInterface.
  bass::BASS_InitOldFunction BASS_InitOld = nullptr;
  bass::BASS_InitFunction BASS_Init = nullptr;
  bass::BASS_VoidFunction BASS_Free = nullptr;
  bass::BASS_VoidFunction BASS_Stop = nullptr;
  bass::BASS_VoidFunction BASS_Start = nullptr;
  // May be null when the DLL offers BASS_SetVolume instead, so test it before calling.
  bass::BASS_SetGlobalVolumesFunction BASS_SetGlobalVolumes = nullptr;
  bass::BASS_UnusedFunction BASS_SetVolume = nullptr;
  bass::BASS_UnusedFunction BASS_GetVolume = nullptr;
  bass::BASS_UnusedFunction BASS_GetInfo = nullptr;
  // Null with the old interface.
  bass::BASS_SetConfigFunction BASS_SetConfig = nullptr;
  bass::BASS_UnusedFunction BASS_GetConfig = nullptr;
  bass::BASS_ChannelFunction BASS_ChannelStop = nullptr;
  bass::BASS_ChannelPlayFunction BASS_ChannelPlay = nullptr;
  bass::BASS_ChannelFunction BASS_ChannelPause = nullptr;
  bass::BASS_ChannelSetAttributesFunction BASS_ChannelSetAttributes = nullptr;
  bass::BASS_UnusedFunction BASS_ChannelGetAttributes = nullptr;
  bass::BASS_ChannelSetPositionFunction BASS_ChannelSetPosition = nullptr;
  bass::BASS_UnusedFunction BASS_ChannelGetPosition = nullptr;
  bass::BASS_ChannelSetFlagsFunction BASS_ChannelSetFlags = nullptr;
  bass::BASS_ChannelIsActiveFunction BASS_ChannelIsActive = nullptr;
  bass::BASS_UnusedFunction BASS_ChannelSlideAttributes = nullptr;
  bass::BASS_UnusedFunction BASS_ChannelIsSliding = nullptr;
  bass::BASS_UnusedFunction BASS_ChannelGetLevel = nullptr;
  bass::BASS_UnusedFunction BASS_ChannelSetFX = nullptr;
  bass::BASS_UnusedFunction BASS_ChannelRemoveFX = nullptr;
  bass::BASS_UnusedFunction BASS_ChannelGetLength = nullptr;
  bass::BASS_UnusedFunction BASS_ChannelGetData = nullptr;
  bass::BASS_UnusedFunction BASS_ChannelPreBuf = nullptr;
  bass::BASS_UnusedFunction BASS_ChannelSetSync = nullptr;
  bass::BASS_UnusedFunction BASS_ChannelRemoveSync = nullptr;
  // Chosen like the init pair: only the form that matches newInterface is set.
  bass::BASS_MusicLoadOldFunction BASS_MusicLoadOld = nullptr;
  bass::BASS_MusicLoadFunction BASS_MusicLoad = nullptr;
  bass::BASS_MusicFreeFunction BASS_MusicFree = nullptr;
  bass::BASS_StreamCreateFileFunction BASS_StreamCreateFile = nullptr;
  bass::BASS_StreamFreeFunction BASS_StreamFree = nullptr;
  bass::BASS_UnusedFunction BASS_FXSetParameters = nullptr;
  bass::BASS_UnusedFunction BASS_FXGetParameters = nullptr;
  bass::BASS_UnusedFunction BASS_MusicGetAttribute = nullptr;
  bass::BASS_MusicSetAttributeFunction BASS_MusicSetAttribute = nullptr;
  bass::BASS_UnusedFunction BASS_MusicGetOrders = nullptr;
  bass::BASS_UnusedFunction BASS_MusicGetOrderPosition = nullptr;
  bass::BASS_UnusedFunction BASS_PluginLoad = nullptr;
  bass::BASS_UnusedFunction BASS_SampleLoad = nullptr;
  bass::BASS_UnusedFunction BASS_SampleFree = nullptr;
  bass::BASS_UnusedFunction BASS_SampleSetInfo = nullptr;
  bass::BASS_UnusedFunction BASS_SampleGetInfo = nullptr;
  bass::BASS_UnusedFunction BASS_SampleGetChannel = nullptr;
  bass::BASS_UnusedFunction BASS_SampleStop = nullptr;
  bass::BASS_UnusedFunction BASS_ErrorGetCode = nullptr;
};

// Takes a reference to the shared instance, loading the library on first use; a missing
// library or export is reported in a box and ends the process.
BASS_INSTANCE* AcquireBassInstance();
// Gives back one reference. The last one unloads the DLL, so neither the instance nor its function
// pointers may be used afterwards.
void ReleaseBassInstance();

// One loaded song. LoadSong fills either module or stream, and the other stays 0.
struct BassSongRecord {
  bass::HMUSIC module = 0;
  bass::HSTREAM stream = 0;
  // Current level, where 1.0 is full. It starts at 0, so a fade-in on a fresh song begins in
  // silence.
  double volume = 0.0;
  // Change of volume for each Update: positive fades in, negative fades out, and 0 means no fade
  // is running.
  double fadeStep = 0.0;
  // The level PlaySong starts at; SetSongVolumeLimit changes it.
  double maxVolume = 1.0;
  // Tells Update to stop the channel when the fade has finished.
  bool stopWhenFaded = false;

  // The channel functions accept either kind of handle, so callers need not know which one the
  // song has.
  w32::DWORD Handle() const { return module != 0 ? module : stream; }
};

class BassMusicInterface : public MusicInterface {
 public:
  explicit BassMusicInterface(w32::HWND window);
  ~BassMusicInterface() override;

  bool LoadSong(int id, const std::string& fileName) override;
  void PlaySong(int id, int offset, bool noLoop) override;
  void StopSong(int id) override;
  void PauseSong(int id) override;
  void ResumeSong(int id) override;
  void StopAllSongs() override;
  void UnloadSong(int id) override;
  void UnloadAllSongs() override;
  void PauseAllSongs() override;
  void ResumeAllSongs() override;
  void FadeSongIn(int id, int offset, double speed, bool noLoop) override;
  void FadeSongOut(int id, bool stopWhenFaded, double speed) override;
  void FadeAllSongsOut(bool stopWhenFaded, double speed) override;
  void ChangeSongVolume(int id, double volume) override;
  void SetSongVolumeLimit(int id, double volume) override;
  bool IsSongPlaying(int id) override;
  void SetMusicVolume(double volume) override;
  void SetSongAmplification(int id, double value) override;
  void Update() override;

  // The record of a song, or null (tests).
  const BassSongRecord* Song(int id) const;

 private:
  BassSongRecord* Find(int id);
  void ApplyVolume(const BassSongRecord& song);
  void PlayModuleAt(w32::DWORD handle, int order, w32::DWORD flags);
  void PlayStream(const BassSongRecord& song, int offset, bool noLoop);

  // A counted reference to the shared instance: taken in the constructor, released in the
  // destructor and not to be deleted here.
  BASS_INSTANCE* bassLib;
  // A map keeps its records in place when others are added or removed, so pointers from Find stay
  // valid meanwhile.
  std::map<int, BassSongRecord> songs;
  // Full volume in the old interface's units: 1.0 is sent as 40 and 0.5 as 20.
  int oldInterfaceVolumeScale = 40;
};

}  // namespace Wexo
