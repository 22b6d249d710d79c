// The crash report text, ".map" symbols, the submission request, and the boxes and upload of a
// handled crash on the null host.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/CrashReporter.h"
#include "app/HTTPTransfer.h"
#include "platform/services/crash_capture.h"
#include "platform/testing/faults.h"
#include "platform/w32/crt.h"
#include "platform/w32/kernel.h"
#include "base/FileUtils.h"
#include "base/StringUtils.h"
#include "tests/support/CrashMapFixture.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"

using Wexo::CrashInput;
// Covers a crash report from its text to its delivery. The first tests build reports, symbol
// substitutions and upload requests directly from hand-made input and compare the text. The
// CrashFlow tests call HandleCrash in the test process, with a scratch folder as the working
// folder, scripted boxes for the crash UI and a loopback server for the upload. There the report
// is built, saved as "crash.txt" in the working folder or else the data folder, shown in a box
// and, if asked for, sent. A saved file must equal the returned report plus kEnd, the line that
// marks it as whole.
const std::string kEnd(Wexo::kCrashReportEnd);
using wexo_test::LoopbackReply;
using wexo_test::LoopbackServer;

namespace {

// An application with the reporter's application section and form fields.
class ReportingApp : public wexo_test::TestApp {
 public:
  // Gives reports the product, version, time and thread lines that
  // ModuleStackAndApplicationSection expects at their end.
  std::string GetCrashReportInfo() override { return Wexo::DefaultCrashReportInfo(*this); }
  // Set in reverse order of their names; the map sorts them, so afirst comes before zlast when
  // they are walked.
  void AddCrashFormFields(std::map<std::string, std::string>& fields) override {
    fields["zlast"] = "z";
    fields["afirst"] = "a";
  }
};

// The general registers each get a different value, so a swapped or repeated one shows in the
// text. Neither signal nor stack is set; tests that need them fill them in afterwards.
CrashInput SampleInput(w32::DWORD code) {
  CrashInput input;
  input.code = code;
  input.address = 0x401A2B;  // in no loaded object
  input.threadId = 0x1F2E;
  w32::CONTEXT& c = input.context;
  c.Rax = 1; c.Rbx = 2; c.Rcx = 3; c.Rdx = 4; c.Rsi = 5; c.Rdi = 6; c.R8 = 8; c.R9 = 9;
  // R15 uses all 64 bits, which shows that the report prints the full sixteen digits.
  c.R10 = 10; c.R11 = 11; c.R12 = 12; c.R13 = 13; c.R14 = 14; c.R15 = 0xFEDCBA9876543210ull;
  c.Rip = 0x401A2B; c.Rsp = 0x7FFC0000; c.Rbp = 0x7FFC0040;
  c.EFlags = 0x246; c.SegCs = 0x33; c.SegFs = 0; c.SegGs = 0;
  return input;
}

// Asks the platform layer for the system's text, so the expected report follows the machine the
// test runs on.
std::string SystemLine() {
  w32::OSVERSIONINFOA info{};
  // The size has to be set before the call, as GetVersionExA requires of its caller.
  info.dwOSVersionInfoSize = w32::OSVERSIONINFOA_SIZE;
  w32::GetVersionExA(&info);
  return std::string("System: ") + info.szCSDVersion + "\r\n";
}

// What SampleInput's registers must print as, compared exactly, down to the two spaces after RSP
// and the blank line at the end.
const char* kRegisters =
    "RAX:0000000000000001 RBX:0000000000000002 RCX:0000000000000003 RDX:0000000000000004\r\n"
    "RSI:0000000000000005 RDI:0000000000000006 R8:0000000000000008 R9:0000000000000009\r\n"
    "R10:000000000000000A R11:000000000000000B R12:000000000000000C R13:000000000000000D\r\n"
    "R14:000000000000000E R15:FEDCBA9876543210\r\n"
    "RIP:0000000000401A2B RSP:000000007FFC0000  RBP:000000007FFC0040\r\n"
    "CS:0033 FS:0000 GS:0000\r\n"
    "Flags:00000246\r\n"
    "\r\n";

}  // namespace

