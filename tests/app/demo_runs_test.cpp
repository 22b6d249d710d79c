// Whole runs of the application with its demo recorder: numbered recordings kept in the data
// folder across runs, and a scripted session recorded and then played back through the loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/CrashReporter.h"
#include "app/DemoRecorder.h"
#include "platform/src/kernel/Process.h"
#include "platform/testing/faults_files.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "platform/w32/user.h"
#include "base/FileUtils.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"

namespace {

namespace fs = std::filesystem;
using wexo_test::AppSandbox;
using wexo_test::TestApp;

std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::vector<std::string> DemoFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".dmo") names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Runs start in one folder, change to the program folder and keep demos in the data folder.
class DemoRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    char previous[1024] = {};
    w32::GetCurrentDirectoryA(sizeof(previous), previous);
    previous_ = previous;
    start_ = sandbox.scratch.path() + "/start";
    program_ = sandbox.scratch.path() + "/program";
    fs::create_directories(start_);
    fs::create_directories(program_);
  }
  void TearDown() override {
    w32::SetCurrentDirectoryA(previous_.c_str());
    w32::detail::SetCommandLine("");
    Wexo::gDataFolder.clear();
  }

  // A run with the real recorder and these options on its command line.
  std::unique_ptr<TestApp> NewRun(const std::string& options) {
    w32::SetCurrentDirectoryA(start_.c_str());
    Wexo::gDataFolder.clear();
    w32::detail::SetCommandLine("wexo.exe " + options + " -changedir=" + program_);
    auto app = std::make_unique<TestApp>();
    app->SetDemoLink(std::make_unique<Wexo::DemoRecorder>(*app));
    app->registryKey = "WexoDemoRuns";
    return app;
  }

  // A run ends as the loop ends it, shut down before it is deleted.
  static void EndRun(std::unique_ptr<TestApp>& app) {
    app->Shutdown();
    app.reset();
  }

  // The data folder the runs use, made.
  std::string DataFolder() {
    auto probe = NewRun("");
    probe->Init();
    EndRun(probe);
    const std::string folder = Slashed(Wexo::GetDataFolder());
    fs::create_directories(folder);
    return folder;
  }

  AppSandbox sandbox;
  std::string start_;
  std::string program_;

 private:
  std::string previous_;
};

// The data folder is the data home and the program's folder names, each joined by one
// separator: a program without a vendor folder adds no empty name.
TEST_F(DemoRuns, TheDataFolderJoinsItsNamesWithOneSeparatorEach) {
  for (const std::string vendor : {"", "Maker"}) {
    SCOPED_TRACE("vendor \"" + vendor + "\"");
    auto probe = NewRun("");
    probe->vendorFolder = vendor;
    probe->productName = "Whisker Test";
    probe->Init();
    EndRun(probe);
    EXPECT_EQ(Slashed(Wexo::GetDataFolder()),
              sandbox.dataHome + "/" + (vendor.empty() ? "" : vendor + "/") + "Whisker Test/");
  }
}

TEST_F(DemoRuns, NumberedRecordingsStayInTheDataFolderAndPlaybackFindsThem) {
  const std::string data = DataFolder();
  ASSERT_NE(data.rfind(start_, 0), 0u);
  for (int n = 1; n <= 3; ++n) std::ofstream(data + "wexoapp" + std::to_string(n) + ".dmo") << "x";

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    auto app = NewRun("-recnum=3");
    app->Init();
    EXPECT_TRUE(app->recording);
    for (int step = 0; step < 50; ++step) {
      sandbox.clock.Advance(10);
      bool updated = false;
      app->AppStep(updated);
    }
    EndRun(app);
  }
  EXPECT_EQ(DemoFilesIn(data),
            (std::vector<std::string>{"wexoapp3.dmo", "wexoapp4.dmo", "wexoapp5.dmo"}));
  EXPECT_TRUE(DemoFilesIn(start_).empty());
  EXPECT_TRUE(DemoFilesIn(program_).empty());
  std::ifstream written(data + "wexoapp5.dmo", std::ios::binary);
  const std::vector<char> head((std::istreambuf_iterator<char>(written)), {});
  ASSERT_GE(head.size(), 4u);
  EXPECT_EQ(std::string(head.begin(), head.begin() + 4), "\x78\xEF\xBE\x42");

  // The newest recording plays first, then each one before it.
  for (const auto& [option, name] : std::vector<std::pair<std::string, std::string>>{
           {"-playnum=1", "wexoapp5.dmo"}, {"-playnum=2", "wexoapp4.dmo"}}) {
    SCOPED_TRACE(option);
    auto player = NewRun(option);
    player->Init();
    EXPECT_TRUE(player->playingDemo);
    EXPECT_EQ(Slashed(player->demoFileName), data + name);
    EXPECT_TRUE(sandbox.host.Boxes().empty());
    EndRun(player);
  }

  for (const std::string& name : DemoFilesIn(data)) fs::remove(data + name);
  auto missing = NewRun("-playnum=1");
  ::testing::internal::CaptureStderr();
  try {
    missing->Init();
    FAIL() << "no exit";
  } catch (const w32::ProcessExit& exit) {
    EXPECT_EQ(exit.code, 1u);
  }
  // Its first line; the headless host's box follows it there.
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.substr(0, err.find('\n') + 1),
            "cannot play the demo file " + data + "wexoapp0.dmo: not found\n");
  auto boxes = sandbox.host.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textUtf8.find('\\'), std::string::npos) << boxes[0].textUtf8;
  EXPECT_EQ(Slashed(boxes[0].textUtf8), "Demo file not found: " + data + "wexoapp0.dmo");
}

