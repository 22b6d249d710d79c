// Desktop input turned into window messages: virtual-key codes, system keys, characters, mouse
// buttons, coordinates and the wheel, on the null host's injected events.

#include <gtest/gtest.h>

#include "tests/support/platform/host_events.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace w32;
using wexo_test::ButtonEvent;
using wexo_test::KeyEvent;
using wexo_test::MotionEvent;
using wexo_test::TextEvent;
using wexo_test::WheelEvent;

// The messages of the kinds a test looks at, leaving out paint, timers and the like.
std::vector<MSG> InputOnly(const std::vector<MSG>& all) {
  std::vector<MSG> out;
  for (const MSG& m : all) {
    // The first range takes in key presses, releases and characters with their system forms, the
    // second moves, buttons and the wheel. WM_SETCURSOR lies outside both.
    if ((m.message >= WM_KEYDOWN && m.message <= WM_SYSCHAR) ||
        (m.message >= WM_MOUSEMOVE && m.message <= WM_MOUSEWHEEL)) {
      out.push_back(m);
    }
  }
  return out;
}

// One key press and the message it must become. The keycode depends on the keyboard layout while
// the scancode names the position, and mods are the modifiers held at the time.
struct KeyCase {
  const char* name;
  SDL_Keycode key;
  SDL_Scancode scancode;
  std::uint16_t mods;
  UINT message;
  WPARAM vk;
};

