#pragma once
// The list picker: a list box of entries, scrolled both ways, chosen by a double click or Enter.

#include <utility>
#include <vector>

#include "platform/services/dev_dialogs.h"
#include "platform/src/ui/DevDialog.h"

namespace w32::ui {

class ListDialog final : public DevDialog {
 public:
  explicit ListDialog(const std::vector<plat::DevListEntry>& entries) : entries_(entries) {}

  int ChosenValue() const { return chosen_; }

  void Layout(const DialogFont& font, const RECT& client) override;
  void Paint(Canvas& canvas) override;
  void KeyDown(int vk) override;
  void ButtonDown(int x, int y, bool doubled) override;
  void Wheel(int delta) override;

 private:
  int Count() const;
  void ScrollTo(int top);
  void ScrollSideways(int by);
  void Reveal(int index);
  void Select(int index);
  void Choose(int index);

  const std::vector<plat::DevListEntry>& entries_;
  RECT list_{};
  RECT inner_{};
  RECT text_{};  // where the entries show, less the scroll bars
  int rowHeight_ = 1;
  int rows_ = 1;
  int top_ = 0;
  int left_ = 0;
  int extent_ = 0;
  int step_ = 1;
  bool vertical_ = false;
  bool horizontal_ = false;
  int selected_ = -1;
  int wheelRest_ = 0;
  int chosen_ = 0;
};

}  // namespace w32::ui
