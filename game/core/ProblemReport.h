#pragma once
// Problems the game's lower layers find with files (the program's own data, the player files),
// reported for the application to tell the player. The layers say on stderr what they found and
// hand the problem on; whether and how often the player hears of it is the application's matter.

#include <string>

namespace Wexo {

enum class ProblemKind {
  kDamagedDataFile,    // one of the program's own data files; the game goes on without it
  kDamagedPlayerFile,  // a player file the game could not take as it stands
  kUnsavedProgress,    // a save failed; the game goes on and tries again at the next
};

struct Problem {
  ProblemKind kind;
  // The file as the disk spells it.
  std::string file;
  // For the player: a caption and a text (Windows-1252, "\r\n" line ends).
  std::string caption;
  std::string text;
};

class ProblemTeller {
 public:
  virtual ~ProblemTeller() = default;
  virtual void Tell(const Problem& problem) = 0;
};

// The application's teller, or null (the problems then reach stderr only). Returns the one before.
ProblemTeller* SetProblemTeller(ProblemTeller* teller);
void ReportProblem(const Problem& problem);

}  // namespace Wexo
