#pragma once
// Test doubles of the application's collaborators: a widget manager and a demo stream that
// record the calls, sound and music back ends that record volumes, an application whose hooks
// count, and a sandbox (null host, manual clock, exits thrown, a scratch folder for settings,
// instance locks and data).

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DemoRecorder.h"
#include "app/WexoAppBase.h"
#include "platform/testing/faults.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"
#include "tools/samplerun/HostSandbox.h"

namespace wexo_test {

class RecordingWidgetManager : public Wexo::StandInWidgetManager {
 public:
  bool UpdateAllWidgets() override;
  bool RenderDirtyWidgets() override;
  void SetScreenImage(Wexo::Image* image) override;
  void SetMouseMapping(const Wexo::Rect& presentationRect, const Wexo::Rect& drawRect) override;
  void InvalidateAll() override { calls.push_back("InvalidateAll"); }
  void SystemColorsChangedTree() override { calls.push_back("SystemColorsChanged"); }
  void KeyDown(int key) override { calls.push_back("KeyDown " + std::to_string(key)); }
  void KeyUp(int key) override { calls.push_back("KeyUp " + std::to_string(key)); }
  void KeyChar(char c) override {
    calls.push_back("KeyChar " + std::to_string(static_cast<unsigned char>(c)));
  }
  void ClearHeldKeys() override { calls.push_back("ClearHeldKeys"); }
  void MouseMove(int x, int y) override;
  void MouseDown(int x, int y, int code) override;
  void MouseUp(int x, int y, int code) override;
  void MouseWheel(std::int8_t delta) override {
    calls.push_back("MouseWheel " + std::to_string(delta));
  }
  void MouseExit() override { calls.push_back("MouseExit"); }
  int HeldMouseButtons() override { return heldButtons; }
  void ReleaseHeldMouseButtons() override {
    heldButtons = 0;
    calls.push_back("ReleaseHeldMouseButtons");
  }
  void GotAppFocus() override { calls.push_back("GotAppFocus"); }
  void LostAppFocus() override { calls.push_back("LostAppFocus"); }

  // Calls that name this text, in order.
  int Count(const std::string& call) const;
  Wexo::Image* screen() const { return screenImage_; }

  std::vector<std::string> calls;
  bool dirtyAfterUpdate = true;
  bool renders = true;
  int updates = 0;
  int heldButtons = 0;
  // Runs inside each update (a modal loop, a widget queued for deletion ...) and each render.
  std::function<void()> onUpdate;
  std::function<void()> onRender;
};

class FakeDemo : public Wexo::DemoLink {
 public:
  bool ReadDemoFile(const std::string& path, std::string& errorText) override;
  void PlayDemoInput(Wexo::WexoAppBase& app) override;
  bool RecordDueAt(int updateCount) override { return dueAt == updateCount; }
  bool ReachedLoaderEnd() override { return reachedLoaderEnd; }
  void RecordMessage(const w32::MSG& message) override { recorded.push_back(message); }
  void RecordStore(bool success) override { stores.push_back(success); }
  bool ReplayStore() override;
  void RecordLoad(bool found, std::uint32_t type, const std::uint8_t* data,
                  std::uint32_t size) override;
  bool ReplayLoad(std::uint32_t& type, std::vector<std::uint8_t>& bytes, std::uint32_t& size,
                  std::uint32_t capacity) override;

  struct Load {
    bool found = false;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;
  };
  bool readSucceeds = true;
  bool reachedLoaderEnd = true;
  int dueAt = -1;
  int inputPlays = 0;
  std::vector<w32::MSG> recorded;
  std::vector<bool> stores;
  std::vector<Load> loads;
  std::deque<bool> storeAnswers;
  std::deque<Load> loadAnswers;
};

// A playback that logs SetVolume, SetPan, Play and Dispose into its manager's log, and keeps
// what it was given.
class RecordingSoundInstance : public Wexo::SoundInstance {
 public:
  RecordingSoundInstance(int soundId, std::vector<std::string>* log)
      : soundId(soundId), log_(log) {}
  void Dispose() override;
  void SetSlotVolume(double) override {}
  void SetSlotPan(int) override {}
  void ShiftPitch(double) override {}
  void SetVolume(double value) override;
  void SetPan(int value) override;
  bool Play(bool looping, bool autoRelease) override;
  void Stop() override { playing = false; }
  bool IsPlaying() override { return playing; }
  bool IsDisposed() override { return disposes > 0; }
  double GetVolume() override { return volume; }

