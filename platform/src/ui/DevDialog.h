#pragma once
// What the modal loop of the developer dialogs drives: one dialog's layout, picture and input.

#include <cstdint>

#include "platform/src/ui/DialogCanvas.h"

namespace w32::ui {

namespace palette {
constexpr std::uint32_t kBorder = 0xFF404040;
constexpr std::uint32_t kCaption = 0xFF2A5699;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kFace = 0xFFECECEC;
constexpr std::uint32_t kFieldBorder = 0xFF7A7A7A;
constexpr std::uint32_t kSelection = 0xFF3377DD;
constexpr std::uint32_t kButtonFace = 0xFFDDDDDD;
constexpr std::uint32_t kButtonPressed = 0xFFBBBBBB;
constexpr std::uint32_t kTrack = 0xFFE4E4E4;
constexpr std::uint32_t kThumb = 0xFFA6A6A6;
}  // namespace palette

enum class DialogState { Running, Chosen, Closed };

class DevDialog {
 public:
  virtual ~DevDialog() = default;
  // Places the controls in the client area (frame pixels).
  virtual void Layout(const DialogFont& font, const RECT& client) = 0;
  virtual void Paint(Canvas& canvas) = 0;
  virtual void KeyDown(int vk) = 0;
  // A typed Windows-1252 character.
  virtual void Character(unsigned char) {}
  // The left button, in frame pixels; `doubled` for the second click of a double click.
  virtual void ButtonDown(int x, int y, bool doubled) = 0;
  virtual void ButtonUp(int, int) {}
  virtual void Wheel(int) {}

  DialogState State() const { return state_; }
  void SetState(DialogState state) { state_ = state; }

 private:
  DialogState state_ = DialogState::Running;
};

}  // namespace w32::ui
