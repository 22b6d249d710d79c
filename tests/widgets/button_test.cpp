// The push button: drawn and image looks, label placement, hover fade and listener calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/graphics/FixedFont.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tests/support/widgets/FakeApp.h"
#include "tests/support/widgets/ScopedFixedFonts.h"
#include "widgets/ButtonWidget.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

namespace Wexo {
namespace {

using testing::FakeApp;
using testing::FixedFont;
using testing::NamedImage;
using testing::RecordingImage;
using testing::ScopedFixedFonts;
using Log = std::vector<std::string>;

// Opaque colours with alpha in the top byte, then red, green and blue, compared directly with the
// raw pixels of the screen image.
constexpr std::uint32_t kLight = 0xFFFFFFFF;
constexpr std::uint32_t kDark = 0xFF000000;
constexpr std::uint32_t kShadow = 0xFF848484;
constexpr std::uint32_t kFace = 0xFFD4D4D4;

// Turns each callback into one line of text in a single list, so a test checks both the arguments
// and the order of calls with one comparison.
class RecordingListener : public ButtonListener {
 public:
  Log mCalls;
  // Logs first and then runs the base version, which passes the press on to the one-argument form.
  // That is why a double press logs "pressed 7 2" and then "pressed 7"; without the base call the
  // second line would be missing.
  void OnButtonPressed(int id, int clicks) override {
    mCalls.push_back("pressed " + std::to_string(id) + " " + std::to_string(clicks));
    ButtonListener::OnButtonPressed(id, clicks);
  }
  void OnButtonPressed(int id) override { mCalls.push_back("pressed " + std::to_string(id)); }
  void OnButtonReleased(int id) override { mCalls.push_back("released " + std::to_string(id)); }
  void OnButtonHeldTick(int id) override { mCalls.push_back("tick " + std::to_string(id)); }
  void OnButtonHoverStart(int id) override { mCalls.push_back("hover " + std::to_string(id)); }
  void OnButtonHoverEnd(int id) override { mCalls.push_back("unhover " + std::to_string(id)); }
  void OnButtonHoverMove(int id, int x, int y) override {
    mCalls.push_back("hovermove " + std::to_string(id) + " " + std::to_string(x) + " " +
                     std::to_string(y));
  }
};

// Puts one real button under a real manager that draws to a 100 by 100 memory image. The button
// covers x 10 to 49 and y 10 to 29, which is where the probe coordinates of the tests come from.
class ButtonTest : public ::testing::Test {
 protected:
  ButtonTest() : screen(nullptr) {
    screen.Create(100, 100);
    manager.mScreenImage = &screen;
    manager.Init(Rect(0, 0, 100, 100), Rect(0, 0, 100, 100));
    button.Resize(10, 10, 40, 20);
    manager.AddWidget(&button);
  }
  // The button is declared after the manager and so is destroyed first. Emptying the child list
  // here keeps the manager from being destroyed with a pointer to a dead widget.
  ~ButtonTest() override { manager.mChildren.clear(); }

  // Clears the image to 0 first, so a pixel that still reads 0 afterwards was not drawn. The dirty
  // flag is set by hand because the tests write the button's fields directly.
  void Render() {
    std::fill(screen.GetPixels(), screen.GetPixels() + 100 * 100, 0u);
    button.mDirty = true;
    manager.RenderDirtyWidgets();
  }
  // Rows are stored one after another, 100 pixels each: (49, 10) is index 1049. Coordinates are
  // not range-checked.
  std::uint32_t Pixel(int x, int y) { return screen.GetPixels()[y * 100 + x]; }

