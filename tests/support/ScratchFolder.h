#pragma once
// A temporary folder that is the current directory while it lives, and the plain file writes
// and reads the tests use to fill it and look into it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/samplerun/HostSandbox.h"

namespace Wexo::testing {

using ScratchFolder = Wexo::headless::WorkingFolder;

// Writes `bytes` to `path` (replacing it), creating its directories.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// The whole file, empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
std::string ReadFileText(const std::filesystem::path& path);

}  // namespace Wexo::testing
