#pragma once
// Writes tagged property records through the value primitives' write direction, as a map
// editor would: each record is the tag, the value type code and the value. The code defaults to
// one that fits the value's width; tests pass another to reach the reader's other paths.
//
// In text form only the values are written, each number after one space (the reading
// conversions skip it as leading white space) and each string with its NUL. A string that
// follows a number must not begin with a character that could continue the number.

#include <cstdint>
#include <string_view>
#include <vector>

#include "game/core/cStream.h"

namespace Wexo {

class PropertyWriter {
 public:
  explicit PropertyWriter(bool text = false) : mText(text) {}

  PropertyWriter& U8(std::int16_t tag, std::uint8_t value, std::uint8_t code = 3);
  PropertyWriter& FlagBit(std::int16_t tag, std::uint16_t mask, std::uint16_t flags, std::uint8_t code = 6);
  PropertyWriter& S16(std::int16_t tag, std::int16_t value, std::uint8_t code = 2);
  PropertyWriter& U16(std::int16_t tag, std::uint16_t value, std::uint8_t code = 5);
  PropertyWriter& S32(std::int16_t tag, std::int32_t value, std::uint8_t code = 1);
  PropertyWriter& U32(std::int16_t tag, std::uint32_t value, std::uint8_t code = 4);
  PropertyWriter& Float(std::int16_t tag, float value, std::uint8_t code = 7);
  PropertyWriter& Coord(std::int16_t tag, float value, std::uint8_t code = 8);
  // At most 127 characters are written, as the field keeps them.
  PropertyWriter& String(std::int16_t tag, std::string_view value, std::uint8_t code = 9);
  // A record of any bytes, for values nobody handles and unknown codes.
  PropertyWriter& Raw(std::int16_t tag, std::uint8_t code, std::string_view value);

  std::vector<std::uint8_t> Bytes() const;

 private:
  // The record's header in binary form; nothing in text form.
  void Header(std::int16_t tag, std::uint8_t code);
  // Starts a text number.
  void Separate();
  template <typename T>
  PropertyWriter& Record(std::int16_t tag, std::uint8_t code, T value,
                         void (*primitive)(bool, bool, cStream&, T&));

  bool mText;
  cStream mStream{16};
};

}  // namespace Wexo
