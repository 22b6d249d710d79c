/*
 * Turns SDL events for one window into the messages a Win32 program expects. TranslateHostEvent
 * sorts the events by type: keys, text and mouse input are posted as messages, while window
 * changes go to the window code. A shared InputState carries modifiers and buttons from one event
 * to the next, because text and mouse events are translated with the modifiers of the last key
 * event. It has no lock, so the functions using it belong on one thread. Key events also record
 * scancodes by virtual key, which PressedScancode and ForgetPress then read and clear.
 */
#include "platform/src/user/Input.h"

#include <SDL.h>

#include <algorithm>

#include "platform/src/host/Host.h"
#include "platform/src/host/Text.h"
#include "platform/src/user/UserState.h"

namespace w32::user {
namespace {

struct InputState {
  std::uint16_t modifiers = 0;  // of the last key event; text events carry none
  std::uint32_t buttons = 0;    // SDL button mask
  // By virtual key: the scancode of the press the desktop delivered last, 0 once released.
  std::uint16_t pressedScancode[256] = {};
};

InputState& Input() {
  static InputState state;
  return state;
}

// Maps a key by its position alone, and returns 0 for keys without a counterpart. VirtualKeyOf
// comes here when the layout's character didn't settle the key.
int ScancodeKey(int scancode) {
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    return VK_F1 + (scancode - SDL_SCANCODE_F1);
  }
  // SDL numbers F13 to F24 apart from F1 to F12, so they need a range of their own, while the
  // virtual keys run on without a gap.
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
    return VK_F1 + 12 + (scancode - SDL_SCANCODE_F13);
  }
  // Keypad 5 is four past SDL_SCANCODE_KP_1 and gives VK_NUMPAD0 + 1 + 4. SDL puts 0 after 9, both
  // here and in the digit row, so the zeros are handled in the switch.
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    return VK_NUMPAD0 + 1 + (scancode - SDL_SCANCODE_KP_1);
  }
  // Letters and digits by position, for layouts whose keys carry other characters.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return 'A' + (scancode - SDL_SCANCODE_A);
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
    return '1' + (scancode - SDL_SCANCODE_1);
  }
  switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_RETURN2: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    // Left and right share one virtual key, so pressedScancode holds the side pressed last, and
    // releasing either side clears it.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_CLEAR: return VK_CLEAR;
    case SDL_SCANCODE_HELP: return VK_HELP;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    default: return 0;
  }
}

