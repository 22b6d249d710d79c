// One pass of the cursor thread on the manual clock: the pointer compared with the display's
// cursor (or, before the first frame, with the previous pass), then moved at once or left for
// the frame that is due.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "display/DDInterface.h"
#include "platform/w32/user.h"
#include "platform/w32/winmm.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using Wexo::WexoAppBase;

TEST(CursorPass, MovesAtOnceOnlyWhenNoFrameIsDue) {
  wexo_test::AppSandbox sandbox;
  auto app = std::make_unique<wexo_test::TestApp>();
  wexo_test::AttachMainWindow(*app);
  app->display = new Wexo::DDInterface(app.get());
  app->display->mMillisecondsPerFrame = 16;

  struct Case {
    const char* name;
    int drawCount;
    // How long ago the last frame ended (negative: it ends in the future).
    int sinceFrameEnd;
    int displayX, displayY;
    int previousX, previousY;
    int pointerX, pointerY;  // client coordinates
    WexoAppBase::CursorPass expected;
  };
  const Case cases[] = {
      {"22 ms past the frame end", 5, 22, 1, 1, 1, 1, 40, 30, WexoAppBase::CURSOR_MOVED},
      {"21 ms past the frame end", 5, 21, 1, 1, 1, 1, 40, 30, WexoAppBase::CURSOR_PENDING},
      {"frame end 3 ms ahead", 5, -3, 1, 1, 1, 1, 40, 30, WexoAppBase::CURSOR_MOVED},
      {"pointer where the cursor is", 5, 100, 40, 30, 1, 1, 40, 30, WexoAppBase::CURSOR_STILL},
      {"no frame: moved since the last pass", 0, 100, 40, 30, 1, 1, 40, 30,
       WexoAppBase::CURSOR_MOVED},
      {"no frame: still since the last pass", 0, 100, 1, 1, 40, 30, 40, 30,
       WexoAppBase::CURSOR_STILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w32::POINT screen{c.pointerX, c.pointerY};
    w32::ClientToScreen(app->mainWindow, &screen);
    sandbox.host.SetPointer(screen.x, screen.y);
    app->drawCount = c.drawCount;
    app->nextDrawAllowed = w32::timeGetTime() - static_cast<std::uint32_t>(c.sinceFrameEnd);
    app->display->SetCursorPos(c.displayX, c.displayY);
    app->cursorPassX = c.previousX;
    app->cursorPassY = c.previousY;

    EXPECT_EQ(app->RunCursorPass(), c.expected);
    // Moved or pending, the display holds the pointer's position for the next frame.
    EXPECT_EQ(app->display->mCursorX, c.expected == WexoAppBase::CURSOR_STILL ? c.displayX
                                                                                : c.pointerX);
    EXPECT_EQ(app->display->mCursorY, c.expected == WexoAppBase::CURSOR_STILL ? c.displayY
                                                                                : c.pointerY);
    EXPECT_EQ(app->cursorPassX, c.pointerX);
    EXPECT_EQ(app->cursorPassY, c.pointerY);
  }
  app->loaderFinished = true;
}

}  // namespace
