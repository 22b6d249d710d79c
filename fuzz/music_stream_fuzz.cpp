// The music library's streams on hostile bytes: a wave, Ogg or MP3 file (chosen by the first
// byte), played for 200 ms.

#include <cstdint>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "platform/audio/bass_api.h"
#include "platform/testing/faults_audio.h"
#include "platform/w32/modules.h"

namespace {

// Each input is written to disk, opened by name as a looping stream, rendered and freed. The three
// library calls are reached through pointers looked up in the module, and a missing one traps at
// once. That way a failed lookup shows up as a setup failure before any input is tried.
struct Bass {
  Bass() {
    module = w32::LoadLibraryA("bass.dll");
    create = reinterpret_cast<bass::BASS_StreamCreateFileFunction>(
        w32::GetProcAddress(module, "BASS_StreamCreateFile"));
    play = reinterpret_cast<bass::BASS_ChannelPlayFunction>(
        w32::GetProcAddress(module, "BASS_ChannelPlay"));
    free = reinterpret_cast<bass::BASS_StreamFreeFunction>(
        w32::GetProcAddress(module, "BASS_StreamFree"));
    if (!create || !play || !free) __builtin_trap();
  }
  w32::HMODULE module;
  bass::BASS_StreamCreateFileFunction create;
  bass::BASS_ChannelPlayFunction play;
  bass::BASS_StreamFreeFunction free;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Bass lib;
  static const char* const names[] = {"input.wav", "input.ogg", "input.mp3"};
  // An empty input has no first byte, so it takes the first name. Otherwise the remainder chooses:
  // 4 % 3 = 1 gives "input.ogg". The byte also stays in the file.
  const char* name = names[size > 0 ? data[0] % 3 : 0];
  const std::string path = wexo_fuzz::WriteInput(data, size, name);
  const bass::HSTREAM h = lib.create(0, path.c_str(), 0, 0, bass::BASS_SAMPLE_LOOP);
  // A zero handle means the file was refused, which leaves nothing to play or free.
  if (h != 0) {
    lib.play(h, 1);
    plat::testing::RenderAudio(8820);
    lib.free(h);
  }
  return 0;
}
