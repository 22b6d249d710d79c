#include "game/world/cProto.h"

namespace Wexo {

namespace {

// One byte of a colour word through TransferU8; a failed read leaves the word as it was.
void TransferChannel(bool read, bool text, cStream& stream, std::uint32_t& color, int shift) {
  std::uint8_t byte = cProto::Channel(color, shift);
  TransferU8(read, text, stream, byte);
  if (read) color = (color & ~(0xFFu << shift)) | (std::uint32_t{byte} << shift);
}

}  // namespace

bool cProto::Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t /*type*/) {
  std::uint16_t flag = 0;
  switch (tag) {
    case 1: flag = kProtoNoImage; break;
    case 2: flag = kProtoUncelled; break;
    case 3: flag = kProtoUnit; break;
    case 4: flag = kProtoCollides; break;
    case 5: flag = kProtoAdditive; break;
    case 6: flag = kProtoCarried20; break;
    case 7: flag = kProtoCarried40; break;
    case 8: flag = kProtoFlipX; break;
    case 9: flag = kProtoFlipY; break;
    case 71: flag = kProtoTiled; break;
    case 73: flag = kProtoLight1; break;
    case 74: flag = kProtoLight2; break;
    case 76: flag = kProtoScript; break;
    case 77: flag = kProtoCarried2000; break;
    case 78: flag = kProtoCarried4000; break;
    case 98: flag = kProtoEdgeSegments; break;
    case 10: TransferU8(read, text, stream, mFrameCount); return true;
    case 12: TransferString(read, text, stream, mImageName); return true;
    case 13: TransferString(read, text, stream, mImageName2); return true;
    case 14: TransferChannel(read, text, stream, mColorA, 16); return true;
    case 15: TransferChannel(read, text, stream, mColorA, 8); return true;
    case 16: TransferChannel(read, text, stream, mColorA, 0); return true;
    case 17: TransferChannel(read, text, stream, mColorA, 24); return true;
    case 18:
    case 19:
    case 20:
    case 21: TransferU8(read, text, stream, mAlphaMultiplier[tag - 18]); return true;
    case 22: TransferChannel(read, text, stream, mColorB, 16); return true;
    case 23: TransferChannel(read, text, stream, mColorB, 8); return true;
    case 24: TransferChannel(read, text, stream, mColorB, 0); return true;
    case 25: TransferChannel(read, text, stream, mColorC, 16); return true;
    case 26: TransferChannel(read, text, stream, mColorC, 8); return true;
    case 27: TransferChannel(read, text, stream, mColorC, 0); return true;
    case 52: TransferU8(read, text, stream, mFrame); return true;
    case 91: TransferU8(read, text, stream, mTag91); return true;
    default:
      if (tag >= 29 && tag <= 38) {
        FPoint& point = mPolygon[(tag - 29) / 2];
        TransferCoord(read, text, stream, (tag - 29) % 2 == 0 ? point.mX : point.mY);
        return true;
      }
      return false;
  }
  TransferFlagBit(read, text, stream, flag, mFlags);
  return true;
}

}  // namespace Wexo
