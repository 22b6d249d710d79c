#pragma once
// Chooses where the shared audio mixer plays. Tests keep the default (no device: frames are
// rendered by hand); the program turns the SDL device on before the sound system starts.

namespace plat {

void UseAudioDevice(bool enabled);

// Closes the audio device if it was opened (at shutdown, on the main thread).
void CloseAudioDevice();

}  // namespace plat
