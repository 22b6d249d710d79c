#pragma once
// A map the targets build with the map writer, written into the fuzz folder in place.

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "game/world/SegmentGrid.h"
#include "tools/mapwriter/MapBuilder.h"

namespace wexo_fuzz {

// Writes the map and its walls beside it: the first two times with the map writer, whole through
// the atomic writer, then in place through WriteFuzzFile (which says why). False when the writer
// refuses the map.
inline bool WriteMap(const Wexo::MapBuilder& map, const std::string& path) {
  if (!WrittenTwice(path)) return map.Write(path);
  const std::vector<std::uint8_t> bytes = map.Bytes();
  if (bytes.empty()) return false;
  const std::vector<std::uint8_t> walls = map.WrfBytes();
  WriteFuzzFile(Wexo::WrfPathOf(path.c_str()), walls.data(), walls.size());
  WriteFuzzFile(path, bytes.data(), bytes.size());
  return true;
}

}  // namespace wexo_fuzz
