#pragma once
// The music back end over "fmod.dll": tracker modules (its FMUSIC calls) and songs made of one
// sound sample played on the FMOD channel numbered by the song id, loaded from a file or joined
// from an intro and a loop part. The sound manager starts the sound system.

#include <map>
#include <string>

#include "sound/FmodInstance.h"
#include "sound/MusicInterface.h"

namespace Wexo {

struct FModSongRecord {
  fmodlib::FSOUND_SAMPLE* sample = nullptr;
  fmodlib::FMUSIC_MODULE* module = nullptr;
  double volume = 0.0;
  double fadeStep = 0.0;
  double maxVolume = 1.0;
  bool stopWhenFaded = false;
  bool loop = false;
};

class FModMusicInterface : public MusicInterface {
 public:
  FModMusicInterface();
  ~FModMusicInterface() override;

  bool LoadSong(int id, const std::string& fileName) override;
  void PlaySong(int id, int offset, bool noLoop) override;
  void StopSong(int id) override;
  void PauseSong(int id) override;
  void ResumeSong(int id) override;
  void StopAllSongs() override;
  void FadeSongIn(int id, int offset, double speed, bool noLoop) override;
  void FadeSongOut(int id, bool stopWhenFaded, double speed) override;
  void FadeAllSongsOut(bool stopWhenFaded, double speed) override;
  void ChangeSongVolume(int id, double volume) override;
  bool IsSongPlaying(int id) override;
  void SetMusicVolume(double volume) override;
  void Update() override;

  bool LoadJoinedSampleSong(int id, const std::string& introFile, const std::string& loopFile,
                            bool loop);
  bool LoadSampleSong(int id, const std::string& fileName, bool loop);
  // fileName without its extension; the sample comes from the cache or from fileName + ".ogg".
  fmodlib::FSOUND_SAMPLE* LoadSampleFromFile(const std::string& fileName);

  const FModSongRecord* Song(int id) const;

 private:
  FModSongRecord* Find(int id);
  void ApplyVolume(int id, const FModSongRecord& song);

  FMOD_INSTANCE* fmodLib;
  std::map<int, FModSongRecord> songs;
  double musicVolume = 1.0;
  int moduleVolumeScale = 100;
  int sampleVolumeScale = 100;
};

}  // namespace Wexo
