/*
 * Draws the prototype's frame, bent by the pad's corner offsets.
 */
#include "game/objects/cJumpadBack.h"

namespace Wexo {

void cJumpadBack::Draw() {
  if (mProto == nullptr || mProto->mImage == nullptr) return;
  DrawImage(mProto->mImage, mProto->mFrame, true, mOffsets);
}

}  // namespace Wexo
