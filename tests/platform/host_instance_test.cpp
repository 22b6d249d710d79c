// The single-instance mutex and its socket, and termination signals as window messages.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/src/host/Signals.h"
#include "platform/src/host/SingleInstance.h"
#include "platform/testing/faults.h"
#include "platform/w32/kernel.h"
#include "platform/w32/sync.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace w32;
namespace fs = std::filesystem;

class HostInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "instance-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    override_ = std::make_unique<w32::testing::InstanceFolder>(folder_.string());
  }
  void TearDown() override {
    override_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
  std::unique_ptr<w32::testing::InstanceFolder> override_;
};

TEST_F(HostInstance, ASecondHolderLearnsThatTheMutexExists) {
  HANDLE first = CreateMutexA(nullptr, TRUE, "ProductMutex");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  HANDLE second = CreateMutexA(nullptr, TRUE, "ProductMutex");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_TRUE(fs::exists(folder_ / "ProductMutex.lock"));
  EXPECT_TRUE(fs::exists(folder_ / "ProductMutex.sock"));
  EXPECT_TRUE(ReleaseMutex(first));
  CloseHandle(second);
  CloseHandle(first);
  EXPECT_FALSE(fs::exists(folder_ / "ProductMutex.sock"));
  HANDLE again = CreateMutexA(nullptr, TRUE, "ProductMutex");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  CloseHandle(again);
  HANDLE unnamed = CreateMutexA(nullptr, FALSE, nullptr);
  EXPECT_NE(unnamed, nullptr);
  CloseHandle(unnamed);
}

TEST_F(HostInstance, NamesCannotLeaveTheFolder) {
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {{"a/b", "a_b.lock"},     {"..", "__.lock"},   {".", "_.lock"},
                        {"x\\y", "x_y.lock"},    {"t\tab", "t_ab.lock"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HANDLE m = CreateMutexA(nullptr, TRUE, c.name);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(fs::exists(folder_ / c.file));
    CloseHandle(m);
  }
  for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
    EXPECT_EQ(entry.path().parent_path(), folder_);
  }
  // Too long for a socket path: hashed, the same for the same name.
  const std::string longName(300, 'n');
  const std::string file = host::InstanceFileName(folder_.string(), longName, ".sock");
  EXPECT_LT(folder_.string().size() + 1 + file.size(), 108u);
  EXPECT_EQ(file, host::InstanceFileName(folder_.string(), longName, ".sock"));
  EXPECT_NE(file, host::InstanceFileName(folder_.string(), longName + "x", ".sock"));
  HANDLE m = CreateMutexA(nullptr, TRUE, longName.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(fs::exists(folder_ / file));
  CloseHandle(m);
}

TEST(HostInstanceDatagram, MalformedDatagramsAreDropped) {
  std::string name;
  WPARAM w = 0;
  LPARAM l = 0;
  unsigned char good[24] = {'W', 'X', 'N', '1', 5, 0, 0, 0, 0, 0, 0, 0,
                            0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'N', 'a', 'm', 'e'};
  ASSERT_TRUE(host::ParseInstanceDatagram(good, sizeof good, &name, &w, &l));
  EXPECT_EQ(name, "Name");
  EXPECT_EQ(w, 5u);
  EXPECT_EQ(l, -2);
  EXPECT_FALSE(host::ParseInstanceDatagram(good, 20, &name, &w, &l));  // no name
  EXPECT_FALSE(host::ParseInstanceDatagram(good, 3, &name, &w, &l));
  unsigned char wrongMagic[24];
  std::memcpy(wrongMagic, good, 24);
  wrongMagic[0] = 'X';
  EXPECT_FALSE(host::ParseInstanceDatagram(wrongMagic, 24, &name, &w, &l));
  unsigned char control[24];
  std::memcpy(control, good, 24);
  control[21] = '\n';
  EXPECT_FALSE(host::ParseInstanceDatagram(control, 24, &name, &w, &l));
  std::vector<unsigned char> tooLong(20 + 256, 'a');
  std::memcpy(tooLong.data(), good, 20);
  EXPECT_FALSE(host::ParseInstanceDatagram(tooLong.data(), tooLong.size(), &name, &w, &l));
}

// Pumps until a message of the kind arrives or the attempts run out.
bool PumpFor(wexo_test::HostWindows& windows, UINT message, int attempts = 200) {
  for (int i = 0; i < attempts; ++i) {
    windows.Pump();
    if (!windows.Received(message).empty()) return true;
    usleep(5000);
  }
  return false;
}

TEST_F(HostInstance, AForkedSecondInstanceReachesTheOwnerUnderItsOwnNumber) {
  wexo_test::HostWindows windows;
  RegisterWindowMessageA("Unrelated");  // shifts this process's numbering
  const UINT notify = RegisterWindowMessageA("NotifyProduct");
  HWND main = windows.Create();
  HWND invisible = windows.Create("PlainWindow", 0, 0, 0, 0, 0, false);
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "ProductMutex");
  ASSERT_EQ(GetLastError(), ERROR_SUCCESS);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The second start: finds the mutex taken and broadcasts its own message number.
    HANDLE mine = CreateMutexA(nullptr, TRUE, "ProductMutex");
    const bool existed = mine && GetLastError() == ERROR_ALREADY_EXISTS;
    const UINT number = RegisterWindowMessageA("NotifyProduct");
    PostMessageA(HWND_BROADCAST, number, 0, 0);
    _exit(existed ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(PumpFor(windows, notify));
  const auto got = windows.Received(notify);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].window, main);
  EXPECT_EQ(got[1].window, invisible);
  EXPECT_EQ(got[0].wParam, 0u);
  CloseHandle(mutex);
}

