// The program's start without a display: SDL would fall back to a driver that shows nothing and
// the program would run unseen for ever; it says why on stderr and ends with code 1 instead.
// A test of its own so that SDL is fresh in the forked child.

#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/src/host/Host.h"

namespace {

constexpr int kOpened = 77;
constexpr int kRunsUnseen = 78;

bool HasVideoDriver(const char* name) {
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    if (std::strcmp(SDL_GetVideoDriver(i), name) == 0) return true;
  }
  return false;
}

TEST(HostNoDisplay, StartWithoutADisplaySaysSoAndEndsWithOne) {
  if (!HasVideoDriver("offscreen")) GTEST_SKIP() << "SDL has no off-screen video driver";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(out[0]);
    dup2(out[1], STDERR_FILENO);
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    w32::host::RequireDesktopHost();
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool unseen = driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
                        std::strcmp(driver, "dummy") == 0;
    _exit(unseen ? kRunsUnseen : kOpened);
  }
  close(out[1]);
  std::string said;
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
  close(out[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kOpened) {
    GTEST_SKIP() << "a display driver that needs no DISPLAY opened (a console)";
  }
  ASSERT_NE(WEXITSTATUS(status), kRunsUnseen) << "the start went on with nothing to show";
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // SDL's probes may have spoken first (the Wayland library does without a runtime folder);
  // the program's own line comes last.
  const std::string line = "cannot open a display: DISPLAY is not set\n";
  ASSERT_GE(said.size(), line.size()) << said;
  EXPECT_EQ(said.substr(said.size() - line.size()), line) << said;
  EXPECT_TRUE(said.size() == line.size() || said[said.size() - line.size() - 1] == '\n') << said;
}

}  // namespace
