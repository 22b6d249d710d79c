#pragma once
// The game's sounds: one short generated sound per bound sound resource, the manifest entries
// that name them, and the positional sound table that plays them by event name.

#include <set>
#include <string>

namespace samplegen {

// Writes `folder`/data/sounds/<name>.wav for every bound sound whose lower-case name is not in
// `oggNames` (those are written as Ogg files by the build), appends the "Game" group's manifest
// lines to `manifest`, and writes "data\sound\sound.ini".
bool WriteSampleSounds(const std::string& folder, const std::set<std::string>& oggNames,
                       std::string& manifest);

// The lower-case file name of a sound resource ("SOUND_BOX" gives "sound_box").
std::string SoundFileName(const char* resourceName);

}  // namespace samplegen
