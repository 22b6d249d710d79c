#pragma once
// Registers the level-object classes of the objects folder with the object factory.

namespace Wexo {

void RegisterObjectClasses();

}  // namespace Wexo
