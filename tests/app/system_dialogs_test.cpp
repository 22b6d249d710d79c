// Message boxes and pop-ups around the application: the system-dialog bracket, the screen-saver
// log, web links, the product version, the dialog buttons' ids, and a mouse message before the
// display exists.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ToolkitWidgetManager.h"
#include "platform/testing/faults.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "platform/w32/user.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::TestApp;

// GoogleTest builds a new fixture for each test, so the sandbox exists before a test creates its
// applications and outlasts them.
class SystemDialogs : public ::testing::Test {
 protected:
  AppSandbox sandbox;
};

// No BeginSystemDialog comes first. The test sets by hand the state that an open box and held
// input leave behind, each value away from its resting one, so that the checks below can only pass
// if EndSystemDialog changed it.
TEST_F(SystemDialogs, EndingASystemDialogResynchronisesAndReleasesInput) {
  TestApp app;
  wexo_test::AttachMainWindow(app);
  app.systemDialogShown = true;
  app.ctrlDown = true;
  app.updateAccumulator = 150;
  app.widgets().heldButtons = 1;
  w32::SetCapture(app.mainWindow);
  app.EndSystemDialog();
  EXPECT_FALSE(app.systemDialogShown);
  EXPECT_FALSE(app.ctrlDown);
  // The 150 already accumulated is dropped and the clock is stamped anew, so the time the box was
  // open is not made up in updates afterwards.
  EXPECT_EQ(app.updateAccumulator, 0);
  EXPECT_NE(app.lastAccumulateTime, 0u);
  EXPECT_EQ(app.widgets().Count("ClearHeldKeys"), 1);
  EXPECT_EQ(app.widgets().Count("ReleaseHeldMouseButtons"), 1);
  EXPECT_EQ(w32::GetCapture(), nullptr);
}

// Only a full-screen display has to give the screen up to a box; in a window the input goes on
// being queued as usual.
TEST_F(SystemDialogs, OnlyAFullScreenDisplayMarksASystemDialog) {
  struct Case {
    const char* name;
    int width;
    int height;
    bool windowed;
  };
  // Gives the two cases the keys WexoBoxes1 and WexoBoxes2, so settings saved by the first cannot
  // decide the mode of the second.
  int key = 0;
  for (const Case& c : {Case{"windowed", 640, 480, true}, Case{"full screen", 1024, 768, false}}) {
    SCOPED_TRACE(c.name);
    TestApp app;
    app.commandLineGiven = true;
    app.registryKey = "WexoBoxes" + std::to_string(++key);
    app.width = c.width;
    app.height = c.height;
    app.Init();
    // Checks the premise before the bracket is tested: 640 by 480 must really have opened in a
    // window and 1024 by 768 full screen.
    ASSERT_EQ(app.windowedActual, c.windowed);
    app.BeginSystemDialog();
    EXPECT_EQ(app.systemDialogShown, !c.windowed);
    // In the windowed case nothing was marked, so this also covers an end without a marked
    // beginning.
    app.EndSystemDialog();
    EXPECT_FALSE(app.systemDialogShown);
  }
}

TEST_F(SystemDialogs, BoxesShowTheirTextAndAnswer) {
  TestApp app;
  wexo_test::AttachMainWindow(app);
  ASSERT_NE(app.mainWindow, nullptr);
  // One answer is scripted, and the question takes it. The error pop-up that follows returns
  // nothing, so its answer is not checked.
  sandbox.host.ScriptAnswers({w32::IDNO});
  EXPECT_EQ(app.ShowMessageBoxA("Keep?", "Question", w32::MB_YESNO), w32::IDNO);
  app.ShowErrorPopupW(L"Wide \u00e9");
  auto boxes = sandbox.host.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].captionUtf8, "Question");
  EXPECT_EQ(boxes[0].textUtf8, "Keep?");
  EXPECT_EQ(boxes[0].type, w32::MB_YESNO);
  EXPECT_EQ(boxes[0].answer, w32::IDNO);
  // Both belong to the application's window.
  EXPECT_EQ(boxes[0].owner, app.mainWindow);
  EXPECT_EQ(boxes[1].owner, app.mainWindow);
  EXPECT_EQ(boxes[1].captionUtf8, "FATAL ERROR");
  // The wide character U+00E9 is expected as its two UTF-8 bytes, C3 A9.
  EXPECT_EQ(boxes[1].textUtf8, "Wide \xC3\xA9");
  EXPECT_EQ(boxes[1].type, w32::MB_ICONERROR);
  app.shutDown = true;
  app.ShowErrorPopupA("after shutdown");
  EXPECT_EQ(app.ShowMessageBoxA("still shown", "x", w32::MB_OK), w32::IDOK);
  // Two boxes from before plus the message box make three. ShowErrorPopupA added none because
  // shutDown was set.
  EXPECT_EQ(sandbox.host.Boxes().size(), 3u) << "the pop-up is skipped, the box is not";
}

