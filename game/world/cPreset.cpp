/*
 * Finds presets by name and reads their values from INI files, turning a failed number read into
 * 0. The truncating reader goes through the float reader and the byte reader through the integer
 * one, so both inherit that fallback.
 */
#include "game/world/cPreset.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/core/IniReader.h"
#include "graphics/IntConvert.h"

namespace Wexo {

cPreset* FindPreset(const PtrArray<cPreset>& presets, const char* name) {
  if (name == nullptr) return nullptr;
  for (cPreset* preset : presets) {
    if (preset != nullptr && preset->mName == name) return preset;
  }
  return nullptr;
}

float ReadPresetFloat(const char* iniPath, const char* section, const char* key) {
  float value = 0;
  // NaN and infinity are dropped here, before they can spread into later arithmetic.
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
  // 2.9 gives 2 and -2.9 gives -2.
  if (!TruncToInt(ReadPresetFloat(iniPath, section, key), value)) return 0;
  return value;
}

std::uint8_t ReadPresetByte(const char* iniPath, const char* section, const char* key) {
  // Out-of-range values wrap instead of clamping: 300 gives 44, -1 gives 255.
  return static_cast<std::uint8_t>(static_cast<std::uint32_t>(ReadPresetInt(iniPath, section, key)) & 0xFFu);
}

void ReadPresetText(const char* iniPath, const char* section, const char* key, char* text, std::size_t size) {
  // With size 0, size - 1 would wrap round and the terminator would land outside the buffer.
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

}  // namespace Wexo
