/*
 * Scoped test control: construction swaps in a version override and keeps the previous one, which
 * destruction puts back, so nested overrides unwind in reverse order.
 */
#include "platform/testing/faults_misc.h"

#include "platform/src/misc/J2kCodec.h"

namespace w32::testing {

OverrideJ2kVersion::OverrideJ2kVersion(unsigned version)
    : previous_(detail::ExchangeJ2kVersionOverride(version)) {}

OverrideJ2kVersion::~OverrideJ2kVersion() { detail::ExchangeJ2kVersionOverride(previous_); }

long long J2kHeadersRead() { return detail::J2kHeadersRead(); }

}  // namespace w32::testing
