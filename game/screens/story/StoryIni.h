#pragma once
// The reads of the story scene files, the dialogue characters and the dialogue scripts: a value
// that is missing (or, for a string, longer than any name or text key the files use) reads as 0
// or as an empty text.

#include <cstdint>
#include <string>

#include "game/core/IniReader.h"

namespace Wexo {

constexpr int kStoryIniValueSize = 1024;

inline std::string StoryIniString(const char* file, const char* section, const char* key) {
  char buffer[kStoryIniValueSize];
  IniGetString(file, section, key, buffer, kStoryIniValueSize);
  return buffer;
}

inline float StoryIniFloat(const char* file, const char* section, const char* key) {
  float value = 0;
  IniGetFloat(section, key, file, value);
  return value;
}

inline std::int32_t StoryIniInt(const char* file, const char* section, const char* key) {
  std::int32_t value = 0;
  IniGetInt(section, key, file, value);
  return value;
}

}  // namespace Wexo