TEST_F(SystemDialogs, AScreenSaverRunLogsInsteadOfShowing) {
  char previous[1024] = {};
  w32::GetCurrentDirectoryA(sizeof(previous), previous);
  // The log is written relative to the current directory, which belongs to the whole process. The
  // test therefore moves into the scratch folder and goes back before it checks the results.
  ASSERT_TRUE(w32::SetCurrentDirectoryA(sandbox.scratch.path().c_str()));
  // A leftover log. The exact comparison at the end fails if this line survives, so the first
  // logged text has to start the file anew and the later ones have to append.
  std::ofstream(sandbox.scratch.path() + "/ScrError.txt") << "an older run\n";
  TestApp app;
  app.screenSaverMode = true;
  app.ShowErrorPopupA("first");
  // Text that looks like a format is written as it stands.
  app.ShowErrorPopupW(L"100% %s %n %d");
  // Nobody can answer a logged box, so the caller gets IDOK even for a yes/no question, which has
  // no such button.
  EXPECT_EQ(app.ShowMessageBoxW(L"third", L"caption", w32::MB_YESNO), w32::IDOK);
  w32::SetCurrentDirectoryA(previous);
  EXPECT_TRUE(sandbox.host.Boxes().empty());

  // Each line: the text, the time of day and the tick count, as the one clock gives them.
  char clock[9];
  // The stamp is read after the three lines were written and yet compared exactly, so the test
  // depends on the sandbox's clock standing still in between. The nine characters hold hh:mm:ss
  // and the terminating null.
  w32::_strtime(clock);
  const std::string stamp = std::string(" ") + clock + " " + std::to_string(w32::GetTickCount());
  // Binary mode keeps the line ends as they were written, so the comparison covers them too.
  std::ifstream log(sandbox.scratch.path() + "/ScrError.txt", std::ios::binary);
  const std::string contents((std::istreambuf_iterator<char>(log)), {});
  EXPECT_EQ(contents, "first" + stamp + "\n" + "100% %s %n %d" + stamp + "\n" + "third" + stamp + "\n");
}