// US punctuation of the OEM keys, unshifted and shifted.
struct OemChars {
  int vk;
  char plain;
  char shifted;
};
constexpr OemChars kOem[] = {
    {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'},  {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'},  {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},      {VK_OEM_4, '[', '{'},     {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'},
};

LPARAM ClampedPoint(int x, int y) {
  // Each coordinate has 16 bits in the message. Without the clamp an x of 40000 would wrap to
  // -25536; with it, it becomes 32767.
  const int cx = std::clamp(x, -32768, 32767);
  const int cy = std::clamp(y, -32768, 32767);
  return MAKELPARAM(static_cast<WORD>(cx), static_cast<WORD>(cy));
}

WPARAM MouseKeys(std::uint32_t buttons, std::uint16_t modifiers) {
  WPARAM keys = 0;
  if (buttons & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
  if (buttons & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
  if (buttons & SDL_BUTTON_MMASK) keys |= MK_MBUTTON;
  if (modifiers & KMOD_SHIFT) keys |= MK_SHIFT;
  if (modifiers & KMOD_CTRL) keys |= MK_CONTROL;
  return keys;
}

bool HasDoubleClicks(HWND window) {
  State& s = Get();
  std::lock_guard guard(s.lock);
  Window* w = Find(window);
  // Windows get double-click messages only if their class asks for them. A window that is gone
  // counts as not asking.
  return w && (w->windowClass->style & CS_DBLCLKS) != 0;
}

// Posts a mouse message and sends WM_SETCURSOR for it first, as the desktop does; one look-up
// of the window serves both.
void PostMouse(HWND window, UINT message, WPARAM wParam, LPARAM lParam, std::uint16_t mods) {
  WNDPROC procedure = nullptr;
  // Post also hands back the window procedure, which is needed for the direct call below. If
  // posting fails, no WM_SETCURSOR is sent either.
  if (!Post(window, message, wParam, lParam, mods, false, &procedure) || !procedure) return;
  // The procedure is called directly rather than through the queue. The low word holds the hit
  // test and the high word the mouse message: for WM_MOUSEMOVE, 0x0200, lParam is 0x02000001.
  procedure(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
            HTCLIENT | (static_cast<LPARAM>(message) << 16));
}

void TranslateKey(HWND window, const SDL_KeyboardEvent& key) {
  InputState& in = Input();
  const auto mods = static_cast<std::uint16_t>(key.keysym.mod);
  // Stored before the key is looked up, so that a key without a virtual key still updates the
  // modifiers for later text and mouse events.
  in.modifiers = mods;
  const int vk = VirtualKeyOf(key.keysym.sym, key.keysym.scancode);
  if (vk == 0) return;
  const bool down = key.type == SDL_KEYDOWN;
  // A release stores 0, which PressedScancode returns as not pressed.
  in.pressedScancode[vk & 0xFF] = down ? static_cast<std::uint16_t>(key.keysym.scancode) : 0;
  const bool ctrl = (mods & KMOD_CTRL) != 0;
  // With KMOD_MODE set, Alt is part of AltGr and doesn't count as Alt.
  const bool alt = (mods & KMOD_ALT) != 0 && (mods & KMOD_MODE) == 0;
  // F10 and Alt without Ctrl make system messages. VK_MENU is tested by itself because on its own
  // release the modifiers may no longer include Alt.
  const bool sys = vk == VK_F10 || (!ctrl && (alt || vk == VK_MENU));
  // Bits 0 to 15 hold the repeat count, always 1, and bits 16 to 23 the low byte of the SDL
  // scancode. Bit 29 means Alt is down, bit 30 that the key was down before, and bit 31 a release.
  // Releasing A, scancode 4, without Alt gives 0xC0040001.
  std::uint32_t bits = 1u | ((static_cast<std::uint32_t>(key.keysym.scancode) & 0xFF) << 16);
  if (alt) bits |= 1u << 29;
  if (!down || key.repeat) bits |= 1u << 30;
  if (!down) bits |= 1u << 31;
  const UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  // The cast through a signed 32-bit value extends bit 31, so releases give a negative lParam on
  // 64-bit builds too.
  Post(window, message, static_cast<WPARAM>(vk),
       static_cast<LPARAM>(static_cast<std::int32_t>(bits)), mods);
}

void TranslateText(HWND window, const char* text) {
  const std::uint16_t mods = Input().modifiers;
  // Ctrl and Alt combinations become characters through TranslateMessage; AltGr text is typed.
  const bool altGr = (mods & (KMOD_RALT | KMOD_MODE)) != 0;
  // Text typed with Ctrl or left Alt is dropped here, or the program would get the character
  // twice. Right Alt lets it through even with Ctrl set, as AltGr may report both.
  if (!altGr && (mods & (KMOD_LALT | KMOD_CTRL)) != 0) return;
  host::ForEachCodePoint(text, [&](char32_t cp) {
    const int byte = host::CodePointToCp1252(cp);
    // Characters for which the conversion gives no positive byte are left out; the rest of the
    // text still goes through.
    if (byte <= 0) return;
    Post(window, WM_CHAR, static_cast<WPARAM>(byte), 1, mods);
  });
}

void TranslateButton(HWND window, const SDL_MouseButtonEvent& button) {
  InputState& in = Input();
  const bool down = button.type == SDL_MOUSEBUTTONDOWN;
  UINT message = 0;
  // Even click counts are the double clicks: four quick presses give down, double, down, double.
  // For a class without CS_DBLCLKS all four are plain downs.
  const bool doubled = down && button.clicks >= 2 && button.clicks % 2 == 0 &&
                       HasDoubleClicks(window);
  switch (button.button) {
    case SDL_BUTTON_LEFT:
      message = down ? (doubled ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
      break;
    case SDL_BUTTON_RIGHT:
      message = down ? (doubled ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
      break;
    case SDL_BUTTON_MIDDLE:
      message = down ? (doubled ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
      break;
    default:
      // Other buttons post nothing and leave the stored button mask as it is.
      return;
  }
  const std::uint32_t mask = SDL_BUTTON(button.button);
  // The mask is updated before the message is built, so a press lists its own button among those
  // held and a release doesn't.
  if (down) {
    in.buttons |= mask;
  } else {
    in.buttons &= ~mask;
  }
  PostMouse(window, message, MouseKeys(in.buttons, in.modifiers),
            ClampedPoint(button.x, button.y), in.modifiers);
}

void TranslateWindowEvent(HWND window, const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_MOVED:
      HostMoved(window, event.data1, event.data2);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      HostSized(window, SIZE_MINIMIZED);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      HostSized(window, SIZE_MAXIMIZED);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      HostSized(window, SIZE_RESTORED);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      HostExposed(window);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Activate(window);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // If another window has become active in the meantime, the focus only moved within the
      // program, and it stays active.
      if (GetActiveWindow() == window) DeactivateApp();
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // Closing arrives as a system command, so the window procedure can handle or refuse SC_CLOSE
      // before any WM_CLOSE.
      Deliver(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    default:
      break;
  }
}

}  // namespace

int VirtualKeyOf(std::int32_t keycode, int scancode) {
  // The layout's character comes first: on a French keyboard the key in the Q position gives 'a'
  // and so 'A'. A Cyrillic letter matches nothing here and falls back to the key's position. SDL
  // reports letters in lower case, while virtual keys use upper case.
  if (keycode >= 'a' && keycode <= 'z') return keycode - 'a' + 'A';
  if (keycode >= '0' && keycode <= '9') return keycode;
  switch (keycode) {
    case ';': return VK_OEM_1;
    case '=': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case '`': return VK_OEM_3;
    case '[': return VK_OEM_4;
    case '\\': return VK_OEM_5;
    case ']': return VK_OEM_6;
    case '\'': return VK_OEM_7;
    default: break;
  }
  return ScancodeKey(scancode);
}

int CharacterOfKey(int vk, bool upperCase, bool shift) {
  // Letters follow upperCase and punctuation follows shift, so a caller can apply Caps Lock to
  // letters alone. Digits ignore both, and a key without a character gives 0.
  if (vk >= 'A' && vk <= 'Z') return upperCase ? vk : vk - 'A' + 'a';
  if (vk >= '0' && vk <= '9') return vk;
  // The virtual keys for space and Enter equal their character codes, 32 and 13.
  if (vk == VK_SPACE || vk == VK_RETURN) return vk;
  for (const OemChars& oem : kOem) {
    if (oem.vk == vk) return shift ? oem.shifted : oem.plain;
  }
  return 0;
}

void TranslateHostEvent(HWND window, const SDL_Event& event) {
  // Posting to or sending to a window that is gone does nothing; no check of its own needed.
  InputState& in = Input();
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(window, event.key);
      break;
    case SDL_TEXTINPUT:
      TranslateText(window, event.text.text);
      break;
    case SDL_MOUSEMOTION:
      // Motion events carry the full button mask, so this also corrects the stored one if a press
      // or release went unseen.
      in.buttons = event.motion.state;
      PostMouse(window, WM_MOUSEMOVE, MouseKeys(in.buttons, in.modifiers),
                ClampedPoint(event.motion.x, event.motion.y), in.modifiers);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      TranslateButton(window, event.button);
      break;
    case SDL_MOUSEWHEEL: {
      int steps = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      // Two steps give 240. The clamp keeps the value within the signed 16 bits that the message
      // has for it.
      const int delta = std::clamp(steps * WHEEL_DELTA, -32768, 32767);
      // Wheel messages carry a screen position, unlike the other mouse messages, so the host's
      // cursor position is used instead of one from the event.
      const POINT at = host::Current().CursorPos();
      // The cast to WORD keeps a negative delta inside the high word: -120 becomes 0xFF88 and
      // doesn't spread into the bits above.
      const WPARAM wParam = (static_cast<WPARAM>(static_cast<WORD>(delta)) << 16) |
                            MouseKeys(in.buttons, in.modifiers);
      Post(window, WM_MOUSEWHEEL, wParam, ClampedPoint(at.x, at.y), in.modifiers);
      break;
    }
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(window, event.window);
      break;
    default:
      break;
  }
}

int PressedScancode(int virtualKey) {
  // Numbers outside the table read as not pressed.
  return virtualKey >= 0 && virtualKey < 256 ? Input().pressedScancode[virtualKey] : 0;
}

void ForgetPress(int virtualKey) {
  // Clears the record without posting a key-up message.
  if (virtualKey >= 0 && virtualKey < 256) Input().pressedScancode[virtualKey] = 0;
}

// Clears modifiers, buttons and recorded presses together, so that no key or button carries over
// into the next test.
void ResetInputForTests() { Input() = InputState{}; }

}  // namespace w32::user
