// Command line, exit, program file name and version of the process.

#include "platform/src/kernel/Process.h"

#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/src/modules/ModuleTable.h"
#include "platform/testing/faults_kernel.h"
#include "platform/w32/crt_process.h"
#include "platform/w32/kernel.h"

namespace w32::detail {
namespace {

std::atomic<bool> gThrowOnExit{false};
std::atomic<std::int64_t> gThreadExitCode{-1};

struct CommandLineStore {
  std::mutex lock;
  std::string text;
};

CommandLineStore& StoredCommandLine() {
  static CommandLineStore& store = *new CommandLineStore;  // never destroyed, see Handles.cpp
  return store;
}

void AppendBackslashes(std::string& out, std::size_t count) { out.append(count, '\\'); }

void AppendArgument(std::string& out, const char* argument) {
  const std::size_t length = std::strlen(argument);
  const bool quoted = length == 0 || std::strpbrk(argument, " \t") != nullptr;
  if (quoted) out += '"';
  std::size_t backslashes = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = argument[i];
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Backslashes before a quote are doubled, and one more makes the quote a plain character.
      AppendBackslashes(out, backslashes * 2 + 1);
    } else {
      AppendBackslashes(out, backslashes);
    }
    backslashes = 0;
    out += c;
  }
  // Before the closing quote the trailing backslashes must be doubled, or it would be escaped.
  AppendBackslashes(out, quoted ? backslashes * 2 : backslashes);
  if (quoted) out += '"';
}

std::string ProgramPath() {
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::string();
    if (static_cast<std::size_t>(length) < buffer.size()) {
      return std::string(buffer.data(), static_cast<std::size_t>(length));
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace

std::string BuildCommandLine(int argc, const char* const* argv) {
  std::string line = "\"";
  // The program path is read up to the next quote, without escapes: it is never escaped.
  if (argc > 0 && argv[0] != nullptr) line += argv[0];
  line += '"';
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr) continue;
    line += ' ';
    AppendArgument(line, argv[i]);
  }
  return line;
}

const char* ArgumentsOf(const char* commandLine) {
  const char* p = commandLine;
  if (*p == '"') {
    const char* close = std::strchr(p + 1, '"');
    p = close != nullptr ? close + 1 : p + std::strlen(p);
  } else {
    while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

void SetCommandLine(std::string commandLine) {
  CommandLineStore& store = StoredCommandLine();
  std::lock_guard guard(store.lock);
  store.text = std::move(commandLine);
}

HINSTANCE ProgramInstance() {
  // The customary load address of a Windows program; any non-null value that is no module of
  // the module table would do.
  return reinterpret_cast<HINSTANCE>(std::uintptr_t{0x400000});
}

bool ExchangeThrowOnExit(bool throwOnExit) { return gThrowOnExit.exchange(throwOnExit); }

void NoteThreadExit(std::int64_t code) { gThreadExitCode.store(code); }

}  // namespace w32::detail

namespace w32 {

void ExitProcess(UINT code) {
  if (detail::gThrowOnExit.load()) throw ProcessExit{code};
  std::fflush(nullptr);
  std::_Exit(static_cast<int>(code));
}

LPSTR GetCommandLineA() {
  detail::CommandLineStore& store = detail::StoredCommandLine();
  std::lock_guard guard(store.lock);
  return store.text.data();
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
  if (fileName == nullptr && size > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string path;
  if (module == nullptr || module == detail::ProgramInstance()) {
    path = detail::ProgramPath();
    if (path.empty()) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return 0;
    }
  } else if (!detail::ModuleNameOf(module, &path)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  if (path.size() >= size) {
    std::memcpy(fileName, path.data(), size - 1);
    fileName[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(fileName, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (info == nullptr || (info->dwOSVersionInfoSize != OSVERSIONINFOA_SIZE &&
                          info->dwOSVersionInfoSize != OSVERSIONINFOEXA_SIZE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->dwMajorVersion = 6;
  info->dwMinorVersion = 1;
  info->dwBuildNumber = 0;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  utsname names{};
  std::string text = "Linux ";
  if (uname(&names) == 0) text += names.release;
  const std::size_t length = std::min(text.size(), sizeof info->szCSDVersion - 1);
  std::memcpy(info->szCSDVersion, text.data(), length);
  std::memset(info->szCSDVersion + length, 0, sizeof info->szCSDVersion - length);
  if (info->dwOSVersionInfoSize == OSVERSIONINFOEXA_SIZE) {
    // The caller handed the extended record cast to the plain one.
    auto* extended = reinterpret_cast<OSVERSIONINFOEXA*>(info);
    extended->wServicePackMajor = 0;
    extended->wServicePackMinor = 0;
    extended->wSuiteMask = 0;
    extended->wProductType = VER_NT_WORKSTATION;
    extended->wReserved = 0;
  }
  return TRUE;
}

static_assert(sizeof(OSVERSIONINFOA) == OSVERSIONINFOA_SIZE);
static_assert(sizeof(OSVERSIONINFOEXA) == OSVERSIONINFOEXA_SIZE);

}  // namespace w32

namespace w32::testing {

ThrowOnExit::ThrowOnExit() : previous_(detail::ExchangeThrowOnExit(true)) {
  detail::NoteThreadExit(-1);
}

ThrowOnExit::~ThrowOnExit() { detail::ExchangeThrowOnExit(previous_); }

std::int64_t ThrowOnExit::ThreadExitCode() const { return detail::gThreadExitCode.load(); }

}  // namespace w32::testing

namespace plat {

bool ProcessRunning(unsigned long pid) {
  // Ids beyond the system's pid type are nobody's; 0 would ask about our own group.
  if (pid == 0 || pid > static_cast<unsigned long>(INT32_MAX)) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace plat
