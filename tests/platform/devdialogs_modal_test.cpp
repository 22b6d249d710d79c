// The developer dialogs on the null host: they run on the input queued before the call, draw
// over the window's last frame and leave the program's own messages alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/dev_dialogs.h"
#include "platform/testing/faults.h"
#include "platform/w32/gdi.h"
#include "tests/support/platform/host_events.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace w32;
using plat::DevDialogs;
using plat::DevListEntry;
using wexo_test::ButtonEvent;
using wexo_test::KeyEvent;
using wexo_test::TextEvent;

// One flat colour, so that any pixel a dialog draws in another colour stands out in Difference.
constexpr std::uint32_t kBackdrop = 0xFF123456;

// Right and bottom are exclusive: a single pixel at (3, 2) is the box 3, 2, 4, 3.
struct Box {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

// The bounding box of the pixels where two pictures of one size differ.
Box Difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b,
               int width, int height) {
  // Starts inside out, with left at the width and right at 0, so two equal pictures give a box
  // that is Empty. Both pictures must hold width * height pixels.
  Box box{width, height, 0, 0};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      if (a[i] == b[i]) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x + 1);
      box.bottom = std::max(box.bottom, y + 1);
    }
  }
  return box;
}

// The dialog font's figures, measured as any program would.
struct FontFigures {
  int aveWidth = 0;
  int height = 0;
};

// Recreates the dialogs' font, so that the tests can turn dialog units into pixels with the same
// figures instead of fixed numbers.
FontFigures DialogFontFigures() {
  std::uint32_t pixel = 0;
  // One pixel is enough, as the DC serves only to measure.
  HDC dc = w32::testing::CreateTargetDC(&pixel, 1, 1, 4, w32::testing::TargetFormat::X8R8G8B8);
  // Turns 8 points into pixels: at 96 dots per inch MulDiv rounds 10.67 to 11. The minus sign asks
  // for that height of the characters without the internal leading.
  HFONT font = CreateFontA(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0,
                           0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma");
  SelectObject(dc, font);
  TEXTMETRICA metrics{};
  GetTextMetricsA(dc, &metrics);
  // The font is still selected into the DC, so the DC has to go first.
  DeleteDC(dc);
  DeleteObject(font);
  return FontFigures{metrics.tmAveCharWidth, metrics.tmHeight};
}

// The tests queue input first and then call a dialog, which runs on that input and closes once
// nothing is left. What it drew is read from the session's list of frames, and what it left alone
// from the message log.
class DevDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = windows_.Create("PlainWindow", 0x82CA0000, 0, 0, width_, height_);
    windows_.Pump();
    ShowBackdrop();
  }

  // Keeps the picture in backdrop_ as well, so that tests can compare it with what a dialog drew
  // and with what came back.
  void ShowBackdrop() {
    backdrop_.assign(static_cast<std::size_t>(width_) * height_, kBackdrop);
    ASSERT_TRUE(PresentWindowFrame(window_, backdrop_.data(), width_, height_, width_ * 4));
  }

  void Inject(const SDL_Event& event) { windows_.Session().Inject(window_, event); }
  // Sends both halves of a stroke. When the key-down ends a dialog, the key-up stays queued, which
  // is why tests often pump afterwards.
  void Press(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t mods = 0) {
    Inject(KeyEvent(true, key, scancode, mods));
    Inject(KeyEvent(false, key, scancode, mods));
  }
  void Type(const std::string& utf8) { Inject(TextEvent(utf8)); }
  void Click(int x, int y, std::uint8_t clicks = 1) {
    Inject(ButtonEvent(true, SDL_BUTTON_LEFT, x, y, clicks));
    Inject(ButtonEvent(false, SDL_BUTTON_LEFT, x, y, clicks));
  }

  // The last picture the dialog showed: the frame before the restored one.
  std::vector<std::uint32_t> DialogPicture() {
    const auto frames = windows_.Session().Frames();
    EXPECT_GE(frames.size(), 2u);
    // The EXPECT above does not stop the function, so too short a list must not be indexed.
    if (frames.size() < 2) return {};
    return frames[frames.size() - 2].pixels;
  }
  std::vector<std::uint32_t> LastPicture() { return windows_.Session().Frames().back().pixels; }

  // Returns how the dialog ended; chosen is written only when an entry was chosen, so tests preset
  // it and look for the change.
  int Pick(const std::vector<DevListEntry>& entries, int* chosen) {
    return DevDialogs::PickFromList(window_, "Marker List", entries, chosen);
  }
  int Prompt(const std::string& initial, std::string* text, std::size_t limit = 500) {
    return DevDialogs::PromptText(window_, "Jump To Time", initial, limit, text);
  }

  int width_ = 640;
  int height_ = 480;
  wexo_test::HostWindows windows_;
  HWND window_ = nullptr;
  std::vector<std::uint32_t> backdrop_;
};

