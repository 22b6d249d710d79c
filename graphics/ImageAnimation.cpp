#include "graphics/ImageAnimation.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "graphics/ImageLimits.h"

namespace Wexo {

namespace {

int ClampToInt(std::int64_t v) {
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

void ImageAnimation::SetFrameDelay(int delay, int frame) {
  // Frame numbers come from data files; none can lie outside the largest frame table.
  if (frame < 0 || frame >= kMaxAnimationFrames) return;
  if (static_cast<std::size_t>(frame) >= mPerFrameDelay.size())
    mPerFrameDelay.resize(static_cast<std::size_t>(frame) + 1, 0);
  mPerFrameDelay[static_cast<std::size_t>(frame)] = delay;
}

void ImageAnimation::BuildFrameTable(int tileCount, int beginDelay, int endDelay) {
  // Tile counts come from data files; more tiles than the largest image has pixels could
  // never be drawn, and would only make the tables huge.
  mFrameCount = tileCount > 0 ? std::min(tileCount, kMaxAnimationTiles) : 1;
  if (mFrameDelay <= 0) mFrameDelay = 1;

  if (mType == ANIMTYPE_PINGPONG && mFrameCount > 1) {
    mFrameMap.clear();
    mFrameMap.reserve(2 * static_cast<std::size_t>(mFrameCount) - 2);
    for (int i = 0; i < mFrameCount; ++i) mFrameMap.push_back(i);
    for (int i = mFrameCount - 2; i >= 1; --i) mFrameMap.push_back(i);
  }
  if (!mFrameMap.empty()) mFrameCount = ClampToInt(static_cast<std::int64_t>(mFrameMap.size()));

  if (beginDelay > 0) SetFrameDelay(beginDelay, 0);
  if (endDelay > 0) SetFrameDelay(endDelay, mFrameCount - 1);

  // Sums are taken in 64 bits and saturated: delays come from data files.
  if (!mPerFrameDelay.empty()) {
    mPerFrameDelay.resize(static_cast<std::size_t>(mFrameCount), 0);
    std::int64_t total = 0;
    for (int& delay : mPerFrameDelay) {
      if (delay < 1) delay = mFrameDelay;
      total += delay;
    }
    mTotalTime = ClampToInt(total);
  } else {
    mTotalTime = ClampToInt(static_cast<std::int64_t>(mFrameCount) * mFrameDelay);
  }

  if (!mFrameMap.empty()) mFrameMap.resize(static_cast<std::size_t>(mFrameCount));
}

}  // namespace Wexo
