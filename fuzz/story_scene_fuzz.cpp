// One story scene file of any bytes, written as "f_0.ini" beside a tiny picture strip: the story
// loads, then runs 500 ticks, every 16th and each that changed the scene followed by a frame
// drawn into a 200 x 150 memory image, and is freed. Huge or negative times, frames, scales and
// alphas, odd sections and long values must neither crash, loop nor divide by zero.

#include <cstdint>

#include "fuzz/StoryFuzz.h"
#include "game/core/IniReader.h"
#include "game/screens/story/StoryPlayer.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static wexo_fuzz::StoryHarness* harness = new wexo_fuzz::StoryHarness("strip.tga");
  (void)harness;
  wexo_fuzz::WriteInput(data, size, "f_0.ini");
  Wexo::MemoryImage target;
  target.Create(200, 150);
  Wexo::Graphics graphics(&target);
  // The scene names its pictures by paths relative to the working folder.
  wexo_fuzz::InFuzzFolder([&] {
    Wexo::IniFreeCache();
    Wexo::StoryPlayer story("f");
    for (int tick = 0; tick < 500; ++tick) {
      const std::uint32_t scene = story.current;
      story.UpdateStory();
      if (tick % 16 == 0 || story.current != scene) story.DrawStory(&graphics);
    }
    story.FreeStory();
    Wexo::gTextureCache->PurgeTemporary();
  });
  Wexo::IniFreeCache();
  return 0;
}
