#pragma once
// The sound file name target's input: byte 0 says which files lie beside the sound, every byte
// after it is one character of the sound's path, taken from a few that the name text looks at.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexo_fuzz {

inline constexpr char kSoundNameLetters[] = {'a', 'b', '.', '/', '\\', ' ', 'c', '.'};

inline std::string SoundNamePath(const std::uint8_t* bytes, std::size_t size) {
  std::string path;
  for (std::size_t i = 0; i < size; ++i) path += kSoundNameLetters[bytes[i] % sizeof kSoundNameLetters];
  return path;
}

// The input for `path` (written in the letters above) with the files of `besides` (bit 0 .wav,
// bit 1 .ogg, bit 2 .au).
inline std::vector<std::uint8_t> SoundNameInput(std::string_view path, std::uint8_t besides) {
  std::vector<std::uint8_t> input = {besides};
  for (char c : path) {
    std::size_t k = 0;
    while (k < sizeof kSoundNameLetters && kSoundNameLetters[k] != c) ++k;
    input.push_back(static_cast<std::uint8_t>(k));
  }
  return input;
}

}  // namespace wexo_fuzz
