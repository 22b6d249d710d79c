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

PixelPoint FrameToWindow(const FrameTarget& t, PixelPoint spot) {
  // The middle of the spot's pixel, so that mapping back gives the spot again.
  return PixelPoint{t.x + static_cast<int>((2LL * spot.x + 1) * t.w / (2LL * t.frameWidth)),
                    t.y + static_cast<int>((2LL * spot.y + 1) * t.h / (2LL * t.frameHeight))};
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
