#pragma once
// The audio output of the host. The SDL host opens one device whose callback renders the shared
// mixer; the null host has none, and tests render the mixer by hand.

namespace plat::host {

// True when audio can be played: always with the null host; with the SDL host once the device
// is open (opened on first use, on the calling thread, which must be the main thread).
bool EnsureAudioOutput();

// Closes the device if it is open (shutdown, main thread).
void CloseAudioOutput();

}  // namespace plat::host
