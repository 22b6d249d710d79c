// The crash reporter: report text, ".map" symbols, "crash.txt", demo, boxes and submission.

#include "app/CrashReporter.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "app/HTTPTransfer.h"
#include "app/WexoAppBase.h"
#include "platform/services/crash_capture.h"
#include "platform/services/crash_ui.h"
#include "platform/w32/crt.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"
#include "base/AtomicFile.h"
#include "base/FileUtils.h"
#include "base/PathUtils.h"
#include "base/StringUtils.h"

namespace Wexo {
namespace {

w32::LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;
CrashDemoWriter* gDemoWriter = nullptr;

constexpr const char* kBoundary = "---------------------------7d3e1f30eec";
constexpr const char* kScriptPath = "/vantor_error.php";
constexpr std::size_t kMapLineLimit = 4095;
constexpr const char* kCrashFileName = "crash.txt";
constexpr const char* kCrashHeading = "An unexpected error has occurred!";
// Stands for the module and the logical address while the loader has not been asked.
constexpr const char* kNotLookedUp =
    "Module and names: not looked up (the program ended before it could look them up)";
// The longest report file the start-up takes for a whole one.
constexpr std::size_t kLongestReportFile = 4 * 1024 * 1024;
// The desktop sizes a message box by its text: these keep the box on a 1024 x 768 screen.
constexpr std::size_t kBoxColumns = 100;
constexpr std::size_t kBoxLines = 24;

struct NamedCode {
  w32::DWORD code;
  const char* name;
};
constexpr NamedCode kExceptionNames[] = {
    {0x40000005u, "Segment Notification"},   {0x80000003u, "Breakpoint"},
    {0x80000004u, "Single step"},            {0x00000000u, "Wait 0"},
    {0x00000080u, "Abandoned Wait 0"},       {0x000000C0u, "User APC"},
    {0x00000102u, "Timeout"},                {0x00000103u, "Pending"},
    {0x80000001u, "Guard Page Violation"},   {0x80000002u, "Data Type Misalignment"},
    {0xC0000005u, "Access Violation"},       {0xC0000006u, "In Page Error"},
    {0xC0000017u, "No Memory"},              {0xC000001Du, "Illegal Instruction"},
    {0xC0000025u, "Noncontinuable Exception"}, {0xC0000026u, "Invalid Disposition"},
    {0xC000008Cu, "Array Bounds Exceeded"},  {0xC000008Du, "Float Denormal Operand"},
    {0xC000008Eu, "Divide by Zero"},         {0xC000008Fu, "Float Inexact Result"},
    {0xC0000090u, "Float Invalid Operation"}, {0xC0000091u, "Float Overflow"},
    {0xC0000092u, "Float Stack Check"},      {0xC0000093u, "Float Underflow"},
    {0xC0000094u, "Integer Divide by Zero"}, {0xC0000095u, "Integer Overflow"},
    {0xC0000096u, "Privileged Instruction"}, {0xC00000FDu, "Stack Overflow"},
    {0xC000013Au, "Ctrl+C Exit"},
};

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Hex of exactly `count` characters at `at`; false when any of them is not a hex digit.
bool ParseHexField(const std::string& text, std::size_t at, std::size_t count,
                   std::uint32_t& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    const char c = text[i];
    if (!IsHex(c)) return false;
    const std::uint32_t digit = c <= '9' ? static_cast<std::uint32_t>(c - '0')
                                         : static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
    value = value * 16 + digit;
  }
  return true;
}

// A text in a buffer of fixed size, for what the fault handler builds: nothing is allocated, and
// what does not fit is cut off.
class ReportText {
 public:
  ReportText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {}
  ReportText& Add(std::string_view text) {
    const std::size_t count = std::min(text.size(), capacity_ - size_);
    std::memcpy(buffer_ + size_, text.data(), count);
    size_ += count;
    return *this;
  }
  // At least `digits` digits, zero-filled in front, as "%0NX", "%0Nx" or "%0Nd" give them.
  ReportText& Hex(std::uint64_t value, int digits = 1) { return Digits(value, 16, digits, true); }
  ReportText& LowerHex(std::uint64_t value) { return Digits(value, 16, 1, false); }
  ReportText& Decimal(std::uint64_t value, int digits) { return Digits(value, 10, digits, true); }
  std::string_view View() const { return {buffer_, size_}; }
  std::size_t size() const { return size_; }

