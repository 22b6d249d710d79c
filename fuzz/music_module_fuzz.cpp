// The music library's tracker modules (libxmp) on hostile bytes, played for 200 ms.

#include <cstdint>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "platform/audio/bass_api.h"
#include "platform/testing/faults_audio.h"
#include "platform/w32/modules.h"

namespace {

// Resolves the three music calls by name once per process; the fuzz entry then takes each input
// through load, play, render and free with them.
struct Bass {
  Bass() {
    module = w32::LoadLibraryA("bass.dll");
    load = reinterpret_cast<bass::BASS_MusicLoadFunction>(
        w32::GetProcAddress(module, "BASS_MusicLoad"));
    play = reinterpret_cast<bass::BASS_ChannelPlayFunction>(
        w32::GetProcAddress(module, "BASS_ChannelPlay"));
    free = reinterpret_cast<bass::BASS_MusicFreeFunction>(
        w32::GetProcAddress(module, "BASS_MusicFree"));
    // Stops before any input is tried, rather than at a later call through null.
    if (!load || !play || !free) __builtin_trap();
  }
  w32::HMODULE module;
  bass::BASS_MusicLoadFunction load;
  bass::BASS_ChannelPlayFunction play;
  bass::BASS_MusicFreeFunction free;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bass lib;
  const std::string path = wexo_fuzz::WriteInput(data, size, "input.mod");
  // The leading 0 selects a file path instead of memory, and length 0 reads to the file's end.
  // Looping keeps a very short module playing through the render.
  const bass::HMUSIC h = lib.load(0, path.c_str(), 0, 0, bass::BASS_SAMPLE_LOOP, 0);
  if (h != 0) {
    lib.play(h, 1);
    // 8820 frames at 44100 a second make the 200 ms.
    plat::testing::RenderAudio(8820);
    // Freed on each run, or loaded modules would pile up in the long-lived process.
    lib.free(h);
  }
  return 0;
}
