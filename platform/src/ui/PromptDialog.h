#pragma once
// The text prompt: one edit line with Ok and Cancel.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "platform/src/ui/DevDialog.h"

namespace w32::ui {

class PromptDialog final : public DevDialog {
 public:
  // `initial` is cut to `limit` bytes and starts selected.
  PromptDialog(const std::string& initial, std::size_t limit);

  const std::string& Text() const { return text_; }

  void Layout(const DialogFont& font, const RECT& client) override;
  void Paint(Canvas& canvas) override;
  void KeyDown(int vk) override;
  void Character(unsigned char c) override;
  void ButtonDown(int x, int y, bool doubled) override;
  void ButtonUp(int x, int y) override;

 private:
  enum class Button { None, Ok, Cancel };

  std::pair<std::size_t, std::size_t> Selection() const;
  void Place(std::size_t at);
  void Erase(std::size_t from, std::size_t to);
  int Prefix(std::size_t count) const;
  std::size_t Nearest(int x) const;
  void PaintButton(Canvas& canvas, const RECT& r, std::string_view label, bool pressed,
                   bool isDefault) const;

  std::string text_;
  std::size_t limit_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;  // the other end of the selection
  int scroll_ = 0;
  Button pressed_ = Button::None;
  const DialogFont* font_ = nullptr;
  RECT edit_{};
  RECT field_{};  // the edit line's text area
  RECT ok_{};
  RECT cancel_{};
};

}  // namespace w32::ui
