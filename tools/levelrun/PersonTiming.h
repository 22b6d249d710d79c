#pragma once
// A person's timing at the keys, as the sloppy players play it and as the sample courses leave
// room for it: how late a person answers what they wait for, and when they press jump again
// for a double jump. The courses' distances and the players' draws both come from here.

#include <cstdint>

namespace Wexo::person {

// A step after a state or an event a person waits for (a landing, a catch, a pad's angle, a
// boulder, a press, a lift's arrival) comes this long after it held.
inline constexpr std::uint32_t kReactionFromMs = 150;
inline constexpr std::uint32_t kReactionToMs = 300;
// The second press of a double jump comes this long after the first went down: anywhere in
// the span a person's thumb takes, which ends 50 ms before the first jump's push runs out.
inline constexpr std::uint32_t kSecondPressFromMs = 150;
inline constexpr std::uint32_t kSecondPressToMs = 450;
// The second press of the ways' own, exact play: the span's middle.
inline constexpr std::uint32_t kSecondPressMs = (kSecondPressFromMs + kSecondPressToMs) / 2;

}  // namespace Wexo::person
