/*
 * Pairs three type ids with makers of the fakes through scoped members, destroyed in reverse
 * order.
 */
#include "tests/support/game/HoldFakes.h"

namespace Wexo::testing {

HoldFakeMakers::HoldFakeMakers()
    : mRope(kTypeRopePoint, MakeObject<FakeRopePoint>),
      mPad(kTypeJumpad, MakeObject<FakeTurningPad>),
      mCannon(kTypeCannon, MakeObject<FakeCannon>) {}

}  // namespace Wexo::testing