// A fault is named as this system names its signal; an input that no signal raised keeps the
// exception table's name and code.
TEST(CrashReport, TheFirstLineNamesTheSignal) {
  // The signal chooses the name and the code refines it: SIGSEGV with 0xC00000FD is a stack
  // overflow, SIGFPE with 0xC0000094 an integer division. With signal 0, or with SIGUSR1, which
  // gets no name of its own, the exception table decides by the code alone, and a code it lacks
  // gives "Unknown exception".
  struct Case {
    int signal;
    w32::DWORD code;
    const char* line;
  } cases[] = {
      {SIGSEGV, 0xC0000005u, "Exception: Segmentation fault (SIGSEGV) at address 00401A2B in thread 1F2E"},
      {SIGSEGV, 0xC00000FDu, "Exception: Stack overflow (SIGSEGV) at address 00401A2B in thread 1F2E"},
      {SIGBUS, 0xC0000006u, "Exception: Bus error (SIGBUS) at address 00401A2B in thread 1F2E"},
      {SIGILL, 0xC000001Du, "Exception: Illegal instruction (SIGILL) at address 00401A2B in thread 1F2E"},
      {SIGFPE, 0xC0000094u, "Exception: Integer divide by zero (SIGFPE) at address 00401A2B in thread 1F2E"},
      {SIGFPE, 0xC0000090u, "Exception: Floating-point exception (SIGFPE) at address 00401A2B in thread 1F2E"},
      {SIGABRT, 0xE0000006u, "Exception: Aborted (SIGABRT) at address 00401A2B in thread 1F2E"},
      {0, 0xC0000005u, "Exception: Access Violation (code 0xc0000005) at address 00401A2B in thread 1F2E"},
      {SIGUSR1, 0xE000000Au, "Unknown exception: (code 0xe000000a) at address 00401A2B in thread 1F2E"},
  };
  for (const Case& c : cases) {
    CrashInput input = SampleInput(c.code);
    input.signal = c.signal;
    std::string title;
    const std::string report = Wexo::BuildCrashReport(input, nullptr, title);
    EXPECT_EQ(report.substr(0, report.find("\r\n")), c.line);
  }
}

TEST(CrashReport, TextWithoutAnApplication) {
  std::string title;
  const std::string report = Wexo::BuildCrashReport(SampleInput(0xC0000005), nullptr, title);
  // An address in no module leaves the module name empty and the logical address all zeros. With
  // no stack, only the blank line of that section stands before the registers.
  const std::string expected =
      std::string("Exception: Access Violation (code 0xc0000005) at address 00401A2B in thread "
                  "1F2E\r\n") +
      "Module: \r\nLogical Address: 0000:00000000\r\n\r\n" + "\r\n" + kRegisters + SystemLine();
  EXPECT_EQ(report, expected);
  EXPECT_EQ(title, "Exception at 0000:00000000");

  // The code that came with SIGABRT above: without the signal it has no name.
  const std::string unknown = Wexo::BuildCrashReport(SampleInput(0xE0000006), nullptr, title);
  EXPECT_EQ(unknown.substr(0, unknown.find("\r\n")),
            "Unknown exception: (code 0xe0000006) at address 00401A2B in thread 1F2E");
  EXPECT_STREQ(Wexo::ExceptionName(0xC00000FD), "Stack Overflow");
  // Code 0 is an entry of the table like the others; a missing code gives null, as the next line
  // checks.
  EXPECT_STREQ(Wexo::ExceptionName(0x00000000), "Wait 0");
  EXPECT_EQ(Wexo::ExceptionName(0xC0000001), nullptr);
}

TEST(CrashReport, ModuleStackAndApplicationSection) {
  wexo_test::AppSandbox sandbox;
  ReportingApp app;
  app.productName = "Tester";
  app.versionText = "1.2";
  app.windowed = true;
  app.mainThreadId = 0xABC;
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds, the "Time Loaded: 01:02:05" expected below.
  sandbox.clock.Advance(3725 * 1000);

  CrashInput input = SampleInput(0xC0000094);
  // A function linked into this program gives an address with a known module and name. One byte
  // past its start is still inside it and prints as "+1".
  const auto here = reinterpret_cast<std::uint64_t>(&Wexo::ExceptionName);
  input.address = here + 1;
  input.stack[0] = here + 1;
  // An address in no module: its line has zeros for the logical address and ends in a space where
  // the name would be.
  input.stack[1] = 0x10;
  input.stackSize = 2;
  std::string title;
  const std::string report = Wexo::BuildCrashReport(input, &app, title);
  // Section and offset depend on how the program was linked, so they are looked up at run time
  // instead of written down.
  const w32::crash::ModuleAddress where = w32::crash::FindModuleAddress(here + 1);
  EXPECT_NE(report.find("Module: test_app_crash_report\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find(Wexo::FormatString("Logical Address: %04X:%08X\r\n", where.section,
                                           static_cast<unsigned>(where.offset))),
            std::string::npos);
  EXPECT_EQ(title, Wexo::FormatString("Exception at %04X:%08X", where.section,
                                      static_cast<unsigned>(where.offset)));
  // A named frame, then one in no module.
  EXPECT_NE(report.find(Wexo::FormatString("%08llX Wexo::ExceptionName(unsigned int)+1\r\n",
                                           static_cast<unsigned long long>(here + 1))),
            std::string::npos);
  EXPECT_NE(report.find("00000010 0000:00000000 \r\n\r\n"), std::string::npos);
  // The display and sound libraries are the layer's own: they answer its version.
  EXPECT_NE(report.find(SystemLine() + "DDraw Ver: " WEXO_PRODUCT_VERSION
                        "\r\nDSound Ver: " WEXO_PRODUCT_VERSION "\r\n"),
            std::string::npos)
      << report;
  const std::string section =
      "\r\nProduct: Tester\r\nVersion: 1.2\r\nTime Loaded: 01:02:05\r\nFullscreen: No\r\n"
      "Primary ThreadId: ABC\r\n";
  // Without this check a shorter report would wrap the unsigned subtraction below, and substr
  // would throw.
  ASSERT_GE(report.size(), section.size());
  EXPECT_EQ(report.substr(report.size() - section.size()), section);
}

