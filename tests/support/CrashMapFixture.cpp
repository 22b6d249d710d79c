#include "tests/support/CrashMapFixture.h"

#include <cstdio>

namespace wexo_test {
namespace {

std::string Public(const char* section, const char* offset, const char* name) {
  char line[160];
  std::snprintf(line, sizeof line, " %s:%s       %-26s 00401200 f   main.obj\r\n", section,
                offset, name);
  return line;
}

std::string LineEntries(const int (&numbers)[4], const unsigned (&offsets)[4]) {
  std::string line;
  for (int i = 0; i < 4; ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%6d %04X:%08X", numbers[i], 1u, offsets[i]);
    line += entry;
  }
  return line + "\r\n";
}

}  // namespace

std::string CrashMapFixtureText() {
  std::string map;
  map += " tarnvale\r\n\r\n Preferred load address is 00400000\r\n\r\n";
  map += "  Address         Publics by Value              Rva+Base     Lib:Object\r\n\r\n";
  map += Public("0001", "00001200", "_Z4funcv");
  map += Public("0001", "00001300", "plain_name");
  map += Public("0002", "00000010", "_Z4datav");
  // Malformed: a section and an offset that are not hex, a name without an end, a long line.
  map += Public("000G", "00001000", "bad_section");
  map += Public("0001", "0000123Z", "bad_offset");
  map += " 0001:00001100       unterminated\r\n";
  map += std::string(5000, 'x') + "\r\n";
  map += "\r\nLine numbers for main.obj(src\\main.cpp) segment .text\r\n\r\n";
  map += LineEntries({10, 11, 12, 13}, {0x1200, 0x1220, 0x1230, 0x1260});
  // An 80-character line whose fields are not numbers is skipped.
  map += std::string(80, 'q') + "\r\n";
  return map;
}

}  // namespace wexo_test
