#pragma once
// A button that toggles between unchecked (normal frame) and checked (hover frame); reports
// OnCheck.

#include "game/screens/layout/sObjButton.h"

namespace Wexo {

struct sObjCheckbox : sObjButton {
  void MouseMove(int x, int y) override;
  bool MouseDown(int x, int y, int clickCode) override;
  bool MouseUp(int, int, int) override { return false; }
  void CheckMouseLeave(int x, int y) override;
  void Notify() override;
  virtual bool IsChecked() const { return mState != kNormal; }
  virtual void SetChecked(bool checked) { mState = checked ? kHover : kNormal; }

  bool mPointerOver = false;
};

}  // namespace Wexo