TEST(CrashReport, MapSymbolsReplaceLogicalAddresses) {
  Wexo::CrashMapSymbols symbols;
  symbols.ReadText(wexo_test::CrashMapFixtureText());
  struct Case {
    const char* report;
    const char* expected;
  } cases[] = {
      {"Logical Address: 0001:00001234\r\n",
       "Logical Address: func()+0x34\r\n    src\\main.cpp line 12 +0x4\r\n"},
      {"at 0001:00001200.", "at func()\r\n    src\\main.cpp line 10 +0x0."},
      {"0001:00001310", "plain_name+0x10\r\n    src\\main.cpp line 13 +0xB0"},
      {"0002:00000020 x", "data()+0x10 x"},
      {"0001:00001000", "0001:00001000"},  // before every symbol of its section
      {"0003:00001234", "0003:00001234"},  // a section without symbols
      {"0001:0000123", "0001:0000123"},    // cut short at the end of the report
      {"0001:0000123G", "0001:0000123G"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(symbols.Substitute(c.report), c.expected) << c.report;

  Wexo::CrashMapSymbols none;
  // Text that is no map, with a long run of colons, must add no symbol and leave reports
  // unchanged.
  none.ReadText("no symbols here\r\n" + std::string(300, ':'));
  EXPECT_EQ(none.Substitute("0001:00001234"), "0001:00001234");
}

TEST(CrashReport, SubmissionRequest) {
  Wexo::CrashSubmission s;
  // The application's own fields go first in the body, in the order of their names, before the
  // fixed ones.
  s.fields = {{"zlast", "z"}, {"afirst", "a"}};
  s.product = "Tester";
  s.version = "1.2";
  s.userText = "it broke";
  s.errorTitle = "Exception at 0001:00000010";
  s.errorText = "report\r\n";
  s.demoAttached = true;
  // The length is given because the data holds a zero byte, at which a plain C string would end.
  s.demoBytes = std::string("\x01\x00\x02", 3);
  // Must match the boundary the request names in its header. In the body each part opens with two
  // more dashes before it, and the last line has two after it as well.
  const std::string b = "---------------------------7d3e1f30eec";
  auto part = [&](const char* name, const std::string& value) {
    return "--" + b + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value +
           "\r\n";
  };
  const std::string body =
      part("afirst", "a") + part("zlast", "z") + part("prod", "Tester") + part("version", "1.2") +
      part("usertext", "it broke") + part("errortitle", "Exception at 0001:00000010") +
      part("errortext", "report\r\n") + "--" + b +
      "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"tarnvale.dmo\"\r\n"
      "Content-Type: application/octet-stream\r\n\r\n" + std::string("\x01\x00\x02", 3) +
      "\r\n--" + b + "--\r\n";
  // Content-Length is taken from the body built above, so a body that differs by one byte fails in
  // the header too.
  auto head = [&](const std::string& target, const std::string& host) {
    return "POST " + target + " HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" + b +
           "\r\nUser-Agent: Mozilla/4.0 (compatible; tarnvale)\r\nHost: " + host +
           "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n";
  };
  // The three addresses show the rules: no path, or only "/", gives the default target; a scheme
  // is dropped; and port 80, the default of HTTP, is left out of the Host line while 8123 stays in
  // it.
  EXPECT_EQ(Wexo::BuildCrashRequest(s, "127.0.0.1:8123"),
            head("/vantor_error.php", "127.0.0.1:8123") + body);
  EXPECT_EQ(Wexo::BuildCrashRequest(s, "http://up.example.test/r/x.php"),
            head("/r/x.php", "up.example.test") + body);
  EXPECT_EQ(Wexo::BuildCrashRequest(s, "up.example.test:80/"),
            head("/vantor_error.php", "up.example.test") + body);
}

TEST(CrashReport, ProgressTexts) {
  EXPECT_EQ(Wexo::CrashProgressText(0), "Please Wait");
  EXPECT_EQ(Wexo::CrashProgressText(1), "Please Wait .");
  // One dot for each step up to nine; step 10 starts again with none.
  EXPECT_EQ(Wexo::CrashProgressText(9), "Please Wait . . . . . . . . .");
  EXPECT_EQ(Wexo::CrashProgressText(10), "Please Wait");
}

namespace {

// Sets the global upload address for one scope, so that no test passes its server's address on to
// the next, even when an ASSERT leaves early.
struct UploadTo {
  explicit UploadTo(const std::string& address) { Wexo::SetUploadAddress(address); }
  ~UploadTo() { Wexo::SetUploadAddress(""); }
};

// Runs the handling in the sandbox's scratch folder and gives back "crash.txt".
class CrashFlow : public ::testing::Test {
 protected:
  // The handling writes "crash.txt" relative to the working folder, so the whole process moves to
  // the scratch folder and remembers where it was.
  void SetUp() override {
    char here[4096];
    ASSERT_NE(plat::getcwd(here, sizeof here), nullptr);
    previous_ = here;
    ASSERT_EQ(plat::chdir(sandbox_.scratch.path().c_str()), 0);
  }
  // Runs before the fixture's members are destroyed, so the process has left the scratch folder by
  // the time the sandbox goes.
  void TearDown() override { plat::chdir(previous_.c_str()); }

  // Reads relative to the working folder; it finds the file only while the test is still in the
  // scratch folder.
  std::string CrashFile() { return Wexo::testing::ReadFileText("crash.txt"); }

  wexo_test::AppSandbox sandbox_;
  std::string previous_;
};

}  // namespace

TEST_F(CrashFlow, CrashBoxButtonsFollowAddressAndApplication) {
  struct Case {
    const char* address;
    bool withApp;
    std::vector<std::string> buttons;
  } cases[] = {
      {"", true, {"Close Now"}},
      {"127.0.0.1:9", false, {"Close Now"}},
      {"127.0.0.1:9", true, {"Send Report", "Close Now"}},
  };
  ReportingApp app;
  for (const Case& c : cases) {
    UploadTo address(c.address);
    // No answers are scripted: the crash box is recorded and the handling ends after it.
    w32::testing::ScriptCrashUI ui({});
    const std::string report =
        Wexo::HandleCrash(SampleInput(0xC0000005), c.withApp ? &app : nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].kind, "crash");
    EXPECT_EQ(ui.boxes[0].title, "Fatal Error!");
    // The exception and where the whole report is; this input has no stack.
    EXPECT_EQ(ui.boxes[0].text,
              "An unexpected error has occurred!\r\n\r\nException: Access Violation (code "
              "0xc0000005) at address 00401A2B in thread 1F2E\r\n\r\nThe full report is saved "
              "in:\r\n" + sandbox_.scratch.path() + "/crash.txt");
    // The last two rows share an address, so the application alone makes the difference: without
    // one there is no Send Report button.
    EXPECT_EQ(ui.boxes[0].buttons, c.buttons);
    // The file holds the report and the line that ends it.
    EXPECT_EQ(CrashFile(), report + kEnd);
  }
}

namespace {

// A type whose name alone is wider than a box line, for frames named far wider than that.
template <int N>
struct Nested {
  using Type = std::map<std::string, std::vector<typename Nested<N - 1>::Type>>;
};
// Ends the recursion: each level above wraps the type below it in a map of vectors, which makes
// the name longer every time.
template <>
struct Nested<0> {
  using Type = int;
};
template <typename T>
__attribute__((noinline)) std::size_t LongNamedFrame() {
  return sizeof(T);
}

// Splits at each line break. Text without one gives a single line and a break at the end gives an
// empty last line, so the result is never empty and callers may use back().
std::vector<std::string> BoxLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return lines;
    at = end + 2;
  }
}