  int soundId;
  double volume = 1.0;
  int pan = 0;
  bool playing = false;
  bool looping = false;
  bool autoRelease = false;
  int disposes = 0;

 private:
  std::vector<std::string>* log_;
};

class RecordingSoundManager : public Wexo::SoundManager {
 public:
  bool HasDevice() override { return false; }
  int FindOrLoadSound(const std::string&) override { return -1; }
  bool LoadSoundFile(int, const std::string&) override { return false; }
  void FreeSound(int) override {}
  void SetMasterVolume(double volume) override { masterVolumes.push_back(volume); }
  bool SetSlotVolume(int, double) override { return false; }
  bool SetSlotPan(int, int) override { return false; }
  // Null unless givePlaybacks is set; otherwise a RecordingSoundInstance the manager keeps.
  Wexo::SoundInstance* NewPlayback(int id) override;
  void FreeAllSounds() override {}
  void FreeAllPlaybacks() override {}
  double GetMixerVolume() override { return 0; }
  void SetMixerVolume(double) override {}
  void ReservedHook() override {}
  void SetFocusWindow(w32::HWND, bool) override {}
  void StopAll() override { ++stopAlls; }
  int FirstFreeSlot() override { return 0; }
  int CountSounds() override { return 0; }

  std::vector<double> masterVolumes;
  int stopAlls = 0;
  bool givePlaybacks = false;
  // "New <id>", then each instance's calls: "SetVolume <v>", "SetPan <p>",
  // "Play <looping> <autoRelease>", "Dispose".
  std::vector<std::string> playbackLog;
  std::vector<std::unique_ptr<RecordingSoundInstance>> playbacks;
};

class RecordingMusic : public Wexo::MusicInterface {
 public:
  explicit RecordingMusic(std::vector<double>* volumes) : volumes_(volumes) {}
  void SetMusicVolume(double volume) override { volumes_->push_back(volume); }

 private:
  std::vector<double>* volumes_;
};

// An application whose hooks count and whose sound and music record their volumes.
class TestApp : public Wexo::WexoAppBase {
 public:
  TestApp();

  void RebuildImageSurfaces() override { ++rebuilds; }
  void AppGotFocus() override { ++gotFocus; }
  void AppLostFocus() override { ++lostFocus; }
  void OnNotifyMessage(w32::WPARAM wParam, w32::LPARAM lParam) override;
  bool DrawDirtyWidgets() override;
  Wexo::MusicInterface* MakeMusicBackend(w32::HWND) override {
    return new RecordingMusic(&musicVolumes);
  }

  RecordingWidgetManager& widgets() { return *recorder; }
  // The messages waiting in the deferred queue, front first.
  std::vector<w32::UINT> Queued() const;
  FakeDemo& fakeDemo() { return *fake; }
  RecordingSoundManager& sound() { return *static_cast<RecordingSoundManager*>(soundManager); }

  RecordingWidgetManager* recorder;
  FakeDemo* fake;
  int rebuilds = 0;
  int gotFocus = 0;
  int lostFocus = 0;
  std::vector<int> notifications;
  // updateCount and the time at each presented frame.
  std::vector<int> framesAfter;
  std::vector<std::uint32_t> frameTimes;
  std::vector<double> musicVolumes;
};

// A test application whose demo link is the real recorder. The application writes a recording
// when it ends; these runs keep theirs in memory.
struct RecorderApp {
  RecorderApp() {
    auto link = std::make_unique<Wexo::DemoRecorder>(*app);
    recorder = link.get();
    app->SetDemoLink(std::move(link));
    app->versionText = "1.0";
  }
  ~RecorderApp() { app->recording = false; }
  RecorderApp(const RecorderApp&) = delete;
  RecorderApp& operator=(const RecorderApp&) = delete;
  std::unique_ptr<TestApp> app = std::make_unique<TestApp>();
  Wexo::DemoRecorder* recorder = nullptr;
};

// A top-level window of class "MainWindow" on the application's window procedure, made the
// application's main window (for tests that do not run Init).
void AttachMainWindow(Wexo::WexoAppBase& app);

using ScratchFolder = Wexo::headless::TempFolder;
// Everything a test of the application stands on: null host, manual clock, exits thrown,
// settings, instance locks and the data folder kept in a scratch folder.
using Wexo::headless::AppSandbox;

}  // namespace wexo_test
