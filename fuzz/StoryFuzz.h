#pragma once
// What the story and dialogue targets share: a null host with an application (the texture cache
// loads pictures through it), the texture cache, and a tiny picture strip in the fuzz folder.

#include <cstdint>
#include <string>
#include <vector>

#include "app/WexoAppBase.h"
#include "fuzz/FuzzFiles.h"
#include "game/core/TextureCache.h"
#include "platform/testing/faults_host.h"

namespace wexo_fuzz {

// An uncompressed 32-bit TGA of 8 x 16 pixels (two frames of 8 x 8), top row first.
inline std::vector<std::uint8_t> StripPicture() {
  std::vector<std::uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 16, 0, 32, 0x28};
  for (int i = 0; i < 8 * 16; ++i) out.insert(out.end(), {40, 90, 200, 255});
  return out;
}

struct StoryHarness {
  explicit StoryHarness(const char* pictureName) {
    const std::vector<std::uint8_t> strip = StripPicture();
    WriteInput(strip.data(), strip.size(), pictureName);
    Wexo::CreateTextureCache();
  }
  w32::testing::NullHostSession host;
  Wexo::WexoAppBase app;
};

}  // namespace wexo_fuzz
