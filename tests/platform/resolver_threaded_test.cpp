// Two threads resolving, creating and deleting in the same folders: the shared listing cache
// must stay consistent (ThreadSanitizer checks the locking; the test checks the answers).

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/w32/crt.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "tests/platform/files_fixture.h"

namespace {

using files_test::TempFolder;

class ResolverThreads : public TempFolder {};

// Opens `path` and compares its bytes.
bool Holds(const std::string& path, const std::string& expected) {
  std::FILE* file = plat::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[64];
  const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
  std::fclose(file);
  return std::string(buffer, n) == expected;
}

TEST_F(ResolverThreads, ConcurrentLookupsCreatesAndDeletes) {
  for (int i = 0; i < 20; ++i) Put("Shared/Fixed" + std::to_string(i) + ".TXT", "fixed");
  std::atomic<int> failures{0};
  constexpr int kRounds = 300;
  // Each thread makes and removes its own files in the shared folder while reading the fixed
  // ones under other spellings, so every round reloads listings the other thread is using.
  auto worker = [&](int id) {
    const std::string own = "SHARED\\Own" + std::to_string(id) + "_";
    for (int round = 0; round < kRounds; ++round) {
      const std::string name = own + std::to_string(round % 7) + ".tmp";
      std::FILE* file = plat::fopen(name.c_str(), "wb");
      if (file == nullptr) {
        ++failures;
        continue;
      }
      std::fputs("own", file);
      std::fclose(file);
      if (!Holds("shared/fixed" + std::to_string(round % 20) + ".txt", "fixed")) ++failures;
      if (!Holds("Shared/own" + std::to_string(id) + "_" + std::to_string(round % 7) + ".TMP", "own"))
        ++failures;
      w32::WIN32_FIND_DATAA data;
      const w32::HANDLE search = w32::FindFirstFileA("shared\\fixed1*.txt", &data);
      if (search == w32::INVALID_HANDLE_VALUE) {
        ++failures;
      } else {
        int found = 1;
        while (w32::FindNextFileA(search, &data)) ++found;
        if (found != 11) ++failures;  // Fixed1 and Fixed10-Fixed19
        w32::FindClose(search);
      }
      if (!w32::DeleteFileA(name.c_str())) ++failures;
    }
  };
  std::thread other(worker, 1);
  worker(0);
  other.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
