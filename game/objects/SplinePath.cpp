/*
 * Evaluates a curve through stored points by caching the four control points of the current
 * segment. The order is Reserve, Add for the points, Init, then Evaluate: Init takes the upper
 * clamp from the final count and drops the cached segment, which would otherwise keep old control
 * points.
 */
#include "game/objects/SplinePath.h"

#include <cmath>

namespace Wexo {

void SplinePath::Reserve(std::uint32_t count) {
  mPoints = count > 0 ? std::make_unique<FPoint[]>(count) : nullptr;
  mCapacity = count;
  mCount = 0;
  mSegment = -1;
}

bool SplinePath::Add(FPoint point) {
  if (mCount >= mCapacity) return false;
  mPoints[mCount++] = point;
  return true;
}

void SplinePath::Init() {
  mSegment = -1;
  mEnd = static_cast<float>(mCount);
  mFraction = 0;
  mParamOffset = 0;
}

float SplinePath::ParamAt(float e) const {
  const float s = e * (static_cast<float>(mCount) - 1) + mParamOffset;
  // Written as a negation so that NaN gives 0 as well, as do an empty list and a single point.
  if (!(s > 0)) return 0;
  return s < mEnd ? s : mEnd;
}

void SplinePath::SelectSegment(float s) {
  const float whole = std::floor(s);
  const auto segment = static_cast<std::int32_t>(whole);
  mFraction = s - whole;
  if (segment == mSegment || mCount == 0) return;
  mSegment = segment;
  const auto last = static_cast<std::int32_t>(mCount) - 1;
  for (int k = 0; k < 4; ++k) {
    // With four points, segment 0 takes points 0, 0, 1, 2; e = 1 gives segment 3 with 2, 3, 3, 3
    // and fraction 0, which is exactly the last point.
    std::int32_t index = segment - 1 + k;
    if (index < 0) index = 0;
    if (index > last) index = last;
    mControl[k] = mPoints[index];
  }
}

FPoint SplinePath::PointAt() const {
  const float t = mFraction;
  const float t2 = t * t;
  const float t3 = t2 * t;
  const float w0 = -t / 2 + t2 - t3 / 2;
  const float w1 = 1 - 2.5f * t2 + 1.5f * t3;
  const float w2 = t / 2 + 2 * t2 - 1.5f * t3;
  const float w3 = t3 / 2 - t2 / 2;
  return {mControl[0].mX * w0 + mControl[1].mX * w1 + mControl[2].mX * w2 + mControl[3].mX * w3,
          mControl[0].mY * w0 + mControl[1].mY * w1 + mControl[2].mY * w2 + mControl[3].mY * w3};
}

FPoint SplinePath::Evaluate(float e) {
  if (mCount == 0) return {0, 0};
  SelectSegment(ParamAt(e));
  return PointAt();
}

}  // namespace Wexo
