#pragma once
// One point of a rope or ladder: the points of a chain are the way points of one folder, the
// first being the anchor. A rigid chain stays put and draws each point's image; a swinging one
// hangs from its anchor like a chain of pendulums; a taut one is stretched on the line from its
// first to its last point and springs back to it. The anchor steps the whole chain.

#include <cstdint>

#include "game/world/HeroViews.h"
#include "game/world/cWayPoint.h"

namespace Wexo {

class cFolder;

class cStair : public cWayPoint, public RopePointView {
 public:
  static constexpr std::int16_t kTypeId = kTypeRopePoint;
  static constexpr std::uint16_t kCategory = 0x8;
  // Width of the band drawn between two points.
  static constexpr float kBandWidth = 10.0f;

  cStair();

  // Tags 99 (link id), 100 and 101 (the two flag bits); the rest as cInstance.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  void Draw() override;
  // Only the anchor acts: it steps every point of its folder.
  void Update() override;
  // The chain moves its points itself, so the level's move phase leaves them alone.
  void Move() override { mVelocity = {}; }
  void Reset() override;

  std::uint16_t RopeFlags() const override { return mFlags; }
  float Slope() const override { return mSlope; }
  void SetHeld(bool held) override { mHeld = held ? 1 : 0; }

  std::uint16_t mFlags = 0;
  std::uint8_t mHeld = 0;
  // Radians from the downward vertical, positive to the right.
  float mSwingAngle = 0;
  // Angular speed of a swinging point, vertical speed of a taut one.
  float mSpeed = 0;
  // dy / dx of a taut chain's line; 1 on swinging chains; 0 when the line is vertical.
  float mSlope = 0;

 private:
  cFolder* ParentFolder() const;
  void SwingStep(const cFolder& folder);
  void TautStep(const cFolder& folder);
  // The band from the centre of the member before this one to this point's centre.
  void DrawBand(const cFolder& folder);
};

}  // namespace Wexo
