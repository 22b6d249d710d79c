/*
 * Lets a live, rolling barrel hit whatever carries category bit 0x4, and shatters the barrel when
 * it is destroyed.
 */
#include "game/objects/cRollingBarell.h"

namespace Wexo {

cRollingBarell::cRollingBarell() : cRollingItem("BAREL_MOVE") {}

void cRollingBarell::OnTouch(cInstance* other) {
  if (!IsAlive() || other == nullptr || mRolling == 0) return;
  if ((other->mCategory & 0x4) != 0) HitOther(other);
}

void cRollingBarell::Destroy() {
  cRollingItem::Destroy();
  Shatter(1, "BAREL_DESTROY");
}

}  // namespace Wexo
