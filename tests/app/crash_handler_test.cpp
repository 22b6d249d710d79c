// Forked children that fault with the crash handler installed: "crash.txt" holds the report of
// the fault, and the child ends by the fault's own signal.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <functional>
#include <string>
#include <thread>

#include "app/CrashReporter.h"
#include "platform/services/crash_capture.h"
#include "platform/testing/faults_crash.h"
#include "platform/w32/crt.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/kernel.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"

// External linkage keeps the names in the program's symbols for the stack lines.
volatile int gHandlerTestZero = 0;
volatile bool gHandlerTestForever = true;

__attribute__((noinline)) void HandlerTestStore() { w32::crash::FaultNow(); }

__attribute__((noinline, no_sanitize("undefined"))) int HandlerTestDivide() {
  return 7 / gHandlerTestZero;
}

__attribute__((noinline)) void HandlerTestTrap() { __builtin_trap(); }

__attribute__((noinline)) void HandlerTestAbort() { std::abort(); }

void (*volatile gHandlerTestNowhere)() = nullptr;
__attribute__((noinline)) void HandlerTestJumpToNull() { gHandlerTestNowhere(); }

__attribute__((noinline)) int HandlerTestRecurse(int depth) {
  volatile char pad[512];
  pad[depth % 512] = static_cast<char>(depth);
  if (gHandlerTestForever) return HandlerTestRecurse(depth + 1) + pad[depth % 512];
  return pad[0];
}

namespace {

// Internal linkage: named from the program's own symbol table, the exported ones leave it out.
// noipa keeps an optimised build from folding it into HandlerTestStore, whose body is the same.
__attribute__((noipa)) void StoreInUnnamedNamespace() { w32::crash::FaultNow(); }

std::string ReadCrashFile() { return Wexo::testing::ReadFileText("crash.txt"); }

bool EndsWhole(const std::string& report) {
  const std::string end(Wexo::kCrashReportEnd);
  return report.size() >= end.size() && report.compare(report.size() - end.size(), end.size(), end) == 0;
}

// The test's own deadline for a child: one the watchdog missed ends with code 99.
void ChildDeadline(int seconds) {
  std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    _exit(99);
  }).detach();
}

// An application whose window cannot be hidden: as if the fault held a lock that hiding needs.
class StuckApp : public wexo_test::TestApp {
 public:
  void HideAndSilence() override {
    for (;;) pause();
  }
};

class CrashHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    // The child must share the folder the parent reads "crash.txt" from.
    GTEST_FLAG_SET(death_test_style, "fast");
    char here[4096];
    ASSERT_NE(plat::getcwd(here, sizeof here), nullptr);
    previous_ = here;
    ASSERT_EQ(plat::chdir(scratch_.path().c_str()), 0);
  }
  void TearDown() override {
    plat::remove("crash.txt");
    plat::chdir(previous_.c_str());
  }

  wexo_test::ScratchFolder scratch_;
  std::string previous_;
};

}  // namespace

