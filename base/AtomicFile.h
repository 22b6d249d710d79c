#pragma once
// Files written whole or not at all: the platform layer's writer (platform/atomicfile.h), which
// the settings store shares, and the one-call writes the framework makes through it.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/atomicfile.h"

namespace Wexo {

using plat::AtomicFile;
using plat::RemoveStaleTemporaryFiles;
using plat::RemoveStaleTemporaryFilesIn;

// `bytes` as the whole new content of `path`, through an AtomicFile. On failure errno holds the
// failing step's error, for the caller's message.
bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);
bool WriteWholeFile(const std::string& path, std::string_view text);

}  // namespace Wexo