 private:
  ReportText& Digits(std::uint64_t value, unsigned base, int digits, bool upper) {
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char text[24];
    int count = 0;
    do {
      text[count++] = set[value % base];
      value /= base;
    } while (value != 0);
    for (int i = count; i < digits; ++i) Add("0");
    while (count > 0) Add(std::string_view(&text[--count], 1));
    return *this;
  }

  char* buffer_;
  std::size_t capacity_;
  std::size_t size_ = 0;
};

// The report as the fault handler builds and saves it: kept in static storage, off the
// handler's own stack.
struct EarlyReport {
  static constexpr std::size_t kCapacity = 64 * 1024;
  char text[kCapacity + kCrashReportEnd.size()];  // the report, then room for the file's end
  std::size_t size = 0;
  std::size_t appSectionAt = 0;  // where the application's section starts; `size` without one
  char title[64];
  std::size_t titleSize = 0;
  char writtenPath[4096 + 16] = {};  // the file written, empty when none could be
  char shownPath[8192 + 32] = {};    // the same as people read it: absolute
};
EarlyReport gEarlyReport;

// What a handler could not find out, taken beforehand: the system line and, with an
// application, its display and sound library lines.
struct ReadyText {
  char system[512] = {};
  char libraries[1024] = {};
};
ReadyText gReady;

void KeepText(const std::string& text, char* buffer, std::size_t capacity) {
  const std::size_t count = std::min(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
}

std::string SystemLine() {
  w32::OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = w32::OSVERSIONINFOA_SIZE;
  std::string text = "System: ";
  if (w32::GetVersionExA(&info)) text += info.szCSDVersion;
  return text + "\r\n";
}

std::string LibraryLines(WexoAppBase& app) {
  std::string text;
  const struct {
    const char* module;
    const char* label;
  } libraries[] = {{"ddraw.dll", "DDraw Ver: "}, {"dsound.dll", "DSound Ver: "}};
  for (const auto& library : libraries) {
    w32::HMODULE module = w32::LoadLibraryA(library.module);
    if (module == nullptr) continue;
    char path[4096] = {};
    const w32::DWORD length = w32::GetModuleFileNameA(module, path, sizeof path);
    const std::string file = length > 0 ? std::string(path, length) : library.module;
    text += library.label + app.ReadFileVersion(file) + "\r\n";
    w32::FreeLibrary(module);
  }
  return text;
}

// The names this system gives a fault raised by `signal`, told apart further by the exception
// code where that says more; false for a signal it does not know.
bool SignalFaultParts(int signal, w32::DWORD code, const char*& name, const char*& symbol) {
  struct Refined {
    int signal;
    w32::DWORD code;
    const char* name;
  };
  static constexpr Refined kRefined[] = {
      {SIGSEGV, w32::EXCEPTION_STACK_OVERFLOW, "Stack overflow"},
      {SIGFPE, w32::EXCEPTION_INT_DIVIDE_BY_ZERO, "Integer divide by zero"},
      {SIGFPE, w32::EXCEPTION_INT_OVERFLOW, "Integer overflow"},
  };
  struct Named {
    int signal;
    const char* symbol;
    const char* name;
  };
  static constexpr Named kSignals[] = {
      {SIGSEGV, "SIGSEGV", "Segmentation fault"}, {SIGBUS, "SIGBUS", "Bus error"},
      {SIGILL, "SIGILL", "Illegal instruction"},  {SIGFPE, "SIGFPE", "Floating-point exception"},
      {SIGABRT, "SIGABRT", "Aborted"},
  };
  for (const Named& named : kSignals) {
    if (named.signal != signal) continue;
    name = named.name;
    symbol = named.symbol;
    for (const Refined& refined : kRefined) {
      if (refined.signal == signal && refined.code == code) name = refined.name;
    }
    return true;
  }
  return false;
}

void AddApplicationSection(ReportText& text, const WexoAppBase& app) {
  const std::uint32_t seconds = (w32::GetTickCount() - app.startTick) / 1000;
  text.Add("Product: ").Add(app.productName).Add("\r\nVersion: ").Add(app.versionText);
  text.Add("\r\nTime Loaded: ").Decimal(seconds / 3600, 2).Add(":").Decimal(seconds / 60 % 60, 2);
  text.Add(":").Decimal(seconds % 60, 2).Add("\r\nFullscreen: ").Add(app.windowed ? "No" : "Yes");
  text.Add("\r\nPrimary ThreadId: ").Hex(app.mainThreadId).Add("\r\n");
}

void AddRegisters(ReportText& text, const w32::CONTEXT& c) {
  const struct {
    const char* name;
    std::uint64_t value;
    const char* after;
  } registers[] = {
      {"RAX:", c.Rax, " "}, {"RBX:", c.Rbx, " "}, {"RCX:", c.Rcx, " "}, {"RDX:", c.Rdx, "\r\n"},
      {"RSI:", c.Rsi, " "}, {"RDI:", c.Rdi, " "}, {"R8:", c.R8, " "},   {"R9:", c.R9, "\r\n"},
      {"R10:", c.R10, " "}, {"R11:", c.R11, " "}, {"R12:", c.R12, " "}, {"R13:", c.R13, "\r\n"},
      {"R14:", c.R14, " "}, {"R15:", c.R15, "\r\n"},
      {"RIP:", c.Rip, " "}, {"RSP:", c.Rsp, "  "}, {"RBP:", c.Rbp, "\r\n"},
  };
  for (const auto& r : registers) text.Add(r.name).Hex(r.value, 16).Add(r.after);
  text.Add("CS:").Hex(c.SegCs, 4).Add(" FS:").Hex(c.SegFs, 4).Add(" GS:").Hex(c.SegGs, 4);
  text.Add("\r\nFlags:").Hex(c.EFlags, 8).Add("\r\n\r\n");
}

// The report of "exception" to "application", from calls a signal handler may make: names as
// the symbol tables hold them, the system section as it was kept ready, and the default
// application section. Without `named` no loader call is made (the names and the module take
// the loader's lock, which a fault in another thread's dlopen holds): the stack's addresses
// stand alone, and a line says that nothing was looked up.
void WriteEarlyReport(const CrashInput& input, const WexoAppBase* app, EarlyReport& early, bool named) {
  ReportText text(early.text, EarlyReport::kCapacity);
  // A fault is a signal here: its name says more than the code standing in for it.
  const char* fault = nullptr;
  const char* symbol = nullptr;
  if (SignalFaultParts(input.signal, input.code, fault, symbol)) {
    text.Add("Exception: ").Add(fault).Add(" (").Add(symbol).Add(")");
  } else if (const char* name = ExceptionName(input.code)) {
    text.Add("Exception: ").Add(name).Add(" (code 0x").LowerHex(input.code).Add(")");
  } else {
    text.Add("Unknown exception: (code 0x").LowerHex(input.code).Add(")");
  }
  text.Add(" at address ").Hex(input.address, 8).Add(" in thread ").Hex(input.threadId);
  text.Add("\r\n");

  if (named) {
    const w32::crash::ModuleAddress where = w32::crash::FindModuleAddress(input.address);
    const auto offset = static_cast<std::uint32_t>(where.offset);
    text.Add("Module: ").Add(where.moduleFile).Add("\r\n");
    text.Add("Logical Address: ").Hex(where.section, 4).Add(":").Hex(offset, 8).Add("\r\n\r\n");
    ReportText title(early.title, sizeof early.title);
    title.Add("Exception at ").Hex(where.section, 4).Add(":").Hex(offset, 8);
    early.titleSize = title.size();
  } else {
    text.Add(kNotLookedUp).Add("\r\n\r\n");
  }

  const std::size_t frames = std::min(input.stackSize, input.stack.size());
  for (std::size_t i = 0; i < frames; ++i) {
    const std::uint64_t pc = input.stack[i];
    char name[1024];
    std::uint64_t displacement = 0;
    text.Hex(pc, 8);
    if (!named) {
      text.Add("\r\n");
      continue;
    }
    text.Add(" ");
    if (w32::crash::RawFunctionName(pc, name, sizeof name, displacement, i > 0)) {
      text.Add(name).Add("+").Hex(displacement);
    } else {
      const w32::crash::ModuleAddress frame = w32::crash::FindModuleAddress(pc);
      text.Hex(frame.section, 4).Add(":").Hex(static_cast<std::uint32_t>(frame.offset), 8);
      text.Add(" ").Add(frame.moduleFile);
    }
    text.Add("\r\n");
  }
  text.Add("\r\n");
  AddRegisters(text, input.context);
  text.Add(gReady.system);
  if (app != nullptr) text.Add(gReady.libraries);
  early.appSectionAt = text.size();
  if (app != nullptr) AddApplicationSection(text.Add("\r\n"), *app);
  early.size = text.size();
}

void SayOnStderr(std::string_view text) {
  while (!text.empty()) {
    const ssize_t step = write(2, text.data(), text.size());
    if (step <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(step));
  }
}

// Writes the report's `bytes` as "crash.txt" in the working folder, else in the data folder,
// whole or not at all; `writtenPath` names the file written. From calls a handler may make.
bool WriteEarlyFile(EarlyReport& early, std::size_t bytes) {
  char* path = early.writtenPath;
  ReportText here(path, sizeof early.writtenPath - 1);
  path[here.Add(kCrashFileName).size()] = '\0';
  if (plat::WriteWholeFileInHandler(path, early.text, bytes)) return true;
  // The data folder's text is read in place: a copy would allocate.
  const std::string& folder = GetDataFolder();
  if (folder.empty() || folder.size() >= 4096) return false;
  ReportText there(path, sizeof early.writtenPath - 1);
  there.Add(folder);
  std::replace(path, path + there.size(), '\\', '/');
  path[there.size()] = '\0';
  plat::MakeFoldersInHandler(path);
  path[there.Add(kCrashFileName).size()] = '\0';
  return plat::WriteWholeFileInHandler(path, early.text, bytes);
}

// The report's bytes as the file holds them: the report, then the line that ends it.
std::size_t EndEarlyReport(EarlyReport& early) {
  std::memcpy(early.text + early.size, kCrashReportEnd.data(), kCrashReportEnd.size());
  return early.size + kCrashReportEnd.size();
}

// Saves the report and says on stderr where, or that it could not.
void SaveEarlyReport(EarlyReport& early) {
  early.shownPath[0] = '\0';
  if (!WriteEarlyFile(early, EndEarlyReport(early))) {
    early.writtenPath[0] = '\0';
    SayOnStderr("Crash report not saved: crash.txt could be written neither in the working "
                "folder nor in the data folder\n");
    return;
  }
  ReportText shown(early.shownPath, sizeof early.shownPath - 1);
  char here[4096];
  if (early.writtenPath[0] != '/' && ::getcwd(here, sizeof here) != nullptr) {
    shown.Add(here);
    if (shown.View().back() != '/') shown.Add("/");
  }
  early.shownPath[shown.Add(early.writtenPath).size()] = '\0';
  SayOnStderr("Crash report saved to ");
  SayOnStderr(shown.View());
  SayOnStderr("\n");
}

// Saves the report, which says more now, in place of the one saved before (nothing said again);
// the one before stays when this one cannot be written.
void SaveEarlyReportAgain(EarlyReport& early) {
  if (early.writtenPath[0] != '\0') {
    plat::WriteWholeFileInHandler(early.writtenPath, early.text, EndEarlyReport(early));
  }
}

// What a save ended before it had the name "crash.txt" left, when it is a whole report: it ends
// with the line that ends every report, and no byte of it is zero (which a power loss can leave
// in a file not yet on the disk).
bool IsWholeReport(std::string_view bytes) {
  return bytes.size() >= kCrashReportEnd.size() &&
         bytes.substr(bytes.size() - kCrashReportEnd.size()) == kCrashReportEnd &&
         bytes.find('\0') == std::string_view::npos;
}

// The finished report: the application's own section, readable names.
std::string ReadableReport(const EarlyReport& early, WexoAppBase* app) {
  std::string report(early.text, early.appSectionAt);
  // A stack line's name stands after the blank that ends its address.
  std::size_t at = 0;
  while ((at = report.find(" _Z", at)) != std::string::npos) {
    ++at;
    const std::size_t end = report.find_first_of("+ \r\n", at);
    const std::size_t length = (end == std::string::npos ? report.size() : end) - at;
    const std::string plain = w32::crash::ReadableName(report.substr(at, length));
    report.replace(at, length, plain);
    at += plain.size();
  }
  if (app != nullptr) {
    const std::string info = app->GetCrashReportInfo();
    if (!info.empty()) report += "\r\n" + info;
  }
  return report;
}

// The first "*.map" of the current folder, read whole; empty when there is none.
bool ReadMapFile(std::string& text) {
  w32::WIN32_FIND_DATAA found{};
  w32::HANDLE search = w32::FindFirstFileA("*.map", &found);
  if (search == w32::INVALID_HANDLE_VALUE) return false;
  const std::string name = found.cFileName;
  w32::FindClose(search);
  std::FILE* file = plat::fopen(name.c_str(), "rb");
  if (file == nullptr) return false;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  std::fclose(file);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::FILE* file = plat::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char chunk[65536];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return true;
}

// Sends the report and waits for the outcome: Retry/Cancel on failure, an abort after 60 s.
void Submit(const CrashSubmission& submission) {
  HTTPTransfer& transfer = ProcessHTTPTransfer();
  const std::string address = GetUploadAddress();
  for (;;) {
    transfer.SendRequest(BuildCrashRequest(submission, address));
    // The give-up bound is wall time, whatever clock the program's ticks follow.
    const auto started = std::chrono::steady_clock::now();
    w32::DWORD lastSecond = w32::GetTickCount();
    int counter = 0;
    int result = transfer.GetResult();
    while (result == kHTTPIdle || result == kHTTPInProgress) {
      w32::Sleep(20);
      const w32::DWORD now = w32::GetTickCount();
      if (now - lastSecond >= 1000) {
        lastSecond += 1000;
        plat::crash_ui::ShowProgress(CrashProgressText(++counter));
      }
      // No box can offer Abort while waiting: give up as if it had been pressed.
      if (std::chrono::steady_clock::now() - started >= std::chrono::seconds(60)) {
        transfer.Abort();
      }
      result = transfer.GetResult();
    }
    if (result == kHTTPCompleted || result == kHTTPAborted) return;
    transfer.Reset();
    if (!plat::crash_ui::ShowRetryBox()) return;
  }
}

}  // namespace

const char* ExceptionName(w32::DWORD code) {
  for (const NamedCode& entry : kExceptionNames) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}

std::string DefaultCrashReportInfo(WexoAppBase& app) {
  char buffer[1024];
  ReportText text(buffer, sizeof buffer);
  AddApplicationSection(text, app);
  return std::string(text.View());
}

void KeepCrashReportReady(WexoAppBase* app) {
  KeepText(SystemLine(), gReady.system, sizeof gReady.system);
  if (app != nullptr) KeepText(LibraryLines(*app), gReady.libraries, sizeof gReady.libraries);
}

std::string CrashProgressText(int counter) {
  std::string text = "Please Wait";
  const int dots = ((counter % 10) + 10) % 10;
  for (int i = 0; i < dots; ++i) text += " .";
  return text;
}

std::string CrashBoxText(const std::string& report, const std::string& reportPath) {
  const auto cut = [](std::string line) {
    if (line.size() > kBoxColumns) line = line.substr(0, kBoxColumns - 3) + "...";
    return line + "\r\n";
  };
  // The heading and the blank line after it come first in the box; then the exception line, a
  // blank line and the line before the path.
  std::size_t room = kBoxLines - 5;

  // The path in pieces of a line each, never cut in the middle: a path too long for its share
  // keeps its end, the file's name and the folders nearest it.
  std::string path = reportPath;
  const std::size_t pathRoom = room / 2 * kBoxColumns;
  if (path.size() > pathRoom) path = "..." + path.substr(path.size() - (pathRoom - 3));
  std::string end = reportPath.empty() ? "\r\nThe full report could not be saved to a file."
                                       : "\r\nThe full report is saved in:";
  for (std::size_t piece = 0; piece < path.size(); piece += kBoxColumns) {
    end += "\r\n" + path.substr(piece, kBoxColumns);
    --room;
  }

  std::size_t at = report.find("\r\n");
  std::string text = cut(report.substr(0, at));
  // The stack is the block after the first blank line.
  at = report.find("\r\n\r\n", at == std::string::npos ? report.size() : at);
  at = at == std::string::npos ? report.size() : at + 4;
  while (room > 0 && at < report.size()) {
    std::size_t lineEnd = report.find("\r\n", at);
    if (lineEnd == std::string::npos) lineEnd = report.size();
    if (lineEnd == at) break;
    text += cut(report.substr(at, lineEnd - at));
    --room;
    at = lineEnd + 2;
  }
  return text + end;
}

std::string BuildCrashReport(const CrashInput& input, WexoAppBase* app, std::string& errorTitle) {
  KeepCrashReportReady(app);
  auto early = std::make_unique<EarlyReport>();
  WriteEarlyReport(input, app, *early, true);
  errorTitle.assign(early->title, early->titleSize);
  return ReadableReport(*early, app);
}

// ---- ".map" symbols -------------------------------------------------------------------------------

void CrashMapSymbols::ReadText(const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // A line longer than the reader's buffer arrives in pieces, as a line reader gives it.
    for (std::size_t piece = at; piece < end || piece == at; piece += kMapLineLimit) {
      std::string line = text.substr(piece, std::min(kMapLineLimit, end - piece));
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ReadLine(line);
      if (end - piece <= kMapLineLimit) break;
    }
    at = end + 1;
  }
}

