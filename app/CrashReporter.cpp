// The crash reporter: report text, ".map" symbols, "crash.txt", demo, boxes and submission.

#include "app/CrashReporter.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>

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
constexpr std::size_t kMaxStackFrames = 64;
constexpr std::size_t kMapLineLimit = 4095;
constexpr const char* kCrashFileName = "crash.txt";
constexpr const char* kCrashHeading = "An unexpected error has occurred!";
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

std::string Undecorate(const std::string& name) {
  if (name.compare(0, 2, "_Z") != 0) return name;
  int status = 0;
  char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  std::string result = status == 0 && plain != nullptr ? std::string(plain) : name;
  std::free(plain);
  return result;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string StackText(const CrashInput& input) {
  std::string text;
  const std::size_t count = std::min(input.stack.size(), kMaxStackFrames);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t pc = input.stack[i];
    std::string name;
    std::uint64_t displacement = 0;
    if (w32::crash::FunctionName(pc, name, displacement, i > 0)) {
      text += FormatString("%08llX %s+%llX\r\n", static_cast<unsigned long long>(pc),
                           name.c_str(), static_cast<unsigned long long>(displacement));
    } else {
      const w32::crash::ModuleAddress where = w32::crash::FindModuleAddress(pc);
      text += FormatString("%08llX %04X:%08X %s\r\n", static_cast<unsigned long long>(pc),
                           where.section, static_cast<unsigned>(where.offset),
                           where.moduleFile.c_str());
    }
  }
  return text;
}

std::string RegisterText(const w32::CONTEXT& c) {
  auto four = [](const char* a, std::uint64_t va, const char* b, std::uint64_t vb, const char* cc,
                 std::uint64_t vc, const char* d, std::uint64_t vd) {
    return FormatString("%s:%016llX %s:%016llX %s:%016llX %s:%016llX\r\n", a,
                        static_cast<unsigned long long>(va), b,
                        static_cast<unsigned long long>(vb), cc,
                        static_cast<unsigned long long>(vc), d,
                        static_cast<unsigned long long>(vd));
  };
  std::string text = four("RAX", c.Rax, "RBX", c.Rbx, "RCX", c.Rcx, "RDX", c.Rdx);
  text += four("RSI", c.Rsi, "RDI", c.Rdi, "R8", c.R8, "R9", c.R9);
  text += four("R10", c.R10, "R11", c.R11, "R12", c.R12, "R13", c.R13);
  text += FormatString("R14:%016llX R15:%016llX\r\n", static_cast<unsigned long long>(c.R14),
                       static_cast<unsigned long long>(c.R15));
  text += FormatString("RIP:%016llX RSP:%016llX  RBP:%016llX\r\n",
                       static_cast<unsigned long long>(c.Rip),
                       static_cast<unsigned long long>(c.Rsp),
                       static_cast<unsigned long long>(c.Rbp));
  text += FormatString("CS:%04X FS:%04X GS:%04X\r\n", c.SegCs, c.SegFs, c.SegGs);
  text += FormatString("Flags:%08X\r\n", c.EFlags);
  text += "\r\n";
  return text;
}

std::string SystemText(WexoAppBase* app) {
  w32::OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = w32::OSVERSIONINFOA_SIZE;
  std::string text = "System: ";
  if (w32::GetVersionExA(&info)) text += info.szCSDVersion;
  text += "\r\n";
  if (app == nullptr) return text;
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
    text += library.label + app->ReadFileVersion(file) + "\r\n";
    w32::FreeLibrary(module);
  }
  return text;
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

// The report, then one line feed, written whole or not at all: a temporary file of the start-up
// sweep's pattern, synced, then renamed.
bool WriteReportFile(const std::string& path, const std::string& report) {
  return WriteWholeFile(path, report + "\n");
}

// The path as people read it: absolute, with '/' between components (the layer takes '\\' too).
std::string ShownPath(const std::string& path) {
  std::string shown = path;
  if (shown.empty() || (shown[0] != '/' && shown[0] != '\\')) {
    char here[4096];
    if (plat::getcwd(here, sizeof here) != nullptr) shown = EnsureTrailingSlash(here) + shown;
  }
  return SlashedPath(shown);
}

// "crash.txt" in the working folder, else in the data folder; the path shown of the file written,
// empty when neither could be written. Says on stderr which it was.
std::string SaveCrashFile(const std::string& report) {
  std::string written;
  if (WriteReportFile(kCrashFileName, report)) {
    written = ShownPath(kCrashFileName);
  } else if (const std::string folder = GetDataFolder(); !folder.empty()) {
    MakeDirectories(StripTrailingSlash(folder));
    if (WriteReportFile(folder + kCrashFileName, report)) {
      written = ShownPath(folder + kCrashFileName);
    }
  }
  if (written.empty()) {
    std::fprintf(stderr, "Crash report not saved: %s could be written neither in the working "
                         "folder nor in the data folder\n", kCrashFileName);
  } else {
    std::fprintf(stderr, "Crash report saved to %s\n", written.c_str());
  }
  return written;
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

std::string SignalFaultName(int signal, w32::DWORD code) {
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
    const char* name = named.name;
    for (const Refined& refined : kRefined) {
      if (refined.signal == signal && refined.code == code) name = refined.name;
    }
    return std::string(name) + " (" + named.symbol + ")";
  }
  return std::string();
}

