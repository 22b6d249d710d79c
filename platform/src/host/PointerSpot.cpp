#include "platform/src/host/PointerSpot.h"

namespace w32::host {

PixelPoint WindowToFrame(const FrameTarget& t, PixelPoint place) {
  if (t.w <= 0 || t.h <= 0 || t.frameWidth <= 0 || t.frameHeight <= 0) return place;
  if (t.x == 0 && t.y == 0 && t.w == t.frameWidth && t.h == t.frameHeight) return place;
  const long long fx = static_cast<long long>(place.x - t.x) * t.frameWidth;
  const long long fy = static_cast<long long>(place.y - t.y) * t.frameHeight;
  return PixelPoint{static_cast<int>(fx >= 0 ? fx / t.w : -((-fx + t.w - 1) / t.w)),
                    static_cast<int>(fy >= 0 ? fy / t.h : -((-fy + t.h - 1) / t.h))};
}

namespace {

// The middle one of the drawable's pixels that WindowToFrame maps onto `spot` along one axis, so
// that the pointer put there reads as the spot again: a pixel of the drawable shows the frame's
// pixel under its left (upper) edge. The middle of the spot's pixel itself may fall on a pixel
// whose edge still shows the one before it. A shrunk picture may show no pixel for the spot:
// then the last one before it.
int MiddlePixelOf(int spot, int shown, int frame) {
  const long long first = (static_cast<long long>(spot) * shown + frame - 1) / frame;
  const long long last = (static_cast<long long>(spot + 1) * shown + frame - 1) / frame - 1;
  return static_cast<int>(last < first ? last : first + (last - first) / 2);
}

}  // namespace

PixelPoint FrameToWindow(const FrameTarget& t, PixelPoint spot) {
  return PixelPoint{t.x + MiddlePixelOf(spot.x, t.w, t.frameWidth),
                    t.y + MiddlePixelOf(spot.y, t.h, t.frameHeight)};
}

void PointerSpot::Note(PixelPoint spot, const PointerPlace& now) {
  last_ = now;
  spot_ = spot;
  state_ = State::kDue;
}

void PointerSpot::PutOn(const PointerPlace& now) {
  last_ = now;
  state_ = State::kHeld;
}

void PointerSpot::FrameShown() {
  if (state_ == State::kDue) state_ = State::kNone;
}

bool PointerSpot::LetGoIfMovedByHand(const PointerPlace& now) {
  const bool onDesktop = now.desktop != last_.desktop;
  const bool inWindow = now.window != last_.window;
  last_ = now;
  if (!onDesktop || !inWindow) return false;
  state_ = State::kNone;
  return true;
}

void PointerSpot::MouseEvent(PixelPoint place) {
  lastEvent_ = place;
  eventSeen_ = true;
}

}  // namespace w32::host