std::vector<DevListEntry> Entries(int count) {
  std::vector<DevListEntry> entries;
  // Values start at 1000 so that an entry's value cannot be mistaken for its index.
  for (int i = 0; i < count; ++i) entries.push_back({"entry " + std::to_string(i), 1000 + i});
  return entries;
}

struct KeyStroke {
  SDL_Keycode key;
  SDL_Scancode scancode;
};
constexpr KeyStroke kEnter{SDLK_RETURN, SDL_SCANCODE_RETURN};
constexpr KeyStroke kEscape{SDLK_ESCAPE, SDL_SCANCODE_ESCAPE};
constexpr KeyStroke kBack{SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE};
constexpr KeyStroke kDelete{SDLK_DELETE, SDL_SCANCODE_DELETE};
constexpr KeyStroke kHome{SDLK_HOME, SDL_SCANCODE_HOME};
constexpr KeyStroke kEnd{SDLK_END, SDL_SCANCODE_END};
constexpr KeyStroke kLeft{SDLK_LEFT, SDL_SCANCODE_LEFT};
constexpr KeyStroke kRight{SDLK_RIGHT, SDL_SCANCODE_RIGHT};
constexpr KeyStroke kUp{SDLK_UP, SDL_SCANCODE_UP};
constexpr KeyStroke kDown{SDLK_DOWN, SDL_SCANCODE_DOWN};
constexpr KeyStroke kPageDown{SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN};

// A step of a scripted session: a key, or text typed in.
struct Step {
  KeyStroke key{0, SDL_SCANCODE_UNKNOWN};
  const char* text = nullptr;
};
Step K(KeyStroke key) { return Step{key, nullptr}; }
Step T(const char* text) { return Step{{0, SDL_SCANCODE_UNKNOWN}, text}; }

// Each case queues all its steps, runs one prompt on them, and checks both how it ended and the
// text it gave.
TEST_F(DevDialogsTest, PromptEditsItsLine) {
  struct Case {
    const char* name;
    const char* initial;
    std::size_t limit;
    std::vector<Step> steps;
    int result;
    std::string text;
  };
  // The initial text starts out selected, so typing or Backspace replaces all of it, while Home,
  // End or an arrow drops the selection first. In the fourth editing case, Home and Delete turn
  // "abc" into "bc", End and Backspace leave "b", and the typed x gives "bx". The limit counts the
  // resulting text, so a full line can still be replaced. Two typed characters of five UTF-8 bytes
  // come back as two bytes. A cancelled prompt leaves "unchanged" in place.
  const Case cases[] = {
      {"nothing queued closes", "1:30", 500, {}, DevDialogs::kClosed, "unchanged"},
      {"typing replaces the selection", "old", 500, {T("1:30"), K(kEnter)}, DevDialogs::kChosen,
       "1:30"},
      {"enter keeps the initial text", "0:05", 500, {K(kEnter)}, DevDialogs::kChosen, "0:05"},
      {"backspace clears the selection", "12:00", 500, {K(kBack), K(kEnter)},
       DevDialogs::kChosen, ""},
      {"home, delete, end, backspace", "abc", 500,
       {K(kHome), K(kDelete), K(kEnd), K(kBack), T("x"), K(kEnter)}, DevDialogs::kChosen, "bx"},
      {"left leaves the selection at its start", "abc", 500, {K(kLeft), T("x"), K(kEnter)},
       DevDialogs::kChosen, "xabc"},
      {"right after home", "abc", 500, {K(kHome), K(kRight), T("-"), K(kEnter)},
       DevDialogs::kChosen, "a-bc"},
      {"delete and backspace at the ends do nothing", "ab", 500,
       {K(kEnd), K(kDelete), K(kHome), K(kBack), K(kEnter)}, DevDialogs::kChosen, "ab"},
      {"initial text cut to the limit", "abcdefg", 4, {K(kEnter)}, DevDialogs::kChosen, "abcd"},
      {"typing stops at the limit", "", 3, {T("12345"), K(kEnter)}, DevDialogs::kChosen, "123"},
      {"a full line still takes a replacement", "abc", 3, {T("x"), K(kEnter)},
       DevDialogs::kChosen, "x"},
      {"typed text is Windows-1252", "", 500, {T("\xC3\xA9\xE2\x82\xAC"), K(kEnter)},
       DevDialogs::kChosen, "\xE9\x80"},
      {"escape cancels", "1:30", 500, {T("9"), K(kEscape), K(kEnter)}, DevDialogs::kClosed,
       "unchanged"},
      {"input after the choice stays queued", "", 500, {T("1"), K(kEnter), T("2")},
       DevDialogs::kChosen, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Step& step : c.steps) {
      if (step.text) {
        Type(step.text);
      } else {
        Press(step.key.key, step.key.scancode);
      }
    }
    std::string text = "unchanged";
    EXPECT_EQ(Prompt(c.initial, &text, c.limit), c.result);
    EXPECT_EQ(text, c.text);
    // Takes the input that the dialog left queued, such as the key-up of Enter, so that it cannot
    // feed the next case.
    windows_.Pump();
  }
}