void CrashMapSymbols::ReadLine(const std::string& line) {
  if (line.size() > 22 && line[5] == ':') {
    std::uint32_t section = 0;
    std::uint32_t offset = 0;
    if (ParseHexField(line, 1, 4, section) && ParseHexField(line, 6, 8, offset) &&
        line[20] == ' ') {
      const std::size_t blank = line.find(' ', 21);
      if (blank != std::string::npos) {
        symbols_[{section, offset}] = line.substr(21, blank - 21);
      }
    }
    return;
  }
  if (line.compare(0, 12, "Line numbers") == 0) {
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open != std::string::npos) {
      sourceFile_ = close != std::string::npos && close > open
                        ? line.substr(open + 1, close - open - 1)
                        : line.substr(open + 1);
    } else {
      sourceFile_.clear();
    }
    inSource_ = true;
    return;
  }
  if (inSource_ && line.size() == 80) {
    for (std::size_t c = 12; c <= 72; c += 20) {
      std::uint32_t section = 0;
      std::uint32_t offset = 0;
      if (!ParseHexField(line, c - 5, 4, section) || !ParseHexField(line, c, 8, offset)) continue;
      const std::string number = line.substr(c - 12, 6);
      int value = 0;
      bool digits = false;
      bool bad = false;
      for (char ch : number) {
        if (ch == ' ' && !digits) continue;
        if (ch < '0' || ch > '9') {
          bad = true;
          break;
        }
        digits = true;
        value = value * 10 + (ch - '0');
      }
      if (bad || !digits) continue;
      lines_[{section, offset}] = {sourceFile_, value};
    }
  }
}

