#pragma once
// Registers every level-object class of the game with the object factory: the objects, the
// enemies, the effects and the screens' own (the world map's); and the screens' effect sprites
// with the layout factory. Called by the application's
// constructor, before the loading thread starts, and by tests and tools that load levels;
// calling it again changes nothing.

namespace Wexo {

// Every screen's class by its id: each room's own, and the loading screens and the intro splash.
void RegisterScreenClasses();
void RegisterLevelObjectClasses();

}  // namespace Wexo
