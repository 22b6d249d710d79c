/*
 * Keeps the faults that tests have set and answers the file layer's question whether a given
 * operation must fail now. Each scope object of plat::testing adds an entry to one shared, locked
 * state in its constructor and removes it by id in its destructor; an atomic count of live entries
 * lets the queries return at once when there are none. Paths are stored as the test gave them and
 * resolved anew at each query, so they follow changes of folder and of the names on disk. A
 * mapping fault is used up by one mapping, while create and step faults last as long as their
 * scope.
 */
#include "platform/src/files/FileFaults.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/src/files/NameMatch.h"
#include "platform/testing/faults_files.h"

namespace plat::detail {
namespace {

// A taken fault stays in the list with `used` set, so that its scope can still report that it was
// hit.
struct MappingFault {
  int id;
  w32::DWORD error;
  bool used;
};

struct CreateFault {
  int id;
  std::string path;
  w32::DWORD error;
};

struct StepFault {
  int id;
  std::string path;
  testing::FileStep step;
  bool kill;  // the process is killed at the step instead
  int passes;  // steps still let through before the fault takes effect
};

// `lock` guards every member. The ids come from one counter and are not handed out again, so a
// scope can remove its own entry even when another has the same path and error.
struct FaultState {
  std::mutex lock;
  std::vector<MappingFault> mapping;
  std::vector<CreateFault> create;
  std::vector<StepFault> steps;
  int nextId = 1;
};

// Built on first use, so it is ready whichever source file's static objects ask for it first.
FaultState& Faults() {
  static FaultState state;
  return state;
}

// Lets the hot paths skip the lock when no fault is set, which is always so in the program.
std::atomic<int> gActiveFaults{0};

// The resolved path made absolute, so that two spellings relative to different folders compare.
std::string Absolute(const std::string& resolved) {
  // Only joins the current directory and the path; "." and ".." parts are not folded away. If the
  // directory cannot be read, the relative path is compared as it is.
  if (!resolved.empty() && resolved[0] == '/') return resolved;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return resolved;
  return std::string(cwd) + "/" + resolved;
}

// Whether the fault's path, resolved now, names `target` or a file beside it whose name begins
// with the same name (compared as the resolver compares names) and a dot.
bool Covers(const std::string& faultPath, const std::string& target) {
  ResolvedPath resolved;
  if (ResolvePath(faultPath.c_str(), resolved) != w32::ERROR_SUCCESS) return false;
  const std::string named = Absolute(resolved.path);
  if (target == named) return true;
  const std::size_t slash = named.rfind('/');
  // For a fault on /d/a.txt this lets /d/a.txt.tmp go on to the name test, but not /d/a.txt.d/x,
  // which lies in a deeper folder. The name test then takes /d/A.TXT.tmp as well, but not
  // /d/a.txtx, where no dot follows.
  if (target.size() <= named.size() || target.compare(0, slash + 1, named, 0, slash + 1) != 0 ||
      target.find('/', slash + 1) != std::string::npos) {
    return false;
  }
  const std::string name = FoldName(std::string_view(named).substr(slash + 1));
  const std::string other = FoldName(std::string_view(target).substr(slash + 1));
  return other.size() > name.size() && other.compare(0, name.size(), name) == 0 &&
         other[name.size()] == '.';
}

}  // namespace

// Takes the oldest fault not yet used. Finding and marking it happen under one lock, so two
// mappings made at once cannot both take it.
bool TakeMappingFault(w32::DWORD& error) {
  if (gActiveFaults.load(std::memory_order_acquire) == 0) return false;
  FaultState& state = Faults();
  std::lock_guard guard(state.lock);
  for (MappingFault& fault : state.mapping) {
    if (!fault.used) {
      fault.used = true;
      error = fault.error;
      return true;
    }
  }
  return false;
}

// Does not use the fault up: each matching open fails while the scope lives. Only the very same
// path matches, not the files beside it that Covers accepts.
bool CreateFileFault(const ResolvedPath& path, w32::DWORD& error) {
  if (gActiveFaults.load(std::memory_order_acquire) == 0) return false;
  std::vector<CreateFault> faults;
  {
    FaultState& state = Faults();
    std::lock_guard guard(state.lock);
    // Works on a copy, so that resolving paths, which may go to the disk, happens without the
    // lock.
    faults = state.create;
  }
  const std::string target = Absolute(path.path);
  for (const CreateFault& fault : faults) {
    ResolvedPath resolved;
    if (ResolvePath(fault.path.c_str(), resolved) != w32::ERROR_SUCCESS) continue;
    if (Absolute(resolved.path) == target) {
      error = fault.error;
      return true;
    }
  }
  return false;
}

bool AnyFileFault() { return gActiveFaults.load(std::memory_order_acquire) != 0; }

// Copies the list as CreateFileFault does, then lets the first matching fault decide. With
// `passes` at 2, the first two matching steps go through, and the third and all later ones fail.
bool FileStepFault(testing::FileStep step, const std::string& resolvedPath, const std::string& otherPath) {
  if (!AnyFileFault()) return false;
  std::vector<StepFault> faults;
  {
    FaultState& state = Faults();
    std::lock_guard guard(state.lock);
    faults = state.steps;
  }
  const std::string target = Absolute(resolvedPath);
  const std::string other = otherPath.empty() ? std::string() : Absolute(otherPath);
  for (const StepFault& fault : faults) {
    if (fault.step != step || !(Covers(fault.path, target) || (!other.empty() && Covers(fault.path, other)))) continue;
    if (fault.passes > 0) {
      // The copy may be out of date, so the count is checked again and lowered under the lock, in
      // the shared list. If other threads have used up the last passes since, the fault takes
      // effect on this step.
      FaultState& state = Faults();
      std::lock_guard guard(state.lock);
      for (StepFault& held : state.steps) {
        if (held.id == fault.id && held.passes > 0) {
          --held.passes;
          return false;
        }
      }
    }
    // SIGKILL cannot be caught, so no destructor or exit handler runs and buffered output is lost,
    // much as in a crash.
    if (fault.kill) ::kill(::getpid(), SIGKILL);
    return true;
  }
  return false;
}

}  // namespace plat::detail

