#pragma once
// The levelrun command as a function, so that tests run it in-process:
//   levelrun MAP [--ticks N] [--input FILE] [--every K] [--seed S] [--context-seed S] [--no-drop]
//            [--draw]
// Loads the map on the null host with a manual clock, steps it N ticks (default 100) on the
// input timeline and writes a JSON line of the state every K ticks (never by default) and at
// the end. Returns 0 when done, 1 for a bad argument or timeline line ("FILE:LINE: message"),
// 2 for a map it cannot read ("cannot read map: PATH").

#include <string>
#include <vector>

namespace Wexo {

// `args` without the program name.
int RunLevelRun(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace Wexo
