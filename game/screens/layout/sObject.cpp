/*
 * Provides what layout objects share: focus, kept as a single pointer in the parent, hit tests,
 * and the lookup of fonts and colours. A focus request goes through the current holder's
 * PassFocusTo, so an override there can refuse to let go.
 */
#include "game/screens/layout/sObject.h"

#include <cstdint>

#include "base/StringUtils.h"
#include "resources/ResourceBinding.h"

namespace Wexo {

bool sObject::TakeFocus() {
  if (mParent == nullptr) return false;
  mParent->mFocusedChild = this;
  return true;
}

bool sObject::PassFocusTo(sObject* other) {
  if (other == nullptr || other->mParent != mParent) return false;
  return other->TakeFocus();
}

bool sObject::RequestFocus(bool takeVacant) {
  if (mParent == nullptr) return false;
  sObject* focused = mParent->mFocusedChild;
  if (focused == this) return true;
  if (focused == nullptr) return takeVacant && TakeFocus();
  return focused->PassFocusTo(this) && HasFocus();
}

bool sObject::Contains(int px, int py) const {
  // Widened before negating, because the magnitude of the lowest int does not fit an int.
  long long w = mWidth < 0 ? -static_cast<long long>(mWidth) : mWidth;
  long long h = mHeight < 0 ? -static_cast<long long>(mHeight) : mHeight;
  return LayoutRectContains(mX, mY, w, h, px, py);
}

bool LayoutRectContains(int x, int y, long long width, long long height, int px, int py) {
  return px >= x && py >= y && px <= x + width && py <= y + height;
}

bool BindLayoutFont(const std::string& name, Font*& font) {
  int id = GetResourceIdByName(name);
  // The id indexes the binding table below, so anything outside the font range must stop here.
  if (id < 0 || id >= kResourceFontCount) return false;
  font = *static_cast<Font* const*>(ResourceBindingTable[id]);
  return true;
}

Color LayoutColor(const std::string& value) {
  // A parsed value of 65280 gives green 255 with red and blue 0.
  auto v = static_cast<std::uint32_t>(AtoiSaturated(value.c_str()));
  return Color(static_cast<int>(v & 255), static_cast<int>((v >> 8) & 255),
               static_cast<int>((v >> 16) & 255), 255);
}

}  // namespace Wexo
