#pragma once
// What a headless run of the program stands on, for the tests and the tools that drive it: the
// null host with its manual clock, exits thrown instead of ending the process, settings, instance
// locks and the data folder kept in a scratch folder, and desktop events as the SDL host receives
// them, for injecting into the null host.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/testing/faults.h"

namespace Wexo::headless {

// A scratch folder under the system's temporary folder, removed again at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A temporary folder that is the current directory while it lives: made as "<prefix>-XXXXXX";
// at the end the previous current directory comes back and the folder is removed with
// everything in it. Throws when the folder cannot be made.
class WorkingFolder {
 public:
  explicit WorkingFolder(const char* prefix = "wexo");
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  const std::filesystem::path& Path() const { return root_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
};

class AppSandbox {
 public:
  AppSandbox();
  ~AppSandbox();
  AppSandbox(const AppSandbox&) = delete;
  AppSandbox& operator=(const AppSandbox&) = delete;

  TempFolder scratch;
  w32::testing::NullHostSession host;
  w32::testing::ManualClock clock;
  w32::testing::ThrowOnExit exits;
  w32::testing::RegistryFolder registry;
  w32::testing::InstanceFolder instances;
  std::string dataHome;

 private:
  std::string previousDataHome_;
  bool hadDataHome_ = false;
};

SDL_Event KeyEvent(bool down, SDL_Keycode key, SDL_Scancode scancode, std::uint16_t mods = 0,
                   bool repeat = false, std::uint32_t windowId = 0);
SDL_Event TextEvent(const std::string& utf8, std::uint32_t windowId = 0);
SDL_Event MotionEvent(int x, int y, std::uint32_t buttons = 0, std::uint32_t windowId = 0);
SDL_Event ButtonEvent(bool down, std::uint8_t button, int x, int y, std::uint8_t clicks = 1,
                      std::uint32_t windowId = 0);
SDL_Event WheelEvent(int y, std::uint32_t windowId = 0);
SDL_Event WindowEvent(std::uint8_t kind, int data1 = 0, int data2 = 0,
                      std::uint32_t windowId = 0);

}  // namespace Wexo::headless
