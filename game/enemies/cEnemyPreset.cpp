#include "game/enemies/cEnemyPreset.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/world/IniReader.h"
#include "graphics/IntConvert.h"

namespace Wexo {

float ReadPresetFloat(const char* iniPath, const char* section, const char* key) {
  float value = 0;
  if (!IniGetFloat(section, key, iniPath, value) || !std::isfinite(value)) return 0;
  return value;
}

std::int32_t ReadPresetInt(const char* iniPath, const char* section, const char* key) {
  std::int32_t value = 0;
  if (!IniGetInt(section, key, iniPath, value)) return 0;
  return value;
}

std::int32_t ReadPresetTruncated(const char* iniPath, const char* section, const char* key) {
  int value = 0;
  if (!TruncToInt(ReadPresetFloat(iniPath, section, key), value)) return 0;
  return value;
}

std::uint8_t ReadPresetByte(const char* iniPath, const char* section, const char* key) {
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(ReadPresetInt(iniPath, section, key)) & 0xFFu);
}

void ReadPresetText(const char* iniPath, const char* section, const char* key, char* text, std::size_t size) {
  if (size == 0) return;
  // The reader refuses a value that does not fit its buffer, so it reads into a wide one and
  // the text keeps what fits.
  char wide[256];
  IniGetString(iniPath, section, key, wide, sizeof wide);
  const std::size_t length = std::min(std::strlen(wide), size - 1);
  std::memcpy(text, wide, length);
  text[length] = '\0';
}

void ReadPresetName(const char* iniPath, const char* section, const char* key, char (&name)[32]) {
  ReadPresetText(iniPath, section, key, name, sizeof name);
}

void cEnemyPreset::Read(const char* name, const char* iniPath) {
  cPreset::Read(name, iniPath);
  mCollDamage = ReadPresetFloat(iniPath, "damage", "coll_damage");
  mImpulseVel = ReadPresetFloat(iniPath, "damage", "impulse_vel");
  mImpulseTime = ReadPresetTruncated(iniPath, "damage", "impulse_time");
  mDamageVelX = ReadPresetFloat(iniPath, "damage", "damage_vel_x");
  mDamageVelY = ReadPresetFloat(iniPath, "damage", "damage_vel_y");
  mDropMin = ReadPresetInt(iniPath, "drop_item", "min");
  mDropDelta = ReadPresetInt(iniPath, "drop_item", "delta");
  mDropA0 = ReadPresetInt(iniPath, "drop_item", "a0");
  mDropA1 = ReadPresetInt(iniPath, "drop_item", "a1");
}

cEnemyPreset* GetEnemyPreset(const char* name, PtrArray<cPreset>& presets, const char* iniPath) {
  return FindOrAppendPreset<cEnemyPreset>(presets, name, iniPath);
}

}  // namespace Wexo