// Finds the box by comparing pictures, works out the places of its controls from the font's
// figures, and then drives the prompt by mouse and by close requests.
TEST_F(DevDialogsTest, PromptButtonsAndCloseRequests) {
  const FontFigures font = DialogFontFigures();
  ASSERT_GT(font.aveWidth, 0);
  // Dialog units: a quarter of the average character width across and an eighth of the character
  // height down. With a font of 6 by 13, ux(30) is 45 and uy(50) is 81.
  auto ux = [&](int units) { return units * font.aveWidth / 4; };
  auto uy = [&](int units) { return units * font.height / 8; };

  // Where the box lies: what the dialog changed in the picture.
  std::string text;
  // With nothing queued the prompt closes by itself, but not before it has shown one picture,
  // which is all that is needed here.
  ASSERT_EQ(Prompt("", &text), DevDialogs::kClosed);
  const Box box = Difference(DialogPicture(), backdrop_, width_, height_);
  ASSERT_FALSE(box.Empty());
  EXPECT_EQ(LastPicture(), backdrop_) << "the window's own frame comes back";
  // The buttons sit in the client area at the bottom of the box, in dialog units.
  const int buttonY = box.bottom - uy(50) + uy(25) + uy(15) / 2;
  const int okX = box.left + ux(30) + ux(60) / 2;
  const int cancelX = box.left + ux(100) + ux(60) / 2;

  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    int result;
    std::string text;
  };
  // The last two cases queue an Enter behind the close request: if the request were ignored, Enter
  // would accept the prompt and the result would be kChosen. Where the prompt is closed, "none"
  // shows that the text was not written.
  const Case cases[] = {
      {"ok", {TextEvent("7"), ButtonEvent(true, 1, okX, buttonY), ButtonEvent(false, 1, okX, buttonY)},
       DevDialogs::kChosen, "7"},
      {"cancel",
       {TextEvent("7"), ButtonEvent(true, 1, cancelX, buttonY),
        ButtonEvent(false, 1, cancelX, buttonY)},
       DevDialogs::kClosed, "none"},
      {"a press released off the button does nothing",
       {ButtonEvent(true, 1, okX, buttonY), ButtonEvent(false, 1, cancelX, buttonY)},
       DevDialogs::kClosed, "none"},
      {"the desktop's close request",
       {TextEvent("7"), wexo_test::WindowEvent(SDL_WINDOWEVENT_CLOSE), KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN)},
       DevDialogs::kClosed, "none"},
      {"alt+F4",
       {KeyEvent(true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT),
        KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN)},
       DevDialogs::kClosed, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const SDL_Event& e : c.events) Inject(e);
    std::string got = "none";
    EXPECT_EQ(Prompt("", &got), c.result);
    EXPECT_EQ(got, c.text);
    windows_.Pump();
  }
  // A click in the line puts the caret at the nearest character boundary.
  const int editY = box.bottom - uy(50) + uy(5) + uy(15) / 2;
  // The first click lands 3 pixels inside the line's left edge, the second far to the right of
  // four digits. Both also drop the initial selection; otherwise the x would replace "1234"
  // altogether.
  const struct {
    const char* name;
    int x;
    std::string text;
  } clicks[] = {{"before the text", box.left + ux(5) + 3, "x1234"},
                {"after the text", box.left + ux(150), "1234x"}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(c.name);
    Click(c.x, editY);
    Type("x");
    Press(kEnter.key, kEnter.scancode);
    std::string got;
    EXPECT_EQ(Prompt("1234", &got), DevDialogs::kChosen);
    EXPECT_EQ(got, c.text);
    windows_.Pump();
  }
  // The close request closed only the dialog.
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_TRUE(windows_.Received(WM_CLOSE).empty());
}

