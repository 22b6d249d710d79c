/*
 * Edits one line of text, with a caret, a selection and two buttons. The selection lies between
 * anchor_ and caret_, and Place sets both to the same spot, so each edit or move ends with nothing
 * selected. Layout must come before painting and mouse input because it sets the font and the
 * rectangles. Positions are byte offsets into text_, turned into pixels by Prefix and back by
 * Nearest.
 */
#include "platform/src/ui/PromptDialog.h"

#include <algorithm>
#include <cstdlib>

namespace w32::ui {

using namespace palette;

PromptDialog::PromptDialog(const std::string& initial, std::size_t limit)
    : text_(initial.substr(0, std::min(initial.size(), limit))), limit_(limit) {
  // The anchor at the start and the caret at the end select the whole text, so the first character
  // typed replaces it.
  anchor_ = 0;
  caret_ = text_.size();
}

void PromptDialog::Layout(const DialogFont& font, const RECT& client) {
  font_ = &font;
  // Converts font-relative units to pixels and cuts the result to the client area.
  auto at = [&](int x, int y, int w, int h) {
    const int left = client.left + font.UnitsX(x);
    const int top = client.top + font.UnitsY(y);
    return Intersect(MakeRect(left, top, left + font.UnitsX(w), top + font.UnitsY(h)), client);
  };
  edit_ = at(5, 5, 190, 15);
  ok_ = at(30, 25, 60, 15);
  cancel_ = at(100, 25, 60, 15);
  field_ = MakeRect(edit_.left + 3, edit_.top + 1, edit_.right - 3, edit_.bottom - 1);
}

void PromptDialog::Paint(Canvas& canvas) {
  canvas.Fill(edit_, kWhite);
  canvas.Outline(edit_, kFieldBorder);
  // The line scrolls just enough to keep the caret in view.
  const int caretX = Prefix(caret_);
  const int visible = std::max(1, Width(field_));
  // With 100 pixels visible and the caret at 150, scroll_ becomes 51, which puts the caret on the
  // last visible pixel, 99.
  if (caretX - scroll_ > visible - 1) scroll_ = caretX - visible + 1;
  if (caretX < scroll_) scroll_ = caretX;
  const int x0 = field_.left - scroll_;
  const int y = edit_.top + (Height(edit_) - font_->Height()) / 2;
  canvas.Text(field_, x0, y, text_, kBlack);
  const auto [from, to] = Selection();
  if (from != to) {
    const int left = x0 + Prefix(from);
    const int right = x0 + Prefix(to);
    const RECT band = Intersect(MakeRect(left, y, right, y + font_->Height()), field_);
    canvas.Fill(band, kSelection);
    // The selected part is drawn a second time, in white over the band, at the same offset as in
    // the full line.
    canvas.Text(band, left, y, std::string_view(text_).substr(from, to - from), kWhite);
  } else {
    // The caret is cut to the edit box rather than to field_, so it may stand in the margin beside
    // the text.
    canvas.Fill(Intersect(MakeRect(x0 + caretX, y, x0 + caretX + 1, y + font_->Height()),
                          Inset(edit_, 1)),
                kBlack);
  }
  PaintButton(canvas, ok_, "Ok", pressed_ == Button::Ok, true);
  PaintButton(canvas, cancel_, "Cancel", pressed_ == Button::Cancel, false);
}

void PromptDialog::KeyDown(int vk) {
  const auto [from, to] = Selection();
  switch (vk) {
    case VK_RETURN: SetState(DialogState::Chosen); break;
    case VK_BACK:
      if (from != to) {
        Erase(from, to);
      } else if (caret_ > 0) {
        Erase(caret_ - 1, caret_);
      }
      break;
    case VK_DELETE:
      if (from != to) {
        Erase(from, to);
      } else if (caret_ < text_.size()) {
        Erase(caret_, caret_ + 1);
      }
      break;
    case VK_HOME: Place(0); break;
    case VK_END: Place(text_.size()); break;
    // With a selection, Left and Right go to its near end instead of moving by one character.
    case VK_LEFT: Place(from != to ? from : (caret_ > 0 ? caret_ - 1 : 0)); break;
    case VK_RIGHT: Place(from != to ? to : std::min(caret_ + 1, text_.size())); break;
    default: break;
  }
}

void PromptDialog::Character(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return;  // control characters come as keys
  const auto [from, to] = Selection();
  // The selection is erased before the limit is checked, so typing over selected text works even
  // when the line is full.
  if (from != to) Erase(from, to);
  if (text_.size() >= limit_) return;
  text_.insert(caret_, 1, static_cast<char>(c));
  Place(caret_ + 1);
}

void PromptDialog::ButtonDown(int x, int y, bool) {
  if (Contains(ok_, x, y)) {
    pressed_ = Button::Ok;
  } else if (Contains(cancel_, x, y)) {
    pressed_ = Button::Cancel;
  } else if (Contains(edit_, x, y)) {
    Place(Nearest(x - (field_.left - scroll_)));
  }
}

void PromptDialog::ButtonUp(int x, int y) {
  // A button acts only if the press and the release both fall on it. pressed_ is cleared in either
  // case, so sliding off cancels the press.
  const Button pressed = std::exchange(pressed_, Button::None);
  if (pressed == Button::Ok && Contains(ok_, x, y)) SetState(DialogState::Chosen);
  if (pressed == Button::Cancel && Contains(cancel_, x, y)) SetState(DialogState::Closed);
}

std::pair<std::size_t, std::size_t> PromptDialog::Selection() const {
  return {std::min(anchor_, caret_), std::max(anchor_, caret_)};
}

void PromptDialog::Place(std::size_t at) { anchor_ = caret_ = std::min(at, text_.size()); }

void PromptDialog::Erase(std::size_t from, std::size_t to) {
  text_.erase(from, to - from);
  Place(from);
}

int PromptDialog::Prefix(std::size_t count) const {
  return font_->TextWidth(std::string_view(text_).substr(0, count));
}

// Prefix widths only grow, so a search finds the first one reaching `x` without measuring every
// prefix.
std::size_t PromptDialog::Nearest(int x) const {
  // With prefix widths 0, 10, 20 and 30 and x = 14, the search stops at 2, the first width not
  // below 14. The check after it picks 1, as 14 is nearer to 10 than to 20; ties go left.
  std::size_t low = 0;
  std::size_t high = text_.size();
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (Prefix(mid) < x) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  if (low > 0 && std::abs(x - Prefix(low - 1)) <= std::abs(Prefix(low) - x)) return low - 1;
  return low;
}

void PromptDialog::PaintButton(Canvas& canvas, const RECT& r, std::string_view label,
                               bool pressed, bool isDefault) const {
  canvas.Fill(r, pressed ? kButtonPressed : kButtonFace);
  canvas.Outline(r, isDefault ? kBlack : kFieldBorder, isDefault ? 2 : 1);
  const int x = r.left + (Width(r) - font_->TextWidth(label)) / 2;
  const int y = r.top + (Height(r) - font_->Height()) / 2;
  canvas.Text(Inset(r, 2), x, y, label, kBlack);
}

}  // namespace w32::ui