std::string CrashMapSymbols::Substitute(const std::string& report) const {
  if (symbols_.empty()) return report;
  std::string text = report;
  std::size_t i = 0;
  while (i + 13 <= text.size()) {
    std::uint32_t section = 0;
    std::uint32_t offset = 0;
    if (text[i + 4] != ':' || !ParseHexField(text, i, 4, section) ||
        !ParseHexField(text, i + 5, 8, offset)) {
      ++i;
      continue;
    }
    const Key key{section, offset};
    auto symbol = symbols_.upper_bound(key);
    if (symbol == symbols_.begin()) {
      ++i;
      continue;
    }
    --symbol;
    if (symbol->first.first != section) {
      ++i;
      continue;
    }
    std::string composed = w32::crash::ReadableName(symbol->second);
    if (offset != symbol->first.second) {
      composed += FormatString("+0x%X", offset - symbol->first.second);
    }
    auto entry = lines_.upper_bound(key);
    if (entry != lines_.begin()) {
      --entry;
      if (entry->first.first == section) {
        composed += FormatString("\r\n    %s line %d +0x%X", entry->second.file.c_str(),
                                 entry->second.line, offset - entry->first.second);
      }
    }
    text.replace(i, 13, composed);
    i += composed.size();
  }
  return text;
}

