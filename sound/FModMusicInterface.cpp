/*
 * Plays songs by id through the shared FMOD library, with one record per id in a map. A record
 * holds either a tracker module or a sample, and the playing methods branch on which; a sample
 * song uses the FMOD channel whose number is its id. Loading fills the map, the play and fade
 * methods set the record's volume and fade step, and Update moves running fades, so fades stand
 * still unless it is called regularly. ApplyVolume carries the record's volume and the music
 * volume to FMOD. Ids without a record are ignored.
 */
#include "sound/FModMusicInterface.h"

#include <algorithm>
#include <cstring>

#include "base/AtomicFile.h"
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "sound/SongFade.h"
#include "sound/SoundDecoding.h"
#include "sound/Truncate.h"

namespace Wexo {

using namespace fmodlib;

// Takes one reference that the destructor gives back. The pointer needs no null check later,
// because a missing library or export ends the process inside AcquireFmodInstance.
FModMusicInterface::FModMusicInterface() : fmodLib(AcquireFmodInstance()) {}

FModMusicInterface::~FModMusicInterface() { ReleaseFmodInstance(); }

FModSongRecord* FModMusicInterface::Find(int id) {
  auto it = songs.find(id);
  return it == songs.end() ? nullptr : &it->second;
}

const FModSongRecord* FModMusicInterface::Song(int id) const {
  auto it = songs.find(id);
  return it == songs.end() ? nullptr : &it->second;
}

// Multiplies song volume, music volume and the scale for its kind of song: 0.5 * 0.5 * 100 gives
// 25. FMOD keeps the last value it was given, so this must run after any change to one of the
// factors.
void FModMusicInterface::ApplyVolume(int id, const FModSongRecord& song) {
  if (song.module) {
    fmodLib->FMUSIC_SetMasterVolume(
        song.module, TruncateToInt(song.volume * musicVolume * moduleVolumeScale));
  } else {
    fmodLib->FSOUND_SetVolume(id, TruncateToInt(musicVolume * song.volume * sampleVolumeScale));
  }
}

bool FModMusicInterface::LoadSong(int id, const std::string& fileName) {
  FMUSIC_MODULE* module = fmodLib->FMUSIC_LoadSong(fileName.c_str());
  if (!module) return false;
  // A new record has volume 0 and limit 1, so FadeSongIn climbs from silence while PlaySong jumps
  // to the limit.
  FModSongRecord record;
  record.module = module;
  songs.emplace(id, record);
  return true;
}

// offset and noLoop apply to modules; a sample song loops as the flag stored when it was loaded
// says.
void FModMusicInterface::PlaySong(int id, int offset, bool noLoop) {
  FModSongRecord* song = Find(id);
  if (!song) return;
  song->volume = song->maxVolume;
  // Cancels a running fade, which Update would otherwise go on applying to the restarted song.
  song->fadeStep = 0;
  if (song->module) {
    ApplyVolume(id, *song);
    fmodLib->FMUSIC_SetLooping(song->module, noLoop ? 1 : 2);
    fmodLib->FMUSIC_PlaySong(song->module);
    fmodLib->FMUSIC_SetOrder(song->module, offset);
  } else {
    fmodLib->FSOUND_PlaySound(id, song->sample);
    // Loop mode and volume belong to the channel, so they are set after FSOUND_PlaySound has put
    // the sample on it.
    fmodLib->FSOUND_SetLoopMode(id, song->loop ? 2 : 1);
    ApplyVolume(id, *song);
  }
}

void FModMusicInterface::StopSong(int id) {
  FModSongRecord* song = Find(id);
  if (!song) return;
  // With the volume at 0, a later FadeSongIn starts from silence and not from the level at which
  // the song was stopped.
  song->volume = 0;
  if (song->module) fmodLib->FMUSIC_StopSong(song->module);
  else fmodLib->FSOUND_StopSound(id);
}

void FModMusicInterface::PauseSong(int id) {
  FModSongRecord* song = Find(id);
  if (!song) return;
  if (song->module) fmodLib->FMUSIC_SetPaused(song->module, 1);
  else fmodLib->FSOUND_SetPaused(id, 1);
}

void FModMusicInterface::ResumeSong(int id) {
  FModSongRecord* song = Find(id);
  if (!song) return;
  if (song->module) fmodLib->FMUSIC_SetPaused(song->module, 0);
  else fmodLib->FSOUND_SetPaused(id, 0);
}

void FModMusicInterface::StopAllSongs() {
  // StopSong looks the record up again but neither adds nor removes entries, so the loop over the
  // map stays valid.
  for (auto& [id, song] : songs) StopSong(id);
}

void FModMusicInterface::FadeSongIn(int id, int offset, double speed, bool noLoop) {
  FModSongRecord* song = Find(id);
  if (!song) return;
  song->fadeStep = speed;
  if (song->module) {
    ApplyVolume(id, *song);
    fmodLib->FMUSIC_SetLooping(song->module, noLoop ? 1 : 2);
    // A song that is already playing is not restarted, just faded up from its present position.
    if (!fmodLib->FMUSIC_IsPlaying(song->module)) fmodLib->FMUSIC_PlaySong(song->module);
    // An offset of -1 keeps the module's present position.
    if (offset != -1) fmodLib->FMUSIC_SetOrder(song->module, offset);
  } else {
    if (!fmodLib->FSOUND_IsPlaying(id)) {
      fmodLib->FSOUND_PlaySound(id, song->sample);
      fmodLib->FSOUND_SetLoopMode(id, song->loop ? 2 : 1);
    }
    ApplyVolume(id, *song);
  }
}

// Takes a positive speed and stores it negated. Nothing is heard until Update runs, which also
// does the stopping if stopWhenFaded is set.
void FModMusicInterface::FadeSongOut(int id, bool stopWhenFaded, double speed) {
  FModSongRecord* song = Find(id);
  if (!song) return;
  song->fadeStep = -speed;
  song->stopWhenFaded = stopWhenFaded;
}

void FModMusicInterface::FadeAllSongsOut(bool stopWhenFaded, double speed) {
  // A song already at volume 0 goes below zero on the next Update, which ends its fade at once.
  for (auto& [id, song] : songs) {
    song.fadeStep = -speed;
    song.stopWhenFaded = stopWhenFaded;
  }
}

void FModMusicInterface::ChangeSongVolume(int id, double volume) {
  FModSongRecord* song = Find(id);
  if (!song) return;
  // The limit is not applied here and a running fade is not cancelled: the next Update steps on
  // from this value and clamps it to maxVolume if the step leaves it above.
  song->volume = volume;
  ApplyVolume(id, *song);
}

bool FModMusicInterface::IsSongPlaying(int id) {
  FModSongRecord* song = Find(id);
  if (!song) return false;
  return song->module ? fmodLib->FMUSIC_IsPlaying(song->module) != 0
                      : fmodLib->FSOUND_IsPlaying(id) != 0;
}

void FModMusicInterface::SetMusicVolume(double volume) {
  musicVolume = volume;
  // Each song's FMOD volume has the old music volume multiplied in, so all of them are set again.
  for (auto& [id, song] : songs) ApplyVolume(id, song);
}

void FModMusicInterface::Update() {
  for (auto& [id, song] : songs) {
    if (song.fadeStep == 0) continue;
    // StepSongFade must stand first in this condition because it moves the volume; behind
    // stopWhenFaded, a fade that should not stop the song would never advance. With volume 0.5 and
    // step -0.25 it returns true on the third update, when the volume falls below zero.
    if (StepSongFade(song) && song.stopWhenFaded) {
      if (song.module) fmodLib->FMUSIC_StopSong(song.module);
      else fmodLib->FSOUND_StopSound(id);
    }
    // Also runs on the step that ends a fade, so the clamped volume reaches FMOD; later updates
    // skip the song because its step is 0.
    ApplyVolume(id, song);
  }
}

namespace {

struct SampleFormat {
  int frequency = 0;
  unsigned mode = 0;
  // Counted in sample frames, not bytes; multiply by channels * bits / 8 for the byte size.
  unsigned length = 0;
  unsigned channels = 2;
  unsigned bits = 16;
};

SampleFormat FormatOf(FMOD_INSTANCE* lib, FSOUND_SAMPLE* sample) {
  SampleFormat f;
  f.mode = lib->FSOUND_Sample_GetMode(sample);
  lib->FSOUND_Sample_GetDefaults(sample, &f.frequency, nullptr, nullptr, nullptr);
  f.length = lib->FSOUND_Sample_GetLength(sample);
  // Stereo and 16 bits are assumed unless the mode flags say mono or 8 bits.
  f.channels = (f.mode & FSOUND_MONO) ? 1 : 2;
  f.bits = (f.mode & FSOUND_8BITS) ? 8 : 16;
  return f;
}

// The cached sample: a plain PCM wave file (the header, the data chunk's header, the samples),
// written whole or not at all.
void WriteSampleCache(const std::string& path, const SampleFormat& f, const void* pcm,
                      std::uint32_t bytes) {
  const auto wave =
      PcmWaveHeader(f.channels, static_cast<std::uint32_t>(f.frequency), f.bits, bytes);
  std::uint8_t data[8];
  std::memcpy(data, "data", 4);
  PutLittleEndian(data + 4, bytes, 4);
  AtomicFile out(path);
  // The chain stops at the first failed write, so Commit is reached only when all 44 + bytes bytes
  // have been written.
  if (out.Write(wave.data(), wave.size()) && out.Write(data, sizeof data) &&
      out.Write(pcm, bytes)) {
    out.Commit();
  }
}

}  // namespace

// Tries the cache first and decodes the Ogg file only when that fails. Writing the cache is
// optional work: if it cannot be done, the decoded sample is returned all the same.
FSOUND_SAMPLE* FModMusicInterface::LoadSampleFromFile(const std::string& fileName) {
  const std::string cache = GetDataFolder() + "cached\\" + FileBaseName(fileName) + ".wav";
  MakeDirectories(PathDirectory(cache));
  FSOUND_SAMPLE* sample = fmodLib->FSOUND_Sample_Load(-1, cache.c_str(), 0, 0);
  if (sample) return sample;
  sample = fmodLib->FSOUND_Sample_Load(-1, (fileName + ".ogg").c_str(), 0, 0);
  if (!sample) return nullptr;
  const SampleFormat f = FormatOf(fmodLib, sample);
  // Widened to 64 bits before multiplying, so a long sample cannot wrap. Stereo at 16 bits takes 2
  // * 16 / 8 = 4 bytes a frame, so 1,000,000 frames make 4,000,000 bytes.
  const std::uint64_t bytes = std::uint64_t{f.length} * (f.channels * f.bits / 8);
  void *p1 = nullptr, *p2 = nullptr;
  unsigned l1 = 0, l2 = 0;
  // FSOUND_Sample_Lock takes the size as an int, hence the upper limit; an empty sample is not
  // cached.
  if (bytes > 0 && bytes <= 0x7FFFFFFF &&
      fmodLib->FSOUND_Sample_Lock(sample, 0, static_cast<int>(bytes), &p1, &p2, &l1, &l2)) {
    // Only what the first locked part holds can be written.
    WriteSampleCache(cache, f, p1, static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, l1)));
    fmodLib->FSOUND_Sample_Unlock(sample, p1, p2, l1, l2);
  }
  return sample;
}

