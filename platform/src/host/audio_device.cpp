// The SDL audio device: 44100 Hz, 16-bit stereo, 1024 frames; its callback only renders the
// shared mixer. Opened and closed on the main thread; no other SDL call is made from here.

#include "platform/src/host/audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>

#include "platform/audio/output.h"
#include "platform/src/audio/Mixer.h"

namespace plat::host {
namespace {

std::atomic<bool> useDevice{false};
SDL_AudioDeviceID device = 0;
bool triedOpen = false;

void SDLCALL RenderCallback(void*, Uint8* stream, int length) {
  plat::audio::Mixer::Instance().Render(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(length) / 4);
}

void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The ALSA library reports every failed step of a device it cannot open on stderr itself (nine
// lines on a machine without a sound card), besides the error SDL hands on. SDL's ALSA driver
// loads the library at run time; loading it first (the same copy SDL then gets) lets us give it
// a handler that keeps quiet. Without the library there is nothing to quieten.
void QuietenAlsa() {
  static void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return;
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);
  auto set = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set != nullptr) set(&QuietAlsaError);
}

void SaySilent(const char* why) {
  std::fprintf(stderr, "audio: no sound device could be opened (%s); running silent\n", why);
}

}  // namespace

bool EnsureAudioOutput() {
  if (!useDevice) {
    return true;
  }
  if (device != 0) {
    return true;
  }
  if (triedOpen) {
    return false;
  }
  triedOpen = true;
  QuietenAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    SaySilent(SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(plat::audio::kOutputRate);
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &RenderCallback;
  SDL_AudioSpec have{};
  device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    SaySilent(SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void CloseAudioOutput() {
  if (device != 0) {
    SDL_CloseAudioDevice(device);
    device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  triedOpen = false;
}

}  // namespace plat::host

namespace plat {

void UseAudioDevice(bool enabled) { host::useDevice = enabled; }

void CloseAudioDevice() { host::CloseAudioOutput(); }

}  // namespace plat