TEST_F(HostInstance, ADeadOwnerLeavesNoStaleLock) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CreateMutexA(nullptr, TRUE, "ProductMutex");
    _exit(GetLastError() == ERROR_SUCCESS ? 0 : 3);  // dies holding it
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(folder_ / "ProductMutex.sock"));  // left behind by the dead owner
  HANDLE mutex = CreateMutexA(nullptr, TRUE, "ProductMutex");
  ASSERT_NE(mutex, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  // The new owner listens on a fresh socket.
  wexo_test::HostWindows windows;
  const UINT notify = RegisterWindowMessageA("NotifyProduct");
  windows.Create();
  HANDLE second = CreateMutexA(nullptr, TRUE, "ProductMutex");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  PostMessageA(HWND_BROADCAST, notify, 0, 0);
  windows.ClearLog();
  EXPECT_TRUE(PumpFor(windows, notify));
  CloseHandle(second);
  CloseHandle(mutex);
}

TEST(HostSignals, TerminationSignalsBecomeWindowMessages) {
  struct Case {
    int signal;
    UINT message;
    WPARAM wParam;
  };
  for (const Case c : {Case{SIGTERM, WM_ENDSESSION, 1}, Case{SIGHUP, WM_ENDSESSION, 1},
                       Case{SIGINT, WM_CLOSE, 0}}) {
    SCOPED_TRACE(c.signal);
    wexo_test::HostWindows windows;
    windows.Create("PlainWindow", 0, 0, 0, 0, 0, false);
    HWND main = windows.Create();
    windows.SetOverride([](const wexo_test::Delivered& d) -> std::optional<LRESULT> {
      if (d.message == WM_CLOSE) return 0;  // the application closes through its own queue
      return std::nullopt;
    });
    windows.Pump();
    windows.ClearLog();
    raise(c.signal);
    windows.Pump();
    const auto got = windows.Received(c.message);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].window, main);
    EXPECT_EQ(got[0].wParam, c.wParam);
  }
}

TEST(HostSignalsDeathTest, ASecondInterruptBeforeTheFirstIsHandledEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        wexo_test::HostWindows windows;
        windows.Create();
        windows.Pump();  // handlers in place
        raise(SIGINT);
        raise(SIGINT);
        _exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "");
}

