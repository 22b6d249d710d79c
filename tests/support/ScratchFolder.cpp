/*
 * Writes and reads whole files in binary mode, so no line-end translation alters the bytes; a
 * stream that fails to open raises no exception.
 */
#include "tests/support/ScratchFolder.h"

#include <fstream>
#include <iterator>

namespace Wexo::testing {

namespace fs = std::filesystem;

void WriteFileBytes(const fs::path& path, std::string_view bytes) {
  // A bare file name has no parent path, so there is no directory to create.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void WriteFileBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  // Views the vector's memory without copying it; the view is used only during this call.
  WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace Wexo::testing
