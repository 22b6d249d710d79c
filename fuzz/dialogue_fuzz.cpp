// A dialogue character file and a script of any bytes. The first input byte holds the start
// flags (bit 0 intro, bit 1 outro); the rest splits at its first NUL into "char.ini" and the
// script. The characters and the script load, the dialogue starts and runs up to 3000 ticks,
// moving on or skipping as the input's bytes say, and is drawn after every tick into a small
// memory image.

#include <cstdint>
#include <cstring>

#include "fuzz/StoryFuzz.h"
#include "game/core/IniReader.h"
#include "game/screens/story/DialogueSet.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/w32/crt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static wexo_fuzz::StoryHarness* harness = [] {
    plat::mkdir((wexo_fuzz::FuzzFolder() + "/data").c_str());
    plat::mkdir((wexo_fuzz::FuzzFolder() + "/data/story").c_str());
    return new wexo_fuzz::StoryHarness("data/story/face.tga");
  }();
  (void)harness;
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  const std::uint8_t* rest = data + 1;
  const std::size_t restSize = size - 1;
  const auto* split = static_cast<const std::uint8_t*>(std::memchr(rest, 0, restSize));
  const std::size_t charSize = split != nullptr ? static_cast<std::size_t>(split - rest) : restSize;
  const std::size_t scriptOffset = split != nullptr ? charSize + 1 : restSize;
  wexo_fuzz::WriteInput(rest, charSize, "data/story/char.ini");
  wexo_fuzz::WriteInput(rest + scriptOffset, restSize - scriptOffset, "script.ini");
  Wexo::MemoryImage target;
  target.Create(160, 120);
  Wexo::Graphics graphics(&target);
  wexo_fuzz::InFuzzFolder([&] {
    Wexo::IniFreeCache();
    Wexo::DialogueSet set;
    set.LoadDialogueCharacters();
    set.LoadDialogueScript("script.ini");
    set.StartDialogue((flags & 1) != 0, (flags & 2) != 0);
    for (int tick = 0; tick < 3000; ++tick) {
      if (set.UpdateDialogue()) break;
      const std::uint8_t pick = data[static_cast<std::size_t>(tick) % size];
      if (pick == 'N') set.NextDialogueLine();
      if (pick == 'S' && tick > 100) set.SkipDialogue();
      set.DrawDialogue(&graphics);
    }
  });
  Wexo::IniFreeCache();
  return 0;
}