bool FModMusicInterface::LoadSampleSong(int id, const std::string& fileName, bool loop) {
  FSOUND_SAMPLE* sample = LoadSampleFromFile(fileName);
  if (!sample) return false;
  FModSongRecord record;
  record.sample = sample;
  record.loop = loop;
  songs.emplace(id, record);
  return true;
}

// Builds one new sample with the intro's bytes followed directly by the loop part's, then frees
// both sources. The record refers to the joined sample alone.
bool FModMusicInterface::LoadJoinedSampleSong(int id, const std::string& introFile,
                                              const std::string& loopFile, bool loop) {
  FSOUND_SAMPLE* a = LoadSampleFromFile(introFile);
  FSOUND_SAMPLE* b = LoadSampleFromFile(loopFile);
  // Every way out without a song frees what was loaded for it.
  auto fail = [&] {
    if (a) fmodLib->FSOUND_Sample_Free(a);
    if (b) fmodLib->FSOUND_Sample_Free(b);
    return false;
  };
  if (!a || !b) return fail();
  const SampleFormat fa = FormatOf(fmodLib, a);
  const SampleFormat fb = FormatOf(fmodLib, b);
  // The raw bytes are put end to end without conversion, so both parts must have the same rate and
  // mode.
  if (fa.frequency != fb.frequency || fa.mode != fb.mode) return fail();
  const std::uint64_t frames = std::uint64_t{fa.length} + fb.length;
  const unsigned s = (fa.channels == 1 ? 1u : 2u) * (fa.bits == 8 ? 1u : 2u);
  if (frames * s > 0x7FFFFFFF) return fail();
  FSOUND_SAMPLE* j = fmodLib->FSOUND_Sample_Alloc(-1, static_cast<int>(frames), fa.mode | 2,
                                                  fa.frequency, 255, 128, 0);
  if (!j) return fail();
  void *jp1 = nullptr, *jp2 = nullptr;
  unsigned jl1 = 0, jl2 = 0;
  if (fmodLib->FSOUND_Sample_Lock(j, 0, static_cast<int>(frames * s), &jp1, &jp2, &jl1, &jl2)) {
    auto* dest = static_cast<std::uint8_t*>(jp1);
    const std::size_t aBytes = std::size_t{fa.length} * s;
    void *p1 = nullptr, *p2 = nullptr;
    unsigned l1 = 0, l2 = 0;
    if (fmodLib->FSOUND_Sample_Lock(a, 0, static_cast<int>(aBytes), &p1, &p2, &l1, &l2)) {
      // Bounded by what the source lock returned, by the intro's size and by the room in the
      // joined sample, whichever is least.
      std::memcpy(dest, p1, std::min<std::size_t>({l1, aBytes, jl1}));
      fmodLib->FSOUND_Sample_Unlock(a, p1, p2, l1, l2);
    }
    const std::size_t bBytes = std::size_t{fb.length} * s;
    // The test comes before the copy because jl1 - aBytes is unsigned and would wrap to a huge
    // count if the intro filled the locked part.
    if (aBytes < jl1 &&
        fmodLib->FSOUND_Sample_Lock(b, 0, static_cast<int>(bBytes), &p1, &p2, &l1, &l2)) {
      std::memcpy(dest + aBytes, p1, std::min<std::size_t>({l1, bBytes, jl1 - aBytes}));
      fmodLib->FSOUND_Sample_Unlock(b, p1, p2, l1, l2);
    }
    fmodLib->FSOUND_Sample_Unlock(j, jp1, jp2, jl1, jl2);
  }
  fmodLib->FSOUND_Sample_Free(a);
  fmodLib->FSOUND_Sample_Free(b);
  fmodLib->FSOUND_Sample_SetLoopPoints(j, static_cast<int>(fa.length),
                                       static_cast<int>(fb.length));
  FModSongRecord record;
  record.sample = j;
  record.loop = loop;
  songs.emplace(id, record);
  return true;
}

}  // namespace Wexo
