/*
 * Gives the music operations bodies that do nothing, so a back end overrides the ones it supports
 * and calls to the rest have no effect.
 */
#include "sound/MusicInterface.h"

namespace Wexo {

bool MusicInterface::LoadSong(int, const std::string&) { return false; }
void MusicInterface::PlaySong(int, int, bool) {}
void MusicInterface::StopSong(int) {}
void MusicInterface::PauseSong(int) {}
void MusicInterface::ResumeSong(int) {}
void MusicInterface::StopAllSongs() {}
// FModMusicInterface does not override this, so on that back end unloading a song leaves its
// record in place.
void MusicInterface::UnloadSong(int) {}
void MusicInterface::UnloadAllSongs() {}
void MusicInterface::PauseAllSongs() {}
void MusicInterface::ResumeAllSongs() {}
void MusicInterface::FadeSongIn(int, int, double, bool) {}
void MusicInterface::FadeSongOut(int, bool, double) {}
void MusicInterface::FadeAllSongsOut(bool, double) {}
void MusicInterface::ChangeSongVolume(int, double) {}
void MusicInterface::SetSongVolumeLimit(int, double) {}
bool MusicInterface::IsSongPlaying(int) { return false; }
void MusicInterface::SetMusicVolume(double) {}
void MusicInterface::SetSongAmplification(int, double) {}
void MusicInterface::Update() {}

}  // namespace Wexo
