#pragma once
// The file layer's side of the scoped faults of platform/testing/faults_files.h.

#include <string>

#include "platform/src/files/Resolver.h"
#include "platform/testing/faults_files.h"
#include "platform/w32/types.h"

namespace plat::detail {

// True (with the error to report) when a pending mapping fault takes this file mapping.
bool TakeMappingFault(w32::DWORD& error);

// True (with the error) when CreateFileA must fail for this resolved path.
bool CreateFileFault(const ResolvedPath& path, w32::DWORD& error);

// True when `step` must fail for this resolved path, or for `otherPath` when one is given (a
// rename or a link names two; either counts once). See testing::FailFileStep.
bool FileStepFault(testing::FileStep step, const std::string& resolvedPath, const std::string& otherPath = {});

// Whether any scoped fault is set: one atomic load, which a signal handler may make.
bool AnyFileFault();

}  // namespace plat::detail
