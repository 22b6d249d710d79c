#pragma once
// Ages, timers and counters of the effects that only grow (or only shrink): past the int32
// range they wrap as two's complement would, without undefined behaviour.

#include <cstdint>

namespace Wexo {

inline std::int32_t AddWrapping(std::int32_t value, std::int32_t step) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) +
                                   static_cast<std::uint32_t>(step));
}

}  // namespace Wexo
