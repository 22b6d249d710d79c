// The SDL audio device: 44100 Hz, 16-bit stereo, 1024 frames; its callback only renders the
// shared mixer. Opened and closed on the main thread; no other SDL call is made from here.

#include "platform/src/host/audio_device.h"

#include <SDL.h>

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
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "audio: %s\n", SDL_GetError());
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
    std::fprintf(stderr, "audio: %s\n", SDL_GetError());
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