// A save killed before its rename leaves "NAME.PID.N.tmp" beside its file: a start removes those
// of ended runs from the data folder, whatever the name, beside the demo file it was given and
// the crash report's in the working folder, and leaves a running one's and other files alone. A
// crash report's that holds the whole report takes the name "crash.txt", in either folder.
TEST_F(DemoRuns, AStartRemovesTheTemporaryFilesOfEndedSaves) {
  const std::string data = DataFolder();
  const std::string elsewhere = sandbox.scratch.path() + "/elsewhere";
  fs::create_directories(elsewhere);
  // Process ids stay below pid_max: that one never runs.
  unsigned long gone = 4194304;
  std::ifstream("/proc/sys/kernel/pid_max") >> gone;
  const std::string dead = "." + std::to_string(gone) + ".1.tmp";
  const std::string live = "." + std::to_string(getpid()) + ".0.tmp";
  const std::vector<std::string> removed = {data + "wexoapp.dmo" + dead, data + "other name.dmo" + dead,
                                            elsewhere + "/mine.dmo" + dead,
                                            program_ + "/crash.txt" + dead};
  const std::vector<std::string> kept = {data + "wexoapp.dmo" + live, data + "notes.tmp",
                                         program_ + "/crash.txt" + live,
                                         data + "wexoapp.dmo.x.1.tmp", elsewhere + "/other.dmo" + dead};
  const std::string report = "Exception: a whole report" + std::string(Wexo::kCrashReportEnd);
  const std::vector<std::string> reports = {data + "crash.txt", program_ + "/crash.txt"};
  fs::create_directories(data);
  for (const std::string& name : removed) std::ofstream(name) << "x";
  for (const std::string& name : kept) std::ofstream(name) << "x";
  for (const std::string& name : reports) std::ofstream(name + "." + std::to_string(gone) + ".2.tmp") << report;
  auto app = NewRun("-record -demofile=" + elsewhere + "/mine.dmo");
  app->Init();
  for (const std::string& name : removed) EXPECT_FALSE(fs::exists(name)) << name;
  for (const std::string& name : kept) EXPECT_TRUE(fs::exists(name)) << name;
  for (const std::string& name : reports) {
    EXPECT_EQ(Wexo::testing::ReadFileText(name), report) << name;
    EXPECT_FALSE(fs::exists(name + "." + std::to_string(gone) + ".2.tmp")) << name;
    fs::remove(name);
  }
  app->recording = false;
  EndRun(app);
}

