/*
 * Attaches a level object to its embedded prototype, refreshed from the caller's.
 */
#include "game/world/cDynamic.h"

namespace Wexo {

void cDynamic::Setup(cLevel* level, cProto* proto) {
  if (proto != nullptr && proto != &mOwnProto) mOwnProto = *proto;
  cInstance::Setup(level, &mOwnProto);
}

}  // namespace Wexo
