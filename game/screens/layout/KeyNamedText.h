#pragma once
// Texts that name the player's keys. A text of the layout table writes an action between
// braces ("Press {jump} to jump") and is shown with the key bound to that action now, named as
// the controls list names it; a rebinding changes every such text the next time it is fetched.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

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
// else stay as written. Each byte of the text is looked at once: when scanned is given, it is
// set to the number of bytes looked at.
std::string NameBoundKeys(std::string_view text, const std::int32_t (&keys)[kKeyActionWordCount],
                          std::size_t* scanned = nullptr);

}  // namespace Wexo
