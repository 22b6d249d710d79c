/*
 * Squares and centres the box before binding: width 64 gives offsets of -32.
 */
#include "game/world/cOmni.h"

namespace Wexo {

int cOmni::BindResources() {
  mBoxH = mBoxW;
  mBoxX = -mBoxW / 2;
  mBoxY = -mBoxW / 2;
  return cInstance::BindResources();
}

}  // namespace Wexo
