// Command line of the map writer:
//   mapwrite DESCRIPTION OUTPUT.map                  compiles a text description
//   mapwrite --generate SEED OUTPUT.map [OBJECTS [ENEMIES]]
//                                                    writes the generated level and its images
// The map and its ".wrf" are each written whole or not at all; on an error nothing is written.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/FileUtils.h"
#include "tools/mapwriter/LevelGenerator.h"
#include "tools/mapwriter/MapBuilder.h"
#include "tools/mapwriter/MapText.h"

namespace {

void PrintUsage() {
  std::fputs(
      "usage: mapwrite DESCRIPTION OUTPUT.map\n"
      "       mapwrite --generate SEED OUTPUT.map [OBJECTS [ENEMIES]]\n"
      "Writes a map file and the .wrf beside it from a text description, or the generated\n"
      "level (2000 objects and 30 enemies unless given) with its images.\n",
      stderr);
}

bool ToNumber(const char* text, long long low, long long high, long long& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text, &end, 0);
  return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

int Generate(int argc, char** argv) {
  long long seed = 0, objects = Wexo::kGeneratedObjects, enemies = Wexo::kGeneratedEnemies;
  if (argc < 4 || argc > 6 || !ToNumber(argv[2], 0, UINT32_MAX, seed) ||
      (argc > 4 && !ToNumber(argv[4], 1, 65535, objects)) || (argc > 5 && !ToNumber(argv[5], 0, 65535, enemies))) {
    PrintUsage();
    return 2;
  }
  std::string error;
  if (!Wexo::WriteGeneratedLevel(argv[3], static_cast<std::uint32_t>(seed), static_cast<int>(objects),
                                 static_cast<int>(enemies), &error)) {
    std::fprintf(stderr, "mapwrite: %s: %s\n", argv[3], error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--generate") return Generate(argc, argv);
  if (argc != 3) {
    PrintUsage();
    return 2;
  }
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  if (!Wexo::ReadWholeFileBytes(argv[1], data, length)) {
    std::fprintf(stderr, "mapwrite: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length));
  Wexo::MapBuilder builder;
  int line = 0;
  std::string error;
  if (!Wexo::ParseMapText(text, builder, line, error)) {
    std::fprintf(stderr, "%s:%d: %s\n", argv[1], line, error.c_str());
    return 1;
  }
  if (!builder.Write(argv[2])) {
    std::fprintf(stderr, "mapwrite: %s: %s\n", argv[2], builder.Error().c_str());
    return 1;
  }
  return 0;
}
