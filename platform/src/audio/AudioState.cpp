/*
 * Keeps the audio layer's shared state in function-local statics, each built on first use, even
 * under racing threads.
 */
#include "platform/src/audio/AudioState.h"

namespace plat::audio {

Faults& AudioFaults() {
  static Faults faults;
  return faults;
}

std::atomic<std::size_t>& LiveBufferCount() {
  static std::atomic<std::size_t> count{0};
  return count;
}

std::atomic<std::size_t>& LiveMusicCount() {
  static std::atomic<std::size_t> count{0};
  return count;
}

}  // namespace plat::audio
