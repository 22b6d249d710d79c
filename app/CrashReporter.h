#pragma once
// The crash reporter: on a fault of any thread it builds a plain-text report (exception, module
// and logical address, call stack, registers, system and application information), writes it to
// "crash.txt", finishes the demo being recorded, copies the report to the clipboard (main thread),
// shows it, and, with an upload address, sends it with the user's text and the demo as a
// multipart form through the HTTP transfer.
//
// A fault can come from inside the allocator or the C library while they hold a lock, so the
// report is first built and saved with only what a signal handler may call (fixed buffers, the
// system section kept ready beforehand, names as the symbol tables hold them), and before any
// call that takes the loader's lock (held by a fault inside another thread's dlopen): the
// fault's line, its address and the registers first, said on stderr, then the stack's
// addresses, then the names, each saved in place of the one before. Then the rest follows:
// readable names, the ".map" symbols and the application's own section are put in and the file
// written again, then the demo, the clipboard and the boxes. Should any of that wait on a lock
// the fault holds, a watchdog ends the process, and with it the crash box's process, which may
// hang on such a lock too; the watchdog is ended itself once that process tells that the box is
// on the screen.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/w32/crash.h"

namespace Wexo {

class WexoAppBase;

// Installs the filter (before WinMain, from the program's own sources) and takes it off again.
void InstallCrashHandler();
void RemoveCrashHandler();
w32::LONG CrashFilter(w32::EXCEPTION_POINTERS* pointers);

// How long after a fault the watchdog ends a handling that waits (10 s; tests shorten it).
void SetCrashWatchdogSeconds(unsigned seconds);

// Every report file ends with this line, after the report: a save cut short is told from a
// whole one by it.
inline constexpr std::string_view kCrashReportEnd = "\r\nEnd of the crash report.\r\n";

// What the report is built from: the fault as captured, and the stack walked from it.
struct CrashInput {
  w32::DWORD code = 0;
  // The signal that raised it, 0 when none did.
  int signal = 0;
  std::uint64_t address = 0;
  w32::DWORD threadId = 0;
  w32::CONTEXT context{};
  // Program counters, faulting instruction first: the first `stackSize` of `stack`.
  static constexpr std::size_t kMaxFrames = 64;
  std::array<std::uint64_t, kMaxFrames> stack{};
  std::size_t stackSize = 0;
};

// Takes what the report needs that a signal handler could not find out: the system section,
// with the application's display and sound library versions when `app` is given. Run when the
// handler is installed and when the application is made.
void KeepCrashReportReady(WexoAppBase* app);

// The report text of steps "exception" to "application"; `errorTitle` gets
// "Exception at SSSS:OOOOOOOO".
std::string BuildCrashReport(const CrashInput& input, WexoAppBase* app, std::string& errorTitle);

// What the crash box shows under its heading, at most 100 characters a line and, with the heading
// and the blank line after it, 24 lines, so that the box fits a small screen: the exception line,
// the first stack lines, and where the whole report was saved (`reportPath`, empty when it could
// not be saved).
std::string CrashBoxText(const std::string& report, const std::string& reportPath);

// The exception's name, or null for a code missing from the table.
const char* ExceptionName(w32::DWORD code);

// The application section: product, version, time since the application was made, the display
// mode and the main thread.
std::string DefaultCrashReportInfo(WexoAppBase& app);

// "Please Wait" and (counter mod 10) times " .".
std::string CrashProgressText(int counter);

// Symbols of a ".map" file put in place of the logical addresses of a report.
class CrashMapSymbols {
 public:
  void ReadText(const std::string& text);
  bool empty() const { return symbols_.empty(); }
  std::string Substitute(const std::string& report) const;

 private:
  void ReadLine(const std::string& line);
  using Key = std::pair<unsigned, std::uint32_t>;
  std::map<Key, std::string> symbols_;
  struct LineEntry {
    std::string file;
    int line;
  };
  std::map<Key, LineEntry> lines_;
  std::string sourceFile_;
  bool inSource_ = false;
};

// The submission: the request text for the upload address.
struct CrashSubmission {
  std::map<std::string, std::string> fields;  // the application's own, by key
  std::string product;
  std::string version;
  std::string userText;
  std::string errorTitle;
  std::string errorText;
  bool demoAttached = false;
  std::string demoBytes;
};
std::string BuildCrashRequest(const CrashSubmission& submission, const std::string& uploadAddress);

// The demo recorder as the crash reporter needs it: stop every other writer, end the stream with
// its end record, and write the file. Set by whoever owns the recorder.
class CrashDemoWriter {
 public:
  virtual ~CrashDemoWriter() = default;
  virtual void FreezeRecording() = 0;
  virtual void WriteEndRecord() = 0;
  virtual bool WriteDemoFile(const std::string& path) = 0;
};
void SetCrashDemoWriter(CrashDemoWriter* writer);

// The whole handling of a captured fault, as the filter runs it: report, map symbols,
// "crash.txt" (in the working folder, else in the data folder; a stderr line names the file;
// the file holds the report and kCrashReportEnd), demo, clipboard, boxes and submission, with no
// watchdog. Returns the report written.
std::string HandleCrash(const CrashInput& input, WexoAppBase* app);

// What a run ended while it saved "crash.txt" left in the working folder and in the data folder
// (before that folder's own sweep): a whole report takes the name "crash.txt" (of several, the
// newest) and a stderr line names the file, anything else is removed.
void RemoveStaleCrashFiles();

}  // namespace Wexo
