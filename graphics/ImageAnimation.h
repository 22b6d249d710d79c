#pragma once
// Frame table of an animated image: which tile each frame shows and how long it stays.

#include <vector>

namespace Wexo {

enum AnimType { ANIMTYPE_NONE = 0, ANIMTYPE_ONCE = 1, ANIMTYPE_PINGPONG = 2, ANIMTYPE_LOOP = 3 };

class ImageAnimation {
 public:
  int mType = ANIMTYPE_NONE;
  int mFrameDelay = 1;
  int mFrameCount = 1;
  // Empty: every frame takes mFrameDelay.
  std::vector<int> mPerFrameDelay;
  // Empty: frame i shows tile i.
  std::vector<int> mFrameMap;
  int mTotalTime = 0;

  // Frames outside 0 .. kMaxAnimationFrames - 1 are ignored.
  void SetFrameDelay(int delay, int frame);
  // Tile counts above kMaxAnimationTiles count as that many.
  void BuildFrameTable(int tileCount, int beginDelay, int endDelay);
};

}  // namespace Wexo
