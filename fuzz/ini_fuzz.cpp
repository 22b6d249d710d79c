// INI files of any bytes: the section list, then every listed section (and a few fixed names)
// asked for a fixed set of keys through every getter. A getter answers false or a value inside
// its buffer, and a failed one leaves its buffer all zero and its result unchanged. Then the
// file as the sound table, every entry played without and with a sound manager.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzSoundTable.h"
#include "game/world/IniReader.h"

namespace {

using namespace Wexo;

const char* const kKeys[] = {"name", "vol", "pan", "k", "", "default"};
const char* const kFixedSections[] = {"default", "", "sound", "a"};
// Every request scans the file: enough sections to reach the list's odd names, not all of them.
constexpr int kMostSections = 8;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A value may hold NUL bytes, but it always leaves the last byte for its terminator; a failure
// leaves every byte zero.
void CheckBuffer(const char* buffer, int size, bool found) {
  Check(buffer[size - 1] == '\0');
  if (found) return;
  for (int i = 0; i < size; ++i) Check(buffer[i] == '\0');
}

void AskSection(const char* file, const char* section) {
  for (const char* key : kKeys) {
    for (int size : {512, 2}) {
      char buffer[512];
      std::memset(buffer, 'x', sizeof buffer);
      CheckBuffer(buffer, size, IniGetString(file, section, key, buffer, size));
    }
    std::int32_t integer = 12345;
    if (!IniGetInt(section, key, file, integer)) Check(integer == 12345);
    float real = 0.5f;
    if (!IniGetFloat(section, key, file, real)) Check(real == 0.5f);
    IniGetIntOrDefault(file, section, key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = wexo_fuzz::WriteInput(data, size, "input.ini");
  // Same name every run: drop the previous input's copy.
  IniFreeCache();

  static char list[kIniSectionListSize];
  std::memset(list, 'x', sizeof list);
  IniGetSectionNames(file.c_str(), list);
  std::size_t at = 0;
  int asked = 0;
  while (list[at] != '\0') {
    const std::size_t length = strnlen(list + at, sizeof list - at);
    Check(at + length + 1 < sizeof list);  // the name's NUL and the closing NUL fit
    if (asked++ < kMostSections) AskSection(file.c_str(), list + at);
    at += length + 1;
  }
  for (const char* section : kFixedSections) AskSection(file.c_str(), section);

  wexo_fuzz::LoadAndPlaySoundTable(data, size);
  return 0;
}
