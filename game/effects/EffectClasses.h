#pragma once
// Registers the level-object classes of the effects folder with the object factory.

namespace Wexo {

void RegisterEffectClasses();

}  // namespace Wexo