// The data folder as the application sets it, back to what it was at the end.
struct DataFolderScope {
  // The old value is saved in the initializer list, before the body overwrites the global.
  explicit DataFolderScope(const std::string& folder) : previous(Wexo::gDataFolder) {
    Wexo::gDataFolder = folder;
  }
  ~DataFolderScope() { Wexo::gDataFolder = previous; }
  std::string previous;
};

}  // namespace

TEST_F(CrashFlow, CrashBoxFitsASmallScreen) {
  CrashInput input = SampleInput(0xC0000005);
  const auto frame = reinterpret_cast<std::uint64_t>(&LongNamedFrame<Nested<3>::Type>);
  // Every slot holds the same long-named frame: the fullest stack an input can carry, far more
  // than the box has room for.
  input.stack.fill(frame + 1);
  input.stackSize = input.stack.size();
  // Components near the file systems' limit, five deep: a path longer than the box holds.
  std::string deep = sandbox_.dataHome;
  // Letters a to e give 5 x 201 = 1005 characters on top of dataHome, more than ten lines of 100
  // columns.
  for (char c = 'a'; c < 'f'; ++c) deep += "/" + std::string(200, c);
  struct Case {
    const char* what;
    bool workingFolderWritable;
    std::string dataFolder;
    std::string file;  // where the report lands
    bool pathCut;
  } cases[] = {
      {"in the working folder", true, "", sandbox_.scratch.path() + "/crash.txt", false},
      {"in a deep data folder", false, deep + "/", deep + "/crash.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFolderScope data(c.dataFolder);
    if (!c.workingFolderWritable) {
      // A folder with the file's name makes the save in the working folder fail and sends the
      // report to the data folder.
      ASSERT_EQ(plat::mkdir("crash.txt"), 0);
    }
    w32::testing::ScriptCrashUI ui({});
    const std::string report = Wexo::HandleCrash(input, nullptr);
    ASSERT_EQ(ui.boxes.size(), 1u);
    const std::vector<std::string> lines = BoxLines(ui.boxes[0].text);
    // The limits of the box: 24 lines of at most 100 characters, whatever the stack and the path
    // hold.
    EXPECT_LE(lines.size(), 24u);
    for (const std::string& line : lines) EXPECT_LE(line.size(), 100u) << line;
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "An unexpected error has occurred!");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], report.substr(0, report.find("\r\n")));
    // The innermost frames come first, their names cut at the box's edge.
    const std::string pc =
        Wexo::FormatString("%08llX ", static_cast<unsigned long long>(frame + 1));
    EXPECT_EQ(lines[3].compare(0, pc.size(), pc), 0) << lines[3];
    EXPECT_NE(lines[3].find("LongNamedFrame<std::map<"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[3].size(), 100u);
    // A cut line is 97 characters of text and three dots, 100 in all.
    EXPECT_EQ(lines[3].substr(97), "...");
    EXPECT_EQ(lines[4], lines[3]);
    // The box ends with the file's path: whole when it fits, its end when it does not.
    std::string path;
    // Searches upwards for the heading. The loop stops with pathLine just after it, or at 0 if it
    // is missing; the lines from there on are joined, since a long path is spread over several.
    std::size_t pathLine = lines.size();
    while (pathLine > 0 && lines[pathLine - 1] != "The full report is saved in:") --pathLine;
    ASSERT_GT(pathLine, 0u);
    for (std::size_t i = pathLine; i < lines.size(); ++i) path += lines[i];
    if (!c.pathCut) {
      EXPECT_EQ(path, c.file);
    } else {
      EXPECT_EQ(path.substr(0, 3), "...");
      // Without its three dots the shown path must be the tail of the real one: a path of n
      // characters is compared with the last n - 3 of the file's.
      EXPECT_EQ(c.file.substr(c.file.size() - (path.size() - 3)), path.substr(3));
    }
    EXPECT_EQ(Wexo::testing::ReadFileText(c.file), report + kEnd);
    plat::remove(c.file.c_str());
    // Only one of the two calls has something to remove: a file in the first row, in the second
    // the folder that stood in its way.
    plat::rmdir("crash.txt");
  }
}

