#pragma once
// The button of framework dialogs: a ButtonWidget that can draw itself from one component
// image stretched over its rectangle.

#include "widgets/ButtonWidget.h"

namespace Wexo {

class DialogButton : public ButtonWidget {
 public:
  Image* mComponentImage = nullptr;  // not owned
  int mTranslateX = 1;               // shift of the pressed look
  int mTranslateY = 1;
  int mTextOffsetX = 0;
  int mTextOffsetY = 0;

  DialogButton(int id, ButtonListener* listener);

  void Draw(Graphics* g) override;
};

}  // namespace Wexo
