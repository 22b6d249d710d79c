/*
 * Turns a command line into one of two jobs and an exit code. Without --generate, the description
 * is read whole, parsed into a MapBuilder and written out by it, each stage running only if the
 * one before succeeded. With --generate, the arguments are checked as numbers and handed to the
 * level generator.
 */
#include "tools/mapwriter/MapWriteCommand.h"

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

namespace Wexo {

namespace {

void PrintUsage(std::FILE* err) {
  std::fputs(
      "usage: mapwrite DESCRIPTION OUTPUT.map\n"
      "       mapwrite --generate SEED OUTPUT.map [OBJECTS [ENEMIES]]\n"
      "Writes a map file and the .wrf beside it from a text description, or the generated\n"
      "level (2000 objects and 30 enemies unless given) with its images.\n",
      err);
}

// Base 0 takes decimal, 0x hex and leading-zero octal, so "010" gives 8. errno is cleared first
// because strtoll sets it on overflow but never resets it. Empty text fails on end == text, and
// "12x" on the character left over. value is overwritten even when the answer is false.
bool ToNumber(const char* text, long long low, long long high, long long& value) {
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text, &end, 0);
  return errno == 0 && end != text && *end == '\0' && value >= low && value <= high;
}

int Generate(int argc, const char* const* argv, std::FILE* err) {
  long long seed = 0, objects = kGeneratedObjects, enemies = kGeneratedEnemies;
  // argc is tested first, so argv[2] is read only when it exists. An absent count is never parsed
  // and keeps its default.
  if (argc < 4 || argc > 6 || !ToNumber(argv[2], 0, UINT32_MAX, seed) ||
      (argc > 4 && !ToNumber(argv[4], 1, 65535, objects)) || (argc > 5 && !ToNumber(argv[5], 0, 65535, enemies))) {
    PrintUsage(err);
    return 2;
  }
  std::string error;
  if (!WriteGeneratedLevel(argv[3], static_cast<std::uint32_t>(seed), static_cast<int>(objects),
                                 static_cast<int>(enemies), &error)) {
    std::fprintf(err, "mapwrite: %s: %s\n", argv[3], error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int RunMapWrite(int argc, const char* const* argv, std::FILE* err) {
  if (argc >= 2 && std::string(argv[1]) == "--generate") return Generate(argc, argv, err);
  if (argc != 3) {
    PrintUsage(err);
    return 2;
  }
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  if (!ReadWholeFileBytes(argv[1], data, length)) {
    std::fprintf(err, "mapwrite: cannot read %s\n", argv[1]);
    return 1;
  }
  // Built from pointer and length, so a zero byte in the file does not cut the text short.
  const std::string text(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length));
  MapBuilder builder;
  int line = 0;
  std::string error;
  if (!ParseMapText(text, builder, line, error)) {
    std::fprintf(err, "%s:%d: %s\n", argv[1], line, error.c_str());
    return 1;
  }
  if (!builder.Write(argv[2])) {
    std::fprintf(err, "mapwrite: %s: %s\n", argv[2], builder.Error().c_str());
    return 1;
  }
  return 0;
}

}  // namespace Wexo