namespace plat::testing {

using detail::Faults;
using detail::gActiveFaults;

FailNextMapping::FailNextMapping(w32::DWORD error) {
  auto& state = Faults();
  std::lock_guard guard(state.lock);
  id_ = state.nextId++;
  state.mapping.push_back({id_, error, false});
  // Raised only after the entry is in the list, so a query that sees the new count and takes the
  // lock also finds the entry.
  gActiveFaults.fetch_add(1, std::memory_order_release);
}

FailNextMapping::~FailNextMapping() {
  auto& state = Faults();
  std::lock_guard guard(state.lock);
  std::erase_if(state.mapping, [&](const auto& fault) { return fault.id == id_; });
  gActiveFaults.fetch_sub(1, std::memory_order_release);
}

// Meaningful only while the scope lives, as the destructor takes the entry away.
bool FailNextMapping::Used() const {
  auto& state = Faults();
  std::lock_guard guard(state.lock);
  for (const auto& fault : state.mapping) {
    if (fault.id == id_) return fault.used;
  }
  return false;
}

FailCreateFile::FailCreateFile(std::string path, w32::DWORD error) {
  auto& state = Faults();
  std::lock_guard guard(state.lock);
  id_ = state.nextId++;
  state.create.push_back({id_, std::move(path), error});
  gActiveFaults.fetch_add(1, std::memory_order_release);
}

FailCreateFile::~FailCreateFile() {
  auto& state = Faults();
  std::lock_guard guard(state.lock);
  std::erase_if(state.create, [&](const auto& fault) { return fault.id == id_; });
  gActiveFaults.fetch_sub(1, std::memory_order_release);
}

namespace {

// A step fault for FailFileStep and KillAtFileStep, which differ only in what the step does.
int AddStepFault(std::string path, FileStep step, bool killAtStep, int passes = 0) {
  // The returned id is the owner's only link to the entry, and must be given to RemoveStepFault
  // exactly once to keep the count of active faults right.
  auto& state = Faults();
  std::lock_guard guard(state.lock);
  const int id = state.nextId++;
  state.steps.push_back({id, std::move(path), step, killAtStep, passes});
  gActiveFaults.fetch_add(1, std::memory_order_release);
  return id;
}

void RemoveStepFault(int id) {
  auto& state = Faults();
  std::lock_guard guard(state.lock);
  std::erase_if(state.steps, [&](const auto& fault) { return fault.id == id; });
  gActiveFaults.fetch_sub(1, std::memory_order_release);
}

}  // namespace

FailFileStep::FailFileStep(std::string path, FileStep step, int passes)
    : id_(AddStepFault(std::move(path), step, false, passes)) {}

FailFileStep::~FailFileStep() { RemoveStepFault(id_); }

// Leaves `passes` at 0, so the first matching step ends the process.
KillAtFileStep::KillAtFileStep(std::string path, FileStep step) : id_(AddStepFault(std::move(path), step, true)) {}

KillAtFileStep::~KillAtFileStep() { RemoveStepFault(id_); }

}  // namespace plat::testing
