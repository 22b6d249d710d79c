#pragma once
// The session screen and level targets run in: the null host with an application, the folders
// their inputs go to below the fuzz folder, and a memory image to draw onto.

#include <string>
#include <vector>

#include "app/WexoAppBase.h"
#include "fuzz/FuzzFiles.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults_host.h"

namespace wexo_fuzz {

// Level targets draw one tick in this many: a draw costs about as much as a tick and finds
// little new past the first frames of a state.
inline constexpr int kDrawEvery = 4;

struct AppHarness {
  // `folders` below the fuzz folder, created in order; the image is `width` x `height`.
  AppHarness(const std::vector<std::string>& folders, int width, int height) {
    const std::string root = FuzzFolder();
    for (const std::string& dir : folders) plat::mkdir((root + dir).c_str());
    target.Create(width, height);
  }

  w32::testing::NullHostSession host;
  Wexo::WexoAppBase app;
  Wexo::MemoryImage target;
};

}  // namespace wexo_fuzz
