#pragma once
// One animation as an INI section describes it: the image whose rows are the frames, the
// duration of a pass, where the frame and the bounding box sit against the object's position,
// and the corrections applied when the frame is mirrored.

#include <cstdint>

namespace Wexo {

class Image;

struct sAnimDesc {
  std::uint16_t mFrames = 0;
  // One pass through all frames, in 10 ms ticks.
  std::uint16_t mTime = 0;
  // From the texture cache, not owned; null when the image could not be had.
  Image* mImage = nullptr;
  // The frame's top-left corner from the position.
  std::int16_t mSprX = 0;
  std::int16_t mSprY = 0;
  // Added to the offset when the frame is mirrored horizontally or vertically.
  std::int16_t mFlipDx = 0;
  std::int16_t mFlipDy = 0;
  std::int16_t mBbx = 0;
  std::int16_t mBby = 0;
  std::int16_t mBbxs = 0;
  std::int16_t mBbys = 0;
  // Non-zero: every start of this animation plays backward.
  std::uint8_t mReverse = 0;
};

// Fills the descriptor from the section of the INI file. Every number missing or empty in the
// section comes from section "default" of the same file, else 0; "time" is read in
// milliseconds. The image named by "name" is a temporary entry of the texture cache, and a
// non-zero frame count becomes its row count (the last descriptor read for an image wins).
void ReadAnimDesc(const char* file, const char* section, sAnimDesc& desc);

}  // namespace Wexo
