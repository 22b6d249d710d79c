/*
 * Passes a problem on to the teller held in an unowned atomic pointer; with none set, nothing
 * happens.
 */
#include "game/core/ProblemReport.h"

#include <atomic>

namespace Wexo {
namespace {

std::atomic<ProblemTeller*> gTeller{nullptr};

}  // namespace

ProblemTeller* SetProblemTeller(ProblemTeller* teller) { return gTeller.exchange(teller); }

void ReportProblem(const Problem& problem) {
  if (ProblemTeller* teller = gTeller.load()) teller->Tell(problem);
}

}  // namespace Wexo
