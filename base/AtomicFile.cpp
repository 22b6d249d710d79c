#include "base/AtomicFile.h"

#include <cerrno>

namespace Wexo {

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  AtomicFile file(path);
  if (file.Write(bytes.data(), bytes.size()) && file.Commit()) return true;
  // Removing the temporary file must not hide why the write failed.
  file.Discard();
  errno = file.Error() != 0 ? file.Error() : EIO;
  return false;
}

bool WriteWholeFile(const std::string& path, std::string_view text) {
  return WriteWholeFile(
      path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace Wexo
