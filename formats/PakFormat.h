#pragma once
// The fixed values of the pack file format, shared by the reader and the pack writer so that the
// two can never disagree. Every byte of a pack, header included, is stored XOR-ed with the
// scrambling byte.

#include <cstdint>

namespace Wexo {

inline constexpr std::uint32_t kPakMagic = 0xBAC04AC0u;
inline constexpr std::uint32_t kPakVersion = 0;
inline constexpr std::uint8_t kPakScrambleByte = 0x9E;

// A directory record whose flags byte has this bit is the closing record.
inline constexpr std::uint8_t kPakDirectoryEndFlag = 0x80;

// Names in a directory record carry a one-byte length.
inline constexpr std::size_t kPakMaxNameLength = 255;

// Entry offsets and sizes are ints, so a pack must stay below 2 GiB.
inline constexpr std::uint64_t kPakMaxFileSize = 0x7FFFFFFFull;

// The longest normalised name that can be in the directory; longer names are only on the disk.
inline constexpr std::size_t kPakMaxKeyLength = 259;

}  // namespace Wexo
