/*
 * Shows reported problems as message boxes, dropping repeats under a lock. Construction installs
 * the object as teller and keeps the one it replaces; destruction puts that back, so nested
 * instances must end in reverse order.
 */
#include "game/app/ProblemBoxes.h"

#include "platform/w32/user.h"

namespace Wexo {

ProblemBoxes::ProblemBoxes() : previous_(SetProblemTeller(this)) {}

ProblemBoxes::~ProblemBoxes() { SetProblemTeller(previous_); }

void ProblemBoxes::Tell(const Problem& problem) {
  {
    // The inner block releases the lock before the box opens, so a box left waiting does not hold
    // up a report from another thread.
    std::lock_guard<std::mutex> guard(lock_);
    if (problem.kind == ProblemKind::kDamagedDataFile && !toldFiles_.insert(problem.file).second) return;
    if (problem.kind == ProblemKind::kUnsavedProgress) {
      if (unsavedTold_) return;
      unsavedTold_ = true;
    }
  }
  // The layer that found the problem has said so on stderr.
  plat::MessageBoxToldA(nullptr, problem.text.c_str(), problem.caption.c_str(), w32::MB_OK | w32::MB_ICONWARNING);
}

}  // namespace Wexo
