// Start-up and the end of the application: the libraries it needs, the single-instance guard,
// the demo file, shutdown, the order of destruction and the hardware-acceleration questions.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>

#include "display/DDInterface.h"
#include "sound/SoundManager.h"
#include "widgets/Dialog.h"
#include "platform/testing/faults.h"
#include "platform/w32/registry.h"
#include "platform/w32/sync.h"
#include "platform/w32/user.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::AppSandbox;
using wexo_test::TestApp;

class Lifecycle : public ::testing::Test {
 protected:
  // The key selects where the settings are stored, so a test that needs untouched settings passes
  // its own. The product name is the same for every application made here.
  std::unique_ptr<TestApp> NewApp(const std::string& key = "WexoLife") {
    auto app = std::make_unique<TestApp>();
    app->commandLineGiven = true;
    app->registryKey = key;
    app->productName = "WexoLifeTest";
    return app;
  }
  // The flag is a global and outlives the application, so a value left by one test would otherwise
  // reach the next.
  void TearDown() override { Wexo::gD3DRenderTargetFailed = false; }

  AppSandbox sandbox;
};

TEST_F(Lifecycle, WithoutTheDisplayLibraryTheUserIsToldAndTheProgramEnds) {
  // The library is missing for as long as this object lives, so it has to be made before Init
  // runs.
  w32::testing::RemoveModule removed("ddraw.dll");
  auto app = NewApp();
  try {
    // In the tests the end of the process arrives as a ProcessExit exception. Reaching the line
    // after Init therefore means that the start went on.
    app->Init();
    FAIL() << "no exit";
  } catch (const w32::ProcessExit& exit) {
    EXPECT_EQ(exit.code, 0u);
  }
  auto boxes = sandbox.host.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].captionUtf8, "You need DirectX");
  // rfind with position 0 can match only at the very start, which makes this a test for a prefix;
  // the rest of the text is left open.
  EXPECT_EQ(boxes[0].textUtf8.rfind("This application requires DirectX to run.", 0), 0u);
}

// The start fails: the box for a person, one line on stderr and code 1 for a script.
TEST_F(Lifecycle, AnUnreadableDemoEndsTheStart) {
  auto app = NewApp();
  app->playingDemo = true;
  app->fakeDemo().readSucceeds = false;
  ::testing::internal::CaptureStderr();
  try {
    app->Init();
    FAIL() << "no exit";
  } catch (const w32::ProcessExit& exit) {
    EXPECT_EQ(exit.code, 1u);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("cannot play the demo file ", 0), 0u) << err;
  EXPECT_FALSE(app->playingDemo);
  auto boxes = sandbox.host.Boxes();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().textUtf8.rfind("Unable to read demo file: ", 0), 0u);

  // Where the desktop can show no box, that line is all that reaches stderr.
  app.reset();
  // The failure lasts until the end of the test and covers the second start only. The first
  // application is destroyed beforehand.
  w32::testing::FailMessageBoxDisplay noDesktop;
  auto boxless = NewApp();
  boxless->playingDemo = true;
  boxless->fakeDemo().readSucceeds = false;
  ::testing::internal::CaptureStderr();
  EXPECT_THROW(boxless->Init(), w32::ProcessExit);
  const std::string alone = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(alone.rfind("cannot play the demo file ", 0), 0u) << alone;
  // The first line break must be the last character, which means exactly one line. Empty output
  // would pass here, as both sides would be npos, so the prefix check above is needed as well.
  EXPECT_EQ(alone.find('\n'), alone.size() - 1) << alone;
}

