#pragma once
// Registers the effect sprites of the screens with the layout factory, by layout subtype.

namespace Wexo {

void RegisterLayoutSpriteClasses();

}  // namespace Wexo