TEST_F(SystemDialogs, AScreenSaverLogThatCannotBeOpenedWritesNothing) {
  char previous[1024] = {};
  w32::GetCurrentDirectoryA(sizeof(previous), previous);
  ASSERT_TRUE(w32::SetCurrentDirectoryA(sandbox.scratch.path().c_str()));
  // A folder where the log would go.
  std::filesystem::create_directory(sandbox.scratch.path() + "/ScrError.txt");
  TestApp app;
  app.screenSaverMode = true;
  app.ShowErrorPopupA("lost");
  EXPECT_EQ(app.ShowMessageBoxA("also lost", "caption", w32::MB_YESNO), w32::IDOK);
  w32::SetCurrentDirectoryA(previous);
  EXPECT_TRUE(sandbox.host.Boxes().empty());
  // The failed open must neither replace the folder nor leave something inside it, and the callers
  // above still got their normal return.
  EXPECT_TRUE(std::filesystem::is_directory(sandbox.scratch.path() + "/ScrError.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(sandbox.scratch.path() + "/ScrError.txt"));
}

TEST_F(SystemDialogs, LinksOpenOnceAndEndOnActivationOrFailure) {
  TestApp app;
  wexo_test::AttachMainWindow(app);
  EXPECT_TRUE(app.OpenLink("https://example.org/", true));
  // The first link is still opening, so the same request succeeds again without starting a second
  // browser: two calls, one opened address.
  EXPECT_TRUE(app.OpenLink("https://example.org/", true));
  EXPECT_EQ(sandbox.host.OpenedUrls().size(), 1u);
  EXPECT_TRUE(app.linkOpening);
  app.activeApp = false;
  // Plays the browser coming to the front: the application is told that it lost activation. The
  // effect arrives through the queue, so the loop below has to drain it before the flags are read.
  w32::SendMessageA(app.mainWindow, w32::WM_ACTIVATEAPP, 0, 0);
  while (app.HandleQueuedMessage()) {
  }
  EXPECT_FALSE(app.linkOpening);
  EXPECT_TRUE(app.shutDown) << "asked to shut down once the browser took over";

  // A fresh application, because the first one is already shutting down. An address with the file
  // scheme is refused and leaves no opening pending.
  TestApp other;
  EXPECT_FALSE(other.OpenLink("file:///etc/passwd", false));
  EXPECT_FALSE(other.linkOpening);
}

TEST_F(SystemDialogs, TheProductVersionComesFromTheVersionLibrary) {
  TestApp app;
  EXPECT_EQ(app.versionText, WEXO_PRODUCT_VERSION);
  EXPECT_EQ(app.ReadFileVersion("/no/such/file"), "");
  {
    // The export has to be gone before the application is constructed, since versionText is
    // already filled in by then. The block restores it before the whole module is removed below.
    w32::testing::RemoveExport removed("version.dll", "VerQueryValueA");
    TestApp without;
    EXPECT_EQ(without.versionText, "");
  }
  w32::testing::RemoveModule missing("version.dll");
  TestApp withoutModule;
  EXPECT_EQ(withoutModule.versionText, "");
  EXPECT_EQ(withoutModule.ReadFileVersion("/no/such/file"), "");
}

TEST_F(SystemDialogs, DialogButtonsReachTheApplicationUnderTheirOwnIds) {
  // Overrides the two button hooks to note the ids that reach them, in order.
  struct Recorder : TestApp {
    void OnButtonPressed(int id) override { pressed.push_back(id); }
    void OnButtonReleased(int id) override { released.push_back(id); }
    std::vector<int> pressed;
    std::vector<int> released;
  } app;
  // The button's number picks the base and the dialog's id is added: 1000 gives 2000 + 101 = 2101,
  // 1001 gives 3000 + 101 = 3101, and 1002 reaches no hook. Releases follow the same rule, so
  // dialog 7 with 1001 gives 3007.
  app.OnDialogButtonPressed(101, 1000);
  app.OnDialogButtonPressed(101, 1001);
  app.OnDialogButtonPressed(101, 1002);
  app.OnDialogButtonReleased(7, 1001);
  EXPECT_EQ(app.pressed, (std::vector<int>{2101, 3101}));
  EXPECT_EQ(app.released, (std::vector<int>{3007}));
}

TEST_F(SystemDialogs, AMouseMessageBeforeTheDisplayReachesTheWidgetsUnmapped) {
  // The base class itself is used, not TestApp, and Init is not called, so there is no display
  // whose scaling could change the coordinates.
  Wexo::WexoAppBase app;
  ASSERT_NE(app.GetToolkitWidgetManager(), nullptr);
  wexo_test::AttachMainWindow(app);
  // MAKELPARAM puts x in the low word and y in the high word. The window only queues the move; the
  // loop below hands it to the widgets.
  w32::SendMessageA(app.mainWindow, w32::WM_MOUSEMOVE, 0, w32::MAKELPARAM(30, 40));
  while (app.HandleQueuedMessage()) {
  }
  EXPECT_EQ(app.GetToolkitWidgetManager()->mLastMouseX, 30);
  EXPECT_EQ(app.GetToolkitWidgetManager()->mLastMouseY, 40);
  app.loaderFinished = true;
}

}  // namespace
