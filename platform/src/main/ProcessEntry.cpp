// The process entry of the program: builds the Windows command line from the arguments and
// hands control to the program's WinMain.

#include <string>

#include "platform/src/host/Host.h"
#include "platform/src/host/Signals.h"
#include "platform/src/kernel/Process.h"
#include "platform/w32/kernel.h"
#include "platform/w32/user.h"

int WinMain(w32::HINSTANCE instance, w32::HINSTANCE previous, char* commandLine, int show);

namespace {

// A termination asked for while the program starts is kept from the first moment its own code
// runs, before any library's start-up code.
void EarlySignalHandlers() { w32::host::InstallSignalHandlers(); }
__attribute__((section(".preinit_array"), used)) void (*const gEarlySignalHandlers)() =
    &EarlySignalHandlers;

}  // namespace

int main(int argc, char** argv) {
  // The program shows real windows, or ends at once saying why it cannot; tests never come
  // here and stay on the headless host.
  w32::host::RequireDesktopHost();
  w32::detail::SetCommandLine(w32::detail::BuildCommandLine(argc, argv));
  const char* line = w32::GetCommandLineA();
  // WinMain gets the arguments without the program path; the text stays with GetCommandLineA.
  std::string arguments = w32::detail::ArgumentsOf(line);
  constexpr int kShowNormal = 1;
  return WinMain(w32::detail::ProgramInstance(), nullptr, arguments.data(), kShowNormal);
}
