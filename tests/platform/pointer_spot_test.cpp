// The pointer's place across mode switches: which spot is kept, when it is put back and held,
// and what lets it go; and the mapping between a window's pixels and the frame shown in it.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/src/host/PointerSpot.h"

namespace w32::host {

void PrintTo(const PixelPoint& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

void PrintTo(PointerSpot::State state, std::ostream* os) {
  switch (state) {
    case PointerSpot::State::kNone: *os << "none"; break;
    case PointerSpot::State::kDue: *os << "due"; break;
    case PointerSpot::State::kHeld: *os << "held"; break;
  }
}

}  // namespace w32::host

namespace {

using w32::host::FrameTarget;
using w32::host::PixelPoint;
using w32::host::PointerPlace;
using w32::host::PointerSpot;
using State = PointerSpot::State;

// Plays words on a spot, with a pointer that the words move:
//   note     a mode switch notes the spot under the pointer
//   put      the next frame puts the pointer on it
//   frame    a frame is shown
//   manager  a window manager moves the window under a resting pointer (the window place only)
//   drag     the desktop moves the pointer along with the window (the desktop place only)
//   hand     a hand moves the mouse (both places)
//   event    a mouse event arrives, and a hand move lets go what is kept (as the host does)
// Each look at the pointer (put, manager, drag, hand, event) reports it to the spot.
PointerSpot PlaySpot(const std::string& words) {
  PointerSpot spot;
  PointerPlace pointer{{500, 400}, {100, 80}};
  std::size_t at = 0;
  while (at < words.size()) {
    std::size_t end = words.find(' ', at);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(at, end - at);
    at = end + 1;
    if (word == "note") {
      spot.Note(PixelPoint{10, 20}, pointer);
    } else if (word == "put") {
      pointer.window = PixelPoint{30, 40};
      pointer.desktop = PixelPoint{430, 360};
      spot.PutOn(pointer);
    } else if (word == "frame") {
      spot.FrameShown();
    } else if (word == "manager") {
      pointer.window.x -= 7;
      if (spot.Held()) spot.LetGoIfMovedByHand(pointer);
    } else if (word == "drag") {
      pointer.desktop.y += 5;
      if (spot.Held()) spot.LetGoIfMovedByHand(pointer);
    } else if (word == "hand") {
      pointer.window.x += 3;
      pointer.desktop.x += 3;
      if (spot.Held()) spot.LetGoIfMovedByHand(pointer);
    } else if (word == "event") {
      if (spot.state() != State::kNone) spot.LetGoIfMovedByHand(pointer);
      spot.MouseEvent(pointer.window);
    } else {
      ADD_FAILURE() << "unknown word " << word;
    }
  }
  return spot;
}

State Play(const std::string& words) { return PlaySpot(words).state(); }

TEST(PointerSpot, IsKeptFromTheSwitchUntilAHandMovesThePointer) {
  const struct Case {
    const char* words;
    State state;
  } cases[] = {
      {"", State::kNone},
      {"note", State::kDue},
      // A frame that lays the picture out without putting the pointer back ends the wait.
      {"note frame", State::kNone},
      {"note put frame", State::kHeld},
      // Window managers move the new window, or the pointer with it: the spot is held.
      {"note put frame manager", State::kHeld},
      {"note put frame drag", State::kHeld},
      // Each look is remembered: a manager's move and then the desktop's are not a hand's.
      {"note put frame manager drag manager drag", State::kHeld},
      {"note put frame manager hand", State::kNone},
      {"note put frame hand", State::kNone},
      // A mouse event with the pointer where it was put keeps it; one after a hand's move not.
      {"note put frame event", State::kHeld},
      {"note event", State::kDue},
      {"note hand event", State::kNone},
      {"note put frame hand event", State::kNone},
      // A new switch notes a new spot, whatever was held.
      {"note put frame note", State::kDue},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    EXPECT_EQ(Play(c.words), c.state);
  }
}

// Only a mouse event counts as one: the host takes a resting pointer as over its window until
// the first, and measures the move it sends after a window manager's from the last, whatever
// switches and moves came between.
TEST(PointerSpot, OnlyMouseEventsCountAndTheLastOneOutlivesSwitchesAndMoves) {
  const struct Case {
    const char* words;
    bool seen;
    PixelPoint last;
  } cases[] = {
      {"note put frame manager drag hand note", false, {}},
      {"event", true, {100, 80}},
      {"event note put frame manager drag", true, {100, 80}},
      {"event hand note", true, {100, 80}},
      {"note put event manager", true, {30, 40}},
      {"event hand event note put", true, {103, 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    const PointerSpot spot = PlaySpot(c.words);
    EXPECT_EQ(spot.EventSeen(), c.seen);
    if (c.seen) {
      EXPECT_EQ(spot.LastEvent(), c.last);
    }
  }
}

TEST(PointerSpot, WindowPixelsMapToTheFramePixelShownThere) {
  const struct Case {
    const char* name;
    FrameTarget target;
    PixelPoint window;
    PixelPoint frame;
  } cases[] = {
      {"no frame yet", {0, 0, 0, 0, 0, 0}, {17, 9}, {17, 9}},
      {"unscaled at the corner", {0, 0, 800, 600, 800, 600}, {799, 0}, {799, 0}},
      {"unscaled between bars", {112, 0, 800, 600, 800, 600}, {112, 599}, {0, 599}},
      {"doubled", {0, 0, 1600, 1200, 800, 600}, {1599, 3}, {799, 1}},
      {"letterboxed", {160, 0, 1440, 1080, 800, 600}, {160 + 1439, 1079}, {799, 599}},
      {"on the bar left of the picture", {160, 0, 1440, 1080, 800, 600}, {159, 0}, {-1, 0}},
      {"far left of it", {160, 0, 1440, 1080, 800, 600}, {0, 0}, {-89, 0}},
      {"shrunk", {0, 0, 400, 300, 800, 600}, {399, 299}, {798, 598}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(w32::host::WindowToFrame(c.target, c.window), c.frame);
  }
}

}  // namespace

// Alt+Enter and back: the spot noted in the window is put back in the scaled full screen, noted
// there at the next switch and put back in the window. Each leg must keep the frame's pixel, or
// a pointer resting just inside a button's edge ends up outside it after a round trip or two.
TEST(PointerSpot, ThePixelPutOnShowsTheSpotAtEveryScale) {
  const struct Case {
    const char* name;
    FrameTarget target;
  } cases[] = {
      {"unscaled", {0, 0, 800, 600, 800, 600}},
      {"unscaled between bars", {112, 84, 800, 600, 800, 600}},
      {"1.28 times", {0, 0, 1024, 768, 800, 600}},
      {"1.28 times between bars", {171, 0, 1024, 768, 800, 600}},
      {"1.8 times", {240, 0, 1440, 1080, 800, 600}},
      {"twice", {0, 32, 1280, 960, 640, 480}},
      {"1.6 by 1.5", {0, 0, 1280, 900, 800, 600}},
      {"2.4 times", {0, 0, 1920, 1440, 800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FrameTarget window{0, 0, c.target.frameWidth, c.target.frameHeight, c.target.frameWidth,
                             c.target.frameHeight};
    int wrong = 0;
    for (int i = 0; i < c.target.frameWidth && wrong < 3; ++i) {
      const PixelPoint spot{i, i * c.target.frameHeight / c.target.frameWidth};
      const PixelPoint put = w32::host::FrameToWindow(c.target, spot);
      // The pixel put on lies inside the picture, and shows the spot.
      const bool inside = put.x >= c.target.x && put.x < c.target.x + c.target.w && put.y >= c.target.y &&
                          put.y < c.target.y + c.target.h;
      const PixelPoint shown = w32::host::WindowToFrame(c.target, put);
      // Back in the window, noted and put again.
      const PixelPoint back = w32::host::WindowToFrame(window, w32::host::FrameToWindow(window, shown));
      if (!inside || shown != spot || back != spot) {
        ++wrong;
        ADD_FAILURE() << "spot (" << spot.x << ", " << spot.y << ") put on (" << put.x << ", " << put.y
                      << ") shows (" << shown.x << ", " << shown.y << ")";
      }
    }
  }
}
