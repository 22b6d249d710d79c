/*
 * Moves one tagged property between a prototype's fields and a stream, in either direction. The
 * switch either transfers a field at once and returns, or picks a flag bit for the shared call at
 * the end. Tags without a case are tried as polygon coordinates; the rest are declined before the
 * stream is touched.
 */
#include "game/world/cProto.h"

#include "game/core/PropertyTags.h"

namespace Wexo {

namespace {

// One byte of a colour word through TransferU8; a failed read leaves the word as it was.
void TransferChannel(bool read, bool text, cStream& stream, std::uint32_t& color, int shift) {
  // Loaded with the current channel because a write sends this byte out, and a read that fails
  // then puts the same value back.
  std::uint8_t byte = cProto::Channel(color, shift);
  TransferU8(read, text, stream, byte);
  // Clears one byte of the word, then sets it: byte 0x80 at shift 8 turns 0xFF112233 into
  // 0xFF118033. Widening to 32 unsigned bits first keeps a byte of 128 or more at shift 24 clear
  // of the sign bit.
  if (read) color = (color & ~(0xFFu << shift)) | (std::uint32_t{byte} << shift);
}

}  // namespace

bool cProto::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t /*type*/) {
  // Cases that break have chosen a flag; all others return, so the final call runs only for flag
  // tags.
  std::uint16_t flag = 0;
  switch (tag) {
    case ProtoTag::kNoImage: flag = kProtoNoImage; break;
    case ProtoTag::kUncelled: flag = kProtoUncelled; break;
    case ProtoTag::kUnit: flag = kProtoUnit; break;
    case ProtoTag::kCollides: flag = kProtoCollides; break;
    case ProtoTag::kAdditive: flag = kProtoAdditive; break;
    case ProtoTag::kCarried20: flag = kProtoCarried20; break;
    case ProtoTag::kCarried40: flag = kProtoCarried40; break;
    case ProtoTag::kFlipX: flag = kProtoFlipX; break;
    case ProtoTag::kFlipY: flag = kProtoFlipY; break;
    case ProtoTag::kTiled: flag = kProtoTiled; break;
    case ProtoTag::kLight1: flag = kProtoLight1; break;
    case ProtoTag::kLight2: flag = kProtoLight2; break;
    case ProtoTag::kScript: flag = kProtoScript; break;
    case ProtoTag::kCarried2000: flag = kProtoCarried2000; break;
    case ProtoTag::kCarried4000: flag = kProtoCarried4000; break;
    case ProtoTag::kEdgeSegments: flag = kProtoEdgeSegments; break;
    case ProtoTag::kFrameCount: TransferU8(read, text, stream, mFrameCount); return true;
    case ProtoTag::kImage: TransferString(read, text, stream, mImageName); return true;
    case ProtoTag::kImage2: TransferString(read, text, stream, mImageName2); return true;
    case ProtoTag::kColorARed: TransferChannel(read, text, stream, mColorA, 16); return true;
    case ProtoTag::kColorAGreen: TransferChannel(read, text, stream, mColorA, 8); return true;
    case ProtoTag::kColorABlue: TransferChannel(read, text, stream, mColorA, 0); return true;
    case ProtoTag::kColorAAlpha: TransferChannel(read, text, stream, mColorA, 24); return true;
    case ProtoTag::kAlphaMultiplier1:
    case ProtoTag::kAlphaMultiplier1 + 1:
    case ProtoTag::kAlphaMultiplier1 + 2:
    case ProtoTag::kAlphaMultiplier4:
      // The tag's distance from the first one is the array index, so kAlphaMultiplier4 has to lie
      // exactly 3 above kAlphaMultiplier1.
      TransferU8(read, text, stream, mAlphaMultiplier[tag - ProtoTag::kAlphaMultiplier1]);
      return true;
    // Colours B and C have no alpha case, so their top bytes pass through a transfer unchanged.
    case ProtoTag::kColorBRed: TransferChannel(read, text, stream, mColorB, 16); return true;
    case ProtoTag::kColorBGreen: TransferChannel(read, text, stream, mColorB, 8); return true;
    case ProtoTag::kColorBBlue: TransferChannel(read, text, stream, mColorB, 0); return true;
    case ProtoTag::kColorCRed: TransferChannel(read, text, stream, mColorC, 16); return true;
    case ProtoTag::kColorCGreen: TransferChannel(read, text, stream, mColorC, 8); return true;
    case ProtoTag::kColorCBlue: TransferChannel(read, text, stream, mColorC, 0); return true;
    case ProtoTag::kFrame: TransferU8(read, text, stream, mFrame); return true;
    case ProtoTag::kTag91: TransferU8(read, text, stream, mTag91); return true;
    default:
      if (tag >= ProtoTag::kPolygonX0 && tag <= ProtoTag::kPolygonLast) {
        // Coordinates alternate x and y: offset 5 from the first tag is the y of point 2. The
        // range must not pass offset 9, the y of the fifth point.
        FPoint& point = mPolygon[(tag - ProtoTag::kPolygonX0) / 2];
        TransferCoord(read, text, stream, (tag - ProtoTag::kPolygonX0) % 2 == 0 ? point.mX : point.mY);
        return true;
      }
      return false;
  }
  TransferFlagBit(read, text, stream, flag, mFlags);
  return true;
}

}  // namespace Wexo