// ---- Submission -----------------------------------------------------------------------------------

std::string BuildCrashRequest(const CrashSubmission& s, const std::string& uploadAddress) {
  const std::string boundary = kBoundary;
  auto field = [&](const std::string& name, const std::string& value) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n" +
           "\r\n" + value + "\r\n";
  };
  std::string body;
  for (const auto& entry : s.fields) body += field(entry.first, entry.second);
  body += field("prod", s.product);
  body += field("version", s.version);
  body += field("usertext", s.userText);
  body += field("errortitle", s.errorTitle);
  body += field("errortext", s.errorText);
  if (s.demoAttached) {
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"demofile\"; filename=\"tarnvale.dmo\"\r\n"
            "Content-Type: application/octet-stream\r\n\r\n" +
            s.demoBytes + "\r\n";
  }
  body += "--" + boundary + "--\r\n";

  std::string scheme, host, path;
  std::int32_t port = 80;
  SplitUploadAddress(uploadAddress, scheme, host, port, path);
  const std::string hostLine = port == 80 ? host : host + ":" + std::to_string(port);
  const std::string target = path.empty() || path == "/" ? std::string(kScriptPath) : path;
  return "POST " + target + " HTTP/1.1\r\nContent-Type: multipart/form-data; boundary=" +
         boundary + "\r\nUser-Agent: Mozilla/4.0 (compatible; tarnvale)\r\n" + "Host: " +
         hostLine + "\r\n" + FormatString("Content-Length: %d\r\n", static_cast<int>(body.size())) +
         "Connection: close\r\n" + "\r\n" + body;
}

