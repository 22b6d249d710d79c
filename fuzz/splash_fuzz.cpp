// The splash screen on any "param.ini": the first input byte chooses which of the five first
// pictures exist (bit k for "distr", "pub", "dev", "splash00", "splash01"), the rest is the INI
// text. The screen is built and runs up to 2000 updates, until it hands over to the next
// screen; it is drawn after every 32nd and after each update that changed its phase or picture,
// onto a memory image. Missing keys, huge or negative times and colours must neither crash nor
// divide by zero.

#include <cstdint>
#include <string>

#include "fuzz/FuzzApp.h"
#include "fuzz/FuzzFiles.h"
#include "game/core/IniReader.h"
#include "game/screens/menus/cIntroSplash.h"
#include "graphics/Graphics.h"

namespace {

using namespace Wexo;

constexpr int kUpdates = 2000;
constexpr int kUpdatesPerDraw = 32;
constexpr const char* kPictures[] = {"distr", "pub", "dev", "splash00", "splash01"};

// A 2 x 2 grey baseline JPEG.
const std::uint8_t kPicture[] = {
  0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00, 0x01,
  0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xff, 0xdb, 0x00, 0x43,
  0x00, 0x03, 0x02, 0x02, 0x02, 0x02, 0x02, 0x03, 0x02, 0x02, 0x02, 0x03,
  0x03, 0x03, 0x03, 0x04, 0x06, 0x04, 0x04, 0x04, 0x04, 0x04, 0x08, 0x06,
  0x06, 0x05, 0x06, 0x09, 0x08, 0x0a, 0x0a, 0x09, 0x08, 0x09, 0x09, 0x0a,
  0x0c, 0x0f, 0x0c, 0x0a, 0x0b, 0x0e, 0x0b, 0x09, 0x09, 0x0d, 0x11, 0x0d,
  0x0e, 0x0f, 0x10, 0x10, 0x11, 0x10, 0x0a, 0x0c, 0x12, 0x13, 0x12, 0x10,
  0x13, 0x0f, 0x10, 0x10, 0x10, 0xff, 0xc0, 0x00, 0x0b, 0x08, 0x00, 0x02,
  0x00, 0x02, 0x01, 0x01, 0x11, 0x00, 0xff, 0xc4, 0x00, 0x14, 0x00, 0x01,
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  0x00, 0x00, 0x00, 0x03, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00,
  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
  0x00, 0x00, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3f, 0x00,
  0x27, 0xff, 0xd9
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Small: the fill and the pictures are clipped to it, so 2000 frames stay quick.
  static auto* harness = new wexo_fuzz::AppHarness({"/DATA", "/DATA/SPLASH"}, 80, 60);
  const unsigned choice = size > 0 ? data[0] : 0;
  for (unsigned k = 0; k < 5; ++k) {
    const std::string name = std::string("DATA/SPLASH/") + kPictures[k] + ".jpg";
    if ((choice & (1u << k)) != 0) {
      wexo_fuzz::WriteInput(kPicture, sizeof kPicture, name.c_str());
    } else {
      plat::remove((wexo_fuzz::FuzzFolder() + "/" + name).c_str());
    }
  }
  wexo_fuzz::WriteInput(size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0, "DATA/SPLASH/param.ini");
  Graphics graphics(&harness->target);
  // The screen reads its files by paths relative to the working folder.
  wexo_fuzz::InFuzzFolder([&] {
    IniFreeCache();
    cIntroSplash splash("mnSplash");
    for (int i = 0; i < kUpdates && splash.mDone == 0; ++i) {
      const int phase = splash.mPhase;
      const Image* picture = splash.mCurrent;
      splash.Update();
      if (i % kUpdatesPerDraw == 0 || splash.mPhase != phase || splash.mCurrent != picture) splash.Draw(&graphics);
    }
  });
  return 0;
}
