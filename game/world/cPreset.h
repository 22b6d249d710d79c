#pragma once
// A shared tuning record of an object kind, read from the kind's INI file on first use and kept
// by name in the level context until the next level.

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "game/core/PtrArray.h"

namespace Wexo {

class cPreset {
 public:
  virtual ~cPreset() = default;
  // The base stores the name; each kind reads its sections from the file.
  virtual void Read(const char* name, const char* /*iniPath*/) { mName = name != nullptr ? name : ""; }

  std::string mName;
};

// The first preset whose name equals the name exactly; null when none.
cPreset* FindPreset(const PtrArray<cPreset>& presets, const char* name);

// The one reading policy of preset values: a missing key, an unreadable file and a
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

}  // namespace Wexo
