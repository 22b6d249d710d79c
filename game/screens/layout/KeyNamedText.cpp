/*
 * Runs the header's naming template over a string_view behind a plain function.
 */
#include "game/screens/layout/KeyNamedText.h"

namespace Wexo {

std::string NameBoundKeys(std::string_view text, const std::int32_t (&keys)[kKeyActionWordCount]) {
  return NameBoundKeysIn(text, keys);
}

}  // namespace Wexo
