#pragma once
// A shared tuning record of an object kind, read from the kind's INI file on first use and kept
// by name in the level context until the next level.

#include <string>

#include "game/world/PtrArray.h"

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

}  // namespace Wexo
