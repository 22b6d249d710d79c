#pragma once
// State shared by the audio pieces of the platform layer: fault switches set by the test hooks,
// live-object counters, and the output device switch.

#include <atomic>
#include <cstddef>

#include "platform/w32/types.h"

namespace plat::audio {

struct Faults {
  std::atomic<bool> failCreate{false};
  std::atomic<bool> refusePriority{false};
  std::atomic<bool> failPrimary{false};
  std::atomic<bool> failCreateBuffer{false};
  std::atomic<bool> failLock{false};
  std::atomic<w32::HRESULT> failDuplicate{0};
};

Faults& AudioFaults();

std::atomic<std::size_t>& LiveBufferCount();
std::atomic<std::size_t>& LiveMusicCount();

}  // namespace plat::audio