TEST_F(CrashHandler, ReportsOfFaultsInChildren) {
  struct Case {
    const char* what;
    void (*fault)();
    int signal;
    const char* firstLine;  // up to the address
    const char* function;   // named on a stack line
  } cases[] = {
      {"store", [] { HandlerTestStore(); }, SIGSEGV,
       "Exception: Segmentation fault (SIGSEGV)", "HandlerTestStore()"},
      {"divide", [] { std::printf("%d", HandlerTestDivide()); }, SIGFPE,
       "Exception: Integer divide by zero (SIGFPE)", "HandlerTestDivide()"},
      {"trap", [] { HandlerTestTrap(); }, SIGILL,
       "Exception: Illegal instruction (SIGILL)", "HandlerTestTrap()"},
      {"abort", [] { HandlerTestAbort(); }, SIGABRT, "Exception: Aborted (SIGABRT)",
       "HandlerTestAbort()"},
      {"recursion", [] { std::printf("%d", HandlerTestRecurse(0)); }, SIGSEGV,
       "Exception: Stack overflow (SIGSEGV)", "HandlerTestRecurse(int)"},
      {"internal function", [] { StoreInUnnamedNamespace(); }, SIGSEGV,
       "Exception: Segmentation fault (SIGSEGV)",
       "(anonymous namespace)::StoreInUnnamedNamespace()"},
      // No module holds address 0 and the walk cannot start there: one pc line is written.
      {"jump to null", [] { HandlerTestJumpToNull(); }, SIGSEGV,
       "Exception: Segmentation fault (SIGSEGV) at address 00000000 ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::remove("crash.txt");
    EXPECT_EXIT(
        {
          Wexo::InstallCrashHandler();
          c.fault();
        },
        ::testing::KilledBySignal(c.signal), "Fatal Error!");
    const std::string report = ReadCrashFile();
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.compare(0, std::strlen(c.firstLine), c.firstLine), 0) << report;
    // abort faults inside the C library, the jump nowhere; the others in this program.
    if (c.signal != SIGABRT && c.function != nullptr) {
      EXPECT_NE(report.find("\r\nModule: test_app_crash_handler\r\n"), std::string::npos)
          << report;
    }
    if (c.function != nullptr) {
      EXPECT_NE(report.find(std::string(" ") + c.function + "+"), std::string::npos) << report;
    } else {
      EXPECT_NE(report.find("\r\nModule: \r\nLogical Address: 0000:00000000\r\n\r\n"
                            "00000000 0000:00000000 \r\n\r\n"),
                std::string::npos)
          << report;
    }
    std::smatch address;
    ASSERT_TRUE(std::regex_search(report, address, std::regex("at address ([0-9A-F]{8,16}) ")));
    const std::string rip = std::string(16 - address[1].length(), '0') + address[1].str();
    EXPECT_NE(report.find("RIP:" + rip + " "), std::string::npos) << report;
    EXPECT_TRUE(EndsWhole(report)) << report;
  }
}

TEST_F(CrashHandler, FaultOnAStartedThreadGoesToStderr) {
  EXPECT_EXIT(
      {
        Wexo::InstallCrashHandler();
        w32::_beginthread([](void*) { HandlerTestStore(); }, 0, nullptr);
        for (;;) w32::Sleep(1000);
      },
      ::testing::KilledBySignal(SIGSEGV),
      "Fatal Error!\nAn unexpected error has occurred!\n\nException: Segmentation fault \\(SIGSEGV\\)");
  const std::string report = ReadCrashFile();
  std::smatch thread;
  ASSERT_TRUE(std::regex_search(report, thread, std::regex("in thread ([0-9A-F]+)\r\n")));
  EXPECT_NE(std::stoul(thread[1].str(), nullptr, 16), w32::GetCurrentProcessId());
  EXPECT_NE(report.find(" HandlerTestStore()+"), std::string::npos) << report;
}

