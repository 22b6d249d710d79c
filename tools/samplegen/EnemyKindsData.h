#pragma once
// The flyers' and swimmers' presets (bomb birds, fish and sharks) with their pictures and the
// bomb, the shared mine preset and the traps' sound sections.

#include <string>

namespace samplegen {

bool WriteEnemyKindsData(const std::string& folder);

}  // namespace samplegen
