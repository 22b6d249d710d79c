// INI files of any bytes: the section list, then every listed section (and a few fixed names)
// asked for a fixed set of keys through every getter. A getter answers false or a value inside
// its buffer, and a failed one leaves its buffer all zero and its result unchanged. Each section
// is also read as an animation descriptor and played 60 ticks in each of the four modes,
// mirrored and scaled, with its frame geometry; the position stays inside the animation. Then
// the file as the sound table, its first entries and its last played without and with a sound
// manager.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "fuzz/FuzzSoundTable.h"
#include "game/core/IniReader.h"
#include "game/world/sAnimDesc.h"
#include "game/world/sAnimState.h"
#include "graphics/Image.h"

namespace {

using namespace Wexo;

const char* const kKeys[] = {"name", "vol", "pan", "k", "", "default"};
const char* const kFixedSections[] = {"default", "", "sound", "a"};
// Every request scans the file: enough sections to reach the list's odd names, not all of them.
constexpr int kMostSections = 8;
// Enough for several turns of a short animation; each mode's other paths come in the first few.
constexpr int kAnimationTicks = 60;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// A value may hold NUL bytes, but it always leaves the last byte for its terminator; a failure
// leaves every byte zero.
void CheckBuffer(const char* buffer, int size, bool found) {
  Check(buffer[size - 1] == '\0');
  if (found) return;
  for (int i = 0; i < size; ++i) Check(buffer[i] == '\0');
}

void AskSection(const char* file, const char* section) {
  for (const char* key : kKeys) {
    for (int size : {512, 2}) {
      char buffer[512];
      std::memset(buffer, 'x', sizeof buffer);
      CheckBuffer(buffer, size, IniGetString(file, section, key, buffer, size));
    }
    std::int32_t integer = 12345;
    if (!IniGetInt(section, key, file, integer)) Check(integer == 12345);
    float real = 0.5f;
    if (!IniGetFloat(section, key, file, real)) Check(real == 0.5f);
    IniGetIntOrDefault(file, section, key);
  }
}

// Stands in for the descriptor's image, which needs an application to load: the player only
// steps and measures frames with one. Sizes only; no pixels.
struct FrameImage : Image {
  explicit FrameImage(int frames) {
    mWidth = 64;
    mHeight = 48 * (frames > 0 ? frames : 1);
    mRows = frames;
  }
};

void PlaySection(const char* file, const char* section) {
  sAnimDesc desc;
  ReadAnimDesc(file, section, desc);
  FrameImage image(desc.mFrames);
  if (desc.mImage == nullptr) desc.mImage = &image;
  // The same animation with other frame counts, for switches that keep the relative place.
  sAnimDesc longer = desc;
  longer.mFrames = 65535;
  sAnimDesc none = desc;
  none.mFrames = 0;
  const bool modes[4][2] = {{true, false}, {false, false}, {true, true}, {false, true}};
  for (const auto& [loop, reverse] : modes) {
    sAnimState player;
    player.mScaleX = 2;
    player.mScaleY = -1.5f;
    player.mSpeed = reverse ? 0.5f : 1.0f;
    player.SetDesc(&desc, true);
    player.Play(0, loop, reverse);
    player.mFlags |= loop ? kAnimMirrorX : kAnimMirrorY;
    for (int tick = 0; tick < kAnimationTicks; ++tick) {
      player.Step();
      if (player.mLength > 0) Check(player.mPosition >= 0 && player.mPosition < player.mLength);
      FPoint offset, size, boxOffset, boxSize;
      player.GetFrameGeometry(offset, size, boxOffset, boxSize, (tick & 1) != 0);
    }
    player.SetDesc(&longer, false);
    player.Step();
    player.SetDesc(&none, false);
    player.Step();
    player.SetDesc(&desc, false);
    player.Step();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = wexo_fuzz::WriteInput(data, size, "input.ini");
  // Same name every run: drop the previous input's copy.
  IniFreeCache();

  static char list[kIniSectionListSize];
  std::memset(list, 'x', sizeof list);
  IniGetSectionNames(file.c_str(), list);
  std::size_t at = 0;
  int asked = 0;
  while (list[at] != '\0') {
    const std::size_t length = strnlen(list + at, sizeof list - at);
    Check(at + length + 1 < sizeof list);  // the name's NUL and the closing NUL fit
    if (asked++ < kMostSections) {
      AskSection(file.c_str(), list + at);
      PlaySection(file.c_str(), list + at);
    }
    at += length + 1;
  }
  for (const char* section : kFixedSections) {
    AskSection(file.c_str(), section);
    PlaySection(file.c_str(), section);
  }

  wexo_fuzz::LoadAndPlaySoundTable(data, size);
  return 0;
}
