/*
 * Makes and takes down the surroundings of a headless run and builds the SDL events fed to it. The
 * folder classes let mkdtemp pick a unique name and delete the tree in their destructors;
 * AppSandbox puts its settings, locks and data under one such folder and points XDG_DATA_HOME
 * there while it lives. Each event function fills a few fields of a zeroed event.
 */
#include "tools/samplerun/HostSandbox.h"

#include <stdlib.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace Wexo::headless {

namespace fs = std::filesystem;

// mkdtemp rewrites the six X's in place, so it gets a writable buffer with its own ending zero. On
// failure path_ stays empty, which the destructor reads as nothing to remove.
TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "wexo_app_XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

WorkingFolder::WorkingFolder(const char* prefix) {
  previous_ = fs::current_path();
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
  root_ = pattern;
  fs::current_path(root_);
}

// Leaves the folder before deleting it, as some systems refuse to remove a current directory. The
// error_code forms keep a failure from throwing out of the destructor.
WorkingFolder::~WorkingFolder() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  fs::remove_all(root_, ignored);
}

// scratch is declared first, so its folder is made before the later members take their paths from
// it, and it is removed after they are gone.
AppSandbox::AppSandbox()
    : registry(scratch.path() + "/config"),
      instances(scratch.path() + "/run"),
      dataHome(scratch.path() + "/data") {
  fs::create_directories(scratch.path() + "/run");
  fs::create_directories(dataHome);
  if (const char* previous = std::getenv("XDG_DATA_HOME")) {
    previousDataHome_ = previous;
    hadDataHome_ = true;
  }
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
}

AppSandbox::~AppSandbox() {
  // An unset variable is not the same as an empty one, hence the separate flag.
  if (hadDataHome_) {
    setenv("XDG_DATA_HOME", previousDataHome_.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

SDL_Event KeyEvent(bool down, SDL_Keycode key, SDL_Scancode scancode, std::uint16_t mods,
                   bool repeat, std::uint32_t windowId) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = windowId;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.sym = key;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mods;
  return e;
}

SDL_Event TextEvent(const std::string& utf8, std::uint32_t windowId) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = windowId;
  // Copies at most one byte less than the field holds; the zeroed last byte then ends the text.
  std::strncpy(e.text.text, utf8.c_str(), sizeof e.text.text - 1);
  return e;
}

SDL_Event MotionEvent(int x, int y, std::uint32_t buttons, std::uint32_t windowId) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = windowId;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.state = buttons;
  return e;
}

SDL_Event ButtonEvent(bool down, std::uint8_t button, int x, int y, std::uint8_t clicks,
                      std::uint32_t windowId) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = windowId;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event WheelEvent(int y, std::uint32_t windowId) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = windowId;
  e.wheel.y = y;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  return e;
}

SDL_Event WindowEvent(std::uint8_t kind, int data1, int data2, std::uint32_t windowId) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = windowId;
  e.window.event = kind;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}

}  // namespace Wexo::headless
