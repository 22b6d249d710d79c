#pragma once
// Two small modal dialogs for the developer tools: a list to pick one entry from and a one-line
// text prompt with Ok and Cancel. They are drawn over the owner window's last presented frame
// (windowed or full screen) with the system font "Tahoma" at 8 points, in a framed box with a
// title, and take the owner's keyboard and mouse input while they run.
//
// Main thread only. Input meant for the dialog is taken from the owner's queue; every other
// message (paint, timers, posted messages, key-ups of keys pressed before the dialog) stays for
// the program and is dispatched after the call. On the null host the dialog runs on the input
// already queued and returns "closed" once it is used up, never waiting.
//
// Text is Windows-1252, as everywhere in the layer.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/w32/user.h"

namespace plat {

struct DevListEntry {
  std::string text;
  int value = 0;
};

class DevDialogs {
 public:
  // Results, as a dialog's: chosen (IDOK), closed or cancelled (IDCANCEL), or not shown.
  static constexpr int kChosen = w32::IDOK;
  static constexpr int kClosed = w32::IDCANCEL;
  static constexpr int kNotShown = -1;

  // A list box of `entries`. A click selects an entry; a double click, or Enter on the
  // selection, chooses it: kChosen with its value in `*chosen`. Escape, Alt+F4 or the desktop's
  // close request give kClosed. The wheel, Up, Down, Page Up/Down, Home and End move through
  // the list; Left and Right scroll it sideways as far as the widest entry.
  // kNotShown (nothing changed) off the main thread, for an owner that is not a live window or
  // has no client area, or while another of these dialogs runs.
  static int PickFromList(w32::HWND owner, const std::string& title,
                          const std::vector<DevListEntry>& entries, int* chosen);

  // An edit line holding `initial` (cut to `maxLength` bytes), all selected, so the first
  // keystroke replaces it; at most `maxLength` bytes can be typed. Typed characters, Backspace,
  // Delete, Left, Right, Home and End edit it. Enter or "Ok" give kChosen with the text in
  // `*text`; Escape, "Cancel", Alt+F4 or the close request give kClosed. kNotShown as above.
  static int PromptText(w32::HWND owner, const std::string& title, const std::string& initial,
                        std::size_t maxLength, std::string* text);
};

}  // namespace plat
