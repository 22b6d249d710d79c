#pragma once
// Swaps the factory's maker of one type id for a test's own while it lives, then restores the
// maker that was there before.

#include <cstdint>

#include "game/world/CreateObject.h"

namespace Wexo::testing {

class ScopedObjectMaker {
 public:
  // Fails the current test when the id is not in the factory's table.
  ScopedObjectMaker(std::int16_t type, ObjectMaker maker);
  ~ScopedObjectMaker();
  ScopedObjectMaker(const ScopedObjectMaker&) = delete;
  ScopedObjectMaker& operator=(const ScopedObjectMaker&) = delete;

 private:
  std::int16_t mType;
  ObjectMaker mPrevious;
};

}  // namespace Wexo::testing