void SetCrashDemoWriter(CrashDemoWriter* writer) { gDemoWriter = writer; }

void RemoveStaleCrashFiles() {
  const std::string& data = GetDataFolder();
  for (const std::string& path : {std::string(kCrashFileName), data.empty() ? std::string() : data + kCrashFileName}) {
    if (path.empty()) continue;
    // The report is removed all the same (no temporary file outlives a start): the player learns
    // that an earlier crash left one that is gone.
    const bool named =
        plat::RecoverStaleTemporaryFiles(path, kLongestReportFile, &IsWholeReport,
                                         [&](const std::string& temporary, int error) {
                                           std::fprintf(stderr,
                                                        "The crash report %s could not be named %s (%s) "
                                                        "and is removed\n",
                                                        temporary.c_str(), path.c_str(), std::strerror(error));
                                           std::fflush(stderr);
                                         });
    // The run that saved it was ended before it could say where: the player learns it here.
    if (named) {
      std::string where = path;
      std::replace(where.begin(), where.end(), '\\', '/');
      char here[4096];
      if (where[0] != '/' && plat::getcwd(here, sizeof here) != nullptr) {
        where = std::string(here) + (here[std::strlen(here) - 1] == '/' ? "" : "/") + where;
      }
      std::fprintf(stderr, "Crash report of an earlier run saved to %s\n", where.c_str());
      std::fflush(stderr);
    }
  }
}