// Letters and digits have the code of their capital or digit character, so "a" gives 0x41. Left
// and right Ctrl or Shift share the general codes 17 and 16. Alt makes a key a system key unless
// Ctrl is held too, and F10 is one by itself. The "other layout" case has a keycode with no
// Windows code of its own and takes 0xBA from the semicolon's position.
TEST(HostInput, KeysBecomeWindowsKeyCodes) {
  const KeyCase cases[] = {
      {"letter a", SDLK_a, SDL_SCANCODE_A, 0, WM_KEYDOWN, 0x41},
      {"letter z", SDLK_z, SDL_SCANCODE_Z, 0, WM_KEYDOWN, 0x5A},
      {"digit 0", SDLK_0, SDL_SCANCODE_0, 0, WM_KEYDOWN, 0x30},
      {"digit 9", SDLK_9, SDL_SCANCODE_9, 0, WM_KEYDOWN, 0x39},
      {"semicolon", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, WM_KEYDOWN, 0xBA},
      {"backquote", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0, WM_KEYDOWN, 0xC0},
      {"left bracket", SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0, WM_KEYDOWN, 0xDB},
      {"quote", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0, WM_KEYDOWN, 0xDE},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, WM_KEYDOWN, 0x70},
      {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, WM_KEYDOWN, 0x7B},
      {"left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, WM_KEYDOWN, 37},
      {"up", SDLK_UP, SDL_SCANCODE_UP, 0, WM_KEYDOWN, 38},
      {"right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, WM_KEYDOWN, 39},
      {"down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, WM_KEYDOWN, 40},
      {"space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, WM_KEYDOWN, 32},
      {"left ctrl", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, WM_KEYDOWN, 17},
      {"right ctrl", SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, WM_KEYDOWN, 17},
      {"left shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, WM_KEYDOWN, 16},
      {"right shift", SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, WM_KEYDOWN, 16},
      {"numpad 0", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, WM_KEYDOWN, 0x60},
      {"numpad 9", SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NUM, WM_KEYDOWN, 0x69},
      {"insert", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, WM_KEYDOWN, 0x2D},
      {"page down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, WM_KEYDOWN, 0x22},
      {"escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, WM_KEYDOWN, 0x1B},
      // A letter key of another layout keeps the code of its position.
      {"other layout", 0xF6, SDL_SCANCODE_SEMICOLON, 0, WM_KEYDOWN, 0xBA},
      {"left alt", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, WM_SYSKEYDOWN, 18},
      {"alt return", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, WM_SYSKEYDOWN, 13},
      {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, WM_SYSKEYDOWN, 0x79},
      {"ctrl alt is no system key", SDLK_r, SDL_SCANCODE_R, KMOD_LALT | KMOD_LCTRL, WM_KEYDOWN,
       0x52},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session for each case, so that no key stays held from the one before.
    wexo_test::HostWindows windows;
    HWND window = windows.Create();
    windows.Pump();
    windows.Session().Inject(window, KeyEvent(true, c.key, c.scancode, c.mods));
    // Pumped without translation: Escape or Return would otherwise add a character message and
    // break the count of one.
    const std::vector<MSG> got = InputOnly(windows.Pump(false));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].hwnd, window);
    EXPECT_EQ(got[0].message, c.message);
    EXPECT_EQ(got[0].wParam, c.vk);
  }
}

// All seven presses are queued before the pump, so this also checks that they come out in the
// order they went in.
TEST(HostInput, ProfileDefaultKeysComeFromTheirKeys) {
  const std::pair<SDL_Keycode, SDL_Scancode> keys[] = {
      {SDLK_LEFT, SDL_SCANCODE_LEFT},   {SDLK_RIGHT, SDL_SCANCODE_RIGHT},
      {SDLK_UP, SDL_SCANCODE_UP},       {SDLK_DOWN, SDL_SCANCODE_DOWN},
      {SDLK_SPACE, SDL_SCANCODE_SPACE}, {SDLK_LCTRL, SDL_SCANCODE_LCTRL},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT}};
  wexo_test::HostWindows windows;
  HWND window = windows.Create();
  for (auto [key, scancode] : keys) windows.Session().Inject(window, KeyEvent(true, key, scancode));
  std::vector<WPARAM> codes;
  for (const MSG& m : InputOnly(windows.Pump(false))) codes.push_back(m.wParam);
  EXPECT_EQ(codes, (std::vector<WPARAM>{37, 39, 38, 40, 32, 17, 16}));
}

// Bit 30 of lParam says that the key was down before, bit 31 that it is being released. A first
// press has neither, a repeat only bit 30, a release both. The low word is the repeat count.
TEST(HostInput, KeyParameterBitsTellRepeatsAndReleases) {
  wexo_test::HostWindows windows;
  HWND window = windows.Create();
  windows.Session().Inject(window, KeyEvent(true, SDLK_a, SDL_SCANCODE_A));
  // The last argument marks the press as a repeat by the keyboard.
  windows.Session().Inject(window, KeyEvent(true, SDLK_a, SDL_SCANCODE_A, 0, true));
  windows.Session().Inject(window, KeyEvent(false, SDLK_a, SDL_SCANCODE_A));
  windows.Session().Inject(window, KeyEvent(false, SDLK_LALT, SDL_SCANCODE_LALT, 0));
  const std::vector<MSG> got = InputOnly(windows.Pump(false));
  ASSERT_EQ(got.size(), 4u);
  // Cut to 32 bits, since LPARAM is signed and may be wider, which would spread bit 31 upwards.
  const auto bits = [](const MSG& m) { return static_cast<std::uint32_t>(m.lParam); };
  EXPECT_EQ(bits(got[0]) & (3u << 30), 0u);
  EXPECT_EQ(bits(got[1]) & (3u << 30), 1u << 30);  // repeat: was down before
  EXPECT_EQ(got[2].message, WM_KEYUP);
  EXPECT_EQ(bits(got[2]) & (3u << 30), 3u << 30);
  EXPECT_EQ(bits(got[0]) & 0xFFFF, 1u);
  // Releasing Alt is a system key even though Alt is no longer held.
  EXPECT_EQ(got[3].message, WM_SYSKEYUP);
  EXPECT_EQ(got[3].wParam, 18u);
}

// The events are injected in this order, and the characters are all that may come out; an empty
// list means none.
struct CharCase {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<std::pair<UINT, WPARAM>> characters;
};

// Typed text arrives as UTF-8 and leaves as single bytes of code page 1252: U+20AC becomes 0x80,
// while U+0101 has no byte there and is dropped. Control and Alt characters come from translating
// the key press instead. Ctrl with a letter gives its place in the alphabet, 26 for Z. A plain
// letter key gives nothing, or its character would come twice once the text event follows.
TEST(HostInput, CharactersFromTextAndTranslation) {
  // In the "several" case the literal is split before the b, because a hex escape would take the b
  // as one more digit. The broken sequence loses only its lead byte, and the x after it is kept.
  // Right Alt together with KMOD_MODE is AltGr, which does not count as Alt, so its text passes.
  const CharCase cases[] = {
      {"e acute", {TextEvent("\xC3\xA9")}, {{WM_CHAR, 0xE9}}},
      {"euro sign", {TextEvent("\xE2\x82\xAC")}, {{WM_CHAR, 0x80}}},
      {"no code page byte", {TextEvent("\xC4\x81")}, {}},
      {"several", {TextEvent("a\xC4\x81" "b")}, {{WM_CHAR, 'a'}, {WM_CHAR, 'b'}}},
      {"broken utf-8 skipped", {TextEvent("\xC3x")}, {{WM_CHAR, 'x'}}},
      {"ctrl a", {KeyEvent(true, SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL)}, {{WM_CHAR, 1}}},
      {"ctrl z", {KeyEvent(true, SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL)}, {{WM_CHAR, 26}}},
      {"backspace", {KeyEvent(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)}, {{WM_CHAR, 8}}},
      {"tab", {KeyEvent(true, SDLK_TAB, SDL_SCANCODE_TAB)}, {{WM_CHAR, 9}}},
      {"return", {KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN)}, {{WM_CHAR, 13}}},
      {"escape", {KeyEvent(true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)}, {{WM_CHAR, 27}}},
      {"plain letter key makes no character", {KeyEvent(true, SDLK_a, SDL_SCANCODE_A)}, {}},
      {"alt r", {KeyEvent(true, SDLK_r, SDL_SCANCODE_R, KMOD_LALT)}, {{WM_SYSCHAR, 'r'}}},
      {"alt shift r", {KeyEvent(true, SDLK_r, SDL_SCANCODE_R, KMOD_LALT | KMOD_LSHIFT)},
       {{WM_SYSCHAR, 'R'}}},
      {"alt return", {KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)},
       {{WM_SYSCHAR, 13}}},
      {"text under alt dropped",
       {KeyEvent(true, SDLK_r, SDL_SCANCODE_R, KMOD_LALT), TextEvent("r")},
       {{WM_SYSCHAR, 'r'}}},
      {"altgr text kept",
       {KeyEvent(true, SDLK_q, SDL_SCANCODE_Q, KMOD_RALT | KMOD_MODE), TextEvent("@")},
       {{WM_CHAR, '@'}}},
  };
  for (const CharCase& c : cases) {
    SCOPED_TRACE(c.name);
    wexo_test::HostWindows windows;
    HWND window = windows.Create();
    for (const SDL_Event& e : c.events) windows.Session().Inject(window, e);
    std::vector<std::pair<UINT, WPARAM>> chars;
    for (const MSG& m : windows.Pump(true)) {
      // Key messages are in the pumped list as well and are left out here.
      if (m.message == WM_CHAR || m.message == WM_SYSCHAR) chars.emplace_back(m.message, m.wParam);
    }
    EXPECT_EQ(chars, c.characters);
  }
}

// The release is already queued when the press is translated. The character has to go in front of
// it, or a program would see the key let go before its character.
TEST(HostInput, TranslatedCharacterFollowsItsKeyBeforeLaterInput) {
  wexo_test::HostWindows windows;
  HWND window = windows.Create();
  windows.Session().Inject(window, KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN));
  windows.Session().Inject(window, KeyEvent(false, SDLK_RETURN, SDL_SCANCODE_RETURN));
  const std::vector<MSG> got = InputOnly(windows.Pump(true));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].message, WM_KEYDOWN);
  EXPECT_EQ(got[1].message, WM_CHAR);
  EXPECT_EQ(got[2].message, WM_KEYUP);
}