TEST_F(Lifecycle, ASecondStartEndsAndRaisesTheFirst) {
  auto first = NewApp();
  first->Init();
  w32::ShowWindow(first->mainWindow, w32::SW_SHOW);
  // Minimized first, so that the checks at the end can tell a window that was raised from one that
  // was never touched.
  w32::ShowWindow(first->mainWindow, w32::SW_MINIMIZE);
  // The second start runs in a child process, so its exit code and stderr can be checked while the
  // first application lives on in this one.
  EXPECT_EXIT(
      {
        auto second = NewApp();
        try {
          second->Init();
        } catch (const w32::ProcessExit& exit) {
          // The exception is turned into a real exit code. _Exit skips destructors, so the child
          // does not tear down objects it shares by copy with the parent. Code 3 below would mean
          // that Init returned normally.
          std::_Exit(static_cast<int>(exit.code));
        }
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0),
      "^WexoLifeTest is already running for this user; that copy was asked to come to the "
      "front\n$");
  // The request comes from another process and is seen only when this thread pumps its messages.
  // The wait ends at the first notification, or after 200 rounds of 10 ms, about two seconds.
  for (int i = 0; i < 200 && first->notifications.empty(); ++i) {
    w32::MSG message;
    while (w32::PeekMessageA(&message, nullptr, 0, 0, w32::PM_REMOVE)) {
      w32::DispatchMessageA(&message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(first->notifications, (std::vector<int>{0}));
  EXPECT_FALSE(w32::IsIconic(first->mainWindow));
  EXPECT_EQ(w32::GetForegroundWindow(), first->mainWindow);
}

TEST_F(Lifecycle, WithoutTheSingleInstanceRuleASecondStartGoesOn) {
  // The first instance is represented by its guard alone: one process has one display, so a
  // second application object could not open its own.
  const w32::HANDLE firstInstance = w32::CreateMutexA(nullptr, w32::TRUE, "WexoLifeTestMutex");
  ASSERT_NE(firstInstance, nullptr);
  auto second = NewApp("WexoLifeSecond");
  second->singleInstance = false;
  second->Init();
  EXPECT_TRUE(second->initialized);
  // The application goes first, so the first instance's guard is held for the whole life of the
  // second.
  second.reset();
  w32::CloseHandle(firstInstance);
}

TEST_F(Lifecycle, ShutdownFromTheMainThreadEndsEverythingOnce) {
  auto app = NewApp();
  app->Init();
  // Drops the volumes recorded during Init, so that the count below covers the shutdown alone.
  app->musicVolumes.clear();
  app->playingDemo = true;
  app->savedMusicVolume = 0.3;
  app->Shutdown();
  EXPECT_TRUE(app->shutDown);
  EXPECT_TRUE(app->exitLoop);
  EXPECT_EQ(app->musicVolume, 0.3);
  EXPECT_EQ(app->musicVolumes.size(), 1u);
  EXPECT_FALSE(w32::IsWindowVisible(app->mainWindow));
  // A second call must do nothing: the number of recorded volumes stays at 1, so the saved volume
  // is not applied again.
  app->Shutdown();
  EXPECT_EQ(app->musicVolumes.size(), 1u);
}

// What a dialog's destructor found of the application it belonged to.
struct DialogEnd {
  // Every default is the opposite of what the test expects or an impossible value, such as -1
  // sounds. A destructor that never ran, or that found an object gone, cannot pass unnoticed.
  bool ran = false;
  bool inTree = true;
  Wexo::WexoAppBase* app = nullptr;
  int displayWidth = 0;
  int soundCount = -1;
};

class WitnessDialog : public Wexo::Dialog {
 public:
  // The dialog does not own the record, which must stay valid until the dialog is deleted. 77 is
  // the id by which the test looks it up.
  explicit WitnessDialog(DialogEnd* end)
      : Dialog(77, false, "header", "lines", "footer", BUTTONS_NONE), end_(end) {}
  ~WitnessDialog() override {
    end_->ran = true;
    end_->inTree = mParent != nullptr;
    end_->app = Wexo::gWexoApp;
    // Without an application there is nothing more to read; the record keeps its defaults and the
    // checks on width and sounds fail.
    if (end_->app == nullptr) return;
    // Reads through the pointers as a game dialog would; a freed object is an ASan report.
    if (end_->app->display != nullptr) end_->displayWidth = end_->app->display->mWidth;
    if (end_->app->soundManager != nullptr) {
      end_->soundCount = end_->app->soundManager->CountSounds();
    }
  }

 private:
  DialogEnd* end_;
};

TEST_F(Lifecycle, DialogsAreDeletedWhileTheApplicationAroundThemStillStands) {
  // The framework's own widget manager, so the dialog really stands in the widget tree.
  auto app = std::make_unique<Wexo::WexoAppBase>();
  app->commandLineGiven = true;
  app->registryKey = "WexoLife";
  app->productName = "WexoLifeTest";
  app->Init();
  ASSERT_NE(app->display, nullptr);
  ASSERT_NE(app->soundManager, nullptr);
  DialogEnd end;
  app->AddDialog(new WitnessDialog(&end));
  ASSERT_NE(app->GetDialog(77), nullptr);
  ASSERT_NE(app->GetDialog(77)->mParent, nullptr);
  // Kept because app.get() is null after the reset. Only the address is compared later; the object
  // is not read through it.
  Wexo::WexoAppBase* const expected = app.get();
  app.reset();
  ASSERT_TRUE(end.ran);
  EXPECT_FALSE(end.inTree) << "taken out of the widget tree before it was deleted";
  EXPECT_EQ(end.app, expected);
  // 640 can only have been read from a display that still existed, as the record starts at 0.
  // Likewise 0 sounds means that the manager was there, since the record starts at -1.
  EXPECT_EQ(end.displayWidth, 640);
  EXPECT_EQ(end.soundCount, 0);
  EXPECT_EQ(Wexo::gWexoApp, nullptr);
}

TEST_F(Lifecycle, TheHardwareAccelerationQuestionsAtTheEnd) {
  struct Case {
    const char* name;
    int stored;  // -1 absent
    bool recommended;
    bool on;
    bool mayNotHaveWorked;
    bool screenSaver;
    std::vector<int> answers;
    int boxes;
    int storedAfter;  // -1 absent
  };
  // The first row has nothing stored and acceleration on without a recommendation: one question is
  // asked, and yes stores 1. In the second the answer is no and the setting stays absent. A
  // recommended card is stored as 1 unasked, and a screen saver never asks, so its stored 1
  // survives.
  const Case cases[] = {
      {"switched on, kept", -1, false, true, false, false, {w32::IDYES}, 1, 1},
      {"switched on, declined", -1, false, true, true, false, {w32::IDNO}, 1, -1},
      {"off and never recommended", -1, false, false, false, false, {}, 0, -1},
      {"recommended and on", -1, true, true, false, false, {}, 0, 1},
      {"stored and switched off", 1, false, false, false, false, {}, 0, 0},
      {"may not have worked, declined", 1, false, true, true, false, {w32::IDNO}, 1, 0},
      {"may not have worked, kept", 1, false, true, true, false, {w32::IDYES}, 1, 1},
      {"may not have worked in a screen saver", 1, false, true, true, true, {}, 0, 1},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own key, WexoAccel1, WexoAccel2 and so on, so no row reads a setting that
    // an earlier one stored.
    const std::string key = "WexoAccel" + std::to_string(++index);
    auto app = NewApp(key);
    app->Init();
    // Stored only now, so that the start-up ran no hardware test of its own: the results the
    // questions read are the ones set here.
    if (c.stored >= 0) app->StoreSettingBool("Is3D", c.stored != 0);
    app->display->mD3DTester = new Wexo::D3DTester();
    // The warning text is what marks a card as not recommended; an empty one stands for a
    // recommendation.
    if (!c.recommended) app->display->mD3DTester->mWarning = "slow card";
    app->display->mIs3D = c.on;
    app->hardware3DChanged = true;
    app->screenSaverMode = c.screenSaver;
    Wexo::gD3DRenderTargetFailed = c.mayNotHaveWorked;
    // The sandbox is shared by all rows and its list of boxes keeps growing, so only the
    // difference belongs to this row.
    const std::size_t boxesBefore = sandbox.host.Boxes().size();
    for (int answer : c.answers) sandbox.host.ScriptAnswers({answer});
    // The questions are asked while the application is being destroyed, so answers and flags have
    // to be in place before this line.
    app.reset();
    auto boxes = sandbox.host.Boxes();
    EXPECT_EQ(static_cast<int>(boxes.size() - boxesBefore), c.boxes);
    if (c.boxes > 0) {
      EXPECT_EQ(boxes.back().captionUtf8, " Hardware Acceleration Confirmation");
      EXPECT_EQ(boxes.back().type, w32::MB_ICONQUESTION | w32::MB_YESNO);
    }
    auto reader = NewApp(key);
    bool is3D = false;
    bool found = reader->LoadSettingBool("Is3D", is3D);
    // Folds the lookup into the table's notation: -1 for absent, otherwise 0 or 1. A stored "off"
    // is thereby kept apart from no setting at all.
    EXPECT_EQ(found ? (is3D ? 1 : 0) : -1, c.storedAfter);
    // Cleared before the reader is destroyed at the end of this pass, so that its own end does not
    // see the row's flag.
    Wexo::gD3DRenderTargetFailed = false;
  }
}

}  // namespace

namespace {

TEST_F(Lifecycle, TerminationSignalsEndTheRunInTheOrdinaryWay) {
  struct Case {
    int signal;
    bool closedByUser;
  };
  // Both signals must lead to the same shutdown; only SIGINT, the interrupt from the keyboard,
  // counts as closed by the user.
  for (Case c : {Case{SIGTERM, false}, Case{SIGINT, true}}) {
    SCOPED_TRACE(c.signal);
    const std::string key = "WexoSignal" + std::to_string(c.signal);
    auto app = NewApp(key);
    app->Init();
    // Set by hand because the test drives the steps itself instead of entering the main loop.
    app->loopRunning = true;
    w32::MSG message;
    // The first pump installs the handlers.
    while (w32::PeekMessageA(&message, nullptr, 0, 0, w32::PM_REMOVE)) {
      w32::DispatchMessageA(&message);
    }
    std::raise(c.signal);
    // The shutdown may need some steps after the signal. The limit of 50 turns a signal that was
    // lost into a failed check instead of an endless loop.
    for (int i = 0; i < 50 && !app->shutDown; ++i) {
      bool updated = false;
      app->AppStep(updated);
    }
    EXPECT_TRUE(app->shutDown);
    EXPECT_EQ(app->closedByUser, c.closedByUser);
    app.reset();
    auto reader = NewApp(key);
    // Starts at -1, so the 0 checked below must have come from the stored settings.
    int marker = -1;
    EXPECT_TRUE(reader->LoadSettingInt("InProgress", marker));
    EXPECT_EQ(marker, 0) << "settings written by the ordinary shutdown";
  }
}

}  // namespace