// ---- The handling ---------------------------------------------------------------------------------

namespace {

// Whatever waits on a lock the fault holds ends the process this long after the fault; the
// crash box, once it is up, waits for the player as long as it takes.
std::atomic<unsigned> gWatchdogSeconds{10};

// The crash box is on the screen (its process has told so): nothing waits on a lock the fault
// holds any more.
void EndWatchdog() { alarm(0); }

// Everything after the saved report: readable names, the ".map" symbols and the application's
// section (the file written again with them), the demo, the clipboard, the boxes, the upload.
// With `watchdog` (the fault's own handling, not the tests' call) the watchdog ends once the
// crash box is up; a box that never comes up leaves it to end the process.
std::string FinishCrash(WexoAppBase* app, const EarlyReport& early, bool watchdog) {
  const std::string errorTitle(early.title, early.titleSize);
  std::string report = ReadableReport(early, app);
  std::string map;
  if (ReadMapFile(map)) {
    CrashMapSymbols symbols;
    symbols.ReadText(map);
    report = symbols.Substitute(report);
  }
  // The saved file stays as it is when the finished text cannot be written.
  if (early.writtenPath[0] != '\0' && report != std::string_view(early.text, early.size)) {
    WriteWholeFile(early.writtenPath, report + std::string(kCrashReportEnd));
  }

  std::string demoPath;
  bool demoAttached = false;
  if (app != nullptr) {
    // A recording that has not written its first record has not registered yet: its own
    // recorder still ends and writes it.
    CrashDemoWriter* writer =
        gDemoWriter != nullptr ? gDemoWriter : dynamic_cast<CrashDemoWriter*>(app->demo);
    if (app->recording && writer != nullptr) {
      // Other threads may still be recording: stop them before the stream is ended.
      writer->FreezeRecording();
      writer->WriteEndRecord();
      demoAttached = writer->WriteDemoFile(app->demoFileName);
      demoPath = app->demoFileName;
    }
    const std::string extra = app->GetExtraCrashInfo();
    if (!extra.empty()) {
      demoPath = extra;
      demoAttached = true;
    }
    app->recording = false;
    app->playingDemo = false;
    if (w32::crash::OnMainThread()) app->CopyToClipboard(report);
  }

  const bool offerSend = !GetUploadAddress().empty() && app != nullptr;
  if (!plat::crash_ui::ShowCrashBox(kCrashHeading, CrashBoxText(report, early.shownPath),
                                    offerSend, watchdog ? &EndWatchdog : nullptr)) {
    return report;
  }
  CrashSubmission submission;
  if (!plat::crash_ui::ShowDetailsBox(
          "Please help out by providing as much information as you can about this crash.",
          submission.userText)) {
    return report;
  }
  if (submission.userText.size() > 8191) submission.userText.resize(8191);
  app->AddCrashFormFields(submission.fields);
  submission.product = app->productName;
  submission.version = app->versionText;
  submission.errorTitle = errorTitle;
  submission.errorText = report;
  submission.demoAttached = demoAttached && ReadWholeFile(demoPath, submission.demoBytes);
  Submit(submission);
  return report;
}

}  // namespace