// The click count goes on rising during fast clicking, and each even count is a double click: the
// third press is a single one again and the fourth a double. A window class that did not ask for
// double clicks gets a plain press for the second click too.
TEST(HostInput, DoubleClicksOnlyForClassesThatAskForThem) {
  struct Case {
    const char* className;
    std::uint8_t button;
    std::uint8_t clicks;
    UINT message;
  };
  const Case cases[] = {
      {"MainWindow", SDL_BUTTON_LEFT, 1, WM_LBUTTONDOWN},
      {"MainWindow", SDL_BUTTON_LEFT, 2, WM_LBUTTONDBLCLK},
      {"MainWindow", SDL_BUTTON_LEFT, 3, WM_LBUTTONDOWN},
      {"MainWindow", SDL_BUTTON_LEFT, 4, WM_LBUTTONDBLCLK},
      {"MainWindow", SDL_BUTTON_RIGHT, 2, WM_RBUTTONDBLCLK},
      {"MainWindow", SDL_BUTTON_MIDDLE, 1, WM_MBUTTONDOWN},
      {"PlainWindow", SDL_BUTTON_LEFT, 2, WM_LBUTTONDOWN},
      {"PlainWindow", SDL_BUTTON_RIGHT, 2, WM_RBUTTONDOWN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.className) + " clicks " + std::to_string(c.clicks));
    wexo_test::HostWindows windows;
    HWND window = windows.Create(c.className);
    windows.Session().Inject(window, ButtonEvent(true, c.button, 10, 20, c.clicks));
    const std::vector<MSG> got = InputOnly(windows.Pump(false));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, c.message);
    // x is in the low word and y in the high word, so 10, 20 is 0x0014000A.
    EXPECT_EQ(got[0].lParam, MAKELPARAM(10, 20));
  }
}

