#include "game/screens/layout/KeyNamedText.h"

#include "base/KeyNames.h"

namespace Wexo {

std::string NameBoundKeys(std::string_view text, const std::int32_t (&keys)[kKeyActionWordCount]) {
  std::string named;
  named.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    named.append(text.substr(at, open - at));
    const std::string_view word = text.substr(open + 1, close - open - 1);
    int action = -1;
    for (int i = 0; i < kKeyActionWordCount; ++i) {
      if (word == kKeyActionWords[i]) action = i;
    }
    if (action >= 0) {
      named.append(VirtualKeyName(keys[action]));
      at = close + 1;
    } else {
      named.push_back('{');
      at = open + 1;
    }
  }
  named.append(text.substr(at));
  return named;
}

}  // namespace Wexo
