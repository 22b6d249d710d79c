#pragma once
// A point of a rope or ladder: a unit inside a folder that knows its place among its siblings
// and the distance to the next one.

#include "game/world/cUnit.h"

namespace Wexo {

class cWayPoint : public cUnit {
 public:
  cWayPoint() = default;

  // Tag 99: the link id; the rest as cInstance.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // Local box, start place, index among the parent's children and distance to the next.
  void Init() override;
  cWayPoint* AsWayPoint() override { return this; }
  std::uint32_t GetLinkId() const override { return mLinkId; }

  std::uint32_t mLinkId = 0;
  float mDistanceToNext = 0;
  std::int32_t mIndex = 0;
};

}  // namespace Wexo