// A recording is kept where it was asked for, in a data folder made for it on a fresh account;
// one that cannot be kept is said on stderr, naming the file and why, and fails the run.
TEST_F(DemoRuns, ARecordingIsKeptWhereAskedOrItsLossIsSaid) {
  auto probe = NewRun("");
  probe->Init();
  EndRun(probe);
  const std::string data = Slashed(Wexo::GetDataFolder());
  ASSERT_FALSE(data.empty());
  ASSERT_FALSE(fs::exists(data));
  const std::string elsewhere = sandbox.scratch.path() + "/mine/run.dmo";
  fs::create_directories(sandbox.scratch.path() + "/mine");

  struct Case {
    const char* what;
    std::string options;
    std::string file;
    bool diskFull;
  };
  const Case cases[] = {
      {"the account's first recording", "-record", data + "wexoapp.dmo", false},
      {"a path from the root", "-record -demofile=" + elsewhere, elsewhere, false},
      {"a full disk", "-record", data + "wexoapp.dmo", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(c.file);
    auto app = NewRun(c.options);
    app->Init();
    for (int step = 0; step < 20; ++step) {
      sandbox.clock.Advance(10);
      bool updated = false;
      app->AppStep(updated);
    }
    const std::string named = app->demoFileName;
    EXPECT_EQ(Slashed(named), c.file);
    std::optional<plat::testing::FailFileStep> fault;
    if (c.diskFull) fault.emplace(named, plat::testing::FileStep::kWrite);
    ::testing::internal::CaptureStderr();
    EndRun(app);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (c.diskFull) {
      EXPECT_EQ(err, "could not save the demo file " + Slashed(named) + ": " + std::strerror(ENOSPC) + "\n");
      EXPECT_EQ(Wexo::WexoAppBase::RunExitCode(), 1);
      EXPECT_FALSE(fs::exists(c.file));
    } else {
      EXPECT_EQ(err, "");
      EXPECT_EQ(Wexo::WexoAppBase::RunExitCode(), 0);
      EXPECT_TRUE(fs::exists(c.file));
    }
  }
  EXPECT_TRUE(DemoFilesIn(start_).empty());
  EXPECT_TRUE(DemoFilesIn(program_).empty());
}

// The widgets of the session see the window at half its size, as a 1280 x 960 window showing
// a 640 x 480 drawing area maps them; at given updates they read and write settings and a
// data block, as game code does.
class SessionWidgets : public wexo_test::RecordingWidgetManager {
 public:
  void MapMouseCoordinates(int& x, int& y) override {
    x /= 2;
    y /= 2;
  }
};

struct SessionLog {
  std::vector<std::string> calls;
  std::vector<int> loadedVolumes;
  std::vector<bool> stores;
  std::vector<std::string> blocks;
};

// The calls that depend on input only: what the display does to the widgets (its screen image,
// mapping, repaints) follows the real window, not the recording. Live handling moves the mouse
// before every button; the recording stores no move where the pointer stayed, so a move to the
// point already reached is left out of both logs.
std::vector<std::string> InputCalls(const std::vector<std::string>& calls) {
  std::vector<std::string> kept;
  std::string at;
  for (const std::string& call : calls) {
    if (call == "Render" || call == "InvalidateAll" || call == "SystemColorsChanged" ||
        call.rfind("SetScreenImage", 0) == 0 || call.rfind("SetMouseMapping", 0) == 0) {
      continue;
    }
    std::istringstream words(call);
    std::string kind;
    std::string point;
    words >> kind >> point;
    if (kind == "MouseMove" || kind == "MouseDown" || kind == "MouseUp") {
      const bool repeated = kind == "MouseMove" && point == at;
      at = point;
      if (repeated) continue;
    }
    kept.push_back(call);
  }
  return kept;
}

std::vector<std::string> RegistryFiles(const std::string& folder) {
  std::vector<std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    contents.push_back(entry.path().string() + "\n" +
                       std::string(std::istreambuf_iterator<char>(in), {}));
  }
  std::sort(contents.begin(), contents.end());
  return contents;
}

class DemoSession : public DemoRuns {
 protected:
  std::unique_ptr<TestApp> SessionRun(const std::string& options, SessionLog& log) {
    auto app = NewRun("-demofile=session.dmo " + options);
    auto widgets = std::make_unique<SessionWidgets>();
    app->recorder = widgets.get();
    TestApp* self = app.get();
    widgets->onUpdate = [self, &log] {
      if (self->updateCount == 12) {
        int volume = -1;
        self->LoadSettingInt("SessionVolume", volume);
        log.loadedVolumes.push_back(volume);
        int missing = -1;
        self->LoadSettingInt("NoSuchValue", missing);
        log.loadedVolumes.push_back(missing);
      } else if (self->updateCount == 20) {
        log.stores.push_back(self->StoreSettingInt("SessionVolume", 9));
        std::string block = self->playingDemo ? "played" : "live answer";
        self->RecordOrReplayString(block);
        log.blocks.push_back(block);
        self->EraseSetting("Is3D");
      }
    };
    app->SetWidgetManager(std::move(widgets));
    app->Init();
    // The window is shown and active, as the start leaves it.
    w32::ShowWindow(app->mainWindow, w32::SW_SHOWNORMAL);
    w32::SetActiveWindow(app->mainWindow);
    app->recorder->calls.clear();
    return app;
  }

  // Runs loop steps until the update count reaches `updates`, within a bound.
  void RunTo(TestApp& app, int updates) {
    for (int step = 0; step < 20000 && app.updateCount < updates && !app.shutDown; ++step) {
      sandbox.clock.Advance(2);
      bool updated = false;
      app.AppStep(updated);
    }
    ASSERT_GE(app.updateCount, updates);
  }

  void Send(TestApp& app, w32::UINT message, w32::WPARAM wParam, w32::LPARAM lParam) {
    w32::SendMessageA(app.mainWindow, message, wParam, lParam);
  }
};

w32::LPARAM At(int x, int y) { return w32::MAKELPARAM(x, y); }

