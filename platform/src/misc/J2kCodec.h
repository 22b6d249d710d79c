#pragma once
// The in-process "j2k-codec.dll" over OpenJPEG.

#include "platform/src/modules/ModuleTable.h"

namespace w32::detail {

ModuleDefinition J2kCodecModule();

// The version override of the test control; -1 when none is set.
long long ExchangeJ2kVersionOverride(long long value);

// How many streams have been handed to OpenJPEG's header reader.
long long J2kHeadersRead();

}  // namespace w32::detail
