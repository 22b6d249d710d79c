#pragma once
// The tuning every enemy kind shares: how it hurts the hero and how it bounces a hero that
// knocks it out ([damage]), and the coins it drops ([drop_item]). Each enemy kind's preset
// extends it with its own sections.

#include <cstddef>
#include <cstdint>
#include <new>

#include "game/world/PtrArray.h"
#include "game/world/cPreset.h"

namespace Wexo {

class cEnemyPreset : public cPreset {
 public:
  // Stores the name, then reads [damage] and [drop_item]; a missing key reads 0.
  void Read(const char* name, const char* iniPath) override;

  float mCollDamage = 1.0f;
  float mImpulseVel = 3.0f;
  std::int32_t mImpulseTime = 250;
  float mDamageVelX = 8.0f;
  float mDamageVelY = 8.0f;
  std::int32_t mDropMin = 0;
  std::int32_t mDropDelta = 0;
  // Degrees.
  std::int32_t mDropA0 = 0;
  std::int32_t mDropA1 = 0;
};

// The one reading policy of enemy preset values: a missing key, an unreadable file and a
// value that is not a finite number all read 0.
float ReadPresetFloat(const char* iniPath, const char* section, const char* key);
std::int32_t ReadPresetInt(const char* iniPath, const char* section, const char* key);
// Read as a number, then truncated toward zero; 0 when it does not fit.
std::int32_t ReadPresetTruncated(const char* iniPath, const char* section, const char* key);
// The low 8 bits of the integer.
std::uint8_t ReadPresetByte(const char* iniPath, const char* section, const char* key);
// The key's text cut to size - 1 characters; empty when missing.
void ReadPresetText(const char* iniPath, const char* section, const char* key, char* text, std::size_t size);
// At most 31 characters of the value; longer values are cut.
void ReadPresetName(const char* iniPath, const char* section, const char* key, char (&name)[32]);

// The preset of that name in the list, or a new one read from the file and appended to the
// end of the list. A preset of the name but of another class is passed over. Null only when
// memory runs out.
template <typename T>
T* FindOrAppendPreset(PtrArray<cPreset>& presets, const char* name, const char* iniPath) {
  for (int i = 0; i < presets.Count(); ++i) {
    cPreset* preset = presets[i];
    if (preset != nullptr && preset->mName == name) {
      if (auto* typed = dynamic_cast<T*>(preset)) return typed;
    }
  }
  T* preset = new (std::nothrow) T();
  if (preset == nullptr) return nullptr;
  preset->Read(name, iniPath);
  if (presets.Push(preset) < 0) {
    delete preset;
    return nullptr;
  }
  return preset;
}

cEnemyPreset* GetEnemyPreset(const char* name, PtrArray<cPreset>& presets, const char* iniPath);

}  // namespace Wexo
