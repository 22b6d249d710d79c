#pragma once
// What SDL leaves to a window manager on X11, done by the host itself when no window manager
// runs (a bare X server, a kiosk, a virtual display): full screen and the keyboard of message
// boxes; and when a message box is on the screen. Everything here does nothing on other
// desktops.

#include <functional>
#include <memory>

struct SDL_Window;

namespace w32::host {

// True when `window` is on an X11 display that no window manager serves: SDL's full screen is
// then a request nobody carries out.
bool WithoutWindowManager(SDL_Window* window);

// The pointer's place on the desktop and relative to `window`'s drawable as the X server has it
// now (SDL's own answers come from the last event or a cache that synthetic moves do not
// refresh); false off X11 or when the pointer is on another screen.
bool PointerInWindow(SDL_Window* window, int& rootX, int& rootY, int& x, int& y);

// Makes an X error on the desktop's connections a line on stderr instead of the end of the
// process (Xlib's own answer). A request may name a window that the window manager destroyed a
// moment before (its frame around ours, while ours is hidden): SDL's window calls cannot rule
// that out, and a run must still reach its exit save. Main thread, once the video is up.
void KeepXErrorsNonFatal();

// While alive, gives the keyboard to the message box that SDL shows next on an X11 display
// without a window manager (nobody else would, and the keys would keep going to the window
// that had them), and gives it back at the end. Made on the main thread right before the box.
class BoxKeyboard {
 public:
  BoxKeyboard();
  ~BoxKeyboard();
  BoxKeyboard(const BoxKeyboard&) = delete;
  BoxKeyboard& operator=(const BoxKeyboard&) = delete;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

// While alive, calls `shown` once, from a thread of its own, when the message box that SDL shows
// next is on the screen of an X11 display (with or without a window manager), so that whoever
// waits on a box that may never come up knows when it did. Made right before the box, on the
// thread that shows it. Watching() is false where it cannot tell: off X11, or without a
// connection of its own.
class BoxShown {
 public:
  explicit BoxShown(std::function<void()> shown);
  ~BoxShown();
  BoxShown(const BoxShown&) = delete;
  BoxShown& operator=(const BoxShown&) = delete;
  bool Watching() const;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace w32::host
