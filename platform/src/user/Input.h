#pragma once
// Desktop input turned into window messages with Windows virtual-key codes. The SDL host and the
// null host's injected events go through this one translation.

#include <cstdint>

#include "platform/w32/user.h"

union SDL_Event;

namespace w32::user {

// The virtual-key code of an SDL key (keycode and scancode), 0 when it has none.
int VirtualKeyOf(std::int32_t keycode, int scancode);

// The character of a key for WM_SYSCHAR (Alt held): letters by case, digits, space, Return and
// the US punctuation keys; 0 for the rest.
int CharacterOfKey(int virtualKey, bool upperCase, bool shift);

// Posts (or, for window events, sends) the messages of one desktop event for `window`. Mouse
// positions are in the window's client coordinates.
void TranslateHostEvent(HWND window, const SDL_Event& event);

// The SDL scancode of the desktop's last press of the key, or 0 when the desktop's last event
// of the key was its release (or it never came).
int PressedScancode(int virtualKey);

// The key's press is taken as released (its release was lost on the way).
void ForgetPress(int virtualKey);

// Forgets the modifier state kept between events (tests).
void ResetInputForTests();

}  // namespace w32::user
