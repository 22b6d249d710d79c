#pragma once
// The pointer's place kept across a window's mode switch. A switch lays the picture out anew
// under a pointer that need not move at all, so the spot of the picture the pointer stood on
// is noted, the pointer is put back on it once the next frame shows where the picture went, and
// it is held there while a window manager still moves the window, until a hand moves it. No
// SDL here: the host asks the desktop where the pointer is and hands the answers in.

namespace w32::host {

struct PixelPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// Where the pointer stands: on the desktop, and in a window's drawable.
struct PointerPlace {
  PixelPoint desktop;
  PixelPoint window;
};

// A frame of frameWidth x frameHeight shown in the rectangle x, y, w, h of a drawable.
struct FrameTarget {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  int frameWidth = 0;
  int frameHeight = 0;
};

// The frame's pixel shown at a place of the drawable; the place itself while no frame is laid
// out or the frame is shown unscaled at the drawable's corner.
PixelPoint WindowToFrame(const FrameTarget& target, PixelPoint place);
// The drawable's pixel the pointer is put on to stand on the frame's pixel `spot`, which
// WindowToFrame maps back to it wherever the picture shows it; for a laid-out frame only.
PixelPoint FrameToWindow(const FrameTarget& target, PixelPoint spot);

class PointerSpot {
 public:
  enum class State {
    kNone,  // nothing kept
    kDue,   // a spot was noted at a mode switch; the next frame puts the pointer back on it
    kHeld,  // the pointer was put on the spot and nobody has moved it since
  };

  State state() const { return state_; }
  bool Due() const { return state_ == State::kDue; }
  bool Held() const { return state_ == State::kHeld; }
  PixelPoint Spot() const { return spot_; }

  // Whatever was kept is let go (a mode switch starts, or a hand moved the pointer).
  void LetGo() { state_ = State::kNone; }
  // The pointer stood at `now`, on the frame's pixel `spot`, when a mode switch started.
  void Note(PixelPoint spot, const PointerPlace& now);
  // The pointer was put on the spot and stands at `now`.
  void PutOn(const PointerPlace& now);
  // A frame was shown: a spot still due is not put back any more.
  void FrameShown();
  // Whether the pointer moved both on the desktop and in the window since it was last looked at
  // (a window manager moving the window changes only the place in the window, the desktop
  // moving the pointer along with the window only the place on the desktop); a spot kept is let
  // go then. `now` is remembered either way.
  bool LetGoIfMovedByHand(const PointerPlace& now);

  // A mouse event at `place` of its window's drawable (before mapping back to the frame).
  void MouseEvent(PixelPoint place);
  bool EventSeen() const { return eventSeen_; }
  PixelPoint LastEvent() const { return lastEvent_; }

 private:
  State state_ = State::kNone;
  PixelPoint spot_;
  PointerPlace last_;
  PixelPoint lastEvent_;
  bool eventSeen_ = false;
};

}  // namespace w32::host
