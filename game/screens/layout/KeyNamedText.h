#pragma once
// Texts that name the player's keys. A text of the layout table writes an action between
// braces ("Press {jump} to jump") and is shown with the key bound to that action now, named as
// the controls list names it; a rebinding changes every such text the next time it is fetched.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "base/KeyNames.h"
#include "game/player/PlayerKeys.h"

namespace Wexo {

// The actions in the order of the profile's key codes.
inline constexpr const char* kKeyActionWords[] = {"left", "right", "up", "down", "jump", "slink", "walk"};
inline constexpr int kKeyActionWordCount = kProfileKeyCount;
static_assert(std::size(kKeyActionWords) == kKeyActionWordCount);

// Fills in the key bound to each action now. The application sets one (SetBoundKeysSource in
// LayoutFile.h); it is called with the text table's lock held, so it must not fetch layout texts.
using BoundKeysSource = void (*)(std::int32_t (&keys)[kKeyActionWordCount]);

// The text with each "{action}" replaced by the name of keys[action]; braces around anything
// else stay as written.
std::string NameBoundKeys(std::string_view text, const std::int32_t (&keys)[kKeyActionWordCount]);

// The naming over any text that hands out its bytes by index (`size()` and `operator[]`), each
// byte read at most three times (scanned, compared as a name, copied): NameBoundKeys reads a
// string_view with it, and the test a text that counts its reads.
template <typename Text>
std::string NameBoundKeysIn(const Text& text, const std::int32_t (&keys)[kKeyActionWordCount]) {
  constexpr std::size_t kLongestWord = [] {
    std::size_t longest = 0;
    for (const char* word : kKeyActionWords) longest = std::max(longest, std::string_view(word).size());
    return longest;
  }();
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const std::size_t size = text.size();
  std::string named;
  named.reserve(size);
  // Only the last "{" before a "}" can open an action's name, as no name holds a brace: one
  // pass that remembers it finds every pair, where restarting after each unmatched "{" would
  // read the rest of the text again for each of them.
  std::size_t copied = 0;
  std::size_t open = kNone;
  for (std::size_t at = 0; at < size; ++at) {
    const char c = text[at];
    if (c == '{') {
      open = at;
      continue;
    }
    if (c != '}' || open == kNone) continue;
    const std::size_t length = at - open - 1;
    if (length <= kLongestWord) {
      char word[kLongestWord];
      for (std::size_t k = 0; k < length; ++k) word[k] = text[open + 1 + k];
      for (int i = 0; i < kKeyActionWordCount; ++i) {
        if (std::string_view(word, length) != kKeyActionWords[i]) continue;
        for (std::size_t k = copied; k < open; ++k) named += text[k];
        named += VirtualKeyName(keys[i]);
        copied = at + 1;
        break;
      }
    }
    open = kNone;
  }
  for (std::size_t k = copied; k < size; ++k) named += text[k];
  return named;
}

}  // namespace Wexo