// Learns where the rows are from two pictures, then runs key and mouse sequences against a list of
// five entries with the values 1000 to 1004.
TEST_F(DevDialogsTest, ListPicksByKeysClicksAndDoubleClicks) {
  const std::vector<DevListEntry> entries = Entries(5);
  int chosen = -7;

  // Row geometry from the pictures: what selecting the first row changes.
  ASSERT_EQ(Pick(entries, &chosen), DevDialogs::kClosed);
  const std::vector<std::uint32_t> unselected = DialogPicture();
  Press(kDown.key, kDown.scancode);
  // Down selects the first row and the dialog then closes for want of input, so this picture
  // differs from the one before only by the highlight.
  ASSERT_EQ(Pick(entries, &chosen), DevDialogs::kClosed);
  EXPECT_EQ(chosen, -7);
  const Box row0 = Difference(unselected, DialogPicture(), width_, height_);
  ASSERT_FALSE(row0.Empty());
  const int rowHeight = row0.bottom - row0.top;
  const int x = (row0.left + row0.right) / 2;
  // The middle of a row: with the first row at 100 and rows of 13 pixels, row 2 is 100 + 26 + 6 =
  // 132. Rows past the last entry work as well, which the click below the entries uses.
  auto rowY = [&](int row) { return row0.top + row * rowHeight + rowHeight / 2; };

  struct Case {
    const char* name;
    std::vector<SDL_Event> events;
    int result;
    int value;
  };
  const SDL_Event enter = KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN);
  auto key = [](KeyStroke k) { return KeyEvent(true, k.key, k.scancode); };
  auto down = [&](int row, std::uint8_t clicks = 1) {
    return ButtonEvent(true, SDL_BUTTON_LEFT, x, rowY(row), clicks);
  };
  auto up = [&](int row) { return ButtonEvent(false, SDL_BUTTON_LEFT, x, rowY(row)); };
  // Nothing is selected at first, so the first Down reaches entry 0 and the second entry 1, value
  // 1001. The click at row 8 misses the five entries and leaves row 1 selected. The presses for
  // the quick clicks each carry a click count of 1, so the dialog itself has to see that they hit
  // the same entry; on two different entries they choose nothing.
  const Case cases[] = {
      {"enter without a selection", {enter}, DevDialogs::kClosed, -7},
      {"down, down, enter", {key(kDown), key(kDown), enter}, DevDialogs::kChosen, 1001},
      {"up stops at the first", {key(kDown), key(kUp), key(kUp), enter}, DevDialogs::kChosen, 1000},
      {"end", {key(kEnd), enter}, DevDialogs::kChosen, 1004},
      {"end, home", {key(kEnd), key(kHome), enter}, DevDialogs::kChosen, 1000},
      {"page down stops at the last", {key(kPageDown), key(kPageDown), enter},
       DevDialogs::kChosen, 1004},
      {"a click selects", {down(2), up(2), enter}, DevDialogs::kChosen, 1002},
      {"a click alone chooses nothing", {down(3), up(3)}, DevDialogs::kClosed, -7},
      {"a click below the entries", {down(1), up(1), down(8), up(8), enter},
       DevDialogs::kChosen, 1001},
      {"two quick clicks on one entry", {down(3), up(3), down(3), up(3)}, DevDialogs::kChosen,
       1003},
      {"two clicks on two entries", {down(1), up(1), down(2), up(2)}, DevDialogs::kClosed, -7},
      {"escape", {key(kDown), key(kEscape), enter}, DevDialogs::kClosed, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const SDL_Event& e : c.events) Inject(e);
    // Set again for each case, so that -7 afterwards means the dialog wrote nothing.
    chosen = -7;
    EXPECT_EQ(Pick(entries, &chosen), c.result);
    EXPECT_EQ(chosen, c.value);
    windows_.Pump();
  }

  // A window whose class asks for double clicks gets them from the desktop as such.
  HWND doubles = windows_.Create("MainWindow", 0x82CA0000, 0, 0, width_, height_);
  windows_.Pump();
  // Same size and picture as the first window, so the row positions measured there hold here too.
  ASSERT_TRUE(PresentWindowFrame(doubles, backdrop_.data(), width_, height_, width_ * 4));
  windows_.Session().Inject(doubles, down(4, 1));
  windows_.Session().Inject(doubles, up(4));
  // The second press carries a click count of 2, as a desktop reports a double click.
  windows_.Session().Inject(doubles, down(4, 2));
  windows_.Session().Inject(doubles, up(4));
  chosen = -7;
  EXPECT_EQ(DevDialogs::PickFromList(doubles, "Marker List", entries, &chosen),
            DevDialogs::kChosen);
  EXPECT_EQ(chosen, 1004);
}

