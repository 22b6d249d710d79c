#pragma once
// The process as seen from inside the layer: the command line handed over by the process entry,
// the program's instance handle and the exit hook.

#include <cstdint>
#include <string>

#include "platform/w32/types.h"

namespace w32::detail {

// The Windows command line of a process started with `argv`: the program path in double quotes,
// then each argument after one blank, in double quotes when it is empty or holds a blank or tab,
// with quotes and the backslashes before them escaped so that the run-time library's argument
// rules give the same arguments back.
std::string BuildCommandLine(int argc, const char* const* argv);

// The arguments part of a command line built above: what WinMain receives (the text after the
// program path and its blank).
const char* ArgumentsOf(const char* commandLine);

// Stores the text GetCommandLineA returns.
void SetCommandLine(std::string commandLine);

// The instance handle of the program itself (never null), as WinMain receives it.
HINSTANCE ProgramInstance();

// True while ExitProcess throws (a test's ThrowOnExit); exchanges the setting.
bool ExchangeThrowOnExit(bool throwOnExit);

// Notes the code of an ExitProcess that ended a thread in throw mode (-1 clears it).
void NoteThreadExit(std::int64_t code);

}  // namespace w32::detail
