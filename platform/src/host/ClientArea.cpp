// The client area of a top-level window, from its outer rectangle, its frame and what the
// desktop reports for its drawable.

#include <algorithm>
#include <cstdint>

#include "platform/src/host/Host.h"

namespace w32::host {

Size ClientSize(const RECT& outer, const Borders& frame, bool fullScreen, Size drawable) {
  if (!fullScreen && drawable.width > 0 && drawable.height > 0) return drawable;
  const std::int64_t width =
      std::int64_t{outer.right} - outer.left - frame.left - frame.right;
  const std::int64_t height =
      std::int64_t{outer.bottom} - outer.top - frame.top - frame.bottom;
  constexpr std::int64_t kLargest = std::int64_t{1} << 30;
  return Size{static_cast<int>(std::clamp<std::int64_t>(width, 0, kLargest)),
              static_cast<int>(std::clamp<std::int64_t>(height, 0, kLargest))};
}

}  // namespace w32::host
