#pragma once
// The draw modes a Graphics carries to the images. Memory images blend for 0 and add for 1;
// the multiplying modes are drawn by the hardware renderer.

namespace Wexo {

constexpr int DRAWMODE_NORMAL = 0;
constexpr int DRAWMODE_ADDITIVE = 1;
constexpr int DRAWMODE_MULTIPLY = 2;
constexpr int DRAWMODE_MULTIPLY2X = 3;

}  // namespace Wexo
