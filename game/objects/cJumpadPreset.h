#pragma once
// The shared tuning of one kind of jump pad: its idle and active animations, the squash, bob and
// breath of its corners, and what a launch does.

#include <cstdint>

#include "game/world/cPreset.h"
#include "game/world/sAnimDesc.h"

namespace Wexo {

class cJumpadPreset : public cPreset {
 public:
  static constexpr int kSoundSize = 128;

  void Read(const char* name, const char* iniPath) override;

  sAnimDesc mIdle;
  sAnimDesc mActive;
  std::uint8_t mSkew = 0;
  std::int32_t mOffsetPeriod = 0;
  float mOffsetDelta = 0;
  std::int32_t mTime = 0;
  std::int32_t mDeformPeriod = 0;
  float mDeformDelta = 0;
  std::int32_t mBreathPeriod = 0;
  float mBreathDelta = 0;
  std::uint8_t mAnimate = 0;
  std::uint8_t mSphere = 0;
  std::uint8_t mDestroy = 0;
  char mSound[kSoundSize] = {};
};

// The number of pad kinds; a kind at or above it has no preset.
constexpr int kJumpadKinds = 15;
struct JumpadKind {
  const char* mPreset;
  const char* mIniPath;
};
extern const JumpadKind kJumpadKindTable[kJumpadKinds];

}  // namespace Wexo