// The report is on the disk, whole, before anything that could wait on a lock the fault holds;
// whatever waits there ends the process instead of keeping it for ever.
TEST_F(CrashHandler, TheReportIsSavedBeforeAnythingThatMayWaitAndAStuckCrashEnds) {
  EXPECT_EXIT(
      {
        ChildDeadline(60);
        wexo_test::AppSandbox sandbox;
        StuckApp app;
        app.productName = "Stuck";
        Wexo::SetCrashWatchdogSeconds(2);
        Wexo::InstallCrashHandler();
        HandlerTestStore();
      },
      ::testing::KilledBySignal(SIGALRM), "Crash report saved to .*crash.txt\n");
  const std::string report = ReadCrashFile();
  EXPECT_EQ(report.rfind("Exception: Segmentation fault (SIGSEGV)", 0), 0u) << report;
  // Names as the symbol tables hold them: nothing was demangled, which allocates.
  EXPECT_NE(report.find(" _Z16HandlerTestStorev+"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\n\r\nProduct: Stuck\r\n"), std::string::npos) << report;
  EXPECT_TRUE(EndsWhole(report)) << report;
}

// A fault while another thread is inside dlopen, which holds the loader's lock (here on a named
// pipe it reads from): the names wait on that lock until the watchdog ends the program, but the
// fault's line, its address and the registers are saved and said on stderr before.
TEST_F(CrashHandler, AFaultWhileTheLoaderIsHeldIsSavedBeforeTheNames) {
  EXPECT_EXIT(
      {
        ChildDeadline(60);
        Wexo::SetCrashWatchdogSeconds(2);
        Wexo::InstallCrashHandler();
        if (mkfifo("library.so", 0600) != 0) _exit(98);
        std::thread([] { dlopen("./library.so", RTLD_NOW); }).detach();
        // A writer's open succeeds once the loader has the pipe open to read, its lock held;
        // the writer stays, so the loader's read waits.
        while (open("library.so", O_WRONLY | O_NONBLOCK | O_CLOEXEC) < 0) usleep(1000);
        HandlerTestStore();
      },
      ::testing::KilledBySignal(SIGALRM), "Crash report saved to .*crash.txt\n");
  const std::string report = ReadCrashFile();
  std::smatch fault;
  ASSERT_TRUE(std::regex_search(report, fault,
                                std::regex("^Exception: Segmentation fault \\(SIGSEGV\\) at address "
                                           "([0-9A-F]{8,16}) in thread [0-9A-F]+\r\n")))
      << report;
  const std::string address = fault[1].str();
  // The faulting instruction's address opens the stack, on a line of its own.
  EXPECT_NE(report.find("\r\n\r\n" + address + "\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("RIP:" + std::string(16 - address.size(), '0') + address + " "),
            std::string::npos)
      << report;
  EXPECT_TRUE(EndsWhole(report)) << report;
}

// The watchdog ends a handling whose crash box never comes up (it waits on a lock the fault
// holds, before or after its process is made), and with it the box's process; it leaves a box
// that is on the screen for as long as it is there, whether the box makes a process of its own
// or stays in the process that shows it.
TEST_F(CrashHandler, TheWatchdogEndsOnlyOnceTheCrashBoxIsUp) {
  enum class Box { kStuckBeforeItsProcess, kItsProcessNeverShowsIt, kUpInItsOwnProcess, kUpInTheProcess };
  struct Case {
    const char* what;
    Box box;
    std::function<bool(int)> end;
  };
  const Case cases[] = {
      {"the box never comes up", Box::kStuckBeforeItsProcess, ::testing::KilledBySignal(SIGALRM)},
      {"the box's process never shows it", Box::kItsProcessNeverShowsIt,
       ::testing::KilledBySignal(SIGALRM)},
      // Still there well after the watchdog's time: the child ends itself.
      {"the box is up in a process of its own", Box::kUpInItsOwnProcess, ::testing::ExitedWithCode(42)},
      {"the box is up and makes no process", Box::kUpInTheProcess, ::testing::ExitedWithCode(42)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every process of the crashed program holds the pipe's writing end: its end comes once
    // none is left, the box's processes as well.
    int alive[2];
    ASSERT_EQ(pipe(alive), 0);
    EXPECT_EXIT(
        {
          ChildDeadline(60);
          std::thread([] {
            std::this_thread::sleep_for(std::chrono::seconds(8));
            _exit(42);
          }).detach();
          w32::testing::ScriptCrashUI ui({});
          ui.stuckBeforeUp = c.box == Box::kStuckBeforeItsProcess;
          ui.boxNeverShows = c.box == Box::kItsProcessNeverShowsIt;
          ui.boxProcesses = c.box == Box::kUpInItsOwnProcess;
          ui.boxStaysInProcess = c.box == Box::kUpInTheProcess;
          Wexo::SetCrashWatchdogSeconds(3);
          Wexo::InstallCrashHandler();
          HandlerTestStore();
        },
        c.end, "");
    close(alive[1]);
    pollfd end{alive[0], POLLIN, 0};
    char byte = 0;
    EXPECT_TRUE(poll(&end, 1, 10000) == 1 && read(alive[0], &byte, 1) == 0)
        << "a process of the crashed program outlived it";
    close(alive[0]);
  }
}
