#pragma once
// How the game tells the player of a problem the lower layers report: a message box, once a run
// for each damaged data file and for the first failed save (the game goes on and tries again),
// every time for a damaged player file. The teller while it lives (lifetimes nest).

#include <mutex>
#include <set>
#include <string>

#include "game/core/ProblemReport.h"

namespace Wexo {

class ProblemBoxes : public ProblemTeller {
 public:
  ProblemBoxes();
  ~ProblemBoxes() override;
  ProblemBoxes(const ProblemBoxes&) = delete;
  ProblemBoxes& operator=(const ProblemBoxes&) = delete;

  void Tell(const Problem& problem) override;

 private:
  ProblemTeller* previous_;
  std::mutex lock_;
  std::set<std::string> toldFiles_;
  bool unsavedTold_ = false;
};

}  // namespace Wexo
