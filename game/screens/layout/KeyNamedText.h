#pragma once
// Texts that name the player's keys. A text of the layout table writes an action between
// braces ("Press {jump} to jump") and is shown with the key bound to that action now, named as
// the controls list names it; a rebinding changes every such text the next time it is fetched.

#include <cstdint>
#include <string>
#include <string_view>

namespace Wexo {

// The actions in the order of the profile's key codes.
inline constexpr const char* kKeyActionWords[] = {"left", "right", "up", "down", "jump", "slink", "walk"};
inline constexpr int kKeyActionWordCount = 7;

// The text with each "{action}" replaced by the name of keys[action]; braces around anything
// else stay as written.
std::string NameBoundKeys(std::string_view text, const std::int32_t (&keys)[kKeyActionWordCount]);

}  // namespace Wexo
