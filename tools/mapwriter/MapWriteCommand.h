#pragma once
// The mapwrite command, callable in-process: its arguments as the program gets them (argv[0]
// the program's name), its messages to `err`. Answers the exit code: 0 written, 1 an error
// (nothing written), 2 a usage error.

#include <cstdio>

namespace Wexo {

int RunMapWrite(int argc, const char* const* argv, std::FILE* err);

}  // namespace Wexo
