#pragma once
// The base of every game screen. The screens' own behaviour builds on it; the shell needs only
// the mode value it sets around focus changes.

#include "widgets/Widget.h"

namespace Wexo {

class CBaseMenu : public Widget {
 public:
  // The level play screen takes mode 1 as paused by the loss of focus.
  virtual void SetMode(int mode) { mMode = mode; }

  int mMode = 0;
};

}  // namespace Wexo
