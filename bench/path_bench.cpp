// The resolver is on every file open: a mixed-case open against the C library opening the exact
// path, and a pattern search against readdir with fnmatch.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fnmatch.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/w32/crt.h"
#include "platform/w32/files.h"

namespace {

// A temporary tree, made once and made the current directory for the whole run.
class Tree {
 public:
  // mkdtemp overwrites the X characters in place, which is why it gets the string's own writable
  // buffer. The directory change comes last, and the benchmarks' relative paths depend on it.
  Tree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wexo-path-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    std::filesystem::create_directories(root_ / "Data/Objects/Hero");
    std::ofstream(root_ / "Data/Objects/Hero/Cat.ini") << "[cat]\n";
    std::filesystem::create_directories(root_ / "Images");
    for (int i = 0; i < 500; ++i) {
      // Every fifth file is a PNG, 100 of the 500, alternating between the two spellings:
      // image0.png, image5.PNG, image10.png. A case-sensitive match would find only 50.
      const char* extension = i % 5 == 0 ? (i % 2 == 0 ? ".png" : ".PNG") : ".jpg";
      std::ofstream(root_ / "Images" / ("image" + std::to_string(i) + extension)) << "x";
    }
    std::filesystem::current_path(root_);
  }
  // Steps out of the tree before deleting it. The error_code overloads report failures without
  // throwing, which matters in a destructor.
  ~Tree() {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(root_, ignored);
  }

 private:
  std::filesystem::path root_;
};

// The local static is built on the first call and destroyed at program exit, so any benchmark can
// run first or alone, and setup stays outside the timed loops.
void UseTree() { static Tree tree; }

void BM_PlatFopen_MixedCase(benchmark::State& state) {
  UseTree();
  for (auto _ : state) {
    // Differs from the path on disk in both letter case and separators, so the resolver has to
    // match every component.
    std::FILE* file = plat::fopen("DATA\\objects\\HERO\\cat.INI", "rb");
    if (file == nullptr) {
      state.SkipWithError("open failed");
      break;
    }
    std::fclose(file);
  }
}
BENCHMARK(BM_PlatFopen_MixedCase);

void BM_Fopen_ExactPath(benchmark::State& state) {
  UseTree();
  for (auto _ : state) {
    std::FILE* file = std::fopen("Data/Objects/Hero/Cat.ini", "rb");
    if (file == nullptr) {
      state.SkipWithError("open failed");
      break;
    }
    std::fclose(file);
  }
}
BENCHMARK(BM_Fopen_ExactPath);

void BM_FindFirstFile_Pattern(benchmark::State& state) {
  UseTree();
  for (auto _ : state) {
    w32::WIN32_FIND_DATAA data;
    int found = 0;
    const w32::HANDLE search = w32::FindFirstFileA("images\\*.png", &data);
    if (search != w32::INVALID_HANDLE_VALUE) {
      // The first call already delivers a match, so it is counted before asking for the next one.
      do {
        ++found;
      } while (w32::FindNextFileA(search, &data));
      w32::FindClose(search);
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_FindFirstFile_Pattern);

void BM_Readdir_Fnmatch(benchmark::State& state) {
  UseTree();
  for (auto _ : state) {
    int found = 0;
    DIR* dir = ::opendir("Images");
    if (dir == nullptr) {
      state.SkipWithError("opendir failed");
      break;
    }
    while (const dirent* entry = ::readdir(dir)) {
      // FNM_CASEFOLD is a GNU extension; it lets the .PNG files count too, giving 100 matches. The
      // "." and ".." entries fail the pattern.
      if (::fnmatch("*.png", entry->d_name, FNM_CASEFOLD) == 0) ++found;
    }
    ::closedir(dir);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_Readdir_Fnmatch);

}  // namespace

BENCHMARK_MAIN();
