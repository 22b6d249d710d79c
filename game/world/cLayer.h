#pragma once
// A drawing layer: a parallax factor, a name and the list of members to draw now, kept grouped
// by image. Layers with the same parallax pair share one cell grid.

#include "game/core/PtrArray.h"
#include "game/world/cDynamic.h"

namespace Wexo {

class CellGrid;

class cLayer : public cDynamic {
 public:
  cLayer() = default;

  // Tags 49 and 50 (parallax); the rest as cInstance.
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  // cInstance's fixed part, then the name, the member count and the 1-based member indexes
  // into the level's object list; each named object gets this layer. Indexes naming no object
  // are ignored; a short stream stops the reading.
  void ReadFixed(cStream& stream) override;
  // The alive members, in list order.
  void Draw() override;
  // The same for the members of the type only, or for all but them.
  void Draw(std::int16_t type, bool only);
  cLayer* GetLayer() const override { return const_cast<cLayer*>(this); }

  FPoint ParallaxPoint() const { return {mParallaxX, mParallaxY}; }
  bool IsNamed(const char* name) const;

  float mParallaxX = 1.0f;
  float mParallaxY = 1.0f;
  char mName[kPropertyStringSize] = {};
  std::uint8_t mIndex = 0;
  // Not owned.
  PtrArray<cInstance> mMembers;
  // Owned by the level.
  CellGrid* mGrid = nullptr;
};

}  // namespace Wexo
