// The level runner's command; see LevelRunCommand.h.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/levelrun/LevelRunCommand.h"

// Nothing is printed until the run has ended and both strings are full. The program's own name is
// dropped, as RunLevelRun expects the map first.
int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string out;
  std::string err;
  const int status = Wexo::RunLevelRun(args, out, err);
  std::fputs(out.c_str(), stdout);
  std::fputs(err.c_str(), stderr);
  return status;
}
