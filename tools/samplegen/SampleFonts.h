#pragma once
// The eight fonts of the game, rendered at build time from an installed free font into image
// fonts: two as descriptor files with an outline layer under a fill layer, the general font as a
// descriptor of one layer whose letters carry a dark edge, the others as a glyph strip with a
// widths file.

#include <string>

namespace samplegen {

// Writes the font files under `folder`/data/fonts/ and appends one manifest line per font to
// `manifest`. False, with a message, when the free font or the font engine is missing.
bool WriteSampleFonts(const std::string& folder, std::string& manifest);

}  // namespace samplegen
