// The game screens' hot paths beside a reference doing the same work.
//
// Saving 50 profiles (88,028 bytes: the header and 50 records built field by field into one
// buffer) beside writing the same bytes through the same whole-or-nothing writer, in a folder
// under the system's temporary folder (TMPDIR). On a disk the sync dominates both; on a memory
// file system (TMPDIR=/dev/shm) the gap is what building the buffer costs.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "base/AtomicFile.h"
#include "base/FileUtils.h"
#include "game/screens/PlayerProfile.h"
#include "platform/w32/crt.h"

namespace {

constexpr int kProfiles = 50;

// A folder of its own is the working folder for the whole run (the profile file has a fixed
// name relative to it); it goes at exit.
void EnterBenchFolder() {
  static const bool entered = [] {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("wexo-screen-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    if (plat::chdir(folder.string().c_str()) != 0) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
      std::filesystem::remove_all(folder, ignored);
    });
    return true;
  }();
  (void)entered;
}

void MakeProfiles() {
  EnterBenchFolder();
  Wexo::ClearProfiles();
  for (int i = 0; i < kProfiles; ++i) {
    const std::string name = "Player " + std::to_string(i);
    if (!Wexo::CreateProfile(name.c_str(), i % 2 == 0, true)) std::abort();
    Wexo::CurrentProfile()->money = static_cast<std::uint32_t>(1000 * i);
  }
}

void BM_SaveProfiles50(benchmark::State& state) {
  MakeProfiles();
  for (auto _ : state) {
    if (!Wexo::SaveProfiles()) std::abort();
  }
  state.SetBytesProcessed(state.iterations() * (28 + kProfiles * 1760));
  Wexo::ClearProfiles();
}
BENCHMARK(BM_SaveProfiles50)->UseRealTime();

void BM_AtomicWriteSameBytes(benchmark::State& state) {
  MakeProfiles();
  if (!Wexo::SaveProfiles()) std::abort();
  Wexo::ClearProfiles();
  std::unique_ptr<std::uint8_t[]> bytes;
  std::int32_t length = 0;
  if (!Wexo::ReadWholeFileBytes(Wexo::kProfileFileName, bytes, length) || length != 28 + kProfiles * 1760) {
    std::abort();
  }
  const std::span<const std::uint8_t> same(bytes.get(), static_cast<std::size_t>(length));
  for (auto _ : state) {
    if (!Wexo::WriteWholeFile("same.dat", same)) std::abort();
  }
  state.SetBytesProcessed(state.iterations() * length);
}
BENCHMARK(BM_AtomicWriteSameBytes)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