TEST_F(DemoSession, APlayedSessionGivesTheWidgetsWhatTheLiveOneGave) {
  const std::string data = DataFolder();
  constexpr int kLength = 60;
  SessionLog live;
  {
    auto app = SessionRun("-record", live);
    // What the session reads was stored before it.
    ASSERT_TRUE(app->StoreSettingInt("SessionVolume", 4));
    ASSERT_TRUE(app->StoreSettingBool("Is3D", false));
    RunTo(*app, 2);
    Send(*app, w32::WM_MOUSEMOVE, 0, At(200, 100));
    Send(*app, w32::WM_MOUSEMOVE, 0, At(262, 38));  // (31, -31) further on the widgets
    Send(*app, w32::WM_LBUTTONDOWN, 0, At(262, 38));
    Send(*app, w32::WM_LBUTTONUP, 0, At(262, 38));
    RunTo(*app, 5);
    Send(*app, w32::WM_LBUTTONDBLCLK, 0, At(1000, 900));
    Send(*app, w32::WM_LBUTTONUP, 0, At(1000, 900));
    Send(*app, w32::WM_RBUTTONDOWN, 0, At(10, 20));
    Send(*app, w32::WM_RBUTTONUP, 0, At(10, 20));
    Send(*app, w32::WM_RBUTTONDBLCLK, 0, At(10, 20));
    Send(*app, w32::WM_RBUTTONUP, 0, At(10, 20));
    Send(*app, w32::WM_MBUTTONDOWN, 0, At(640, 480));
    Send(*app, w32::WM_MBUTTONUP, 0, At(640, 480));
    Send(*app, w32::WM_MOUSEWHEEL, static_cast<w32::WPARAM>(static_cast<std::uint32_t>(-240) << 16),
         At(640, 480));
    RunTo(*app, 8);
    // An arrow held through the mode switch: the switch clears the held keys, in both runs.
    Send(*app, w32::WM_KEYDOWN, w32::VK_LEFT, 0);
    Send(*app, w32::WM_SYSKEYDOWN, w32::VK_RETURN, 0);
    RunTo(*app, 10);
    Send(*app, w32::WM_CHAR, 'a', 0);
    Send(*app, w32::WM_CHAR, 0xE9, 0);
    Send(*app, w32::WM_KEYDOWN, 'B', 0);
    Send(*app, w32::WM_KEYUP, 'B', 0);
    RunTo(*app, 15);
    Send(*app, w32::WM_ACTIVATEAPP, 0, 0);
    RunTo(*app, 25);
    Send(*app, w32::WM_ACTIVATEAPP, 1, 0);
    RunTo(*app, kLength);
    live.calls = app->recorder->calls;
    EndRun(app);
  }
  ASSERT_TRUE(fs::exists(data + "session.dmo"));
  bool stored3D = true;
  {
    TestApp reader;
    reader.registryKey = "WexoDemoRuns";
    ASSERT_FALSE(reader.LoadSettingBool("Is3D", stored3D)) << "the live run erased it";
  }
  ASSERT_TRUE([&] {
    TestApp writer;
    writer.registryKey = "WexoDemoRuns";
    return writer.StoreSettingBool("Is3D", true);
  }());
  const std::vector<std::string> settingsBefore = RegistryFiles(sandbox.scratch.path() + "/config");

  SessionLog played;
  auto player = SessionRun("-play", played);
  ASSERT_TRUE(player->playingDemo);
  RunTo(*player, kLength);
  std::vector<std::string> liveInput = InputCalls(live.calls);
  std::vector<std::string> playedInput = InputCalls(player->recorder->calls);
  EXPECT_EQ(playedInput, liveInput);
  EXPECT_EQ(played.loadedVolumes, live.loadedVolumes);
  EXPECT_EQ(live.loadedVolumes, (std::vector<int>{4, -1}));
  EXPECT_EQ(played.stores, live.stores);
  EXPECT_EQ(played.blocks, (std::vector<std::string>{"live answer"}));
  EXPECT_NE(std::find(liveInput.begin(), liveInput.end(), "MouseMove 131,19"), liveInput.end())
      << "the widgets' own coordinates are recorded";

  // Past the end of the stream the updates go on and the padding plays nothing.
  player->recorder->calls.clear();
  RunTo(*player, kLength + 30);
  for (const std::string& call : InputCalls(player->recorder->calls)) {
    EXPECT_EQ(call, "Update");
  }

  // A real close still ends the playback as the user's own.
  w32::SendMessageA(player->mainWindow, w32::WM_CLOSE, 0, 0);
  for (int step = 0; step < 10 && !player->shutDown; ++step) {
    bool updated = false;
    player->AppStep(updated);
  }
  EXPECT_TRUE(player->shutDown);
  EXPECT_TRUE(player->closedByUser);
  EndRun(player);
  EXPECT_EQ(RegistryFiles(sandbox.scratch.path() + "/config"), settingsBefore)
      << "playback read and wrote no setting";
}

}  // namespace