TEST_F(DevDialogsTest, LongListsScrollByWheelAndKeys) {
  const std::vector<DevListEntry> entries = Entries(200);
  int chosen = 0;
  ASSERT_EQ(Pick(entries, &chosen), DevDialogs::kClosed);
  const std::vector<std::uint32_t> top = DialogPicture();
  Press(kDown.key, kDown.scancode);
  ASSERT_EQ(Pick(entries, &chosen), DevDialogs::kClosed);
  const Box row0 = Difference(top, DialogPicture(), width_, height_);
  ASSERT_FALSE(row0.Empty());
  const int x = (row0.left + row0.right) / 2;
  // The middle of the topmost visible row. Clicking there selects whichever entry has been
  // scrolled into that place, so its value tells how far the list moved.
  const int firstRow = row0.top + (row0.bottom - row0.top) / 2;

  // One notch down scrolls three entries: the first row shown is then entry 3.
  Inject(wexo_test::WheelEvent(-1));
  Click(x, firstRow);
  Press(kEnter.key, kEnter.scancode);
  EXPECT_EQ(Pick(entries, &chosen), DevDialogs::kChosen);
  EXPECT_EQ(chosen, 1003);

  // Back up past the top stays at entry 0.
  Inject(wexo_test::WheelEvent(-1));
  // Three notches up ask for nine entries from entry 3; the list has to stop at 0.
  Inject(wexo_test::WheelEvent(3));
  Click(x, firstRow);
  Press(kEnter.key, kEnter.scancode);
  EXPECT_EQ(Pick(entries, &chosen), DevDialogs::kChosen);
  EXPECT_EQ(chosen, 1000);

  // The selection moved past the bottom brings its entry into view.
  Press(kEnd.key, kEnd.scancode);
  ASSERT_EQ(Pick(entries, &chosen), DevDialogs::kClosed);
  // End selects entry 199 and Up entry 198, whose value is 1198.
  Press(kEnd.key, kEnd.scancode);
  Press(kUp.key, kUp.scancode);
  Press(kEnter.key, kEnter.scancode);
  EXPECT_EQ(Pick(entries, &chosen), DevDialogs::kChosen);
  EXPECT_EQ(chosen, 1198);

  // An empty list and hostile entries still show and close.
  const std::vector<DevListEntry> odd = {{std::string(5000, 'W'), 1}, {std::string("\0\x01\xFF", 3), 2}};
  Press(kDown.key, kDown.scancode);
  Press(kDown.key, kDown.scancode);
  Press(kEnter.key, kEnter.scancode);
  // Two Downs and Enter choose the second entry, so the odd labels disturb neither the drawing nor
  // the selection.
  EXPECT_EQ(Pick(odd, &chosen), DevDialogs::kChosen);
  EXPECT_EQ(chosen, 2);
  Press(kDown.key, kDown.scancode);
  Press(kEnter.key, kEnter.scancode);
  // With no entries Down has nothing to select, so Enter closes the list without a choice.
  EXPECT_EQ(Pick({}, &chosen), DevDialogs::kClosed);
}

