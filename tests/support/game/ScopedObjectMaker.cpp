/*
 * The old maker is looked up in the initialiser list, before the constructor body replaces it, so
 * that the destructor can put it back.
 */
#include "tests/support/game/ScopedObjectMaker.h"

#include <gtest/gtest.h>

namespace Wexo::testing {

ScopedObjectMaker::ScopedObjectMaker(std::int16_t type, ObjectMaker maker)
    : mType(type), mPrevious(FindObjectMaker(type)) {
  EXPECT_TRUE(RegisterObjectMaker(type, maker)) << "type id " << type << " is not in the factory";
}

ScopedObjectMaker::~ScopedObjectMaker() {
  if (mPrevious != nullptr) RegisterObjectMaker(mType, mPrevious);
}

}  // namespace Wexo::testing
