#pragma once
// Windows whose procedure records every message it is sent or dispatched, on the null host.

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/testing/faults_host.h"
#include "platform/w32/user.h"

namespace wexo_test {

struct Delivered {
  w32::HWND window;
  w32::UINT message;
  w32::WPARAM wParam;
  w32::LPARAM lParam;
};

// A null-host session with two classes: "MainWindow" (CS_DBLCLKS) and "PlainWindow" (none).
class HostWindows {
 public:
  HostWindows();
  ~HostWindows();

  w32::testing::NullHostSession& Session() { return session_; }

  // A captioned window by default (outer rectangle), shown when `show` is set.
  w32::HWND Create(const char* className = "MainWindow", w32::DWORD style = 0x82CA0000,
                   int x = 100, int y = 100, int width = 640, int height = 480,
                   bool show = true, w32::DWORD exStyle = 0);

  // Everything the procedures received, in order, and a way to clear it.
  const std::vector<Delivered>& Log() const;
  void ClearLog();
  // The messages of one kind the procedures received.
  std::vector<Delivered> Received(w32::UINT message) const;

  // Answers a message instead of the default procedure (return nullopt to pass it on).
  using Override = std::function<std::optional<w32::LRESULT>(const Delivered&)>;
  void SetOverride(Override override);

  // Takes every waiting message (translate + dispatch); returns them in order.
  std::vector<w32::MSG> Pump(bool translate = true);

 private:
  w32::testing::NullHostSession session_;
};

}  // namespace wexo_test