const char* ExceptionName(w32::DWORD code) {
  for (const NamedCode& entry : kExceptionNames) {
    if (entry.code == code) return entry.name;
  }
  return nullptr;
}

std::string DefaultCrashReportInfo(WexoAppBase& app) {
  const std::uint32_t seconds = (w32::GetTickCount() - app.startTick) / 1000;
  return "Product: " + app.productName + "\r\nVersion: " + app.versionText +
         FormatString("\r\nTime Loaded: %02d:%02d:%02d\r\nFullscreen: %s\r\nPrimary ThreadId: %X\r\n",
                      static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                      static_cast<int>(seconds % 60), app.windowed ? "No" : "Yes",
                      app.mainThreadId);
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
  std::string report;
  // A fault is a signal here: its name says more than the code standing in for it.
  if (const std::string fault = SignalFaultName(input.signal, input.code); !fault.empty()) {
    report = FormatString("Exception: %s at address %08llX in thread %X\r\n", fault.c_str(),
                          static_cast<unsigned long long>(input.address), input.threadId);
  } else if (const char* name = ExceptionName(input.code)) {
    report = FormatString("Exception: %s (code 0x%x) at address %08llX in thread %X\r\n", name,
                          input.code, static_cast<unsigned long long>(input.address),
                          input.threadId);
  } else {
    report = FormatString("Unknown exception: (code 0x%x) at address %08llX in thread %X\r\n",
                          input.code, static_cast<unsigned long long>(input.address),
                          input.threadId);
  }
  const w32::crash::ModuleAddress where = w32::crash::FindModuleAddress(input.address);
  const unsigned offset = static_cast<unsigned>(where.offset);
  report += "Module: " + FileNameOf(where.moduleFile) + "\r\n";
  report += FormatString("Logical Address: %04X:%08X\r\n\r\n", where.section, offset);
  errorTitle = FormatString("Exception at %04X:%08X", where.section, offset);
  report += StackText(input) + "\r\n";
  report += RegisterText(input.context);
  report += SystemText(app);
  if (app != nullptr) {
    const std::string info = app->GetCrashReportInfo();
    if (!info.empty()) report += "\r\n" + info;
  }
  return report;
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
    std::string composed = Undecorate(symbol->second);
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

void RemoveStaleCrashFiles() { RemoveStaleTemporaryFiles(kCrashFileName); }

// ---- The handling ---------------------------------------------------------------------------------

std::string HandleCrash(const CrashInput& input, WexoAppBase* app) {
  std::string errorTitle;
  std::string report = BuildCrashReport(input, app, errorTitle);

  std::string map;
  if (ReadMapFile(map)) {
    CrashMapSymbols symbols;
    symbols.ReadText(map);
    report = symbols.Substitute(report);
  }
  const std::string reportPath = SaveCrashFile(report);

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
  if (!plat::crash_ui::ShowCrashBox(kCrashHeading, CrashBoxText(report, reportPath),
                                    offerSend)) {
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

w32::LONG CrashFilter(w32::EXCEPTION_POINTERS* pointers) {
  WexoAppBase* app = gWexoApp;
  if (app != nullptr) app->HideAndSilence();
  CrashInput input;
  input.code = pointers->ExceptionRecord->ExceptionCode;
  input.signal = pointers->ExceptionRecord->Signal;
  input.address = reinterpret_cast<std::uint64_t>(pointers->ExceptionRecord->ExceptionAddress);
  input.threadId = w32::GetCurrentThreadId();
  input.context = *pointers->ContextRecord;
  std::uint64_t pcs[kMaxStackFrames];
  const std::size_t count = w32::crash::WalkFaultStack(input.context, pcs, kMaxStackFrames);
  input.stack.assign(pcs, pcs + count);
  HandleCrash(input, app);
  w32::SetErrorMode(w32::SEM_NOGPFAULTERRORBOX);
  return w32::EXCEPTION_CONTINUE_SEARCH;
}

void InstallCrashHandler() { gPreviousFilter = w32::SetUnhandledExceptionFilter(CrashFilter); }

void RemoveCrashHandler() { w32::SetUnhandledExceptionFilter(gPreviousFilter); }

std::string WexoAppBase::GetCrashReportInfo() { return DefaultCrashReportInfo(*this); }

}  // namespace Wexo
