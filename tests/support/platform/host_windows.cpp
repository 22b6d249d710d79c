/*
 * Records window messages through one procedure shared by both window classes. A message sent
 * directly or dispatched by Pump reaches RecordingProc, which logs it, offers it to the override
 * and otherwise passes it to the default procedure. The log and the override are function statics,
 * because a plain window procedure has no object to reach; HostWindows objects therefore share
 * them, and both the constructor and the destructor reset them.
 */
#include "tests/support/platform/host_windows.h"

namespace wexo_test {
namespace {

std::vector<Delivered>& TheLog() {
  static std::vector<Delivered> log;
  return log;
}

HostWindows::Override& TheOverride() {
  static HostWindows::Override override;
  return override;
}

w32::LRESULT RecordingProc(w32::HWND window, w32::UINT message, w32::WPARAM wParam,
                           w32::LPARAM lParam) {
  const Delivered d{window, message, wParam, lParam};
  // Logged before the override runs, so answered messages are recorded too. The override gets the
  // local d, which stays valid if nested messages make the log grow.
  TheLog().push_back(d);
  if (TheOverride()) {
    if (auto answer = TheOverride()(d)) return *answer;
  }
  return w32::DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

HostWindows::HostWindows() {
  TheLog().clear();
  TheOverride() = nullptr;
  w32::WNDCLASSA main{};
  // Without this style a second quick click arrives as another button-down message instead of a
  // double click.
  main.style = w32::CS_DBLCLKS;
  main.lpfnWndProc = &RecordingProc;
  main.hCursor = w32::LoadCursorA(nullptr, w32::IDC_ARROW);
  main.lpszClassName = "MainWindow";
  w32::RegisterClassA(&main);
  w32::WNDCLASSA plain{};
  plain.lpfnWndProc = &RecordingProc;
  plain.lpszClassName = "PlainWindow";
  w32::RegisterClassA(&plain);
}

HostWindows::~HostWindows() {
  TheOverride() = nullptr;
  TheLog().clear();
}

w32::HWND HostWindows::Create(const char* className, w32::DWORD style, int x, int y, int width,
                              int height, bool show, w32::DWORD exStyle) {
  w32::HWND window = w32::CreateWindowExA(exStyle, className, "Test", style, x, y, width, height,
                                          nullptr, nullptr, nullptr, nullptr);
  if (window && show) w32::ShowWindow(window, w32::SW_SHOWNORMAL);
  return window;
}

// A live reference: it grows with later messages, whereas Received returns a copy.
const std::vector<Delivered>& HostWindows::Log() const { return TheLog(); }

void HostWindows::ClearLog() { TheLog().clear(); }

std::vector<Delivered> HostWindows::Received(w32::UINT message) const {
  std::vector<Delivered> out;
  for (const Delivered& d : TheLog()) {
    if (d.message == message) out.push_back(d);
  }
  return out;
}

void HostWindows::SetOverride(Override override) { TheOverride() = std::move(override); }

// Messages posted while one is being dispatched are taken in the same call, including the
// character messages that TranslateMessage posts for key presses.
std::vector<w32::MSG> HostWindows::Pump(bool translate) {
  std::vector<w32::MSG> taken;
  w32::MSG msg{};
  // WM_PAINT stays until validated and timers recur: a bound keeps a faulty case finite.
  for (int guard = 0; guard < 10000 && w32::PeekMessageA(&msg, nullptr, 0, 0, w32::PM_REMOVE);
       ++guard) {
    taken.push_back(msg);
    if (translate) w32::TranslateMessage(&msg);
    w32::DispatchMessageA(&msg);
  }
  return taken;
}

}  // namespace wexo_test