// Each coordinate takes one 16-bit word, so x = -5 is 0xFFFB and with y = 3 the value is
// 0x0003FFFB. Values out of range stop at the limits: 40000 becomes 32767, where wrapping would
// have made it -25536.
TEST(HostInput, MouseCoordinatesAreSigned16BitClientCoordinates) {
  struct Case {
    int x, y;
    LPARAM lParam;
  };
  const Case cases[] = {
      {-5, 3, 0x0003FFFB},
      {0, 0, 0},
      {639, 479, MAKELPARAM(639, 479)},
      {40000, -40000, MAKELPARAM(0x7FFF, 0x8000)},  // clamped, not wrapped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    wexo_test::HostWindows windows;
    HWND window = windows.Create();
    windows.Session().Inject(window, MotionEvent(c.x, c.y));
    const std::vector<MSG> got = InputOnly(windows.Pump(false));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MOUSEMOVE);
    EXPECT_EQ(got[0].lParam, c.lParam);
    // GET_X_LPARAM extends the sign, so a position left of the window reads as negative.
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), std::clamp(c.x, -32768, 32767));
  }
}

TEST(HostInput, SetCursorIsSentBeforeEachMouseMessage) {
  wexo_test::HostWindows windows;
  HWND window = windows.Create();
  windows.Pump();
  // Drops what creating the window logged, so that only the two injected events are judged.
  windows.ClearLog();
  windows.Session().Inject(window, MotionEvent(5, 6));
  windows.Session().Inject(window, ButtonEvent(true, SDL_BUTTON_LEFT, 5, 6));
  windows.Pump(false);
  std::vector<UINT> order;
  for (const auto& d : windows.Log()) {
    if (d.message == WM_SETCURSOR || d.message == WM_MOUSEMOVE || d.message == WM_LBUTTONDOWN) {
      order.push_back(d.message);
    }
  }
  // Both cursor messages stand ahead of both mouse messages in the log; they do not alternate with
  // them.
  EXPECT_EQ(order, (std::vector<UINT>{WM_SETCURSOR, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN}));
  const auto setCursor = windows.Received(WM_SETCURSOR);
  ASSERT_EQ(setCursor.size(), 2u);
  // The low word is the hit-test result and the high word the mouse message that the cursor is
  // asked for.
  EXPECT_EQ(setCursor[0].lParam, HTCLIENT | (static_cast<LPARAM>(WM_MOUSEMOVE) << 16));
  EXPECT_EQ(setCursor[1].lParam, HTCLIENT | (static_cast<LPARAM>(WM_LBUTTONDOWN) << 16));
  // The default answer shows the class cursor.
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
}

