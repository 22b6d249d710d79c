#pragma once
// A level object that owns a copy of its prototype, so that its own property records change
// only itself.

#include "game/world/cInstance.h"

namespace Wexo {

class cDynamic : public cInstance {
 public:
  cDynamic() = default;

  // Copies the prototype into the embedded one (a null prototype keeps the copy as it is),
  // then attaches the object to the copy.
  void Setup(cLevel* level, cProto* proto) override;

  cProto mOwnProto{kTypeScenery};
};

}  // namespace Wexo
