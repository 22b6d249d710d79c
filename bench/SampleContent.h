#pragma once
// The generated sample data as benchmarks and the instruction counter measure it: a copy in a
// temporary folder made the working folder, its level maps, and the program's start on the
// null host up to its first presented frame.

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "game/app/GameApp.h"
#include "platform/testing/faults_host.h"
#include "platform/testing/faults_kernel.h"
#include "platform/w32/user.h"
#include "platform/w32/winmm.h"

namespace wexo_bench {

// A copy of the generated data ("data/..."), settings and instance locks in a temporary folder
// that is the working folder while this lives.
class SampleCopy {
 public:
  SampleCopy() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "wexo-sample-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::copy(WEXO_FIRST_DATA_DIR, root_ / "data",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(root_ / "run");
    std::filesystem::current_path(root_);
    registry_ = std::make_unique<w32::testing::RegistryFolder>((root_ / "config").string());
    instances_ = std::make_unique<w32::testing::InstanceFolder>((root_ / "run").string());
  }
  ~SampleCopy() {
    registry_.reset();
    instances_.reset();
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  SampleCopy(const SampleCopy&) = delete;
  SampleCopy& operator=(const SampleCopy&) = delete;

  // The level maps ("data/maps/map<t>-<l>.map"), largest file first; the world map is not one.
  static std::vector<std::string> LevelMaps() {
    std::vector<std::filesystem::path> maps;
    for (const auto& entry : std::filesystem::directory_iterator("data/maps")) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() == ".map" && name != "map.map") maps.push_back(entry.path());
    }
    std::sort(maps.begin(), maps.end(), [](const auto& a, const auto& b) {
      const auto sizeA = std::filesystem::file_size(a);
      const auto sizeB = std::filesystem::file_size(b);
      return sizeA != sizeB ? sizeA > sizeB : a < b;
    });
    std::vector<std::string> names;
    for (const auto& map : maps) names.push_back(map.string());
    return names;
  }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
  std::unique_ptr<w32::testing::RegistryFolder> registry_;
  std::unique_ptr<w32::testing::InstanceFolder> instances_;
};

// The game application as the entry makes it, the copy staying the working folder.
class SampleGameApp : public Wexo::GameApp {
 public:
  SampleGameApp() { commandLineGiven = true; }
  bool ChangeDirHook(const std::string&) override { return true; }
};

// The program's start on the null host with a manual clock: construction, Init, the loading
// thread launched, then loop passes until the host was given a frame. Stop ends the program.
class StartToFirstFrame {
 public:
  void Run() {
    host_ = std::make_unique<w32::testing::NullHostSession>();
    app_ = std::make_unique<SampleGameApp>();
    app_->Init();
    app_->LaunchLoader();
    w32::ShowWindow(app_->mainWindow, w32::SW_SHOW);
    w32::SetFocus(app_->mainWindow);
    app_->loopStartTime = w32::timeGetTime();
    app_->lastTimerTick = app_->loopStartTime;
    app_->lastInputTime = app_->loopStartTime;
    app_->loopRunning = true;
    while (host_->FrameCount() == 0 && !app_->shutDown) {
      bool updated = false;
      app_->AppStep(updated);
    }
  }
  void Stop() {
    if (app_ != nullptr) {
      app_->loopRunning = false;
      app_->JoinLoader();
    }
    app_.reset();
    host_.reset();
  }
  int Frames() const { return host_ == nullptr ? 0 : host_->FrameCount(); }

 private:
  w32::testing::ManualClock clock_;
  std::unique_ptr<w32::testing::NullHostSession> host_;
  std::unique_ptr<SampleGameApp> app_;
};

}  // namespace wexo_bench
