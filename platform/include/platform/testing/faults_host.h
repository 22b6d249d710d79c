#pragma once
// Test controls of the window layer and its null host: injected desktop input, the desktop's
// geometry, kept frames, scripted message-box answers, the captured clipboard and web addresses;
// and the faults of the clipboard and the registry store. Each control is a scoped object or
// acts on the session object.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/w32/user.h"

union SDL_Event;

namespace w32::testing {

// A fresh window layer on the null host for the object's lifetime: no windows, classes, timers
// or queued messages; a 1024 x 768 desktop whose work area is the whole desktop, no frame
// borders, the pointer at (0, 0), refresh rate 60 Hz. The calling thread becomes the main
// thread. Everything is forgotten again when the object ends.
class NullHostSession {
 public:
  NullHostSession();
  ~NullHostSession();
  NullHostSession(const NullHostSession&) = delete;
  NullHostSession& operator=(const NullHostSession&) = delete;

  // Queues a desktop event for `window`; the next pump (PeekMessageA, GetMessageA) translates it
  // exactly as the desktop host does. Mouse positions are client coordinates; a mouse event also
  // moves the pointer there.
  void Inject(HWND window, const SDL_Event& event);

  // The desktop's keyboard lets the key of that SDL scancode go, and no release reaches the
  // program: lost on its way, as a focus change can lose one.
  void LetGoUnseen(int scancode);

  void SetDesktop(RECT desktop, RECT workArea);
  void SetFrameBorders(int left, int top, int right, int bottom);
  // The pointer in screen coordinates.
  void SetPointer(int x, int y);
  void SetRefreshRate(int hertz);

  struct Frame {
    HWND window = nullptr;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
  };
  // Frames presented so far (the last 16 are kept) and their total number.
  std::vector<Frame> Frames() const;
  int FrameCount() const;

  // Desktop windows behind the layer's windows.
  struct DesktopWindow {
    HWND window = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    bool shown = false;
    bool minimized = false;
    std::string titleUtf8;
  };
  std::vector<DesktopWindow> DesktopWindows() const;

  // Answers for the next message boxes, in order; without one the first button answers.
  void ScriptAnswers(std::initializer_list<int> answers);
  struct Box {
    std::string captionUtf8;
    std::string textUtf8;
    UINT type = 0;
    int answer = 0;
    // The thread that asked for the box.
    DWORD threadId = 0;
    // The window the box belongs to, or null.
    HWND owner = nullptr;
  };
  std::vector<Box> Boxes() const;

  std::string ClipboardUtf8() const;
  std::vector<std::string> OpenedUrls() const;
  // Whether the desktop's screen saver was last allowed to run.
  bool ScreenSaverAllowed() const;
  // The cursor picture in use: the IDC_ number of a system cursor, -1 for a cursor made from
  // masks, 0 for none; and whether it shows.
  int CursorId() const;
  bool CursorVisible() const;
  bool MouseCaptured() const;
};

// The desktop cannot show message boxes while this lives (as when no display is reachable):
// boxes fall back to stderr and their first button.
class FailMessageBoxDisplay {
 public:
  FailMessageBoxDisplay();
  ~FailMessageBoxDisplay();
  FailMessageBoxDisplay(const FailMessageBoxDisplay&) = delete;
  FailMessageBoxDisplay& operator=(const FailMessageBoxDisplay&) = delete;
};

// OpenClipboard fails while this lives.
class FailOpenClipboard {
 public:
  FailOpenClipboard();
  ~FailOpenClipboard();
  FailOpenClipboard(const FailOpenClipboard&) = delete;
  FailOpenClipboard& operator=(const FailOpenClipboard&) = delete;
};

// Keeps the registry's files under `folder` (in place of $XDG_CONFIG_HOME) and forgets every
// store read so far, on entry and on exit.
class RegistryFolder {
 public:
  explicit RegistryFolder(std::string folder);
  ~RegistryFolder();
  RegistryFolder(const RegistryFolder&) = delete;
  RegistryFolder& operator=(const RegistryFolder&) = delete;

 private:
  std::string previous_;
  bool hadPrevious_;
};

// Every rewrite of a registry file fails after the temporary file was written and before it
// replaces the old one, as a full disk or a crash would leave it.
class FailRegistryWrite {
 public:
  FailRegistryWrite();
  ~FailRegistryWrite();
  FailRegistryWrite(const FailRegistryWrite&) = delete;
  FailRegistryWrite& operator=(const FailRegistryWrite&) = delete;
};

// Number of registry files written since the process started.
int RegistryWriteCount();

// Keeps the single-instance locks and sockets under `folder` (in place of $XDG_RUNTIME_DIR).
class InstanceFolder {
 public:
  explicit InstanceFolder(std::string folder);
  ~InstanceFolder();
  InstanceFolder(const InstanceFolder&) = delete;
  InstanceFolder& operator=(const InstanceFolder&) = delete;

 private:
  std::string previous_;
};

}  // namespace w32::testing
