#pragma once
// The level's sound events by name, read from "data\sound\sound.ini": each entry names a sound
// of the manifest ("SOUND_" + the entry's name) and says how loud it is and how its volume and
// pan follow the distance from the listener (the level's camera centre), or is a group of
// earlier entries of which one plays at random. Objects play them once, keep them looping, or
// repeat them after a period of game time. Silence is the answer to everything unusable: an
// unknown name, an unbound sound, no sound manager, no instance, a volume or pan that is not a
// number.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Point.h"

namespace Wexo {

class SoundInstance;
class SoundTable;

// The sound id of an entry whose "SOUND_" + name is no bound sound: it plays nothing.
constexpr int kUnboundSoundId = -1;

struct SoundEntry {
  std::string mName;
  // The pan at full side position.
  float mPan = 0;
  // Volume at the listener.
  float mVol = 1;
  // min_vol - vol: the change of volume from the listener to the edge of the range.
  float mVolumeDrop = 0;
  float mRangeSquared = 400.0f * 400.0f;
  // The horizontal distance at which the pan is full.
  float mPanRange = 400;
  // Vertical distances count (1 - y weight) times.
  float mYWeight = 0;
  // 0 for a group.
  int mSoundId = 0;
  // Members of a group, in link order; a link to no earlier section is a null member.
  std::vector<SoundEntry*> mGroup;

  // Appends the members named by "link0", "link1", ... of the section, looked up in the table
  // as it stands; true when at least one link was read.
  bool ReadLinks(const char* section, const SoundTable& table);
  void Read(const char* section, bool isGroup);
};

class SoundTable {
 public:
  // Reads every section of the sound file, in file order.
  void Load();

  std::vector<std::unique_ptr<SoundEntry>> mEntries;
};

// The one table: created by the loading thread at start, freed when the application ends.
extern SoundTable* gSoundTable;

// Replaces the table with one read from the sound file.
void LoadSoundTable();
void FreeSoundTable();

// The first entry of exactly that name, or null.
SoundEntry* FindSoundEntry(const SoundTable* table, const char* name);
// A random member of a group (drawn from gGameRandom), or the entry itself.
SoundEntry* PickLinkedSound(SoundEntry* entry);

// At the entry's own volume and pan, without distance.
void PlaySoundByName(const char* name);
// The source at `offset` from the listener; the volume falls linearly in the squared distance
// from vol to min_vol at the edge of the range, beyond which nothing plays.
void PlaySoundAtOffset(const char* name, FPoint offset, float factor);

// One looped sound of an object, which stops it before it goes.
struct LoopedSound {
  SoundEntry* mEntry = nullptr;
  SoundInstance* mInstance = nullptr;
};

void StartLoopedSound(LoopedSound& sound);
// Starts the sound when it has no instance; there is no range test, so a source far away
// plays at min_vol or below (limited to 0).
void UpdateLoopedSoundAt(LoopedSound& sound, FPoint offset, float factor);
void UpdateLoopedSoundPosition(LoopedSound& sound, FPoint offset, float factor);
void StopLoopedSound(LoopedSound& sound);

// A sound that plays again each time period + offset milliseconds of game time have passed.
struct PeriodicSound {
  std::string mName;
  std::int32_t mPeriod = 0;
  std::uint32_t mLastPlayTime = 0;
  std::int32_t mOffset = 0;
};

// Keys "name", "period" and "offset" of the section; the last play time becomes 0.
void ReadPeriodicSound(PeriodicSound& sound, const char* section, const char* iniFile);
// Nothing without a running level or with an empty name.
void UpdatePeriodicSound(PeriodicSound& sound);
// The same, played at `offset` from the listener.
void UpdatePeriodicSoundAt(PeriodicSound& sound, FPoint offset);

}  // namespace Wexo
