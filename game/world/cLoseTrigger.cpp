/*
 * Readies the trigger for collision: local bounds first, then its category bit.
 */
#include "game/world/cLoseTrigger.h"

namespace Wexo {

void cLoseTrigger::Init() {
  UpdateBounds();
  mCategory = kCategory;
}

}  // namespace Wexo
