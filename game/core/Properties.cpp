/*
 * Moves property values between a cStream and the fields of level objects, and walks their tagged
 * records. Text reads share one path: a bounded, terminated copy of the bytes at the position is
 * converted, then the stream moves by what the conversion used. Integers of every width travel
 * through it as 32 raw bits, which the caller narrows or reinterprets. Record reads hand each
 * value to its owner in binary form, and a failed read leaves the field alone.
 */
#include "game/core/Properties.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/FileUtils.h"
#include "base/StringUtils.h"
#include "graphics/IntConvert.h"

namespace Wexo {
namespace {

// Longest text a number read looks at.
constexpr int kTextWindow = 63;

// Runs a C-style conversion over the bytes at the position, copied and terminated so that the
// conversion cannot run past the stream, and moves past what it used. False, with the stream
// failed, when nothing is left.
template <typename Convert>
bool ReadText(cStream& stream, Convert convert) {
  if (stream.Failed() || stream.Left() <= 0) {
    stream.Fail();
    return false;
  }
  char text[kTextWindow + 1];
  // With 100 bytes left, 63 are copied and text[63] takes the NUL; with 5 left, text[5] does.
  const int length = std::min(stream.Left(), kTextWindow);
  std::memcpy(text, stream.Data() + stream.Position(), static_cast<std::size_t>(length));
  text[length] = '\0';
  const char* end = convert(text);
  // `end` points into the local copy, so the difference is the count used: 3 for "2.5" read as a
  // float.
  return stream.Skip(static_cast<std::int32_t>(end - text));
}

void AppendSignedText(cStream& stream, std::int32_t value) {
  char text[16];
  // The longest value, "-2147483648", takes 11 characters and a NUL, so 16 bytes hold any.
  const int length = std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  stream.Append(text, length, true);
}

}  // namespace

namespace property_detail {

bool ReadIntegerText(cStream& stream, bool isSigned, std::uint32_t& bits) {
  return ReadText(stream, [&](const char* start) {
    const char* end = start;
    bits = isSigned ? static_cast<std::uint32_t>(StrToInt32(start, &end, 0)) : StrToUInt32(start, &end, 0);
    return end;
  });
}

void WriteInteger(cStream& stream, bool text, bool isSigned, int width, std::uint32_t bits) {
  if (text) {
    if (isSigned) {
      AppendSignedText(stream, static_cast<std::int32_t>(bits));
    } else {
      char digits[16];
      const int length = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(bits));
      stream.Append(digits, length, true);
    }
  } else if (width == 1) {
    // The casts keep the low bits: an int16 of -2 arrives as 0xFFFFFFFE and goes out as 0xFFFE.
    stream.AppendByte(static_cast<std::uint8_t>(bits));
  } else if (width == 2) {
    stream.AppendShort(static_cast<std::int16_t>(bits));
  } else {
    stream.AppendInt(static_cast<std::int32_t>(bits));
  }
}

bool ReadFloatText(cStream& stream, float& value) {
  float number = 0;
  if (!ReadText(stream, [&number](const char* start) {
        char* end = nullptr;
        number = static_cast<float>(std::strtod(start, &end));
        return end;
      })) {
    return false;
  }
  // Stored only after the read succeeded, so a failure leaves the caller's value as it was.
  value = number;
  return true;
}

void WriteFloat(cStream& stream, bool text, float value) {
  if (text) {
    stream.AppendFloatText(value);
  } else {
    stream.AppendInt(std::bit_cast<std::int32_t>(value));
  }
}

}  // namespace property_detail

void ReadCoordText(cStream& stream, float& value) {
  std::uint32_t bits = 0;
  // Only a whole number is taken: "12.7" gives 12 and the position stays at ".7".
  if (property_detail::ReadIntegerText(stream, true, bits)) {
    value = static_cast<float>(static_cast<std::int32_t>(bits));
  }
}

void WriteCoord(bool text, cStream& stream, float value) {
  if (text) {
    // Out of range, the rounding gives an unspecified number, never undefined behaviour.
    AppendSignedText(stream, static_cast<std::int32_t>(RoundHalfEven(value)));
  } else {
    property_detail::WriteFloat(stream, false, value);
  }
}

bool ReadString128(cStream& stream, char (&value)[kPropertyStringSize]) {
  const char* text = stream.ReadString();
  if (text == nullptr) return false;
  // The stream is already past the whole string, so cutting it to 127 characters here does not
  // shift the next read.
  const std::size_t length = strnlen(text, kPropertyStringSize - 1);
  std::memcpy(value, text, length);
  value[length] = '\0';
  return true;
}

void TransferString(bool read, bool /*text: both forms are the same*/, cStream& stream,
                    char (&value)[kPropertyStringSize]) {
  if (read) {
    ReadString128(stream, value);
    return;
  }
  // The bound holds even for a field without a NUL; "abc" goes out as 4 bytes, its NUL appended
  // below.
  const std::size_t length = strnlen(value, kPropertyStringSize - 1);
  stream.Append(value, static_cast<std::int32_t>(length), false);
  stream.AppendByte(0);
}

bool ReadProperties(std::int32_t end, cStream& stream, cTransfer& owner) {
  return ReadPropertyRecords(end, stream, [&](std::int16_t tag, std::uint8_t type) {
    // The owner's answer is not looked at, so Transfer must itself move past a value it does not
    // handle, or the next header is read from that value's bytes.
    owner.Transfer(tag, true, false, stream, type);
  });
}

void SkipPropertyValue(std::uint8_t type, cStream& stream) {
  switch (type) {
    case 1:
    case 4:
    case 7:
    case 8:
      stream.Skip(4);
      break;
    case 2:
    case 5:
      stream.Skip(2);
      break;
    case 3:
    case 6:
      stream.Skip(1);
      break;
    case 9:
      // Called only for its move past the string; the text is dropped.
      stream.ReadString();
      break;
    default:
      break;
  }
}

std::int32_t ReadWholeFile(const char* path, std::unique_ptr<std::uint8_t[]>& buffer) {
  // Frees the caller's old bytes before the read, so a failure cannot leave them behind.
  buffer.reset();
  std::int32_t length = 0;
  if (!ReadWholeFileBytes(path, buffer, length)) return 0;
  return length;
}

}  // namespace Wexo
