#pragma once
// The hero's files: "data\objects\hero\cat.ini" with its 24 animations and 8 periodic sounds,
// one picture strip per animation (frames stacked top to bottom), the drop shadow and the
// water attack's wave.

#include <string>

namespace samplegen {

bool WriteHeroData(const std::string& folder);

}  // namespace samplegen
