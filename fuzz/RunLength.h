#pragma once
// How many ticks a level fuzz target runs an input. The input's last byte is not part of what
// the target reads: together with a hash of the bytes before it, it picks a run between a quarter
// of the target's full run and the whole of it. The seed writer ends every seed with the byte
// that picks the full run, so each seed reaches what it always reached; a mutant whose other
// bytes changed gets a length of its own, most of them shorter, and the fuzzer still finds long
// runs by changing that byte.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace wexo_fuzz {

// A byte-sized hash of `size` bytes.
inline std::uint8_t RunLengthHash(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return static_cast<std::uint8_t>(hash ^ hash >> 8 ^ hash >> 16 ^ hash >> 24);
}

// Takes the last byte off the input (`size` shrinks by one) and returns the ticks it picks out of
// `full`. An empty input runs in full.
inline int TakeRunTicks(const std::uint8_t* data, std::size_t& size, int full) {
  if (size == 0) return full;
  --size;
  const unsigned pick = static_cast<unsigned>(data[size] ^ RunLengthHash(data, size));
  const int quarter = full / 4;
  return quarter + static_cast<int>(static_cast<unsigned>(full - quarter) * pick / 255u);
}

// `bytes` followed by the byte that picks the full run.
inline std::vector<std::uint8_t> WithFullRun(std::vector<std::uint8_t> bytes) {
  const std::uint8_t hash = RunLengthHash(bytes.data(), bytes.size());
  bytes.push_back(static_cast<std::uint8_t>(hash ^ 0xFFu));
  return bytes;
}

}  // namespace wexo_fuzz
