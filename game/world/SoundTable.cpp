/*
 * Turns the sections of the sound file into named entries and starts, moves and stops sound
 * instances from them. Loading reads each section's links before its values, so a group can refer
 * only to entries already in the table. A play by name goes through lookup, the random pick of a
 * group member, the computing of volume and pan, and StartInstance. Looped sounds keep their entry
 * and instance between calls, while periodic ones keep a game time and call the one-shot functions
 * when due. All of them share gSoundTable, so it must be loaded before names are looked up.
 */
#include "game/world/SoundTable.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/WexoAppBase.h"
#include "game/core/GameRandom.h"
#include "game/core/IniReader.h"
#include "game/world/cContext.h"
#include "graphics/IntConvert.h"
#include "resources/ResourceBinding.h"
#include "sound/SoundManager.h"

namespace Wexo {

SoundTable* gSoundTable = nullptr;

namespace {

constexpr const char* kSoundFile = "data\\sound\\sound.ini";
constexpr float kDefaultRange = 400.0f;
// Room for a link or a periodic sound's name; a longer value ends the links.
constexpr int kNameBufferSize = 128;

SoundManager* CurrentSoundManager() {
  return gWexoApp != nullptr ? gWexoApp->GetSoundManager() : nullptr;
}

float ReadFloat(const char* section, const char* key) {
  float value = 0;
  IniGetFloat(section, key, kSoundFile, value);
  return value;
}

// A 0 written in the file also gets the fallback. This keeps the range and pan range, which are
// divided by later, from being 0.
float OrDefault(float value, float fallback) { return value == 0.0f ? fallback : value; }

// The framework's pan units for a pan of `pan` at side position p: pan x p x 100 limited to
// -100..100 and rounded to hundredths of the full side, which the framework takes x 100.
// False when it is not a number.
bool PanUnits(float pan, float p, int& units) {
  float hundredths = pan * p * 100.0f;
  // Tested before the limiting, because fmax returns its other argument for a NaN and would turn
  // it into -100, a full pan to one side. A pan of 0.5 at side 0.5 gives 25 here and 2500 units.
  if (!std::isfinite(hundredths)) return false;
  hundredths = std::fmin(std::fmax(hundredths, -100.0f), 100.0f);
  units = static_cast<int>(RoundHalfEven(hundredths)) * 100;
  return true;
}

// The volume limited to 0..1 (the framework's attenuation has no answer outside); false when
// it is not a number.
bool ClampedVolume(float volume, double& out) {
  if (!std::isfinite(volume)) return false;
  out = std::fmin(std::fmax(volume, 0.0f), 1.0f);
  return true;
}

// The squared distance of a source at `offset`, the vertical part weighted.
float DistanceSquared(const SoundEntry& entry, FPoint offset) {
  // With a y weight of 0.5, an offset of (30, 80) counts as (30, 40) and gives 2500. A weight of 1
  // ignores height altogether.
  const float y = (1.0f - entry.mYWeight) * offset.mY;
  return offset.mX * offset.mX + y * y;
}

// Volume and pan units of the entry heard from `offset` at squared distance d2.
bool PositionalLevels(const SoundEntry& entry, FPoint offset, float d2, float factor,
                      double& volume, int& pan) {
  // With vol 1, min_vol 0.2 and range 400, a source 200 away has d2 / range squared = 0.25, so the
  // level is 1 - 0.8 x 0.25 = 0.8 before the factor.
  const float level = (entry.mVol + entry.mVolumeDrop * d2 / entry.mRangeSquared) * factor;
  float side = offset.mX / entry.mPanRange;
  if (side < -1.0f) side = -1.0f;
  if (side > 1.0f) side = 1.0f;
  return ClampedVolume(level, volume) && PanUnits(entry.mPan, side, pan);
}

SoundInstance* StartInstance(const SoundEntry& entry, double volume, int pan, bool looping) {
  SoundManager* manager = CurrentSoundManager();
  if (manager == nullptr || entry.mSoundId == kUnboundSoundId) return nullptr;
  SoundInstance* instance = manager->NewPlayback(entry.mSoundId);
  if (instance == nullptr) return nullptr;
  // Volume and pan are set before Play, so the sound doesn't begin at other levels.
  instance->SetVolume(volume);
  instance->SetPan(pan);
  instance->Play(looping, !looping);
  return instance;
}

// The entry a play of `name` uses: looked up and picked; null for silence.
SoundEntry* ResolvePlayed(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  SoundEntry* entry = FindSoundEntry(gSoundTable, name);
  // The pick may be a null member, which callers take as silence.
  return entry != nullptr ? PickLinkedSound(entry) : nullptr;
}

// The game time once a periodic sound is due again; false when it is not.
bool PeriodicDue(PeriodicSound& sound) {
  if (gRunningLevel == nullptr || sound.mName.empty()) return false;
  const std::uint32_t now = gRunningLevel->mGameTime;
  // Summed in 64 bits so that a late game time plus the period cannot wrap. A last play at 1000
  // with period 500 and offset 200 is due at 1700.
  const std::int64_t due = static_cast<std::int64_t>(sound.mLastPlayTime) + sound.mPeriod +
                           sound.mOffset;
  if (static_cast<std::int64_t>(now) < due) return false;
  // Counts from now and not from the due time, so a long gap gives one play and no burst of missed
  // ones.
  sound.mLastPlayTime = now;
  return true;
}

}  // namespace

bool SoundEntry::ReadLinks(const char* section, const SoundTable& table) {
  bool any = false;
  char value[kNameBufferSize];
  for (int i = 0;; ++i) {
    const std::string key = "link" + std::to_string(i);
    // The numbering must have no gaps: after link0 and link2 alone, only link0 is read.
    if (!IniGetString(kSoundFile, section, key.c_str(), value, kNameBufferSize) ||
        value[0] == '\0') {
      return any;
    }
    // An unknown name is still added as null and keeps its share of the random pick, as a chance
    // of silence.
    mGroup.push_back(FindSoundEntry(&table, value));
    any = true;
  }
}

void SoundEntry::Read(const char* section, bool isGroup) {
  mName = section;
  mPan = ReadFloat(section, "pan");
  mVol = OrDefault(ReadFloat(section, "vol"), 1.0f);
  // Needs mVol with its default already applied: vol 0.8 and min_vol 0.2 give -0.6.
  mVolumeDrop = ReadFloat(section, "min_vol") - mVol;
  const float range = OrDefault(ReadFloat(section, "rad_vol"), kDefaultRange);
  mRangeSquared = range * range;
  mYWeight = ReadFloat(section, "y_param");
  mPanRange = OrDefault(ReadFloat(section, "rad_pan"), kDefaultRange);
  if (isGroup) {
    mSoundId = 0;
    return;
  }
  const int id = GetResourceIdByName("SOUND_" + mName);
  // The id is checked before it indexes the binding table. The bound value is copied here, so
  // sounds must be bound before the table is loaded.
  mSoundId = id >= kResourceFontCount && id < kResourceIdCount
                 ? *static_cast<const int*>(ResourceBindingTable[id])
                 : kUnboundSoundId;
}

void SoundTable::Load() {
  if (const std::string fault = IniFileFault(kSoundFile); !fault.empty()) {
    TellOfDamagedDataFile(kSoundFile, fault, "The levels are played without their sounds.");
  }
  std::vector<char> names(kIniSectionListSize);
  IniGetSectionNames(kSoundFile, names.data());
  // The names lie one after another, each ended by a zero byte, and an empty name ends the list.
  for (const char* name = names.data(); *name != '\0'; name += std::strlen(name) + 1) {
    // Entries are allocated singly, so the pointers held by groups and looped sounds stay valid
    // while the vector grows.
    mEntries.push_back(std::make_unique<SoundEntry>());
    SoundEntry& entry = *mEntries.back();
    // The new entry is in the table but has no name yet, so a link to its own section doesn't find
    // it.
    const bool isGroup = entry.ReadLinks(name, *this);
    entry.Read(name, isGroup);
  }
}

void LoadSoundTable() {
  FreeSoundTable();
  gSoundTable = new SoundTable();
  gSoundTable->Load();
}

// Ends the life of every entry, so a LoopedSound must not use its mEntry afterwards.
void FreeSoundTable() {
  delete gSoundTable;
  gSoundTable = nullptr;
}

SoundEntry* FindSoundEntry(const SoundTable* table, const char* name) {
  if (table == nullptr || name == nullptr) return nullptr;
  for (const auto& entry : table->mEntries) {
    if (entry->mName == name) return entry.get();
  }
  return nullptr;
}

// Only a group draws a number, and it does so before any range test, so even a play that stays
// silent advances gGameRandom.
SoundEntry* PickLinkedSound(SoundEntry* entry) {
  if (entry == nullptr || entry->mGroup.empty()) return entry;
  const int count = static_cast<int>(entry->mGroup.size());
  return entry->mGroup[static_cast<std::size_t>(NextRandomInt(gGameRandom, count))];
}

void PlaySoundByName(const char* name) {
  const SoundEntry* entry = ResolvePlayed(name);
  if (entry == nullptr) return;
  double volume = 0;
  int pan = 0;
  if (!ClampedVolume(entry->mVol, volume) || !PanUnits(entry->mPan, 1.0f, pan)) return;
  StartInstance(*entry, volume, pan, false);
}

void PlaySoundAtOffset(const char* name, FPoint offset, float factor) {
  const SoundEntry* entry = ResolvePlayed(name);
  if (entry == nullptr) return;
  const float d2 = DistanceSquared(*entry, offset);
  // The range is that of the picked member, not of the group. Comparing squares avoids a root, and
  // a source exactly on the edge still plays.
  if (d2 > entry->mRangeSquared) return;
  double volume = 0;
  int pan = 0;
  if (!PositionalLevels(*entry, offset, d2, factor, volume, pan)) return;
  StartInstance(*entry, volume, pan, false);
}

void StartLoopedSound(LoopedSound& sound) {
  SoundManager* manager = CurrentSoundManager();
  // A sound that already has an instance is left running, so repeated calls don't stack copies.
  if (manager == nullptr || sound.mEntry == nullptr || sound.mInstance != nullptr ||
      sound.mEntry->mSoundId == kUnboundSoundId) {
    return;
  }
  sound.mInstance = manager->NewPlayback(sound.mEntry->mSoundId);
  if (sound.mInstance != nullptr) sound.mInstance->Play(true, false);
}

void UpdateLoopedSoundAt(LoopedSound& sound, FPoint offset, float factor) {
  if (CurrentSoundManager() == nullptr || sound.mEntry == nullptr) return;
  if (sound.mInstance != nullptr) {
    UpdateLoopedSoundPosition(sound, offset, factor);
    return;
  }
  double volume = 0;
  int pan = 0;
  const float d2 = DistanceSquared(*sound.mEntry, offset);
  // On failure mInstance stays null, so the next call tries to start the sound again.
  if (!PositionalLevels(*sound.mEntry, offset, d2, factor, volume, pan)) return;
  sound.mInstance = StartInstance(*sound.mEntry, volume, pan, true);
}

void UpdateLoopedSoundPosition(LoopedSound& sound, FPoint offset, float factor) {
  if (sound.mEntry == nullptr || sound.mInstance == nullptr) return;
  double volume = 0;
  int pan = 0;
  const float d2 = DistanceSquared(*sound.mEntry, offset);
  // Levels that are not numbers leave the instance at its last volume and pan.
  if (!PositionalLevels(*sound.mEntry, offset, d2, factor, volume, pan)) return;
  sound.mInstance->SetVolume(volume);
  sound.mInstance->SetPan(pan);
}

void StopLoopedSound(LoopedSound& sound) {
  if (CurrentSoundManager() == nullptr || sound.mInstance == nullptr) return;
  sound.mInstance->Dispose();
  // Cleared so that a second stop does nothing and a later start can make a new instance.
  sound.mInstance = nullptr;
}

void ReadPeriodicSound(PeriodicSound& sound, const char* section, const char* iniFile) {
  char name[kNameBufferSize];
  IniGetString(iniFile, section, "name", name, kNameBufferSize);
  sound.mName = name;
  std::int32_t period = 0;
  std::int32_t offset = 0;
  IniGetInt(section, "period", iniFile, period);
  IniGetInt(section, "offset", iniFile, offset);
  sound.mPeriod = period;
  sound.mOffset = offset;
  sound.mLastPlayTime = 0;
}

void UpdatePeriodicSound(PeriodicSound& sound) {
  if (PeriodicDue(sound)) PlaySoundByName(sound.mName.c_str());
}

void UpdatePeriodicSoundAt(PeriodicSound& sound, FPoint offset) {
  // The period restarts even when the source is out of range, so coming into range doesn't set off
  // an overdue play.
  if (PeriodicDue(sound)) PlaySoundAtOffset(sound.mName.c_str(), offset, 1.0f);
}

}  // namespace Wexo