// The report reaches the disk before it takes its name: where it cannot be synced, no
// "crash.txt" is left that a power loss could find torn, and nothing of it stays behind.
TEST_F(CrashFlow, TheReportTakesItsNameOnlyOnceSynced) {
  DataFolderScope data("");
  const plat::testing::FailFileStep fault("crash.txt", plat::testing::FileStep::kSync);
  w32::testing::ScriptCrashUI ui({});
  ::testing::internal::CaptureStderr();
  Wexo::HandleCrash(SampleInput(0xC0000005), nullptr);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("Crash report not saved: ", 0), 0u) << err;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    // A search that may only match at position 0 tests for a prefix, so "crash.txt" itself and
    // temporary names such as "crash.txt.12.0.tmp" are both caught.
    EXPECT_EQ(entry.path().filename().string().rfind("crash.txt", 0), std::string::npos) << entry.path();
  }
}

// A save ended after the report was written whole, before it had its name (a save that hung
// until the watchdog ended the program), leaves the whole report under its temporary name: the
// next start gives it the name, in the working folder and in the data folder, says on stderr
// where it is, and removes every other temporary file of the report, a running program's aside.
TEST_F(CrashFlow, TheNextStartNamesAWholeReportThatNeverGotItsName) {
  const std::string data = sandbox_.dataHome + "/Maker/Game/";
  std::filesystem::create_directories(data);
  DataFolderScope folder(data);
  // Process ids stay below pid_max: that one never runs.
  unsigned long gone = 4194304;
  // The preset number stays if the file cannot be opened, because a stream that has already failed
  // leaves its target alone.
  std::ifstream("/proc/sys/kernel/pid_max") >> gone;
  const std::string dead = "." + std::to_string(gone) + ".";
  w32::testing::ScriptCrashUI ui({});
  // A real handling supplies the text of a whole file; the "crash.txt" it made is removed so that
  // the cases start without one.
  const std::string whole = Wexo::HandleCrash(SampleInput(0xC0000005), nullptr) + kEnd;
  std::filesystem::remove("crash.txt");
  std::string zeroed = whole;
  // Eight characters become eight zero bytes. Length and end line stay as they were, so the end
  // line alone must not pass for a whole report.
  zeroed.replace(10, 8, 8, '\0');
  struct Case {
    const char* what;
    std::string folder;
    std::optional<plat::testing::FileStep> killedAt;  // the handling's save ended there
    std::vector<std::string> left;  // else these, oldest first, as temporary files of dead writers
    std::string named;              // then what "crash.txt" holds; empty: no "crash.txt"
  };
  // A save killed at its sync or rename has already written everything, so its report gets the
  // name; one killed at the write has not. With two whole reports left, the newer one wins.
  const Case cases[] = {
      {"ended before the sync", "", plat::testing::FileStep::kSync, {}, whole},
      {"ended before the rename", "", plat::testing::FileStep::kRename, {}, whole},
      {"ended before it wrote", "", plat::testing::FileStep::kWrite, {}, ""},
      {"whole, in the data folder", data, std::nullopt, {whole}, whole},
      {"cut inside a line", "", std::nullopt, {whole.substr(0, whole.size() - 3)}, ""},
      {"cut at the end of a line", "", std::nullopt, {whole.substr(0, whole.size() - kEnd.size())}, ""},
      {"zeros inside", data, std::nullopt, {zeroed}, ""},
      {"two whole ones", "", std::nullopt, {"older" + kEnd, whole}, whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SIGKILL lets the child run no cleanup, so its temporary file stays in the folder as a sudden
    // end would leave it.
    if (c.killedAt) {
      EXPECT_EXIT(
          {
            const plat::testing::KillAtFileStep kill("crash.txt", *c.killedAt);
            Wexo::HandleCrash(SampleInput(0xC0000005), nullptr);
            std::_Exit(0);  // not reached
          },
          ::testing::KilledBySignal(SIGKILL), "");
    }
    for (std::size_t i = 0; i < c.left.size(); ++i) {
      // The name is built as the report's name, the writer's process id, a number and ".tmp"; the
      // id is what tells a dead writer from a running one.
      const std::string name = c.folder + "crash.txt" + dead + std::to_string(i) + ".tmp";
      Wexo::testing::WriteFileBytes(name, c.left[i]);
      // One second apart, oldest first, as the saves came.
      const auto stamp = std::filesystem::file_time_type::clock::now() - std::chrono::seconds(10 - i);
      // Set by hand, since two files written back to back could carry the same time: number 0 is
      // 10 seconds old, number 1 is 9.
      std::filesystem::last_write_time(name, stamp);
    }
    // Bears this test's own process id, which is alive, so the clean-up must leave it although its
    // content is whole.
    const std::string running = c.folder + "crash.txt." + std::to_string(getpid()) + ".7.tmp";
    Wexo::testing::WriteFileBytes(running, whole);
    ::testing::internal::CaptureStderr();
    Wexo::RemoveStaleCrashFiles();
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string named = c.folder + "crash.txt";
    if (c.named.empty()) {
      EXPECT_FALSE(std::filesystem::exists(named));
      // With nothing to name, the clean-up has to be silent too.
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(Wexo::testing::ReadFileText(named), c.named);
      // The run that saved it never said where it is: the start that names it does.
      EXPECT_EQ(err, "Crash report of an earlier run saved to " +
                         std::filesystem::absolute(named).string() + "\n");
    }
    // Both folders are searched in each case, so a leftover in the one the case did not use is
    // found as well.
    for (const std::string& place : {std::string("."), data}) {
      for (const auto& entry : std::filesystem::directory_iterator(place)) {
        if (entry.path().filename() != std::filesystem::path(running).filename()) {
          EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        }
      }
    }
    std::filesystem::remove(running);
    // The next case must not find a report that already has the name.
    std::filesystem::remove(named);
  }
}

// A whole report left under its temporary name that cannot take the name "crash.txt" at the next
// start is removed, as every temporary file is, and a stderr line says so, naming it.
TEST_F(CrashFlow, AWholeReportThatCannotTakeItsNameIsToldOfAsItIsRemoved) {
  unsigned long gone = 4194304;
  std::ifstream("/proc/sys/kernel/pid_max") >> gone;
  const std::string left = "crash.txt." + std::to_string(gone) + ".0.tmp";
  w32::testing::ScriptCrashUI ui({});
  const std::string whole = Wexo::HandleCrash(SampleInput(0xC0000005), nullptr) + kEnd;
  std::filesystem::remove("crash.txt");
  for (const plat::testing::FileStep step : {plat::testing::FileStep::kSync, plat::testing::FileStep::kRename}) {
    SCOPED_TRACE(step == plat::testing::FileStep::kSync ? "its sync fails" : "its rename fails");
    // Written again in each round, because the round before ends with its removal.
    Wexo::testing::WriteFileBytes(left, whole);
    ::testing::internal::CaptureStderr();
    {
      // Lives only for the clean-up call, so the writing above and the checks below work on an
      // undisturbed disk.
      const plat::testing::FailFileStep fail("crash.txt", step);
      Wexo::RemoveStaleCrashFiles();
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(std::filesystem::exists(left));
    EXPECT_FALSE(std::filesystem::exists("crash.txt"));
    EXPECT_NE(err.find("The crash report " + left), std::string::npos) << err;
    // The message must carry the system's own reason: EIO from the failed sync, EACCES from the
    // failed rename.
    EXPECT_NE(err.find("could not be named crash.txt (" +
                       std::string(std::strerror(step == plat::testing::FileStep::kSync ? EIO : EACCES)) +
                       ") and is removed\n"),
              std::string::npos)
        << err;
  }
}

// The tests' handling, unlike a fault's, has no watchdog: a caller's own alarm stays.
TEST_F(CrashFlow, TheHandlingLeavesTheCallersAlarm) {
  // The struct keyword is needed, as sigaction is also the name of the function called below.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  // SIGALRM is ignored from here on, so the alarm could not end the test program even if it went
  // off.
  sigaction(SIGALRM, &ignore, &previous);
  alarm(600);
  w32::testing::ScriptCrashUI ui({});
  Wexo::HandleCrash(SampleInput(0xC0000005), nullptr);
  // alarm(0) cancels the alarm and returns the seconds that were left; 0 would mean that the
  // handling had cancelled it. Only then is the old action put back, so no alarm can reach it.
  EXPECT_GT(alarm(0), 0u);
  sigaction(SIGALRM, &previous, nullptr);
}

TEST_F(CrashFlow, CrashFileGoesToTheDataFolderWhenTheWorkingFolderTakesNone) {
  const std::string scratch = sandbox_.scratch.path();
  struct Case {
    const char* what;
    // A plain function pointer, which lambdas without captures convert to; they return nothing, as
    // ASSERT needs.
    void (*block)();  // makes "crash.txt" impossible in the working folder
    bool dataFolder;
  } cases[] = {
      // A folder of that name: the finished report cannot be renamed onto it.
      {"crash.txt is a folder", [] { ASSERT_EQ(plat::mkdir("crash.txt"), 0); }, true},
      {"working folder removed",
       [] {
         ASSERT_EQ(plat::mkdir("gone"), 0);
         ASSERT_EQ(plat::chdir("gone"), 0);
         // Removed while the process stands in it: the working folder then has no place in the
         // file system and no file can be made there.
         ASSERT_EQ(plat::rmdir("../gone"), 0);
       },
       true},
      {"no data folder either", [] { ASSERT_EQ(plat::mkdir("crash.txt"), 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set as the application sets it: Windows separators, a folder not made yet.
    DataFolderScope data(c.dataFolder ? sandbox_.dataHome + "\\Maker\\Game\\" : "");
    c.block();
    w32::testing::ScriptCrashUI ui({});
    ::testing::internal::CaptureStderr();
    const std::string report = Wexo::HandleCrash(SampleInput(0xC0000005), nullptr);
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The folder was set with backslashes and did not exist. The file is expected under forward
    // slashes, so the handling has to convert the path and make the folders.
    const std::string shown = sandbox_.dataHome + "/Maker/Game/crash.txt";
    if (c.dataFolder) {
      EXPECT_EQ(Wexo::testing::ReadFileText(shown), report + kEnd);
      EXPECT_EQ(err, "Crash report saved to " + shown + "\n");
      EXPECT_EQ(BoxLines(ui.boxes[0].text).back(), shown);
    } else {
      EXPECT_EQ(err,
                "Crash report not saved: crash.txt could be written neither in the working folder "
                "nor in the data folder\n");
      EXPECT_EQ(BoxLines(ui.boxes[0].text).back(),
                "The full report could not be saved to a file.");
    }
    // One case leaves the process in a removed folder. The relative rmdir below needs the scratch
    // folder again, and so does the next case.
    ASSERT_EQ(plat::chdir(scratch.c_str()), 0);
    // No half-written file stays behind.
    for (const std::string& folder : {scratch, sandbox_.dataHome + "/Maker/Game"}) {
      // The data folder is made only when a report goes there.
      if (!std::filesystem::exists(folder)) continue;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
      }
    }
    plat::rmdir("crash.txt");
    plat::remove(shown.c_str());
  }
}

TEST_F(CrashFlow, MapFileInTheFolderSymbolizesTheReport) {
  w32::testing::ScriptCrashUI ui({});
  const std::string plain = Wexo::HandleCrash(SampleInput(0xC0000005), nullptr);
  EXPECT_NE(plain.find("Logical Address: 0000:00000000\r\n"), std::string::npos);
  {
    // Any "*.map" is read, a level's too; this one names the address of no object.
    std::FILE* f = plat::fopen("level.map", "wb");
    ASSERT_NE(f, nullptr);
    // Places func() at 0000:00000000, the logical address printed for a fault in no module, so the
    // sample input's line is the one replaced. The mangled name must appear as func().
    const std::string map = " 0000:00000000       _Z4funcv                   00000000 f   x.obj\r\n";
    std::fwrite(map.data(), 1, map.size(), f);
    std::fclose(f);
  }
  const std::string report = Wexo::HandleCrash(SampleInput(0xC0000005), nullptr);
  EXPECT_NE(report.find("Logical Address: func()\r\n"), std::string::npos) << report;
  EXPECT_EQ(CrashFile(), report + kEnd);
  // The same script spans both handlings, so the last box belongs to the second report.
  EXPECT_EQ(ui.boxes.back().text,
            "An unexpected error has occurred!\r\n\r\n" +
                Wexo::CrashBoxText(report, sandbox_.scratch.path() + "/crash.txt"));
}

TEST_F(CrashFlow, SendContinueUploadsAndRetriesAfterAFailure) {
  // One reply for each connection, in order: the first upload is refused with 500, the second
  // accepted.
  LoopbackServer server({{"HTTP/1.1 500 Oops\r\n\r\n", LoopbackReply::End::Hang},
                         {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
                          LoopbackReply::End::Hang}});
  UploadTo address("127.0.0.1:" + std::to_string(server.Port()));
  ReportingApp app;
  app.productName = "Tester";
  // The answers are used up box by box: Send Report in the crash box, Continue in the details,
  // Retry after the failure. The last argument is what the user typed.
  w32::testing::ScriptCrashUI ui({"Send Report", "Continue", "Retry"}, "what I did");
  const std::string report = Wexo::HandleCrash(SampleInput(0xC0000005), &app);
  server.Stop();
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[1].kind, "details");
  EXPECT_EQ(ui.boxes[1].title, "Error Details");
  EXPECT_EQ(ui.boxes[1].buttons, (std::vector<std::string>{"Continue", "Abort"}));
  EXPECT_EQ(ui.boxes[2].kind, "retry");
  EXPECT_EQ(ui.boxes[2].title, "Connection Failed");
  EXPECT_EQ(ui.boxes[2].text, "Failed to connect to server.");
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // A retry sends the same bytes again, the user's text included.
  EXPECT_EQ(requests[0], requests[1]);
  // 35 characters: 31 of the request line, its line break, and the "Co" that begins the next
  // header.
  EXPECT_EQ(requests[0].compare(0, 35, "POST /vantor_error.php HTTP/1.1\r\nCo"), 0);
  EXPECT_NE(requests[0].find("Host: 127.0.0.1:" + std::to_string(server.Port()) + "\r\n"),
            std::string::npos);
  EXPECT_NE(requests[0].find("name=\"usertext\"\r\n\r\nwhat I did\r\n"), std::string::npos);
  EXPECT_NE(requests[0].find("name=\"errortext\"\r\n\r\n" + report + "\r\n"), std::string::npos);
  EXPECT_NE(requests[0].find("name=\"afirst\""), std::string::npos);
}

TEST_F(CrashFlow, CancelAfterAFailureEnds) {
  LoopbackServer server({{"HTTP/1.1 404 Gone\r\n\r\n", LoopbackReply::End::Hang}});
  UploadTo address("127.0.0.1:" + std::to_string(server.Port()));
  ReportingApp app;
  w32::testing::ScriptCrashUI ui({"Send Report", "Continue", "Cancel"});
  Wexo::HandleCrash(SampleInput(0xC0000005), &app);
  server.Stop();
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[2].kind, "retry");
  // Cancel must not try again: the server has seen just the one upload.
  EXPECT_EQ(server.Requests().size(), 1u);
}

namespace {

// The recorder's side of a crash: the calls in order, and the demo file it writes.
class RecordingDemoWriter : public Wexo::CrashDemoWriter {
 public:
  void FreezeRecording() override { calls.push_back("freeze"); }
  void WriteEndRecord() override { calls.push_back("end record"); }
  // Writes five known bytes, so the test can find the file's content again in the request.
  bool WriteDemoFile(const std::string& path) override {
    calls.push_back("write " + path);
    std::FILE* f = plat::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    std::fwrite("DEMO\x1f", 1, 5, f);
    std::fclose(f);
    return true;
  }
  std::vector<std::string> calls;
};

}  // namespace

TEST_F(CrashFlow, DemoBeingRecordedIsEndedWrittenAndAttached) {
  LoopbackServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
                          LoopbackReply::End::Hang}});
  UploadTo address("127.0.0.1:" + std::to_string(server.Port()) + "/up/report.php");
  RecordingDemoWriter writer;
  // The handling gets a pointer to a local object. It is cleared again right after the crash,
  // before any ASSERT can leave the test and destroy the writer.
  Wexo::SetCrashDemoWriter(&writer);
  ReportingApp app;
  app.recording = true;
  app.demoFileName = "last.dmo";
  w32::testing::ScriptCrashUI ui({"Send Report", "Continue"});
  Wexo::HandleCrash(SampleInput(0xC0000005), &app);
  Wexo::SetCrashDemoWriter(nullptr);
  server.Stop();
  // The order counts: frozen first, so that no later input follows the end record, and written to
  // disk only once that record is in.
  EXPECT_EQ(writer.calls, (std::vector<std::string>{"freeze", "end record", "write last.dmo"}));
  EXPECT_FALSE(app.recording);
  EXPECT_FALSE(app.playingDemo);
  ASSERT_EQ(server.Requests().size(), 1u);
  const std::string request = server.Requests()[0];
  // A path in the upload address takes the place of the default target.
  EXPECT_EQ(request.rfind("POST /up/report.php HTTP/1.1\r\n", 0), 0u);
  // The attachment has a fixed name, not the recorded file's last.dmo, and holds exactly the bytes
  // the writer put on disk.
  EXPECT_NE(request.find("filename=\"tarnvale.dmo\"\r\nContent-Type: application/octet-stream"
                         "\r\n\r\nDEMO\x1f\r\n"),
            std::string::npos);
}
