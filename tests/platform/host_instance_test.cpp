// The single-instance mutex and its socket, and termination signals as window messages.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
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

// A process forked while a box is up (the desktop shows boxes from one). Every wait below has
// a deadline: a box that outlives the program, or a program stuck waiting for its box, fails the
// case instead of hanging the run.
using Clock = std::chrono::steady_clock;
constexpr int kEndSeconds = 5;
constexpr auto kEndLimit = std::chrono::seconds(kEndSeconds);

// Waits for a child of this process to end; false when it still runs at the deadline.
bool EndsWithin(pid_t pid, int* status, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    const pid_t got = waitpid(pid, status, WNOHANG);
    if (got == pid) return true;
    if (got < 0 && errno != EINTR) return false;
    if (Clock::now() >= deadline) return false;
    usleep(2000);
  }
}

// A process is gone once it is no more, or a zombie left for whoever inherited it.
bool Gone(pid_t pid) {
  FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (stat == nullptr) return true;
  char state = 0;
  const int fields = std::fscanf(stat, "%*d (%*[^)]) %c", &state);
  std::fclose(stat);
  return fields == 1 && (state == 'Z' || state == 'X');
}

bool GoneWithin(pid_t pid, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  while (!Gone(pid)) {
    if (Clock::now() >= deadline) return false;
    usleep(2000);
  }
  return true;
}

// Reads exactly `size` bytes, or fails at the deadline or the pipe's end.
bool ReadWithin(int fd, void* into, std::size_t size, Clock::duration limit) {
  const auto deadline = Clock::now() + limit;
  auto* bytes = static_cast<char*>(into);
  std::size_t got = 0;
  while (got < size) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t n = read(fd, bytes + got, size - got);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool LockIsFree(const char* name) {
  HANDLE taken = CreateMutexA(nullptr, TRUE, name);
  const bool free = taken != nullptr && GetLastError() == ERROR_SUCCESS;
  if (taken != nullptr) CloseHandle(taken);
  return free;
}

enum class BoxKind { kOrdinary, kClearsParentDeathSignal };

// The program as the desktop host runs it: handlers in place, the one-copy lock held, a box
// forked under the box scope and waited for. The box tells `ready` its id once it runs its own
// code, its fork handlers done. The program's exit code says how its wait for the box ended: 0
// with a termination asked for, 5 without one; a program stuck in the wait dies by its alarm.
pid_t StartProgramWithBox(int ready, BoxKind kind) {
  const pid_t program = fork();
  if (program != 0) return program;
  alarm(30);
  host::InstallSignalHandlers();
  host::ForgetTerminationForTests();  // whatever this test process was sent before
  HANDLE guard = CreateMutexA(nullptr, TRUE, "BoxGuard");
  if (guard == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) _exit(3);
  {
    host::BoxProcessScope up;
    const pid_t box = fork();
    if (box == 0) {
      alarm(60);  // nothing of a failed case stays behind for long
      if (kind == BoxKind::kClearsParentDeathSignal) prctl(PR_SET_PDEATHSIG, 0);
      const pid_t self = getpid();
      if (write(ready, &self, sizeof self) != static_cast<ssize_t>(sizeof self)) _exit(4);
      for (;;) pause();
    }
    int status = 0;
    while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
    }
  }
  _exit(host::TerminationRequested() ? 0 : 5);
}

// A box holds none of the program's locks, ends when the program does however it ends (SIGKILL
// leaves the parent-death signal; SIGTERM the handler, which ends the box so that the program's
// wait for it returns and the program ends with code 0), and a box that escaped the parent-death
// signal still keeps no later start out while it lives.
TEST(HostSignals, ABoxProcessNeverOutlivesTheProgramNorHoldsItsLock) {
  const std::string folder = ::testing::TempDir() + "wexo-box-" + std::to_string(getpid());
  std::filesystem::create_directories(folder);
  w32::testing::InstanceFolder instances(folder);
  struct Case {
    const char* name;
    int signal;
    BoxKind box;
  };
  const Case cases[] = {
      {"SIGKILL", SIGKILL, BoxKind::kOrdinary},
      {"SIGTERM", SIGTERM, BoxKind::kOrdinary},
      {"SIGKILL, the box without the parent-death signal", SIGKILL, BoxKind::kClearsParentDeathSignal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t program = StartProgramWithBox(fds[1], c.box);
    ASSERT_GT(program, 0);
    close(fds[1]);
    pid_t box = 0;
    const bool ready = ReadWithin(fds[0], &box, sizeof box, std::chrono::seconds(20));
    close(fds[0]);
    int status = 0;
    if (!ready) {
      kill(program, SIGKILL);
      EndsWithin(program, &status, kEndLimit);
      FAIL() << "the box never said it was ready";
    }
    EXPECT_FALSE(LockIsFree("BoxGuard")) << "the program holds the lock";

    kill(program, c.signal);
    const bool ended = EndsWithin(program, &status, kEndLimit);
    EXPECT_TRUE(ended) << "the program still runs " << kEndSeconds << " s after the signal";
    if (c.signal == SIGTERM && ended) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    if (!ended) {
      kill(program, SIGKILL);
      EndsWithin(program, &status, kEndLimit);
    }
    // Only a box that still runs is killed: the id of one that ended may name another process
    // by now.
    ASSERT_GT(box, 0);
    if (c.box == BoxKind::kClearsParentDeathSignal) {
      const bool gone = Gone(box);
      EXPECT_FALSE(gone) << "the box that escaped the parent-death signal should still run";
      EXPECT_TRUE(LockIsFree("BoxGuard")) << "the live box keeps a later start out";
      if (!gone) kill(box, SIGKILL);
    } else {
      const bool gone = GoneWithin(box, kEndLimit);
      EXPECT_TRUE(gone) << "the box outlived the program";
      if (!gone) kill(box, SIGKILL);
      EXPECT_TRUE(LockIsFree("BoxGuard")) << "a later start is locked out";
    }
  }
  std::filesystem::remove_all(folder);
}

// A termination that comes after the box scope began and before the box's process exists (the
// handler finds no box to end): the new box sees the request in its fork handler and ends at
// once, so the program's wait returns.
TEST(HostSignals, ABoxForkedAfterTheTerminationEndsAtOnce) {
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    alarm(30);
    host::InstallSignalHandlers();
    host::ForgetTerminationForTests();
    host::BoxProcessScope up;
    raise(SIGTERM);
    const pid_t box = fork();
    if (box == 0) {
      alarm(60);
      for (;;) pause();
    }
    int status = 0;
    while (waitpid(box, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) && WEXITSTATUS(status) == 1 ? 0 : 6);
  }
  int status = 0;
  const bool ended = EndsWithin(program, &status, kEndLimit);
  if (!ended) {
    kill(program, SIGKILL);
    EndsWithin(program, &status, kEndLimit);
  }
  ASSERT_TRUE(ended) << "the program still waits for a box that should have ended itself";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
