/*
 * Plays songs through function pointers looked up at run time in bass.dll. One BASS_INSTANCE is
 * shared by reference count. The constructor of BassMusicInterface takes a reference and starts
 * the output, and the destructor stops the output before giving the reference back. LoadSong files
 * a stream or module handle under a song id, and the other song methods look the record up by that
 * id and do nothing when it is unknown. Playing and fading only set the record's volume and step,
 * so Update must be called regularly for a fade to advance.
 */
#include "sound/BassMusicInterface.h"

#include <cstdint>

#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"
#include "formats/PakFile.h"
#include "base/StringUtils.h"
#include "sound/FmodInstance.h"
#include "sound/SongFade.h"
#include "sound/Truncate.h"
#include "sound/WaveOutVolume.h"

namespace Wexo {

using namespace w32;

namespace {

BASS_INSTANCE* gBassInstance = nullptr;
// Counts the holders of gBassInstance; the instance is deleted when the count falls to zero.
LONG gBassReferences = 0;

template <class F>
void Find(HMODULE module, F& field, const char* name) {
  field = reinterpret_cast<F>(GetProcAddress(module, name));
}

}  // namespace

// Loads the library and fills the pointer table, stopping at the first problem. It cannot return a
// failure, so AcquireBassInstance judges the result by module and missingText.
BASS_INSTANCE::BASS_INSTANCE() {
  module = LoadLibraryA(".\\bass.dll");
  if (!module) return;
  // A required export: the first one missing is what the box reports.
  auto check = [&](auto& field, const char* name) {
    // Once a message is set, later checks do nothing, so the first missing name is kept.
    if (!missingText.empty()) return;
    Find(module, field, name);
    if (!field) missingText = FormatString("%s function not found in bass.dll", name);
  };
  // These two exports have different signatures in the old and new interface, so they stay untyped
  // until newInterface is known.
  FARPROC init = nullptr;
  FARPROC musicLoad = nullptr;
  check(init, "BASS_Init");
  check(BASS_Free, "BASS_Free");
  check(BASS_Stop, "BASS_Stop");
  check(BASS_Start, "BASS_Start");
  // Without this guard, the message about the volume functions could overwrite an earlier missing
  // name. Either volume function is enough, and the config functions may be absent, so these use
  // Find instead of check.
  if (missingText.empty()) {
    Find(module, BASS_SetGlobalVolumes, "BASS_SetGlobalVolumes");
    Find(module, BASS_SetVolume, "BASS_SetVolume");
    if (!BASS_SetGlobalVolumes && !BASS_SetVolume) {
      missingText = "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll";
    }
    Find(module, BASS_SetConfig, "BASS_SetConfig");
    Find(module, BASS_GetConfig, "BASS_GetConfig");
  }
  check(BASS_GetVolume, "BASS_GetVolume");
  check(BASS_GetInfo, "BASS_GetInfo");
  check(BASS_GetVersion, "BASS_GetVersion");
  check(BASS_ChannelStop, "BASS_ChannelStop");
  check(BASS_ChannelPlay, "BASS_ChannelPlay");
  check(BASS_ChannelPause, "BASS_ChannelPause");
  check(BASS_ChannelSetAttributes, "BASS_ChannelSetAttributes");
  check(BASS_ChannelGetAttributes, "BASS_ChannelGetAttributes");
  check(BASS_ChannelSetPosition, "BASS_ChannelSetPosition");
  check(BASS_ChannelGetPosition, "BASS_ChannelGetPosition");
  check(BASS_ChannelIsActive, "BASS_ChannelIsActive");
  check(BASS_ChannelSetFlags, "BASS_ChannelSetFlags");
  check(BASS_ChannelSlideAttributes, "BASS_ChannelSlideAttributes");
  check(BASS_ChannelIsSliding, "BASS_ChannelIsSliding");
  check(BASS_ChannelGetLevel, "BASS_ChannelGetLevel");
  check(BASS_ChannelSetSync, "BASS_ChannelSetSync");
  check(BASS_ChannelRemoveSync, "BASS_ChannelRemoveSync");
  check(BASS_ChannelGetData, "BASS_ChannelGetData");
  check(BASS_FXSetParameters, "BASS_FXSetParameters");
  check(BASS_FXGetParameters, "BASS_FXGetParameters");
  check(BASS_ChannelSetFX, "BASS_ChannelSetFX");
  check(BASS_ChannelRemoveFX, "BASS_ChannelRemoveFX");
  check(musicLoad, "BASS_MusicLoad");
  check(BASS_MusicFree, "BASS_MusicFree");
  check(BASS_MusicGetAttribute, "BASS_MusicGetAttribute");
  check(BASS_MusicSetAttribute, "BASS_MusicSetAttribute");
  check(BASS_StreamCreateFile, "BASS_StreamCreateFile");
  check(BASS_StreamFree, "BASS_StreamFree");
  check(BASS_MusicGetOrders, "BASS_MusicGetOrders");
  check(BASS_MusicGetOrderPosition, "BASS_MusicGetOrderPosition");
  check(BASS_SampleLoad, "BASS_SampleLoad");
  check(BASS_SampleFree, "BASS_SampleFree");
  check(BASS_SampleSetInfo, "BASS_SampleSetInfo");
  check(BASS_SampleGetInfo, "BASS_SampleGetInfo");
  check(BASS_SampleGetChannel, "BASS_SampleGetChannel");
  check(BASS_SampleStop, "BASS_SampleStop");
  check(BASS_ErrorGetCode, "BASS_ErrorGetCode");
  if (!missingText.empty()) return;
  // The presence of BASS_SetConfig alone decides which interface is used. Exactly one typed pair
  // of init and music load pointers is then filled, and the other pair stays null, so each caller
  // must test newInterface first.
  newInterface = BASS_SetConfig != nullptr;
  if (newInterface) {
    BASS_Init = reinterpret_cast<bass::BASS_InitFunction>(init);
    BASS_MusicLoad = reinterpret_cast<bass::BASS_MusicLoadFunction>(musicLoad);
    // Optional exports: they may still be null after a successful load.
    Find(module, BASS_PluginLoad, "BASS_PluginLoad");
    Find(module, BASS_ChannelGetLength, "BASS_ChannelGetLength");
    Find(module, BASS_ChannelPreBuf, "BASS_ChannelPreBuf");
  } else {
    BASS_InitOld = reinterpret_cast<bass::BASS_InitOldFunction>(init);
    BASS_MusicLoadOld = reinterpret_cast<bass::BASS_MusicLoadOldFunction>(musicLoad);
  }
}

BASS_INSTANCE::~BASS_INSTANCE() {
  if (module) FreeLibrary(module);
}

// Counts the caller first, then builds the instance if there is none. The global is set only after
// the table has passed its checks, so a half-filled instance is never shared.
BASS_INSTANCE* AcquireBassInstance() {
  InterlockedIncrement(&gBassReferences);
  if (!gBassInstance) {
    auto* instance = new BASS_INSTANCE;
    if (!instance->module || !instance->missingText.empty()) {
      // Leave nothing behind: a test's exit hook returns here by an exception.
      const std::string text =
          instance->module ? instance->missingText : std::string("Can't find bass.dll.");
      // The message was copied above because missingText is destroyed with the instance.
      delete instance;
      gBassReferences = 0;
      // This call must not return: the instance is already deleted, and the next statement would
      // store it as the shared one.
      FailMissingLibrary(text.c_str());
    }
    gBassInstance = instance;
  }
  return gBassInstance;
}

// Deleting the last reference also unloads the DLL, after which the function pointers are invalid.
// A call with no instance is ignored, so the count does not go below zero.
void ReleaseBassInstance() {
  if (!gBassInstance) return;
  if (InterlockedDecrement(&gBassReferences) <= 0) {
    delete gBassInstance;
    gBassInstance = nullptr;
    gBassReferences = 0;
  }
}

// ---- BassMusicInterface --------------------------------------------------------------------

BassMusicInterface::BassMusicInterface(HWND window) : bassLib(AcquireBassInstance()) {
  WaveOutVolume mixer;
  // Read before the library starts, so that the user's setting can be restored below.
  const DWORD saved = mixer.Get();
  if (bassLib->newInterface) {
    bassLib->BASS_Init(1, 44100, 0, window, nullptr);
    bassLib->BASS_SetConfig(bass::BASS_CONFIG_BUFFER, 2000);
  } else {
    bassLib->BASS_InitOld(-1, 44100, 0, window);
  }
  // Starting the library may change the mixer's volume: put it back.
  mixer.Set(saved);
  bassLib->BASS_Start();
}

// BASS_Free releases the streams and modules still loaded, so the songs are not freed one by one.
// The reference goes last because both calls above it run inside the DLL.
BassMusicInterface::~BassMusicInterface() {
  bassLib->BASS_Stop();
  bassLib->BASS_Free();
  ReleaseBassInstance();
}

// The pointer leads into the map and stays valid until that song is erased.
BassSongRecord* BassMusicInterface::Find(int id) {
  auto it = songs.find(id);
  return it == songs.end() ? nullptr : &it->second;
}

const BassSongRecord* BassMusicInterface::Song(int id) const {
  auto it = songs.find(id);
  return it == songs.end() ? nullptr : &it->second;
}

// Sends the record's volume to the channel. The -1 and -101 tell BASS to leave frequency and pan
// unchanged.
void BassMusicInterface::ApplyVolume(const BassSongRecord& song) {
  bassLib->BASS_ChannelSetAttributes(song.Handle(), -1, VolumePercent(song.volume),
                                     -101);
}

void BassMusicInterface::PlayModuleAt(DWORD handle, int order, DWORD flags) {
  bassLib->BASS_ChannelStop(handle);
  // 0x80000000 | order, sign-widened: the upper 32 bits are all ones.
  const auto low = static_cast<std::int32_t>(0x80000000u | (static_cast<std::uint32_t>(order) & 0xFFFF));
  bassLib->BASS_ChannelSetPosition(handle, static_cast<bass::QWORD>(static_cast<std::int64_t>(low)));
  bassLib->BASS_ChannelSetFlags(handle, flags);
  bassLib->BASS_ChannelPlay(handle, FALSE);
}

// An offset of -1 continues from the current position, 0 restarts, and a positive offset restarts
// and then seeks there.
void BassMusicInterface::PlayStream(const BassSongRecord& song, int offset, bool noLoop) {
  bassLib->BASS_ChannelSetFlags(song.stream, noLoop ? 0 : bass::BASS_SAMPLE_LOOP);
  bassLib->BASS_ChannelPlay(song.stream, offset != -1 ? TRUE : FALSE);
  if (offset > 0) {
    bassLib->BASS_ChannelSetPosition(song.stream, static_cast<bass::QWORD>(offset));
  }
}

bool BassMusicInterface::LoadSong(int id, const std::string& fileName) {
  // Only the text after the last dot counts: "a.b.MP3" gives "mp3". A name without a dot gives an
  // empty extension and is loaded as a module.
  const std::size_t dot = fileName.rfind('.');
  const std::string extension =
      dot == std::string::npos ? std::string() : ToLowerCopy(fileName.substr(dot + 1));
  BassSongRecord record;
  DWORD handle = 0;
  if (extension == "wav" || extension == "ogg" || extension == "mp3") {
    handle = bassLib->BASS_StreamCreateFile(FALSE, fileName.c_str(), 0, 0, 0);
    record.stream = handle;
  } else {
    // Opened only to learn whether the file exists; BASS then loads it by name.
    PakFileHandle* file = PakFileOpen(fileName.c_str(), "rb");
    if (!file) return false;
    PakFileClose(file);
    handle = bassLib->newInterface
                 ? bassLib->BASS_MusicLoad(FALSE, fileName.c_str(), 0, 0, 0x204, 0)
                 : bassLib->BASS_MusicLoadOld(FALSE, fileName.c_str(), 0, 0, 4);
    record.module = handle;
  }
  // BASS returns 0 when it cannot open the file, and no record is kept.
  if (handle == 0) return false;
  // A repeated id returns true but keeps the song already loaded. To replace a song, call
  // UnloadSong first.
  if (songs.count(id)) {
    // The first record stays; the new handle would otherwise be left open for good.
    if (record.stream) bassLib->BASS_StreamFree(record.stream);
    if (record.module) bassLib->BASS_MusicFree(record.module);
    return true;
  }
  songs.emplace(id, record);
  return true;
}

// Starts at the song's maximum volume and cancels a running fade, unlike FadeSongIn.
void BassMusicInterface::PlaySong(int id, int offset, bool noLoop) {
  BassSongRecord* song = Find(id);
  if (!song) return;
  song->volume = song->maxVolume;
  song->fadeStep = 0;
  song->stopWhenFaded = noLoop;
  ApplyVolume(*song);
  bassLib->BASS_ChannelStop(song->Handle());
  if (song->module) {
    DWORD flags = noLoop ? 0 : bass::BASS_SAMPLE_LOOP;
    if (bassLib->newInterface) flags |= 0x8200;
    PlayModuleAt(song->module, offset, flags);
  } else {
    PlayStream(*song, offset, noLoop);
  }
}

void BassMusicInterface::StopSong(int id) {
  BassSongRecord* song = Find(id);
  if (!song) return;
  // With the volume at zero, a later FadeSongIn rises from silence and FadeSongOut sets no new
  // step. PlaySong sets it back to the maximum.
  song->volume = 0;
  bassLib->BASS_ChannelStop(song->Handle());
}

void BassMusicInterface::PauseSong(int id) {
  if (BassSongRecord* song = Find(id)) bassLib->BASS_ChannelPause(song->Handle());
}

void BassMusicInterface::ResumeSong(int id) {
  if (BassSongRecord* song = Find(id)) bassLib->BASS_ChannelPlay(song->Handle(), FALSE);
}

void BassMusicInterface::StopAllSongs() {
  for (auto& [id, song] : songs) StopSong(id);
}

void BassMusicInterface::UnloadSong(int id) {
  BassSongRecord* song = Find(id);
  if (!song) return;
  StopSong(id);
  if (song->stream) bassLib->BASS_StreamFree(song->stream);
  else if (song->module) bassLib->BASS_MusicFree(song->module);
  // Erased last, because song points into this map entry.
  songs.erase(id);
}

// The records are cleared after the loop, since erasing inside it would break the iteration.
void BassMusicInterface::UnloadAllSongs() {
  StopAllSongs();
  for (auto& [id, song] : songs) {
    if (song.stream) bassLib->BASS_StreamFree(song.stream);
    else if (song.module) bassLib->BASS_MusicFree(song.module);
  }
  songs.clear();
}

// Stopped songs are passed over, so ResumeAllSongs does not start them later.
void BassMusicInterface::PauseAllSongs() {
  for (auto& [id, song] : songs) {
    if (bassLib->BASS_ChannelIsActive(song.Handle()) == bass::BASS_ACTIVE_PLAYING) {
      bassLib->BASS_ChannelPause(song.Handle());
    }
  }
}

// Resumes every paused song, including one paused on its own by PauseSong.
void BassMusicInterface::ResumeAllSongs() {
  for (auto& [id, song] : songs) {
    if (bassLib->BASS_ChannelIsActive(song.Handle()) == bass::BASS_ACTIVE_PAUSED) {
      bassLib->BASS_ChannelPlay(song.Handle(), FALSE);
    }
  }
}

// The fade begins at the volume the record already has: 0 for a newly loaded or stopped song, or
// the current level for one that is sounding.
void BassMusicInterface::FadeSongIn(int id, int offset, double speed, bool noLoop) {
  BassSongRecord* song = Find(id);
  if (!song) return;
  song->fadeStep = speed;
  song->stopWhenFaded = noLoop;
  bassLib->BASS_ChannelStop(song->Handle());
  ApplyVolume(*song);
  if (song->module) {
    // Restarts the module from the beginning with the flags it already has. Any other offset goes
    // through PlayModuleAt, which sets them anew.
    if (offset == -1) {
      bassLib->BASS_ChannelPlay(song->module, TRUE);
    } else {
      DWORD flags = noLoop ? 0 : bass::BASS_SAMPLE_LOOP;
      if (bassLib->newInterface) flags |= 0x200;
      PlayModuleAt(song->module, offset, flags);
    }
  } else {
    PlayStream(*song, offset, noLoop);
  }
}

void BassMusicInterface::FadeSongOut(int id, bool stopWhenFaded, double speed) {
  BassSongRecord* song = Find(id);
  if (!song) return;
  // Callers pass a positive speed: 0.02 is stored as -0.02. A song already at zero gets no new
  // step, but its stop flag is still updated.
  if (song->volume != 0) song->fadeStep = -speed;
  song->stopWhenFaded = stopWhenFaded;
}

void BassMusicInterface::FadeAllSongsOut(bool stopWhenFaded, double speed) {
  for (auto& [id, song] : songs) {
    song.fadeStep = -speed;
    song.stopWhenFaded = stopWhenFaded;
  }
}

// Neither limited by maxVolume nor a stop to a running fade, which goes on from the new value.
void BassMusicInterface::ChangeSongVolume(int id, double volume) {
  BassSongRecord* song = Find(id);
  if (!song) return;
  song->volume = volume;
  ApplyVolume(*song);
}

void BassMusicInterface::SetSongVolumeLimit(int id, double volume) {
  BassSongRecord* song = Find(id);
  if (!song) return;
  song->maxVolume = volume;
  // Lowering the limit to 0.5 brings a song at 0.8 down to 0.5 and leaves one at 0.3 alone.
  // Raising the limit makes nothing louder.
  if (song->volume > volume) song->volume = volume;
  ApplyVolume(*song);
}

bool BassMusicInterface::IsSongPlaying(int id) {
  BassSongRecord* song = Find(id);
  return song && bassLib->BASS_ChannelIsActive(song->Handle()) == bass::BASS_ACTIVE_PLAYING;
}

// Sets the library-wide level, which applies on top of each song's own volume. The new interface
// has separate settings for modules and streams, so both get the same value.
void BassMusicInterface::SetMusicVolume(double volume) {
  if (bassLib->newInterface) {
    const auto v = static_cast<DWORD>(VolumePercent(volume));
    bassLib->BASS_SetConfig(bass::BASS_CONFIG_GVOL_MUSIC, v);
    bassLib->BASS_SetConfig(bass::BASS_CONFIG_GVOL_STREAM, v);
  } else {
    const int v = TruncateToInt(volume * oldInterfaceVolumeScale);
    // The library may export only BASS_SetVolume, in which case this pointer is null and the call
    // has no effect.
    if (bassLib->BASS_SetGlobalVolumes) bassLib->BASS_SetGlobalVolumes(v, v, v);
  }
}

void BassMusicInterface::SetSongAmplification(int id, double value) {
  BassSongRecord* song = Find(id);
  if (!song) return;
  // Passed in hundredths: 0.5 becomes 50.
  bassLib->BASS_MusicSetAttribute(song->Handle(), bass::BASS_MUSIC_ATTRIB_AMPLIFY,
                                  static_cast<DWORD>(TruncateToInt(value * 100)));
}

void BassMusicInterface::Update() {
  for (auto& [id, song] : songs) {
    if (song.fadeStep == 0) continue;
    // StepSongFade must stay the left operand: with the order swapped, songs whose stopWhenFaded
    // is false would never be stepped.
    if (StepSongFade(song) && song.stopWhenFaded) bassLib->BASS_ChannelStop(song.Handle());
    ApplyVolume(song);
  }
}

}  // namespace Wexo