TEST(HostSignals, AnInterruptHandledByThePumpDoesNotKill) {
  wexo_test::HostWindows windows;
  windows.Create();
  windows.SetOverride([](const wexo_test::Delivered& d) -> std::optional<LRESULT> {
    if (d.message == WM_CLOSE) return 0;
    return std::nullopt;
  });
  for (int i = 0; i < 3; ++i) {
    windows.Pump();
    raise(SIGINT);
  }
  windows.Pump();
  EXPECT_EQ(windows.Received(WM_CLOSE).size(), 3u);
}

TEST(HostSignals, ATerminationBeforeAnyWindowIsKeptForTheFirstWindow) {
  wexo_test::HostWindows windows;
  windows.Pump();
  raise(SIGTERM);
  windows.Pump();
  HWND main = windows.Create();
  windows.Pump();
  const auto got = windows.Received(WM_ENDSESSION);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].window, main);
  EXPECT_EQ(got[0].wParam, 1u);
  windows.ClearLog();
  windows.Pump();
  EXPECT_TRUE(windows.Received(WM_ENDSESSION).empty());
}

TEST(HostSignals, NoBoxIsShownOnceTheProgramIsAskedToEnd) {
  wexo_test::HostWindows windows;
  windows.Create();
  windows.Pump();
  raise(SIGTERM);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OKCANCEL), IDOK);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "caption: text\n");
  EXPECT_TRUE(windows.Session().Boxes().empty());
}

// A process forked while a box is up (the desktop shows boxes from one) holds none of the
// program's locks, ends when the program does however it ends, and is ended by a termination
// signal the program receives while the box is up.
TEST(HostSignals, ABoxProcessNeverOutlivesTheProgramNorHoldsItsLock) {
  const std::string folder = ::testing::TempDir() + "wexo-box-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  w32::testing::InstanceFolder instances(folder);
  for (const int signal : {SIGKILL, SIGTERM}) {
    SCOPED_TRACE(signal);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t program = fork();
    if (program == 0) {
      close(fds[0]);
      host::InstallSignalHandlers();
      HANDLE guard = CreateMutexA(nullptr, TRUE, "BoxGuard");
      if (guard == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) _exit(3);
      pid_t box = 0;
      {
        host::BoxProcessScope up;
        box = fork();
        if (box == 0) {
          for (;;) pause();
        }
        if (write(fds[1], &box, sizeof box) != static_cast<ssize_t>(sizeof box)) _exit(4);
        // The box ends when the termination comes; the program then goes on and ends.
        int status = 0;
        while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
        }
      }
      _exit(host::TerminationRequested() ? 0 : 5);
    }
    close(fds[1]);
    pid_t box = 0;
    ASSERT_EQ(read(fds[0], &box, sizeof box), static_cast<ssize_t>(sizeof box));
    close(fds[0]);
    {
      HANDLE taken = CreateMutexA(nullptr, TRUE, "BoxGuard");
      EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
      CloseHandle(taken);
    }
    kill(program, signal);
    int status = 0;
    waitpid(program, &status, 0);
    if (signal == SIGTERM) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    // Gone (or a zombie about to be reaped by whoever inherited it) within a generous wait.
    bool gone = false;
    for (int i = 0; i < 500 && !gone; ++i) {
      char state = 0;
      FILE* stat = std::fopen(("/proc/" + std::to_string(box) + "/stat").c_str(), "r");
      if (stat == nullptr) {
        gone = true;
        break;
      }
      const int fields = std::fscanf(stat, "%*d (%*[^)]) %c", &state);
      std::fclose(stat);
      gone = fields == 1 && (state == 'Z' || state == 'X');
      if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone);
    HANDLE again = CreateMutexA(nullptr, TRUE, "BoxGuard");
    EXPECT_NE(again, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a later start is locked out";
    CloseHandle(again);
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
