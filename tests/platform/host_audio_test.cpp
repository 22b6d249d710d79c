// The desktop host's sound device: when none opens, the program says so in one line and runs
// silent; the sound library's own reports stay quiet. Runs in a child process whose stderr is
// read back, with an ALSA setup whose only device is a card no machine has.

#include <gtest/gtest.h>
#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/output.h"
#include "platform/src/host/audio_device.h"

namespace {

namespace fs = std::filesystem;

bool SdlHasAlsa() {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    if (std::strcmp(SDL_GetAudioDriver(i), "alsa") == 0) return true;
  }
  return false;
}

TEST(HostAudio, NoDeviceIsOneLineAndSilence) {
  if (!SdlHasAlsa()) GTEST_SKIP() << "SDL was built without its ALSA driver";
  std::string pattern = (fs::temp_directory_path() / "audio-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const fs::path config = folder / "asound.conf";
  std::ofstream(config) << "pcm.!default { type hw card NoSuchCardHere }\n";

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    dup2(fds[1], 2);
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    plat::UseAudioDevice(true);
    const bool opened = plat::host::EnsureAudioOutput();
    std::fflush(stderr);
    // _exit: what the libraries keep until the end is not this test's business.
    _exit(opened ? 3 : 0);
  }
  close(fds[1]);
  std::string said;
  char buffer[512];
  ssize_t n = 0;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) said.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  fs::remove_all(folder);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "a sound device opened after all";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.rfind("audio: no sound device could be opened (", 0), 0u) << said;
  EXPECT_NE(said.find("); running silent\n"), std::string::npos) << said;
}

}  // namespace
