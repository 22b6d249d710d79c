/*
 * Appends property records to one stream, in the binary or text form chosen at construction.
 * Header acts only in binary form and Separate only in text form, so the value methods call them
 * without testing the form. The Transfer functions then encode the value, their first argument
 * false to select writing. Methods return the writer so that calls can be chained.
 */
#include "tools/mapwriter/PropertyWriter.h"

#include <cstring>

#include "game/core/Properties.h"

namespace Wexo {

void PropertyWriter::Header(std::int16_t tag, std::uint8_t code) {
  if (mText) return;
  mStream.AppendShort(tag);
  mStream.AppendByte(code);
}

void PropertyWriter::Separate() {
  if (mText) mStream.Append(" ", 1, false);
}

// T is deduced from both value and primitive, so pairing a value with a primitive of another type
// does not compile. The primitive takes a reference and gets this function's own copy.
template <typename T>
PropertyWriter& PropertyWriter::Record(std::int16_t tag, std::uint8_t code, T value,
                                       void (*primitive)(bool, bool, cStream&, T&)) {
  Header(tag, code);
  Separate();
  primitive(false, mText, mStream, value);
  return *this;
}

PropertyWriter& PropertyWriter::U8(std::int16_t tag, std::uint8_t value, std::uint8_t code) {
  return Record(tag, code, value, &TransferU8);
}

// Passes a mask and a whole flag word, two values where Record's primitive takes one, so it
// repeats Record's steps itself.
PropertyWriter& PropertyWriter::FlagBit(std::int16_t tag, std::uint16_t mask, std::uint16_t flags,
                                        std::uint8_t code) {
  Header(tag, code);
  Separate();
  TransferFlagBit(false, mText, mStream, mask, flags);
  return *this;
}

PropertyWriter& PropertyWriter::S16(std::int16_t tag, std::int16_t value, std::uint8_t code) {
  return Record(tag, code, value, &TransferS16);
}

PropertyWriter& PropertyWriter::U16(std::int16_t tag, std::uint16_t value, std::uint8_t code) {
  return Record(tag, code, value, &TransferU16);
}

PropertyWriter& PropertyWriter::S32(std::int16_t tag, std::int32_t value, std::uint8_t code) {
  return Record(tag, code, value, &TransferS32);
}

PropertyWriter& PropertyWriter::U32(std::int16_t tag, std::uint32_t value, std::uint8_t code) {
  return Record(tag, code, value, &TransferU32);
}

PropertyWriter& PropertyWriter::Float(std::int16_t tag, float value, std::uint8_t code) {
  return Record(tag, code, value, &TransferFloat);
}

PropertyWriter& PropertyWriter::Coord(std::int16_t tag, float value, std::uint8_t code) {
  return Record(tag, code, value, &TransferCoord);
}

PropertyWriter& PropertyWriter::String(std::int16_t tag, std::string_view value, std::uint8_t code) {
  // The zeroed field and the limit of one byte less than its size leave a closing NUL at any
  // length: 200 characters keep their first 127.
  char field[kPropertyStringSize] = {};
  std::memcpy(field, value.data(), value.size() < sizeof field - 1 ? value.size() : sizeof field - 1);
  Header(tag, code);
  TransferString(false, mText, mStream, field);
  return *this;
}

// Adds neither a separator nor a length, so value must be the complete encoding.
PropertyWriter& PropertyWriter::Raw(std::int16_t tag, std::uint8_t code, std::string_view value) {
  Header(tag, code);
  mStream.Append(value.data(), static_cast<std::int32_t>(value.size()), false);
  return *this;
}

std::vector<std::uint8_t> PropertyWriter::Bytes() const {
  return std::vector<std::uint8_t>(mStream.Data(), mStream.Data() + mStream.Position());
}

}  // namespace Wexo
