#pragma once
// The files targets read their input from: one temporary folder per process, named by absolute
// paths. The working folder is never changed, so corpus folders and a -merge folder given by
// relative paths stay where libFuzzer looks for them.

#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/w32/crt.h"

namespace wexo_fuzz {

// Memory-backed when the system has such a folder: the files the targets save go through the
// atomic writer, whose syncs to a disk would take most of each run.
inline std::filesystem::path FuzzParent() {
  std::error_code error;
  const std::filesystem::path memory = "/dev/shm";
  if (std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK | X_OK) == 0) {
    return memory;
  }
  return std::filesystem::absolute(std::filesystem::temp_directory_path());
}

// The folders are named after their process. An end that runs no exit handlers (libFuzzer's
// _Exit on an interrupt, a timeout, the memory limit or a crash) leaves the folder behind, so
// each process removes those of processes that no longer exist before making its own.
inline void RemoveFoldersOfEndedProcesses(const std::filesystem::path& parent) {
  constexpr std::string_view kPrefix = "wexo-fuzz-";
  std::error_code error;
  std::filesystem::directory_iterator entries(parent, error);
  if (error) return;
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
    // "wexo-fuzz-PID-XXXXXX"; folders of another form are not ours to judge.
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + kPrefix.size(), &end, 10);
    if (pid <= 0 || end == nullptr || *end != '-') continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
}

inline const std::string& FuzzFolder() {
  static const std::string folder = [] {
    const std::filesystem::path parent = FuzzParent();
    RemoveFoldersOfEndedProcesses(parent);
    std::string pattern = (parent / ("wexo-fuzz-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  // A run that ends normally takes its folder with it.
  static const bool removeAtExit = [] {
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return true;
  }();
  (void)removeAtExit;
  return folder;
}

// Whether `path` has been written twice already in this process (and counts this write).
inline bool WrittenTwice(const std::string& path) {
  static std::map<std::string, int> writes;
  int& count = writes[path];
  if (count >= 2) return true;
  ++count;
  return false;
}

// Writes `size` bytes to the file at the absolute `path`. From its third write on, a file is
// rewritten in place: no folder entry comes or goes, so the path resolver keeps its listings and
// remembered paths, which a created file (or the atomic writer's temporary one) makes it drop.
// Targets write their inputs anew on every run, and every file a run then read was looked up
// again, folder by folder. The first two writes create the file as before, so the resolver's
// reloads stay covered (libFuzzer does not count its first run, an empty input).
inline void WriteFuzzFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::FILE* file = WrittenTwice(path) ? plat::fopen(path.c_str(), "r+b") : nullptr;
  const bool existed = file != nullptr;
  if (!existed) file = plat::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  if (std::fflush(file) != 0) std::abort();
  if (existed && ::ftruncate(::fileno(file), static_cast<off_t>(size)) != 0) std::abort();
  std::fclose(file);
}

// Writes the input to `name` in the folder and returns its absolute path.
inline std::string WriteInput(const std::uint8_t* data, std::size_t size, const char* name) {
  const std::string path = FuzzFolder() + "/" + name;
  WriteFuzzFile(path, data, size);
  return path;
}

// Runs `work` inside the folder, for readers whose file names are fixed and relative; the
// working folder is back before libFuzzer reads its next input.
template <typename Work>
void InFuzzFolder(Work&& work) {
  char here[4096];
  if (plat::getcwd(here, sizeof here) == nullptr || plat::chdir(FuzzFolder().c_str()) != 0) {
    std::abort();
  }
  work();
  if (plat::chdir(here) != 0) std::abort();
}

}  // namespace wexo_fuzz
