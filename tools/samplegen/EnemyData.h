#pragma once
// The walking warriors' data: each kind's preset file with its pictures, and the arrow.

#include <string>

namespace samplegen {

bool WriteEnemyData(const std::string& folder);

}  // namespace samplegen
