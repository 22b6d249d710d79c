#include "game/screens/layout/KeyNamedText.h"

#include "base/KeyNames.h"

namespace Wexo {

std::string NameBoundKeys(std::string_view text, const std::int32_t (&keys)[kKeyActionWordCount],
                          std::size_t* scanned) {
  std::string named;
  named.reserve(text.size());
  // Only the last "{" before a "}" can open an action's name, as no name holds a brace: one
  // pass that remembers it finds every pair, where restarting after each unmatched "{" would
  // read the rest of the text again for each of them.
  std::size_t copied = 0;
  std::size_t open = std::string_view::npos;
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    if (text[at] == '{') {
      open = at;
    } else if (text[at] == '}' && open != std::string_view::npos) {
      const std::string_view word = text.substr(open + 1, at - open - 1);
      for (int i = 0; i < kKeyActionWordCount; ++i) {
        if (word != kKeyActionWords[i]) continue;
        named.append(text.substr(copied, open - copied));
        named.append(VirtualKeyName(keys[i]));
        copied = at + 1;
        break;
      }
      open = std::string_view::npos;
    }
  }
  if (scanned != nullptr) *scanned = at;
  named.append(text.substr(copied));
  return named;
}

}  // namespace Wexo
