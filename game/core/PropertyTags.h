#pragma once
// Tag numbers of the level classes' property records: the classes' Transfer reads them and the
// map writer writes them, from these constants only.

#include <cstdint>

namespace Wexo {

namespace ProtoTag {
// Flag bits of the prototype's flag word, one tag each (see FlagTags below).
constexpr std::int16_t kNoImage = 1;
constexpr std::int16_t kUncelled = 2;
constexpr std::int16_t kUnit = 3;
constexpr std::int16_t kCollides = 4;
constexpr std::int16_t kAdditive = 5;
constexpr std::int16_t kCarried20 = 6;
constexpr std::int16_t kCarried40 = 7;
constexpr std::int16_t kFlipX = 8;
constexpr std::int16_t kFlipY = 9;
constexpr std::int16_t kFrameCount = 10;
constexpr std::int16_t kImage = 12;
constexpr std::int16_t kImage2 = 13;
constexpr std::int16_t kColorARed = 14;
constexpr std::int16_t kColorAGreen = 15;
constexpr std::int16_t kColorABlue = 16;
constexpr std::int16_t kColorAAlpha = 17;
// Corner alpha multipliers of corners 1 to 4: kAlphaMultiplier1 + corner.
constexpr std::int16_t kAlphaMultiplier1 = 18;
constexpr std::int16_t kAlphaMultiplier4 = 21;
constexpr std::int16_t kColorBRed = 22;
constexpr std::int16_t kColorBGreen = 23;
constexpr std::int16_t kColorBBlue = 24;
constexpr std::int16_t kColorCRed = 25;
constexpr std::int16_t kColorCGreen = 26;
constexpr std::int16_t kColorCBlue = 27;
// Polygon offsets, x then y of each of the five points: kPolygonX0 + 2 x point (+ 1 for y).
constexpr std::int16_t kPolygonX0 = 29;
constexpr std::int16_t kPolygonLast = 38;
constexpr std::int16_t kFrame = 52;
constexpr std::int16_t kTiled = 71;
constexpr std::int16_t kLight1 = 73;
constexpr std::int16_t kLight2 = 74;
constexpr std::int16_t kScript = 76;
constexpr std::int16_t kCarried2000 = 77;
constexpr std::int16_t kCarried4000 = 78;
constexpr std::int16_t kTag91 = 91;
constexpr std::int16_t kEdgeSegments = 98;

// The tag of each flag bit; a flag word is written as one record per bit.
struct FlagTag {
  std::int16_t tag;
  std::uint16_t mask;
};
constexpr FlagTag kFlagTags[] = {
    {kNoImage, 0x0004},  {kUncelled, 0x0002},   {kUnit, 0x0008},        {kCollides, 0x0001},
    {kAdditive, 0x0010}, {kCarried20, 0x0020},  {kCarried40, 0x0040},   {kFlipX, 0x0080},
    {kFlipY, 0x0100},    {kTiled, 0x0200},      {kLight1, 0x0400},      {kLight2, 0x0800},
    {kScript, 0x1000},   {kCarried2000, 0x2000}, {kCarried4000, 0x4000}, {kEdgeSegments, 0x8000},
};
}  // namespace ProtoTag

namespace InstanceTag {
constexpr std::int16_t kX = 39;
constexpr std::int16_t kY = 40;
constexpr std::int16_t kBoxX = 41;
constexpr std::int16_t kBoxY = 42;
constexpr std::int16_t kBoxW = 43;
constexpr std::int16_t kBoxH = 44;
constexpr std::int16_t kAngle = 45;
}  // namespace InstanceTag

namespace FolderTag {
constexpr std::int16_t kTag47 = 47;
constexpr std::int16_t kSortMode = 48;
}  // namespace FolderTag

namespace LayerTag {
constexpr std::int16_t kParallaxX = 49;
constexpr std::int16_t kParallaxY = 50;
}  // namespace LayerTag

namespace WayPointTag {
constexpr std::int16_t kLinkId = 99;
}  // namespace WayPointTag

}  // namespace Wexo
