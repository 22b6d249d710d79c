#include "game/objects/cEntranceFlag.h"

namespace Wexo {

cEntranceFlag::cEntranceFlag() = default;
void cEntranceFlag::Init() { cUnit::Init(); }
void cEntranceFlag::Draw() { cUnit::Draw(); }
void cEntranceFlag::Update() {}

}  // namespace Wexo
