#pragma once
// The parts of the sample data, each writing its files under `folder` through `write` (whole
// files, only when changed); false when a file could not be made.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Wexo {
class LayoutWriter;
}

namespace samplegen {

using Writer = std::function<bool(const std::string&, const std::vector<std::uint8_t>&)>;

}  // namespace samplegen

bool WriteBonusData(const std::string& folder, const samplegen::Writer& write);
bool WriteWorldMapData(const std::string& folder, const samplegen::Writer& write);
bool WriteStoryData(const std::string& folder, const samplegen::Writer& write);
bool WriteLevelPlayData(const std::string& folder, const samplegen::Writer& write);
// The levels of every world-map point, their ".wrf" files and their pictures.
bool WriteLevelData(const std::string& folder, const samplegen::Writer& write);
// The image entries the code looks up by key, with their pictures, and the level names, added
// to the layout file's tables.
bool AddSampleTables(Wexo::LayoutWriter& writer, const std::string& folder, const samplegen::Writer& write);