// The button events carry no modifiers, so the Shift flag has to come from the key press before
// them. A press counts its own button as held and a release no longer does. The first message is
// the Shift key itself.
TEST(HostInput, MouseKeyFlagsFollowHeldButtonsAndModifiers) {
  wexo_test::HostWindows windows;
  HWND window = windows.Create();
  windows.Session().Inject(window, KeyEvent(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
  windows.Session().Inject(window, ButtonEvent(true, SDL_BUTTON_RIGHT, 1, 1));
  windows.Session().Inject(window, ButtonEvent(false, SDL_BUTTON_RIGHT, 1, 1));
  const std::vector<MSG> got = InputOnly(windows.Pump(false));
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].wParam, MK_RBUTTON | MK_SHIFT);
  EXPECT_EQ(got[2].wParam, MK_SHIFT);
}

// One step is 120, so -2 steps give -240. The delta is a signed 16-bit value: 500 steps would be
// 60000 and stop at 32767. An event of 0 steps still makes a message.
TEST(HostInput, WheelStepsOf120InTheHighWord) {
  const std::pair<int, short> cases[] = {{1, 120}, {-2, -240}, {0, 0}, {500, 32767}};
  for (auto [steps, delta] : cases) {
    SCOPED_TRACE(steps);
    wexo_test::HostWindows windows;
    HWND window = windows.Create();
    windows.Session().Inject(window, WheelEvent(steps));
    const std::vector<MSG> got = InputOnly(windows.Pump(false));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(got[0].wParam), delta);
  }
}

TEST(HostInput, KeyStateFollowsMessagesTakenFromTheQueue) {
  wexo_test::HostWindows windows;
  HWND window = windows.Create();
  windows.Session().Inject(window, KeyEvent(true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL));
  windows.Session().Inject(window, KeyEvent(true, SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL));
  MSG msg{};
  // Takes only the first press, Ctrl, and leaves that of the letter queued. The state of a key
  // changes when its message is taken out.
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE));
  // A held key has the top bit of the short set and so reads as negative. Left Ctrl sets both its
  // own code and the general one.
  EXPECT_LT(GetKeyState(VK_CONTROL), 0);
  EXPECT_LT(GetKeyState(VK_LCONTROL), 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  windows.Session().Inject(window, KeyEvent(false, SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0));
  // Takes the waiting press of the letter and then the release of Ctrl. The letter was never
  // released, so it still reads as held.
  windows.Pump(false);
  EXPECT_GE(GetKeyState(VK_CONTROL), 0);
  EXPECT_LT(GetKeyState('A'), 0);
}

// A key whose release was lost on its way (the desktop's keyboard holds it no more) reads as let
// go now, however often it is asked, and the messages' state follows only once the lost release
// is taken as come; one still held, and one the desktop never pressed, read as the messages say
// and are not let go by it.
TEST(HostInput, AReleaseLostOnItsWayReadsAsLetGo) {
  wexo_test::HostWindows windows;
  HWND window = windows.Create();
  windows.Session().Inject(window, KeyEvent(true, SDLK_RIGHT, SDL_SCANCODE_RIGHT));
  windows.Session().Inject(window, KeyEvent(true, SDLK_LEFT, SDL_SCANCODE_LEFT));
  // Both presses must be taken from the queue first, or the message state would not show them as
  // held.
  windows.Pump(false);
  ASSERT_LT(GetKeyState(VK_RIGHT), 0);
  EXPECT_LT(GetAsyncKeyState(VK_RIGHT), 0);
  // Changes only what the desktop's keyboard holds; no release message is queued.
  windows.Session().LetGoUnseen(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(GetAsyncKeyState(VK_RIGHT), 0);
  // The two states differ here on purpose: the messages still say held, and asking for the present
  // state must not alter that.
  EXPECT_LT(GetKeyState(VK_RIGHT), 0) << "asking let the key go";
  EXPECT_EQ(GetAsyncKeyState(VK_RIGHT), 0);
  // From here the message state agrees with the keyboard.
  ForgetLostKeyRelease(VK_RIGHT);
  EXPECT_GE(GetKeyState(VK_RIGHT), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_RIGHT), 0);
  // The keyboard still holds Left, so there is no lost release to make up for and the key stays
  // down in both states.
  ForgetLostKeyRelease(VK_LEFT);
  EXPECT_LT(GetKeyState(VK_LEFT), 0);
  EXPECT_LT(GetAsyncKeyState(VK_LEFT), 0);
  EXPECT_EQ(GetAsyncKeyState(VK_UP), 0);
}

}  // namespace
