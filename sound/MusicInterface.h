#pragma once
// The music interface. This base class is the silent choice (sound switched off): every
// operation does nothing, LoadSong and IsSongPlaying answer false. The back ends play songs by
// id through a music library.

#include <string>

namespace Wexo {

class MusicInterface {
 public:
  virtual ~MusicInterface() = default;
  virtual bool LoadSong(int id, const std::string& fileName);
  virtual void PlaySong(int id, int offset, bool noLoop);
  virtual void StopSong(int id);
  virtual void PauseSong(int id);
  virtual void ResumeSong(int id);
  virtual void StopAllSongs();
  virtual void UnloadSong(int id);
  virtual void UnloadAllSongs();
  virtual void PauseAllSongs();
  virtual void ResumeAllSongs();
  virtual void FadeSongIn(int id, int offset, double speed, bool noLoop);
  virtual void FadeSongOut(int id, bool stopWhenFaded, double speed);
  virtual void FadeAllSongsOut(bool stopWhenFaded, double speed);
  virtual void ChangeSongVolume(int id, double volume);
  virtual void SetSongVolumeLimit(int id, double volume);
  virtual bool IsSongPlaying(int id);
  virtual void SetMusicVolume(double volume);
  virtual void SetSongAmplification(int id, double value);
  virtual void Update();
};

}  // namespace Wexo