  ScopedFixedFonts fonts;
  FakeApp app;
  WidgetManager manager{&app};
  MemoryImage screen;
  RecordingListener listener;
  ButtonWidget button{7, &listener};
};

TEST_F(ButtonTest, DrawnLooks) {
  struct Probe {
    int x, y;
    std::uint32_t color;
  };
  struct Case {
    const char* name;
    std::function<void(ButtonWidget&)> setup;
    std::vector<Probe> probes;
  };
  // Light on the outer top and left, dark on the outer right and bottom, with the shadow one pixel
  // inside the dark edges. The right column is 10 + 40 - 1 = 49 and the bottom row is 10 + 20 - 1
  // = 29.
  const std::vector<Probe> raised = {{10, 10, kLight}, {49, 10, kDark},   {10, 29, kDark},
                                     {48, 11, kShadow}, {11, 28, kShadow}, {30, 20, kFace}};
  // The outer edges swap colours and the shadow moves to the inside of the top left corner; the
  // face stays the same.
  const std::vector<Probe> pressed = {{10, 10, kDark}, {49, 10, kLight}, {10, 29, kLight},
                                      {11, 11, kShadow}, {30, 20, kFace}};
  const std::vector<Case> cases = {
      {"raised", nullptr, raised},
      {"pressed",
       [](ButtonWidget& b) {
         b.mIsDown = true;
         b.mIsOver = true;
       },
       pressed},
      {"down but not over", [](ButtonWidget& b) { b.mIsDown = true; }, raised},
      {"pressed but disabled",
       [](ButtonWidget& b) {
         // Disabling wins over a press: the same two flags that give the pressed look in the case
         // above leave the button raised here.
         b.mIsDown = true;
         b.mIsOver = true;
         b.mDisabled = true;
       },
       raised},
      {"inverted idle", [](ButtonWidget& b) { b.mInverted = true; }, pressed},
      {"inverted pressed",
       [](ButtonWidget& b) {
         // Inversion flips whichever look the state would give, so a pressed inverted button comes
         // out raised.
         b.mInverted = true;
         b.mIsDown = true;
         b.mIsOver = true;
       },
       raised},
      {"no frame", [](ButtonWidget& b) { b.mFrameNoDraw = true; },
       {{10, 10, 0}, {49, 29, 0}, {30, 20, 0}}},
      {"not drawn", [](ButtonWidget& b) { b.mBtnNoDraw = true; }, {{10, 10, 0}, {30, 20, 0}}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    // One button serves all the cases, so each flag that a setup may set has to be reset or it
    // would leak into the next case.
    button.mIsDown = button.mIsOver = button.mDisabled = false;
    button.mInverted = button.mFrameNoDraw = button.mBtnNoDraw = false;
    // A case with a null setup holds an empty std::function, which tests false and must not be
    // called.
    if (tc.setup) tc.setup(button);
    Render();
    for (const Probe& p : tc.probes) {
      EXPECT_EQ(Pixel(p.x, p.y), p.color) << p.x << "," << p.y;
    }
  }
}

TEST_F(ButtonTest, LabelPlacementAndColour) {
  button.mLabel = "OK";
  button.SetColor(ButtonWidget::COLOR_LABEL, Color(255, 0, 0, 255));
  button.SetColor(ButtonWidget::COLOR_LABEL_HILITE, Color(0, 255, 0, 255));
  struct Case {
    bool down, over, noFrame;
    int justify;
    int x, y;
    std::uint32_t color;
  };
  // Logged positions are relative to the button. "OK" is 12 pixels wide in the fixed font, so
  // justify 0 centres it at (40 - 12) / 2 = 14, justify 1 puts it at the right at 40 - 12 = 28,
  // and 5 leaves it at 0. Only down and over together shift it by one pixel each way, to 15, 13.
  // The highlight colour depends on over, except that down alone keeps the plain colour.
  const Case cases[] = {
      {false, false, false, 0, 14, 12, 0xFFFF0000}, {false, true, false, 0, 14, 12, 0xFF00FF00},
      {true, true, false, 0, 15, 13, 0xFF00FF00},   {true, false, false, 0, 14, 12, 0xFFFF0000},
      {false, false, true, 0, 14, 12, 0xFFFF0000},  {false, false, false, 1, 28, 12, 0xFFFF0000},
      {false, false, false, 5, 0, 12, 0xFFFF0000},
  };
  for (const Case& tc : cases) {
    button.mIsDown = tc.down;
    button.mIsOver = tc.over;
    button.mFrameNoDraw = tc.noFrame;
    button.mLabelJustify = tc.justify;
    // The log is reached through a static call and gathers strings across draws, so it is emptied
    // to leave only this case's label.
    ScopedFixedFonts::Log().clear();
    Render();
    // An ASSERT, because the next line would index an empty log if no label was drawn.
    ASSERT_EQ(ScopedFixedFonts::Log().size(), 1u);
    const testing::DrawnString& s = ScopedFixedFonts::Log()[0];
    EXPECT_EQ(s.mText, "OK");
    EXPECT_EQ(s.mX, tc.x) << tc.down << tc.over << tc.justify;
    EXPECT_EQ(s.mY, tc.y);
    EXPECT_EQ(s.mColor, tc.color);
  }
  // The label cells land on the screen in the label colour.
  button.mIsDown = button.mIsOver = false;
  // The last case left justify at 5, so the label is centred again before its pixel is probed.
  button.mLabelJustify = 0;
  Render();
  // Button origin plus label position gives (24, 22) on the screen, and the probe is 12 rows above
  // that, at (24, 10). This is the button's top row, so the label must also be painted over the
  // frame.
  EXPECT_EQ(Pixel(10 + 14, 10 + 12 - 12), 0xFFFF0000u);
  // The default font was made once, as the plain button's face and size.
  ASSERT_EQ(ScopedFixedFonts::MadeFonts().size(), 1u);
  EXPECT_EQ(ScopedFixedFonts::MadeFonts()[0].mFace, "Arial Unicode MS");
  EXPECT_EQ(ScopedFixedFonts::MadeFonts()[0].mPoints, 10);
  EXPECT_EQ(ScopedFixedFonts::MadeFonts()[0].mCharSet, 0);
}

// The images only record how they are painted. A log line gives the image's name, the target
// position, the source rectangle and the colour with alpha first, so the tests see which image was
// chosen and how it was drawn.
TEST(ButtonImageTest, StateChoice) {
  NamedImage normal(30, 20, "normal"), over(30, 20, "over"), down(30, 20, "down"),
      disabled(30, 20, "disabled");
  struct Case {
    const char* name;
    std::function<void(ButtonWidget&)> setup;
    Log paints;
  };
  // In the fading case the normal image is painted in full and the over image on top with alpha
  // 0.5 * 255 = 127, which is 7f. At an alpha of 1 the normal image is skipped altogether.
  const std::vector<Case> cases = {
      {"idle", nullptr, {"Paint normal 0 0 [0 0 30 20] ffffffff 0"}},
      {"over", [](ButtonWidget& b) { b.mIsOver = true; },
       {"Paint over 0 0 [0 0 30 20] ffffffff 0"}},
      {"down and away", [](ButtonWidget& b) { b.mIsDown = true; },
       {"Paint over 0 0 [0 0 30 20] ffffffff 0"}},
      {"pressed",
       [](ButtonWidget& b) {
         b.mIsDown = true;
         b.mIsOver = true;
       },
       {"Paint down 0 0 [0 0 30 20] ffffffff 0"}},
      {"pressed without a down image",
       [](ButtonWidget& b) {
         // With no down image the over image takes its place, moved by one pixel each way so that
         // the press still shows.
         b.mIsDown = true;
         b.mIsOver = true;
         b.mDownImage = nullptr;
       },
       {"Paint over 1 1 [0 0 30 20] ffffffff 0"}},
      {"pressed with the normal image only",
       [](ButtonWidget& b) {
         // The normal image is the last one to fall back on, with the same one-pixel shift.
         b.mIsDown = true;
         b.mIsOver = true;
         b.mDownImage = nullptr;
         b.mOverImage = nullptr;
       },
       {"Paint normal 1 1 [0 0 30 20] ffffffff 0"}},
      {"disabled", [](ButtonWidget& b) { b.mDisabled = true; },
       {"Paint disabled 0 0 [0 0 30 20] ffffffff 0"}},
      {"hover fading",
       [](ButtonWidget& b) { b.mOverAlpha = 0.5; },
       {"Paint normal 0 0 [0 0 30 20] ffffffff 0", "Paint over 0 0 [0 0 30 20] 7fffffff 0"}},
      {"hover full", [](ButtonWidget& b) { b.mOverAlpha = 1; },
       {"Paint over 0 0 [0 0 30 20] ffffffff 0"}},
      {"tinted",
       [](ButtonWidget& b) {
         b.mTintImages = true;
         b.mTintColor = Color(255, 0, 0, 255);
       },
       {"Paint normal 0 0 [0 0 30 20] ffff0000 0"}},
      {"over cut from the normal image",
       [](ButtonWidget& b) {
         // Without an over image, a non-empty over rectangle picks a part of the normal image
         // instead: 10 by 20 pixels starting at x 5, still painted at 0, 0.
         b.mIsOver = true;
         b.mOverImage = nullptr;
         b.mOverRect = Rect(5, 0, 10, 20);
       },
       {"Paint normal 0 0 [5 0 10 20] ffffffff 0"}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    ButtonWidget button(1, nullptr);
    button.Resize(0, 0, 30, 20);
    button.mNormalImage = &normal;
    button.mOverImage = &over;
    button.mDownImage = &down;
    button.mDisabledImage = &disabled;
    // Runs after the images are assigned, since some cases take images away again. The button is
    // new for each case, so nothing needs resetting.
    if (tc.setup) tc.setup(button);
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    button.Draw(&g);
    EXPECT_EQ(dest.mCalls, tc.paints);
    // Holds for the tinted case too: a draw must not leave tinting on for whatever uses the same
    // Graphics next.
    EXPECT_FALSE(g.GetTintImages());
  }
}

TEST_F(ButtonTest, HoverFade) {
  // Steps of 0.25 are exact in binary, so four updates give 0.25, 0.5, 0.75 and exactly 1.0, and
  // plain equality is enough below.
  button.mOverAlphaFadeInSpeed = 0.25;
  manager.MouseMove(20, 20);
  for (int i = 0; i < 4; ++i) {
    EXPECT_LT(button.mOverAlpha, 1.0);
    manager.UpdateAllWidgets();
  }
  EXPECT_EQ(button.mOverAlpha, 1.0);
  // One more update at the top must not push the value past 1.
  manager.UpdateAllWidgets();
  EXPECT_EQ(button.mOverAlpha, 1.0);

  // Leaving with no fade-out step drops it at once.
  manager.MouseMove(90, 90);
  EXPECT_EQ(button.mOverAlpha, 0.0);

  // With a fade-out step, leaving a button that never faded in starts from 1.
  button.mOverAlphaFadeInSpeed = 0;
  // With a fade-in speed of 0 the alpha is not raised on entering, so the 1.0 checked below can
  // only come from leaving.
  button.mOverAlphaSpeed = 0.5;
  manager.MouseMove(20, 20);
  manager.MouseMove(90, 90);
  EXPECT_EQ(button.mOverAlpha, 1.0);
  manager.UpdateAllWidgets();
  EXPECT_EQ(button.mOverAlpha, 0.5);
  manager.UpdateAllWidgets();
  // The first of these two updates reaches 0 and the second checks that the value does not go
  // negative.
  manager.UpdateAllWidgets();
  EXPECT_EQ(button.mOverAlpha, 0.0);
}

TEST_F(ButtonTest, ListenerCallsAndRedraws) {
  // The listener gets positions relative to the button: 20 - 10 = 10 on both axes.
  manager.MouseMove(20, 20);
  manager.MouseDown(20, 20, 2);
  manager.UpdateAllWidgets();
  manager.UpdateAllWidgets();
  manager.MouseUp(20, 20, 2);
  // The two ticks match the two updates made while the button was held, one for each.
  EXPECT_EQ(listener.mCalls, (Log{"hover 7", "hovermove 7 10 10", "pressed 7 2", "pressed 7",
                                  "tick 7", "tick 7", "released 7"}));

  // Released away from the button: no click, but a redraw.
  listener.mCalls.clear();
  manager.MouseDown(20, 20, 1);
  manager.MouseMove(90, 90);
  manager.UpdateAllWidgets();  // not over: no tick
  // Cleared just before the release, so that a set flag afterwards can only come from MouseUp.
  button.mDirty = false;
  manager.MouseUp(90, 90, 1);
  EXPECT_EQ(listener.mCalls, (Log{"pressed 7 1", "pressed 7", "unhover 7"}));
  EXPECT_TRUE(button.mDirty);

  // Released over it while the application is inactive: no click either.
  listener.mCalls.clear();
  manager.MouseMove(20, 20);
  manager.MouseDown(20, 20, 1);
  // Focus is lost between press and release, so the press is already logged and only the
  // "released" line is missing.
  manager.LostAppFocus();
  manager.MouseUp(20, 20, 1);
  EXPECT_EQ(listener.mCalls, (Log{"hover 7", "hovermove 7 10 10", "pressed 7 1", "pressed 7"}));
}

TEST(DialogButtonTest, DefaultsAndComponentImage) {
  ScopedFixedFonts fonts;
  DialogButton button(1000, nullptr);
  EXPECT_TRUE(button.mHandCursorOnHover);
  EXPECT_EQ(button.GetColor(ButtonWidget::COLOR_LABEL), Color(255, 255, 255, 255));
  button.mLabel = "YES";
  button.Resize(0, 0, 60, 24);
  NamedImage component(30, 30, "frame");
  button.mComponentImage = &component;
  button.mInverted = true;  // ignored with a component image
  RecordingImage dest(100, 100);
  Graphics g(&dest);
  button.Draw(&g);
  ASSERT_EQ(ScopedFixedFonts::MadeFonts().size(), 1u);
  // The dialog button asks for its own default font, 12 points and character set 1, where the
  // plain button asks for 10 and 0.
  EXPECT_EQ(ScopedFixedFonts::MadeFonts()[0].mPoints, 12);
  EXPECT_EQ(ScopedFixedFonts::MadeFonts()[0].mCharSet, 1);
  ASSERT_EQ(ScopedFixedFonts::Log().size(), 1u);
  // x = (60 - 18) / 2, y = (12 + 16 - 2 - 2 - 1) / 2
  EXPECT_EQ(ScopedFixedFonts::Log()[0].mX, 21);
  EXPECT_EQ(ScopedFixedFonts::Log()[0].mY, 11);
  EXPECT_FALSE(dest.mCalls.empty());

  // Pressed: shifted by one pixel, and the translation is undone afterwards.
  button.mIsDown = button.mIsOver = true;
  ScopedFixedFonts::Log().clear();
  button.Draw(&g);
  ASSERT_EQ(ScopedFixedFonts::Log().size(), 1u);
  // The logged x stays 21 although the button is pressed, because the shift is made through the
  // translation of the Graphics. The plain button moves the label's own position instead, from 14
  // to 15.
  EXPECT_EQ(ScopedFixedFonts::Log()[0].mX, 21);
  // Later drawing through the same Graphics would be off by a pixel if the shift were left in
  // place.
  EXPECT_EQ(g.mTransX, 0.0f);
  EXPECT_EQ(g.mTransY, 0.0f);
}

}  // namespace
}  // namespace Wexo