std::string HandleCrash(const CrashInput& input, WexoAppBase* app) {
  KeepCrashReportReady(app);
  auto early = std::make_unique<EarlyReport>();
  WriteEarlyReport(input, app, *early, true);
  SaveEarlyReport(*early);
  return FinishCrash(app, *early, false);
}

void SetCrashWatchdogSeconds(unsigned seconds) { gWatchdogSeconds = seconds; }

// Runs inside the signal handler of the faulting thread: up to the saved report, only what a
// handler may call.
w32::LONG CrashFilter(w32::EXCEPTION_POINTERS* pointers) {
  // From here on nothing may keep the process for ever: not the loader's lock that the stack
  // walk and the names take, nor a lock of the allocator or the display that the steps after
  // the saved report take. The crash box, once up, ends the watchdog.
  alarm(gWatchdogSeconds);
  WexoAppBase* app = gWexoApp;
  static CrashInput input;
  input.code = pointers->ExceptionRecord->ExceptionCode;
  input.signal = pointers->ExceptionRecord->Signal;
  input.address = reinterpret_cast<std::uint64_t>(pointers->ExceptionRecord->ExceptionAddress);
  input.threadId = w32::GetCurrentThreadId();
  input.context = *pointers->ContextRecord;
  // First what asks nothing of the loader, whose lock a fault inside another thread's dlopen
  // holds: the fault's line, its address, the registers, saved and said on stderr. Then the
  // stack's addresses, then the names, each saved in place of the one before.
  input.stack[0] = input.context.Rip;
  input.stackSize = 1;
  WriteEarlyReport(input, app, gEarlyReport, false);
  SaveEarlyReport(gEarlyReport);
  input.stackSize =
      w32::crash::WalkFaultStack(input.context, input.stack.data(), input.stack.size());
  WriteEarlyReport(input, app, gEarlyReport, false);
  SaveEarlyReportAgain(gEarlyReport);
  WriteEarlyReport(input, app, gEarlyReport, true);
  SaveEarlyReportAgain(gEarlyReport);
  if (app != nullptr) app->HideAndSilence();
  FinishCrash(app, gEarlyReport, true);
  w32::SetErrorMode(w32::SEM_NOGPFAULTERRORBOX);
  return w32::EXCEPTION_CONTINUE_SEARCH;
}

void InstallCrashHandler() {
  KeepCrashReportReady(nullptr);
  gPreviousFilter = w32::SetUnhandledExceptionFilter(CrashFilter);
}
void RemoveCrashHandler() { w32::SetUnhandledExceptionFilter(gPreviousFilter); }

std::string WexoAppBase::GetCrashReportInfo() { return DefaultCrashReportInfo(*this); }

}  // namespace Wexo
