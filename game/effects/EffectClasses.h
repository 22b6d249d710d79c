#pragma once
// Registers the level-object classes of the effects folder with the object factory, and the
// effect sprites of the screens with the layout factory.

namespace Wexo {

void RegisterEffectClasses();

}  // namespace Wexo
