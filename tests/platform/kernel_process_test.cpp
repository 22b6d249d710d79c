// The process: command line, exit hook, program file name, version and debug output.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/src/kernel/Process.h"
#include "platform/testing/faults.h"
#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"

namespace {

using Args = std::vector<std::string>;

// Hands the strings to BuildCommandLine in the argc/argv form of main. The pointers point into
// args, so args has to outlive the call, and no null pointer follows the last one: only the count
// marks the end.
std::string Build(const Args& args) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  return w32::detail::BuildCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Splits a command line as the Windows run-time library does: the program path up to the
// closing quote (no escapes), then arguments separated by blanks and tabs, where 2n
// backslashes before a quote give n backslashes and toggle quoting, 2n+1 give n backslashes and
// a plain quote, other backslashes are plain, and "" inside quotes is a plain quote.
Args Split(const std::string& line) {
  Args args;
  std::size_t i = 0;
  std::string program;
  if (i < line.size() && line[i] == '"') {
    ++i;
    while (i < line.size() && line[i] != '"') program += line[i++];
    // Steps over the closing quote. With an unclosed quote, i is already at the end and the rest
    // of the line has become the program path.
    if (i < line.size()) ++i;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') program += line[i++];
  }
  // The program is pushed even when it is empty, so the result has at least one element, also for
  // an empty line.
  args.push_back(program);
  for (;;) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    // Quoting is tracked inside one argument, so a quoted stretch may begin or end in its middle.
    // For "" the first quote turns quoting on, the second turns it off, and the empty argument is
    // still pushed.
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < line.size() && line[i] == '"') {
        // Halves the run of backslashes. Three of them before a quote give 3 / 2 = 1 backslash
        // and, 3 being odd, a plain quote; two give one backslash and the quote toggles quoting.
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
          ++i;
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
      } else {
        arg.append(backslashes, '\\');
        if (backslashes == 0 && i < line.size()) arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

// The program path is quoted even without blanks in it, while other arguments are quoted only when
// they are empty or hold a blank or tab. An empty list still gives a quoted empty program.
TEST(CommandLine, QuotesTheProgramAndArgumentsThatNeedIt) {
  EXPECT_EQ(Build({"/opt/g/game", "-demofile=a b.dmo", "-play", ""}),
            R"("/opt/g/game" "-demofile=a b.dmo" -play "")");
  EXPECT_EQ(Build({"/opt/g/game"}), R"("/opt/g/game")");
  EXPECT_EQ(Build({"/opt/my game/game", "tab\there"}), "\"/opt/my game/game\" \"tab\there\"");
  EXPECT_EQ(Build({}), R"("")");
}

TEST(CommandLine, AwkwardArgumentsSplitBackUnchanged) {
  const std::vector<std::string> awkward = {
      "",           " ",           "\t",           "\"",          "\"\"",       "\\",
      "\\\\",       "a\\",         "a b\\",        "a b\\\\",     "a\\\"b",     "a\\\\\"b",
      "\\\"",       "a \"b\" c",   "x\"y z\"",     "ends\"",      "\" starts", "a\\\\b\\c",
      "C:\\dir with space\\", "-name=\"v\"", "caf\xE9 \x80", "\"\" \"\"", "a\tb\\\t\\"};
  for (const std::string& arg : awkward) {
    const Args argv = {"/usr/games/wexo", "-x", arg, "last\\"};
    const std::string line = Build(argv);
    EXPECT_EQ(Split(line), argv) << "argument [" << arg << "] became " << line;
  }
  // All of them in one line, too.
  Args all = {"/usr/games/wexo"};
  // Here each awkward argument also has awkward neighbours, so a wrong quoting state carried over
  // from one to the next would show.
  all.insert(all.end(), awkward.begin(), awkward.end());
  EXPECT_EQ(Split(Build(all)), all);
}

// ArgumentsOf skips the program path and the blanks after it, and returns the rest with its
// quoting still in place.
TEST(CommandLine, WinMainGetsTheArgumentsAfterTheProgramPath) {
  const std::string line = Build({"/opt/my game/game", "-play", "a b"});
  EXPECT_STREQ(w32::detail::ArgumentsOf(line.c_str()), R"(-play "a b")");
  EXPECT_STREQ(w32::detail::ArgumentsOf(R"("/opt/g/game")"), "");
  EXPECT_STREQ(w32::detail::ArgumentsOf("game  -x"), "-x");
  // Without a closing quote the program path runs to the end of the line, so -x belongs to it and
  // no arguments remain.
  EXPECT_STREQ(w32::detail::ArgumentsOf("\"unclosed -x"), "");
}

TEST(CommandLine, GetCommandLineReturnsTheStoredLine) {
  w32::detail::SetCommandLine(Build({"/opt/g/game", "-play"}));
  EXPECT_STREQ(w32::GetCommandLineA(), R"("/opt/g/game" -play)");
  // An empty line replaces the earlier one completely, and it is what later tests in this process
  // find.
  w32::detail::SetCommandLine("");
  EXPECT_STREQ(w32::GetCommandLineA(), "");
}

TEST(ExitProcess, ThrowsTheExitCodeInTests) {
  w32::testing::ThrowOnExit throwing;
  try {
    w32::ExitProcess(3);
    FAIL() << "ExitProcess returned";
  } catch (const std::exception&) {
    // This handler stands before the one for ProcessExit, so it would catch the exit first if
    // ProcessExit were derived from std::exception. Code that catches std::exception would then
    // stop the exit on its way out.
    FAIL() << "ProcessExit must not be a std::exception";
  } catch (const w32::ProcessExit& exit) {
    EXPECT_EQ(exit.code, 3u);
  }
}

TEST(ExitProcessDeathTest, EndsTheProcessWithTheCodeAndFlushedOutput) {
  EXPECT_EXIT(
      {
        std::fputs("buffered before exit", stderr);
        w32::ExitProcess(3);
      },
      ::testing::ExitedWithCode(3), "buffered before exit");
  // Destructors of statics do not run: a static object's destructor would print.
  EXPECT_EXIT(
      {
        struct Noisy {
          // The static below is constructed before ExitProcess runs, so an ordinary exit() would
          // call this destructor. The pattern ^$ demands that standard error stays empty.
          ~Noisy() { std::fputs("destructor ran", stderr); }
        };
        static Noisy noisy;
        w32::ExitProcess(0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

std::string ExePath() {
  char path[4096];
  // readlink writes no terminator, so the string is built from the returned length. A failure
  // returns -1 and gives an empty string, which the tests check for before they use the path.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

TEST(GetModuleFileName, ReadsTheProgramPath) {
  const std::string expected = ExePath();
  ASSERT_FALSE(expected.empty());
  char buffer[4096];
  EXPECT_EQ(w32::GetModuleFileNameA(nullptr, buffer, sizeof buffer), expected.size());
  EXPECT_EQ(buffer, expected);
  // Wipes the first answer, so the second comparison cannot pass on text left over from the call
  // with a null module.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(w32::GetModuleFileNameA(w32::detail::ProgramInstance(), buffer, 4096),
            expected.size());
  EXPECT_EQ(buffer, expected);
}

TEST(GetModuleFileName, ShortBufferGetsTheCutPath) {
  const std::string expected = ExePath();
  // The path must be longer than 8 characters for the case of size 8 to be a real cut.
  ASSERT_GT(expected.size(), 8u);
  struct Case {
    w32::DWORD size;
    w32::DWORD result;
    std::string text;
  };
  const w32::DWORD exact = static_cast<w32::DWORD>(expected.size());
  // When path and terminator do not fit, the result is the buffer size and the text is one
  // character shorter: size 8 gives 7 characters and a terminator. Only from exact + 1 on is the
  // whole path stored and its length returned.
  const std::vector<Case> cases = {
      {1, 1, ""},
      {8, 8, expected.substr(0, 7)},
      {exact, exact, expected.substr(0, exact - 1)},  // no room for the terminator
      {exact + 1, exact, expected},
  };
  for (const Case& c : cases) {
    // Four spare bytes behind the stated size keep their x unless the call writes too far, and
    // they make reading buffer[c.size] valid.
    std::vector<char> buffer(c.size + 4, 'x');
    w32::SetLastError(0);
    EXPECT_EQ(w32::GetModuleFileNameA(nullptr, buffer.data(), c.size), c.result) << c.size;
    EXPECT_EQ(std::string(buffer.data()), c.text) << c.size;
    EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer of " << c.size;
    // A result equal to the size marks a cut path and comes with an error; otherwise the 0 set
    // before the call must still be there.
    EXPECT_EQ(w32::GetLastError(), c.result == c.size ? w32::ERROR_INSUFFICIENT_BUFFER : 0u);
  }
  EXPECT_EQ(w32::GetModuleFileNameA(nullptr, nullptr, 0), 0u);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(w32::GetModuleFileNameA(nullptr, nullptr, 10), 0u);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_PARAMETER);
}

TEST(GetModuleFileName, NamesALoadedModuleAndRefusesOthers) {
  const w32::HMODULE shell = w32::LoadLibraryA(".\\SHELL32.DLL");
  ASSERT_NE(shell, nullptr);
  char buffer[64];
  EXPECT_EQ(w32::GetModuleFileNameA(shell, buffer, sizeof buffer), 11u);
  EXPECT_STREQ(buffer, "shell32.dll");
  EXPECT_TRUE(w32::FreeLibrary(shell));
  EXPECT_EQ(w32::GetModuleFileNameA(shell, buffer, sizeof buffer), 0u);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_MOD_NOT_FOUND);
}

TEST(GetVersionEx, AnswersOnlyTheTwoRecordSizes) {
  // Includes the direct neighbours of the accepted sizes 148 and 156, so a check for "at least" or
  // "at most" would fail here. The major version staying 0 shows that a refused record is not
  // filled in.
  for (const w32::DWORD size : {0u, 100u, 147u, 149u, 155u, 157u, 284u}) {
    w32::OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = size;
    w32::SetLastError(0);
    EXPECT_FALSE(w32::GetVersionExA(&info)) << size;
    EXPECT_EQ(w32::GetLastError(), w32::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(info.dwMajorVersion, 0u);
  }
  EXPECT_FALSE(w32::GetVersionExA(nullptr));

  w32::OSVERSIONINFOA plain{};
  plain.dwOSVersionInfoSize = w32::OSVERSIONINFOA_SIZE;
  ASSERT_TRUE(w32::GetVersionExA(&plain));
  EXPECT_EQ(plain.dwMajorVersion, 6u);
  EXPECT_EQ(plain.dwMinorVersion, 1u);
  EXPECT_EQ(plain.dwBuildNumber, 0u);
  EXPECT_EQ(plain.dwPlatformId, w32::VER_PLATFORM_WIN32_NT);
  // rfind with start position 0 can match only at the beginning, so this checks a prefix; the next
  // line demands some text after it.
  EXPECT_EQ(std::string(plain.szCSDVersion).rfind("Linux ", 0), 0u);
  EXPECT_GT(std::strlen(plain.szCSDVersion), 6u);

  w32::OSVERSIONINFOEXA extended{};
  // The fill makes the zeros checked below proof that the call wrote those fields. The size is set
  // afterwards, since the fill overwrites it too.
  std::memset(&extended, 0x55, sizeof extended);
  extended.dwOSVersionInfoSize = w32::OSVERSIONINFOEXA_SIZE;
  ASSERT_TRUE(w32::GetVersionExA(reinterpret_cast<w32::OSVERSIONINFOA*>(&extended)));
  EXPECT_EQ(extended.dwMajorVersion, 6u);
  EXPECT_STREQ(extended.szCSDVersion, plain.szCSDVersion);
  EXPECT_EQ(extended.wServicePackMajor, 0);
  EXPECT_EQ(extended.wServicePackMinor, 0);
  EXPECT_EQ(extended.wProductType, w32::VER_NT_WORKSTATION);
}

TEST(DebugOutput, CaptureCollectsTextAsGiven) {
  w32::testing::CaptureDebugOutput capture;
  w32::OutputDebugStringA("Memory Leak Report\n");
  w32::OutputDebugStringA("no line end");
  w32::OutputDebugStringA(nullptr);
  w32::OutputDebugStringA("");
  EXPECT_EQ(capture.Text(), "Memory Leak Report\nno line end");
  {
    // The newest capture takes the text while it lives, and the outer one goes on collecting when
    // it is gone: "inner" never appears in the outer text.
    w32::testing::CaptureDebugOutput inner;
    w32::OutputDebugStringA("inner");
    EXPECT_EQ(inner.Text(), "inner");
  }
  w32::OutputDebugStringA("!");
  EXPECT_EQ(capture.Text(), "Memory Leak Report\nno line end!");
  capture.Clear();
  EXPECT_EQ(capture.Text(), "");
}

TEST(DebugOutputDeathTest, GoesToStandardErrorOnlyWhenAskedFor) {
  // The statement runs in a child process, so the changed environment does not reach other tests.
  // The variable changes between calls within that process, so each call has to follow its current
  // value, and the anchored pattern fails if either "silent" gets out.
  EXPECT_EXIT(
      {
        unsetenv("WEXO_DEBUG_OUTPUT");
        w32::OutputDebugStringA("silent");
        setenv("WEXO_DEBUG_OUTPUT", "0", 1);
        w32::OutputDebugStringA("silent");
        setenv("WEXO_DEBUG_OUTPUT", "1", 1);
        w32::OutputDebugStringA("<shown>");
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "^<shown>$");
}

}  // namespace
