#pragma once
// A temporary folder that is the current directory while it lives, and the plain file writes
// and reads the tests use to fill it and look into it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Wexo::testing {

// Made under the system's temporary folder as "<prefix>-XXXXXX"; at the end the previous current
// directory comes back and the folder is removed with everything in it. Throws when the folder
// cannot be made.
class ScratchFolder {
 public:
  explicit ScratchFolder(const char* prefix = "wexo");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& Path() const { return root_; }

 private:
  std::filesystem::path root_;
  std::filesystem::path previous_;
};

// Writes `bytes` to `path` (replacing it), creating its directories.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
// The whole file, empty when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::filesystem::path& path);
std::string ReadFileText(const std::filesystem::path& path);

}  // namespace Wexo::testing
