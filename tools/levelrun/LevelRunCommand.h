#pragma once
// The levelrun command as a function, so that tests run it in-process:
//   levelrun MAP [--ticks N] [--input FILE] [--solution FILE] [--every K] [--seed S]
//            [--context-seed S] [--no-drop] [--sloppy MS SEED] [--timing PERCENT] [--pointer X Y]
// Loads the map on the null host with a manual clock, steps it on the input timeline or the
// solution and writes a JSON line of the state every K ticks (never by default) and at the
// end. It runs N ticks; without --ticks, a timeline 100 and a solution until the level is over
// (won or a life lost) or its budget has run out; --sloppy plays it as the sloppy player of
// that slack and seed (Solution.h) would, with twice the budget and the pointer where that
// player leaves it, as the sloppy players' test does, says where it stopped on the way and, for
// a run not won, where and why it was lost ("lost at x X, tick N, line L: cause"); --pointer
// rests the pointer there from the start.
// Every tick it checks that the hero's body is not inside the ground (GroundCheck.h). Returns 0
// when done, 1 for a bad argument or timeline or solution line ("FILE:LINE: message"), 2 for a
// map it cannot read ("cannot read map: PATH"), 3 for a run that failed: the hero inside the
// ground, or a solution not finished or with an expectation unmet (each said on a line of its
// own).

#include <string>
#include <vector>

namespace Wexo {

// `args` without the program name.
int RunLevelRun(const std::vector<std::string>& args, std::string& out, std::string& err);

}  // namespace Wexo
