// Seeds of buffer_fuzz: the bit layout, string and read-past-the-end cases of the buffer tests,
// written in the target's script form (first byte odd: write script, even: read script).

#include "tests/support/seeds/Seeds.h"

WEXO_SEEDS(buffer) {
  using Bytes = std::vector<std::uint8_t>;
  // Write scripts: kind byte, then the kind's value bytes.
  sink.Add("bits_then_byte", Bytes{1, 1, 5, 0, 0, 0, 3, 0, 0xFF});
  sink.Add("empty_string", Bytes{1, 5, 0});
  sink.Add("long_string_then_u16", Bytes{1, 6, 0x40, 0x9C, 'q', 3, 0x34, 0x12});
  sink.Add("mixed_values", Bytes{1, 2, 1, 3, 0xEF, 0xBE, 4, 0xEF, 0xCD, 0xAB, 0x89, 5, 2, 'h', 'i',
                                 1, 0xFF, 0xFF, 0xFF, 0xFF, 32});
  // Read scripts: bits written first (value, count), a 2-byte data length, the data, then steps.
  sink.Add("signed_bits", Bytes{0, 0, 0, 1, 0, 0x05, 1, 7, 1});
  sink.Add("byte_past_end", Bytes{0, 0, 0, 1, 0, 0xAB, 1, 7, 0, 0, 0});
  sink.Add("negative_string_length", Bytes{0, 0, 0, 3, 0, 0x00, 0x80, 'z', 5, 0});
  sink.Add("reset", Bytes{0, 0, 0, 2, 0, 1, 2, 11, 0});
  sink.Add("assign_behind_writes", Bytes{0, 0xFF, 20, 0, 0, 8, 0xAA, 9, 1, 0, 0, 0, 3, 6, 40});
}
