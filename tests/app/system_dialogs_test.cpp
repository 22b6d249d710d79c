// Message boxes and pop-ups around the application: the system-dialog bracket, the screen-saver
// log, web links, the product version, the dialog buttons' ids, and a mouse message before the
// display exists.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/ToolkitWidgetManager.h"
#include "platform/w32/files.h"
#include "platform/w32/user.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::TestApp;

class SystemDialogs : public ::testing::Test {
 protected:
  AppSandbox sandbox;
};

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
  EXPECT_EQ(app.updateAccumulator, 0);
  EXPECT_NE(app.lastAccumulateTime, 0u);
  EXPECT_EQ(app.widgets().Count("ClearHeldKeys"), 1);
  EXPECT_EQ(app.widgets().Count("ReleaseHeldMouseButtons"), 1);
  EXPECT_EQ(w32::GetCapture(), nullptr);
}

TEST_F(SystemDialogs, BoxesShowTheirTextAndAnswer) {
  TestApp app;
  sandbox.host.ScriptAnswers({w32::IDNO});
  EXPECT_EQ(app.ShowMessageBoxA("Keep?", "Question", w32::MB_YESNO), w32::IDNO);
  app.ShowErrorPopupW(L"Wide \u00e9");
  auto boxes = sandbox.host.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].captionUtf8, "FATAL ERROR");
  EXPECT_EQ(boxes[1].textUtf8, "Wide \xC3\xA9");
  EXPECT_EQ(boxes[1].type, w32::MB_ICONERROR);
  app.shutDown = true;
  app.ShowErrorPopupA("after shutdown");
  EXPECT_EQ(app.ShowMessageBoxA("still shown", "x", w32::MB_OK), w32::IDOK);
  EXPECT_EQ(sandbox.host.Boxes().size(), 3u) << "the pop-up is skipped, the box is not";
}

TEST_F(SystemDialogs, AScreenSaverRunLogsInsteadOfShowing) {
  char previous[1024] = {};
  w32::GetCurrentDirectoryA(sizeof(previous), previous);
  ASSERT_TRUE(w32::SetCurrentDirectoryA(sandbox.scratch.path().c_str()));
  std::ofstream(sandbox.scratch.path() + "/ScrError.txt") << "an older run\n";
  TestApp app;
  app.screenSaverMode = true;
  app.ShowErrorPopupA("first");
  EXPECT_EQ(app.ShowMessageBoxW(L"second", L"caption", w32::MB_YESNO), w32::IDOK);
  w32::SetCurrentDirectoryA(previous);
  EXPECT_TRUE(sandbox.host.Boxes().empty());
  std::ifstream log(sandbox.scratch.path() + "/ScrError.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("first ", 0), 0u);
  EXPECT_EQ(lines[1].rfind("second ", 0), 0u);
  EXPECT_EQ(lines[0].size(), std::string("first hh:mm:ss ").size() + 5) << lines[0];
}

TEST_F(SystemDialogs, LinksOpenOnceAndEndOnActivationOrFailure) {
  TestApp app;
  wexo_test::AttachMainWindow(app);
  EXPECT_TRUE(app.OpenLink("https://example.org/", true));
  EXPECT_TRUE(app.OpenLink("https://example.org/", true));
  EXPECT_EQ(sandbox.host.OpenedUrls().size(), 1u);
  EXPECT_TRUE(app.linkOpening);
  app.activeApp = false;
  w32::SendMessageA(app.mainWindow, w32::WM_ACTIVATEAPP, 0, 0);
  while (app.HandleQueuedMessage()) {
  }
  EXPECT_FALSE(app.linkOpening);
  EXPECT_TRUE(app.shutDown) << "asked to shut down once the browser took over";

  TestApp other;
  EXPECT_FALSE(other.OpenLink("file:///etc/passwd", false));
  EXPECT_FALSE(other.linkOpening);
}

TEST_F(SystemDialogs, TheProductVersionComesFromTheVersionLibrary) {
  TestApp app;
  EXPECT_EQ(app.versionText, WEXO_PRODUCT_VERSION);
  EXPECT_EQ(app.ReadFileVersion("/no/such/file"), "");
  w32::testing::RemoveExport removed("version.dll", "VerQueryValueA");
  TestApp without;
  EXPECT_EQ(without.versionText, "");
}

TEST_F(SystemDialogs, DialogButtonsReachTheApplicationUnderTheirOwnIds) {
  struct Recorder : TestApp {
    void OnButtonPressed(int id) override { pressed.push_back(id); }
    void OnButtonReleased(int id) override { released.push_back(id); }
    std::vector<int> pressed;
    std::vector<int> released;
  } app;
  app.OnDialogButtonPressed(101, 1000);
  app.OnDialogButtonPressed(101, 1001);
  app.OnDialogButtonPressed(101, 1002);
  app.OnDialogButtonReleased(7, 1001);
  EXPECT_EQ(app.pressed, (std::vector<int>{2101, 3101}));
  EXPECT_EQ(app.released, (std::vector<int>{3007}));
}

TEST_F(SystemDialogs, AMouseMessageBeforeTheDisplayReachesTheWidgetsUnmapped) {
  Wexo::WexoAppBase app;
  ASSERT_NE(app.GetToolkitWidgetManager(), nullptr);
  wexo_test::AttachMainWindow(app);
  w32::SendMessageA(app.mainWindow, w32::WM_MOUSEMOVE, 0, w32::MAKELPARAM(30, 40));
  while (app.HandleQueuedMessage()) {
  }
  EXPECT_EQ(app.GetToolkitWidgetManager()->mLastMouseX, 30);
  EXPECT_EQ(app.GetToolkitWidgetManager()->mLastMouseY, 40);
  app.loaderFinished = true;
}

}  // namespace
