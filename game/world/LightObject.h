#pragma once
// The lighting of a level object by the level's point lights.

namespace Wexo {

class cInstance;

// Recomputes the object's corner and additive colours from its prototype's colours A and B
// and the lights of its level that share a light channel with it, sit on its layer or above,
// and have its parallax. Objects of type below 200 are left alone.
void LightObject(cInstance& object);

}  // namespace Wexo