// Runs the list in a window with room to spare and in one smaller than the box, and compares the
// dialog's picture with the program's frame pixel by pixel.
TEST_F(DevDialogsTest, DrawsOverTheLastFrameInsideTheWindow) {
  const FontFigures font = DialogFontFigures();
  ASSERT_GT(font.aveWidth, 0);
  struct Case {
    const char* name;
    int width;
    int height;
  };
  const Case cases[] = {{"roomy", 640, 480}, {"smaller than the box", 160, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = windows_.Create("PlainWindow", 0x82CA0000, 0, 0, c.width, c.height);
    windows_.Pump();
    const std::vector<std::uint32_t> frame(static_cast<std::size_t>(c.width) * c.height,
                                           kBackdrop);
    ASSERT_TRUE(PresentWindowFrame(window, frame.data(), c.width, c.height, c.width * 4));
    int chosen = 0;
    ASSERT_EQ(DevDialogs::PickFromList(window, "Marker List", Entries(3), &chosen),
              DevDialogs::kClosed);
    const auto frames = windows_.Session().Frames();
    ASSERT_GE(frames.size(), 2u);
    // The last frame is the restored one, so the dialog's own picture is the one before it.
    const auto& shown = frames[frames.size() - 2];
    ASSERT_EQ(shown.width, c.width);
    ASSERT_EQ(shown.height, c.height);
    const Box box = Difference(shown.pixels, frame, c.width, c.height);
    ASSERT_FALSE(box.Empty());
    // The template is 200 dialog units wide: 300 pixels at an average width of 6. The box may
    // exceed that by fewer than 10 pixels for its frame.
    const int wide = 200 * font.aveWidth / 4;
    if (c.width >= 640) {
      // At (10, 10) in dialog units, as wide as the template and its frame; the rest of the
      // picture is the program's.
      EXPECT_EQ(box.left, 10 * font.aveWidth / 4);
      EXPECT_EQ(box.top, 10 * font.height / 8);
      EXPECT_GT(box.right - box.left, wide);
      EXPECT_LT(box.right - box.left, wide + 10);
      // The bottom right corner of the picture, well outside the box, must still be the program's.
      EXPECT_EQ(shown.pixels.back(), kBackdrop);
    } else {
      // Cut to the window, not drawn beyond it.
      EXPECT_EQ(box.left, 0);
      EXPECT_EQ(box.top, 0);
      EXPECT_EQ(box.right, c.width);
      EXPECT_EQ(box.bottom, c.height);
    }
    // In both windows the program's frame comes back exactly, including where the box covered all
    // of it.
    EXPECT_EQ(frames.back().pixels, frame);
  }
}

TEST_F(DevDialogsTest, OtherMessagesWaitForTheProgram) {
  // Keys pressed before the dialog: the program took their key-downs.
  Inject(KeyEvent(true, SDLK_j, SDL_SCANCODE_J));
  Inject(KeyEvent(true, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT));
  windows_.Pump();
  // Forgets the two key-downs that the program has already had, so the log from here on holds only
  // what comes during and after the dialog.
  windows_.ClearLog();
  // A message of the program's own, posted before the dialog starts; it must neither be lost nor
  // delivered twice.
  PostMessageA(window_, WM_USER + 5, 1, 2);
  Inject(KeyEvent(true, SDLK_j, SDL_SCANCODE_J, 0, true));  // held on into the dialog
  // J and Shift are let go while the dialog takes the input. The program saw them go down, so it
  // must still get these releases, or it would take the keys as held.
  Inject(KeyEvent(false, SDLK_j, SDL_SCANCODE_J));
  Inject(KeyEvent(false, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT));
  Type("5");
  Press(kEnter.key, kEnter.scancode);
  std::string text;
  ASSERT_EQ(Prompt("", &text), DevDialogs::kChosen);
  EXPECT_EQ(text, "5");
  // Only input counts: the once-a-second screen saver query reaches the program during a long
  // dialog too.
  for (const auto& d : windows_.Log()) {
    EXPECT_FALSE((d.message >= WM_KEYDOWN && d.message <= WM_SYSCHAR) ||
                 (d.message >= WM_MOUSEMOVE && d.message <= WM_MOUSEWHEEL))
        << "input reached the program during the dialog: " << d.message;
  }

  std::vector<UINT> got;
  for (const MSG& m : windows_.Pump()) {
    // Paint and timer messages turn up on their own and say nothing about the dialog.
    if (m.message != WM_PAINT && m.message != WM_TIMER) got.push_back(m.message);
  }
  std::vector<UINT> keyUps;
  for (const auto& d : windows_.Received(WM_KEYUP)) keyUps.push_back(static_cast<UINT>(d.wParam));
  // The release of Enter came after the dialog had ended.
  EXPECT_EQ(keyUps, (std::vector<UINT>{'J', VK_SHIFT, VK_RETURN}));
  EXPECT_EQ(std::count(got.begin(), got.end(), WM_USER + 5), 1);
  EXPECT_EQ(std::count(got.begin(), got.end(), WM_CHAR), 0) << "the typed text was the dialog's";
}

// Compares pictures of the list before and after Right and Left: only a list with an entry wider
// than itself may move.
TEST_F(DevDialogsTest, LeftAndRightScrollWideEntriesSideways) {
  int chosen = 0;
  struct Case {
    const char* name;
    std::vector<DevListEntry> entries;
    bool moves;
  };
  const Case cases[] = {
      {"wider than the list", {{std::string(200, 'W') + "|end", 1}, {"short", 2}}, true},
      {"narrow entries", {{"a", 1}, {"b", 2}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Pick(c.entries, &chosen), DevDialogs::kClosed);
    const std::vector<std::uint32_t> still = DialogPicture();
    Press(kRight.key, kRight.scancode);
    ASSERT_EQ(Pick(c.entries, &chosen), DevDialogs::kClosed);
    const std::vector<std::uint32_t> right = DialogPicture();
    // The wide entry must shift the picture and the narrow ones must leave it the same to the
    // pixel.
    EXPECT_EQ(still != right, c.moves);
    // Back to the start shows the first picture again, and the keys choose nothing.
    Press(kRight.key, kRight.scancode);
    Press(kLeft.key, kLeft.scancode);
    // One step right and three left: the two surplus steps have to stop at the start, not scroll
    // past it.
    Press(kLeft.key, kLeft.scancode);
    Press(kLeft.key, kLeft.scancode);
    chosen = 0;
    ASSERT_EQ(Pick(c.entries, &chosen), DevDialogs::kClosed);
    EXPECT_EQ(DialogPicture(), still);
    EXPECT_EQ(chosen, 0);
  }
}

TEST_F(DevDialogsTest, ThePointerShowsDuringTheDialogOnly) {
  // A full-screen program that hid the pointer twice.
  ShowCursor(FALSE);
  ShowCursor(FALSE);
  bool visibleDuring = false;
  int cursorDuring = 0;
  bool sampled = false;
  // Looks at the pointer from inside the window procedure, the one place where the test's code
  // runs while the dialog is up. Only the first message is sampled.
  windows_.SetOverride([&](const wexo_test::Delivered&) -> std::optional<LRESULT> {
    if (!sampled) {
      sampled = true;
      visibleDuring = windows_.Session().CursorVisible();
      cursorDuring = windows_.Session().CursorId();
    }
    return std::nullopt;
  });
  // Losing the focus makes the dialog's loop deliver a message to the window, which is what calls
  // the hook above.
  Inject(wexo_test::WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  int chosen = 0;
  EXPECT_EQ(Pick(Entries(2), &chosen), DevDialogs::kClosed);
  // The hook refers to locals of this test, so it is taken off before they go.
  windows_.SetOverride(nullptr);
  ASSERT_TRUE(sampled);
  EXPECT_TRUE(visibleDuring);
  EXPECT_EQ(cursorDuring, 32512) << "the arrow";
  EXPECT_FALSE(windows_.Session().CursorVisible());
  // ShowCursor returns the new count: -1 after one step up means the dialog put back -2, not
  // merely a hidden pointer.
  EXPECT_EQ(ShowCursor(TRUE), -1) << "the program's count is back";
}

// Goes through the situations in which a dialog must refuse at once, and checks that neither
// result is written.
TEST_F(DevDialogsTest, CannotBeShown) {
  int chosen = 42;
  std::string text = "kept";
  const std::vector<DevListEntry> entries = Entries(2);
  // Queues Down and Enter first: a list that did open would choose an entry and change both the
  // return value and chosen. The Pump afterwards takes this input away, as the refused dialogs
  // leave it queued.
  auto both = [&](HWND owner) {
    Press(kDown.key, kDown.scancode);
    Press(kEnter.key, kEnter.scancode);
    EXPECT_EQ(DevDialogs::PickFromList(owner, "Marker List", entries, &chosen),
              DevDialogs::kNotShown);
    EXPECT_EQ(DevDialogs::PromptText(owner, "Jump To Time", "x", 10, &text),
              DevDialogs::kNotShown);
    EXPECT_EQ(chosen, 42);
    EXPECT_EQ(text, "kept");
    windows_.Pump();
  };
  {
    SCOPED_TRACE("fault");
    // The fault lasts to the end of this block, so the cases after it run without it.
    w32::testing::FailDevDialogs fail;
    const int before = windows_.Session().FrameCount();
    both(window_);
    // Refusing also means that not a single frame was drawn.
    EXPECT_EQ(windows_.Session().FrameCount(), before);
  }
  {
    SCOPED_TRACE("no window");
    both(nullptr);
    // A handle that is not null but belongs to no window.
    both(reinterpret_cast<HWND>(std::uintptr_t{0x1234}));
  }
  {
    SCOPED_TRACE("no client area");
    both(windows_.Create("PlainWindow", 0, 0, 0, 0, 0, false));
  }
  {
    SCOPED_TRACE("another thread");
    // The window belongs to the main thread. The thread is joined in the same statement, so the
    // locals it refers to outlive it.
    std::thread([&] {
      EXPECT_EQ(DevDialogs::PickFromList(window_, "Marker List", entries, &chosen),
                DevDialogs::kNotShown);
      EXPECT_EQ(DevDialogs::PromptText(window_, "Jump To Time", "x", 10, &text),
                DevDialogs::kNotShown);
    }).join();
  }
  {
    SCOPED_TRACE("inside another dialog");
    // The program's procedure still runs during the dialog (activation here) and may ask for
    // a second dialog.
    int inner = 0;
    bool armed = true;
    windows_.SetOverride([&](const wexo_test::Delivered&) -> std::optional<LRESULT> {
      if (armed) {
        // Cleared before the inner call, so that a message delivered during that call cannot start
        // a third dialog.
        armed = false;
        inner = DevDialogs::PromptText(window_, "Jump To Time", "", 10, &text);
      }
      return std::nullopt;
    });
    Inject(wexo_test::WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    // The outer list goes on undisturbed after the inner refusal and closes when its input runs
    // out.
    EXPECT_EQ(Pick(entries, &chosen), DevDialogs::kClosed);
    windows_.SetOverride(nullptr);
    EXPECT_FALSE(armed);
    EXPECT_EQ(inner, DevDialogs::kNotShown);
    EXPECT_EQ(text, "kept");
  }
  // A window that never presented still gets the dialog, over a dark picture.
  HWND fresh = windows_.Create("PlainWindow", 0x82CA0000, 0, 0, 320, 240);
  windows_.Pump();
  Inject(KeyEvent(true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE));
  // Ending with kClosed and not kNotShown tells that the dialog really ran in a window with no
  // frame to draw over.
  EXPECT_EQ(DevDialogs::PromptText(fresh, "Jump To Time", "", 10, &text), DevDialogs::kClosed);
}

}  // namespace
