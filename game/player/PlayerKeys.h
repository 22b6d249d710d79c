#pragma once
// The keys a player binds: how many actions a profile keeps a key for, and the key codes a new
// player starts with. Profiles store them, and the layout texts name them while no player's
// keys are given.

#include <cstdint>

namespace Wexo {

constexpr int kProfileKeyCount = 7;  // left, right, up, down, jump, slink, walk

// Virtual-key codes in the order of the actions: the arrows, Space, Ctrl and Shift.
inline constexpr std::int32_t kNewPlayerKeys[kProfileKeyCount] = {37, 39, 38, 40, 32, 17, 16};

}  // namespace Wexo
