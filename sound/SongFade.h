#pragma once
// The fade both music back ends run on their song records once per update: the volume moves by
// the fade step and the fade ends at the song's volume limit or at silence.

namespace Wexo {

// Takes one step of a fading song (records with volume, fadeStep and maxVolume). True when this
// step brought the song down to silence; the caller stops it there if it asked to.
template <class SongRecord>
bool StepSongFade(SongRecord& song) {
  song.volume += song.fadeStep;
  if (song.volume > song.maxVolume) {
    song.volume = song.maxVolume;
    song.fadeStep = 0;
  } else if (song.volume < 0) {
    song.volume = 0;
    song.fadeStep = 0;
    return true;
  }
  return false;
}

}  // namespace Wexo
