// The window layer across threads: message boxes and sent messages from other threads run on
// the main thread (through its pump or its Sleep), posts from many threads all arrive, and the
// registry takes stores from several threads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/testing/faults.h"
#include "platform/w32/kernel.h"
#include "platform/w32/registry.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace w32;

// Runs API calls on worker threads while the main thread sleeps, pumps or waits to join, then
// checks what arrived. A message box or sent message blocks its worker until the main thread
// handles it, so those tests keep the main thread calling Sleep or Pump until an atomic flag is
// set. The posting and registry tests join their workers first and check the outcome afterwards.
TEST(HostThreads, AMessageBoxFromAnotherThreadIsShownWhileTheMainThreadSleeps) {
  wexo_test::HostWindows windows;
  windows.Session().ScriptAnswers({IDNO});
  std::atomic<int> answer{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    // Blocks the worker until the box is answered on the main thread. The answer is stored before
    // the flag, so whoever sees done also sees the answer.
    answer = MessageBoxA(nullptr, "from the loader", "Question", MB_YESNO);
    done = true;
  });
  // The main thread only sleeps, as a join that polls does; it never pumps.
  for (int i = 0; i < 5000 && !done; ++i) Sleep(1);
  worker.join();
  // Unscripted, a yes/no box answers IDYES, so IDNO shows that the script was used.
  EXPECT_EQ(answer.load(), IDNO);
  const auto boxes = windows.Session().Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].textUtf8, "from the loader");
}

TEST(HostThreads, SentMessagesRunOnTheMainThreadThroughThePump) {
  wexo_test::HostWindows windows;
  HWND window = windows.Create();
  const auto mainThread = std::this_thread::get_id();
  std::atomic<bool> onMain{false};
  // Answers only the test's own message; nullopt leaves others to the usual handling. The value 77
  // must travel back to the sending thread.
  windows.SetOverride([&](const wexo_test::Delivered& d) -> std::optional<LRESULT> {
    if (d.message != WM_USER + 5) return std::nullopt;
    onMain = std::this_thread::get_id() == mainThread;
    return 77;
  });
  std::atomic<LRESULT> result{0};
  std::atomic<bool> done{false};
  std::thread worker([&] {
    result = SendMessageA(window, WM_USER + 5, 1, 2);
    done = true;
  });
  for (int i = 0; i < 5000 && !done; ++i) {
    // The worker stays inside SendMessageA until this call runs the window procedure for it.
    windows.Pump();
    usleep(200);
  }
  worker.join();
  EXPECT_EQ(result.load(), 77);
  EXPECT_TRUE(onMain.load());
}

TEST(HostThreads, PostsFromManyThreadsAllArriveInOrderPerThread) {
  wexo_test::HostWindows windows;
  HWND window = windows.Create();
  windows.Pump();
  constexpr int kThreads = 4;
  constexpr int kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Captured by value because t changes while the threads run. wParam carries the thread and
    // lParam its running number.
    threads.emplace_back([=] {
      for (int i = 0; i < kEach; ++i) PostMessageA(window, WM_APP, t, i);
    });
  }
  // Every post is made before the drain starts, so a starved machine only makes it slower; the
  // deadline is for a lost message, not for speed.
  for (auto& thread : threads) thread.join();
  // next[t] is the number expected next from thread t. Threads may interleave freely, but a gap or
  // swap within one thread shows at once.
  std::vector<int> next(kThreads, 0);
  int received = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (received < kThreads * kEach && std::chrono::steady_clock::now() < deadline) {
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE)) {
      const auto t = static_cast<std::size_t>(msg.wParam);
      // Must come before the indexing below, and ends the test if a foreign wParam turns up.
      ASSERT_LT(t, next.size());
      EXPECT_EQ(msg.lParam, next[t]);
      ++next[t];
      ++received;
    }
    if (received < kThreads * kEach) std::this_thread::yield();
  }
  EXPECT_EQ(received, kThreads * kEach);
}

TEST(HostThreads, RegistryStoresFromSeveralThreadsAllLand) {
  namespace fs = std::filesystem;
  // mkdtemp replaces the X characters in place, so it needs a writable string, which afterwards
  // names the real folder.
  std::string pattern = (fs::temp_directory_path() / "registry-threads-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  {
    // The workers are joined inside this scope, so no store can happen after the folder object is
    // gone.
    w32::testing::RegistryFolder folder(pattern);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([t] {
        HKEY key = nullptr;
        const std::string path = "SOFTWARE\\Wexo\\Test3D";
        // A failed assertion in here leaves only this worker's function, not the whole test.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        for (int i = 0; i < 20; ++i) {
          // Thread and index together make 80 distinct names, such as V2_7, so no store overwrites
          // another.
          const std::string name = "V" + std::to_string(t) + "_" + std::to_string(i);
          const BYTE value[4] = {static_cast<BYTE>(i), 0, 0, 0};
          EXPECT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_DWORD, value, 4), ERROR_SUCCESS);
        }
        RegCloseKey(key);
      });
    }
    for (auto& thread : threads) thread.join();
  }
  // Opened anew on the same directory, so the values must have outlived the first folder object.
  w32::testing::RegistryFolder reread(pattern);
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Wexo\\Test3D", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < 20; ++i) {
      const std::string name = "V" + std::to_string(t) + "_" + std::to_string(i);
      DWORD size = 0;
      // Asks for the size alone, which proves that the value exists but does not compare its
      // contents.
      EXPECT_EQ(RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, &size),
                ERROR_SUCCESS)
          << name;
    }
  }
  RegCloseKey(key);
  // The error-code form keeps a failed clean-up from throwing.
  std::error_code ignored;
  fs::remove_all(pattern, ignored);
}

}  // namespace
