// Tagged properties from hostile bytes: the input is read as a property block in binary form by
// an owner that maps tags to every value primitive and skips the rest by their code, then as a
// run of text values. Reads stay inside the input (ASan), and whatever the binary pass read is
// written back and must read again to the same values. Then the level objects read it as a map
// record does (the fixed part, then their properties) and compute their shapes from it.

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/core/Properties.h"
#include "game/core/cStream.h"
#include "game/world/cFolder.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "game/world/cWayPoint.h"
#include "graphics/Trig.h"

namespace {

using namespace Wexo;

struct Values {
  std::uint8_t u8 = 0;
  std::uint16_t flags = 0x5A5A;
  std::int16_t s16 = 0;
  std::uint16_t u16 = 0;
  std::int32_t s32 = 0;
  std::uint32_t u32 = 0;
  float real = 0;
  float coord = 0;
  char text[kPropertyStringSize] = {};

  // Floats by their bits, so that NaN compares equal to itself.
  bool Same(const Values& o) const {
    return u8 == o.u8 && flags == o.flags && s16 == o.s16 && u16 == o.u16 && s32 == o.s32 &&
           u32 == o.u32 && std::bit_cast<std::uint32_t>(real) == std::bit_cast<std::uint32_t>(o.real) &&
           std::bit_cast<std::uint32_t>(coord) == std::bit_cast<std::uint32_t>(o.coord) &&
           std::strcmp(text, o.text) == 0;
  }
};

// Tags 0 to 8 (modulo 16) are the primitives; 9 to 12 skip by the record's code; the others are
// left unread, as an owner without a skip leaves them.
class Owner : public cTransfer {
 public:
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override {
    switch (tag & 15) {
      case 0: TransferU8(read, text, stream, v.u8); return true;
      case 1: TransferFlagBit(read, text, stream, static_cast<std::uint16_t>(1u << (tag >> 4 & 15)), v.flags); return true;
      case 2: TransferS16(read, text, stream, v.s16); return true;
      case 3: TransferU16(read, text, stream, v.u16); return true;
      case 4: TransferS32(read, text, stream, v.s32); return true;
      case 5: TransferU32(read, text, stream, v.u32); return true;
      case 6: TransferFloat(read, text, stream, v.real); return true;
      case 7: TransferCoord(read, text, stream, v.coord); return true;
      case 8: TransferString(read, text, stream, v.text); return true;
      case 9:
      case 10:
      case 11:
      case 12: SkipPropertyValue(type, stream); return false;
      default: return false;
    }
  }
  int BindResources() override { return 0; }

  Values v;
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckStream(const cStream& stream) {
  Check(stream.Position() >= 0 && stream.Position() <= stream.Capacity());
  if (stream.Failed()) Check(stream.Position() == stream.Capacity());
}

// Writes every value in binary form and reads them back.
void CheckWriteBack(const Owner& owner) {
  cStream out(0);
  Owner copy = owner;
  for (std::int16_t tag = 0; tag <= 8; ++tag) {
    out.AppendShort(tag);
    out.AppendByte(0);
    copy.Transfer(tag, false, false, out, 0);
  }
  Check(!out.Failed());
  cStream in(out.Data(), out.Position());
  Owner read;
  read.v.flags = static_cast<std::uint16_t>(~owner.v.flags);
  Check(ReadProperties(in.Capacity(), in, read));
  Check(in.Position() == in.Capacity());
  // The flag word: only the bit of tag 1 (mask 1) travels.
  read.v.flags = static_cast<std::uint16_t>((owner.v.flags & ~1u) | (read.v.flags & 1u));
  Check(read.v.Same(owner.v));
}

// Each class reads the input as its map record and sets itself up; no application runs, so no
// image is found.
void ReadLevelObjects(const std::uint8_t* data, std::int32_t length) {
  cProto lone(kTypeScenery);
  cStream loneStream(data, length);
  ReadProperties(length, loneStream, lone);
  CheckStream(loneStream);

  cLevel level(nullptr);
  cProto shared(kTypeScenery);
  cDynamic dynamic;
  cFolder folder;
  cLayer layer;
  cWayPoint point;
  cInstance* const objects[] = {&dynamic, &folder, &layer, &point};
  for (cInstance* object : objects) {
    object->Setup(&level, &shared);
    cStream stream(data, length);
    object->ReadFixed(stream);
    ReadProperties(length, stream, *object);
    CheckStream(stream);
    object->BindResources();
    object->Init();
    FPoint polygon[5];
    object->GetPolygon(polygon);
  }
  point.RecalcBounds();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const auto length = static_cast<std::int32_t>(size);

  Owner binary;
  cStream stream(data, length);
  const bool whole = ReadProperties(length, stream, binary);
  Check(whole == !stream.Failed());
  CheckStream(stream);
  CheckWriteBack(binary);

  // A block said to end past the data fails.
  cStream beyond(data, length);
  Owner ignored;
  Check(!ReadProperties(length + 1, beyond, ignored));

  // Text: a selector byte (tag in the low half), then the value as text.
  Owner text;
  cStream textStream(data, length);
  while (!textStream.Failed() && textStream.Left() > 0) {
    std::uint32_t selector = 0;
    textStream.ReadLittleEndian<1>(selector);
    text.Transfer(static_cast<std::int16_t>(selector & 15), true, true, textStream,
                  static_cast<std::uint8_t>(selector >> 4));
    CheckStream(textStream);
  }

  static const bool tables = (InitTrigTables(), true);
  (void)tables;
  ReadLevelObjects(data, length);
  return 0;
}
