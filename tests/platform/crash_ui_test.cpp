// Crash boxes without a desktop: the report goes to stderr once, converted for the terminal, and
// every question is answered as closing would.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>

#include "platform/services/crash_ui.h"
#include "platform/src/host/Signals.h"
#include "platform/testing/faults.h"
#include "platform/testing/faults_crash.h"

TEST(CrashUi, WithoutADesktopTheReportGoesToStderrOnce) {
  ::testing::internal::CaptureStderr();
  // Windows-1252 e-acute and "\r\n" line ends, as the report is written.
  const std::string report = "Exception: caf\xE9\r\nModule: x\r\n";
  EXPECT_FALSE(plat::crash_ui::ShowCrashBox("An unexpected error has occurred!", report, true));
  EXPECT_FALSE(plat::crash_ui::ShowCrashBox("again", report, true));
  std::string userText = "left over";
  EXPECT_FALSE(plat::crash_ui::ShowDetailsBox("Please help", userText));
  EXPECT_EQ(userText, "");
  EXPECT_FALSE(plat::crash_ui::ShowRetryBox());
  plat::crash_ui::ShowProgress("Please Wait .");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "Fatal Error!\nAn unexpected error has occurred!\n\nException: caf\xC3\xA9\nModule: x\n\n"
            "Please Wait .\n");
}

TEST(CrashUi, ScriptedAnswersAndLog) {
  w32::testing::ScriptCrashUI ui({"Send Report", "Continue", "Retry", "nonsense"}, "typed");
  EXPECT_TRUE(plat::crash_ui::ShowCrashBox("m", "r", true));
  std::string userText;
  EXPECT_TRUE(plat::crash_ui::ShowDetailsBox("q", userText));
  EXPECT_EQ(userText, "typed");
  EXPECT_TRUE(plat::crash_ui::ShowRetryBox());
  // An answer no button has presses the last button; so does a script that ran out.
  EXPECT_FALSE(plat::crash_ui::ShowRetryBox());
  EXPECT_FALSE(plat::crash_ui::ShowCrashBox("m", "r", true));
  // Without the offer, "Send Report" is not there to press.
  w32::testing::ScriptCrashUI inner({"Send Report"});
  EXPECT_FALSE(plat::crash_ui::ShowCrashBox("m", "r", false));
  ASSERT_EQ(inner.boxes.size(), 1u);
  EXPECT_EQ(inner.boxes[0].buttons, std::vector<std::string>{"Close Now"});
  EXPECT_EQ(inner.boxes[0].text, "m\r\n\r\nr");
  ASSERT_EQ(ui.boxes.size(), 5u);
  EXPECT_EQ(ui.boxes[0].buttons, (std::vector<std::string>{"Send Report", "Close Now"}));
  EXPECT_EQ(ui.boxes[1].title, "Error Details");
  EXPECT_EQ(ui.boxes[2].buttons, (std::vector<std::string>{"Retry", "Cancel"}));
}

namespace {

using Clock = std::chrono::steady_clock;

// True once `pid` has a child process of its own, false at the deadline.
bool HasChildWithin(pid_t pid, Clock::duration limit) {
  const std::string children =
      "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    std::ifstream file(children);
    std::string first;
    if (file >> first) return true;
    usleep(2000);
  }
  return false;
}

bool EndsWithin(pid_t pid, int& status, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return false;
    usleep(2000);
  }
  return false;
}

}  // namespace

// A program whose crash box is up ends when it is asked to, as it does with any other box up:
// the box's process is ended and the crash handling goes on to its end.
TEST(CrashUi, TheCrashBoxEndsOnTerminationSignals) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
      setpgid(0, 0);  // the test ends what a failed case leaves behind in one go
      alarm(30);
      w32::host::InstallSignalHandlers();
      w32::host::ForgetTerminationForTests();
      w32::testing::ScriptCrashUI ui({});
      ui.boxProcesses = true;
      const bool send = plat::crash_ui::ShowCrashBox("m", "r", true);
      _exit(!send && w32::host::TerminationRequested() ? 0 : 5);
    }
    ASSERT_TRUE(HasChildWithin(program, std::chrono::seconds(20))) << "no box came up";
    kill(program, signal);
    int status = 0;
    const bool ended = EndsWithin(program, status, std::chrono::seconds(10));
    if (!ended) {
      kill(-program, SIGKILL);
      waitpid(program, &status, 0);
    }
    ASSERT_TRUE(ended) << "the program still waits on its crash box";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
}
