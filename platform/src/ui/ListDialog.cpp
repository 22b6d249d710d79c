/*
 * Lays out, paints and scrolls a list of entries and records the value of the one chosen. Layout
 * has to run first: it measures the font, decides on the scroll bars and sets the sizes that
 * painting, hit testing and scrolling use. Keys and clicks go through Select, which moves the
 * selection and scrolls it into view, or through Choose, which stores the value and ends the
 * dialog.
 */
#include "platform/src/ui/ListDialog.h"

#include <algorithm>

namespace w32::ui {
namespace {

using namespace palette;

constexpr int kScrollBarWidth = 16;
constexpr int kWheelLines = 3;

// Offset and length of a scroll bar's thumb along a track of `track` pixels, for `shown` of
// `total` units seen from `at`.
std::pair<int, int> Thumb(int track, int shown, int total, int at) {
  if (track <= 0 || total <= 0) return {0, 0};
  // With a track of 100, 10 of 50 shown and at = 20, the length is 20, the range 40 and the offset
  // 80 * 20 / 40 = 40. The product is taken in 64 bits so that long lists can't overflow it.
  const int length = std::clamp(
      static_cast<int>(static_cast<long long>(track) * std::min(shown, total) / total),
      std::min(8, track), track);
  const int range = std::max(1, total - shown);
  const int from = static_cast<int>(static_cast<long long>(track - length) *
                                    std::clamp(at, 0, range) / range);
  return {from, length};
}

}  // namespace

void ListDialog::Layout(const DialogFont& font, const RECT& client) {
  // The list fills the client area less 10 pixels on each side.
  list_ = Inset(client, 10);
  inner_ = Inset(list_, 1);
  rowHeight_ = std::max(1, font.Height());
  step_ = std::max(1, font.UnitsX(4));
  // Scrolled sideways as far as the widest entry and one average character more.
  int widest = 0;
  for (const plat::DevListEntry& entry : entries_) {
    widest = std::max(widest, font.TextWidth(entry.text));
  }
  extent_ = widest + font.UnitsX(4) + 2;
  // Each bar takes room from the other's direction, so the two are decided together.
  bool vertical = false;
  bool horizontal = false;
  // The first two passes decide the bars, the second with the room taken by those of the first,
  // since one bar can make the other necessary. The third only applies the result to text_ and
  // rows_.
  for (int pass = 0; pass < 3; ++pass) {
    text_ = inner_;
    if (vertical) text_.right = std::max(text_.left, text_.right - kScrollBarWidth);
    if (horizontal) text_.bottom = std::max(text_.top, text_.bottom - kScrollBarWidth);
    rows_ = std::max(1, Height(text_) / rowHeight_);
    if (pass == 2) break;
    vertical = Count() > rows_;
    horizontal = extent_ > Width(text_);
  }
  vertical_ = vertical;
  horizontal_ = horizontal;
  // Both calls clamp against rows_ and text_, so they come after the bars are settled.
  Reveal(selected_);
  ScrollSideways(0);
}

void ListDialog::Paint(Canvas& canvas) {
  canvas.Fill(list_, kWhite);
  canvas.Outline(list_, kFieldBorder);
  // One row more than fits is painted, cut to text_, so a partly visible last row still shows.
  const int last = std::min(Count(), top_ + rows_ + 1);
  for (int i = top_; i < last; ++i) {
    const int y = text_.top + (i - top_) * rowHeight_;
    const RECT row = Intersect(MakeRect(text_.left, y, text_.right, y + rowHeight_), text_);
    const bool selected = i == selected_;
    if (selected) canvas.Fill(row, kSelection);
    canvas.Text(row, text_.left + 2 - left_, y, entries_[static_cast<std::size_t>(i)].text,
                selected ? kWhite : kBlack);
  }
  if (vertical_) {
    const RECT track = MakeRect(text_.right, inner_.top, inner_.right, text_.bottom);
    const auto [from, length] = Thumb(Height(track), rows_, Count(), top_);
    canvas.Fill(track, kTrack);
    canvas.Fill(
        MakeRect(track.left + 2, track.top + from, track.right - 2, track.top + from + length),
        kThumb);
  }
  if (horizontal_) {
    const RECT track = MakeRect(inner_.left, text_.bottom, text_.right, inner_.bottom);
    const auto [from, length] = Thumb(Width(track), Width(text_), extent_, left_);
    canvas.Fill(track, kTrack);
    canvas.Fill(
        MakeRect(track.left + from, track.top + 2, track.left + from + length, track.bottom - 2),
        kThumb);
  }
}

void ListDialog::KeyDown(int vk) {
  if (Count() == 0) return;
  // A page is one row less than shown, so one row stays in view as a landmark.
  const int page = std::max(1, rows_ - 1);
  switch (vk) {
    case VK_UP: Select(selected_ < 0 ? 0 : selected_ - 1); break;
    case VK_DOWN: Select(selected_ + 1); break;
    case VK_PRIOR: Select(selected_ < 0 ? 0 : selected_ - page); break;
    case VK_NEXT: Select(selected_ < 0 ? 0 : selected_ + page); break;
    case VK_HOME: Select(0); break;
    case VK_END: Select(Count() - 1); break;
    case VK_LEFT: ScrollSideways(-step_); break;
    case VK_RIGHT: ScrollSideways(step_); break;
    case VK_RETURN:
      if (selected_ >= 0) Choose(selected_);
      break;
    default: break;
  }
}

void ListDialog::ButtonDown(int x, int y, bool doubled) {
  if (!Contains(text_, x, y)) return;
  const int index = top_ + (y - text_.top) / rowHeight_;
  if (index >= Count()) return;
  // A double click chooses only the row already selected; on another row it just selects.
  if (doubled && index == selected_) {
    Choose(index);
    return;
  }
  Select(index);
}

void ListDialog::Wheel(int delta) {
  // Parts of a notch add up: with WHEEL_DELTA 120, three deltas of 50 make 150, which scrolls
  // three lines up and leaves 30.
  wheelRest_ += delta;
  const int notches = wheelRest_ / WHEEL_DELTA;
  wheelRest_ -= notches * WHEEL_DELTA;
  ScrollTo(top_ - notches * kWheelLines);
}

int ListDialog::Count() const {
  return static_cast<int>(std::min<std::size_t>(entries_.size(), 0x7FFFFFFF));
}

void ListDialog::ScrollTo(int top) { top_ = std::clamp(top, 0, std::max(0, Count() - rows_)); }

void ListDialog::ScrollSideways(int by) {
  left_ = std::clamp(left_ + by, 0, std::max(0, extent_ - Width(text_)));
}

void ListDialog::Reveal(int index) {
  // Without a selection, the position is only clamped again to the new sizes.
  if (index < 0) {
    ScrollTo(top_);
    return;
  }
  if (index < top_) ScrollTo(index);
  if (index >= top_ + rows_) ScrollTo(index - rows_ + 1);
}

void ListDialog::Select(int index) {
  // Needs at least one entry, as the clamp would otherwise have its bounds reversed; both callers
  // check this first.
  selected_ = std::clamp(index, 0, Count() - 1);
  Reveal(selected_);
}

void ListDialog::Choose(int index) {
  chosen_ = entries_[static_cast<std::size_t>(index)].value;
  SetState(DialogState::Chosen);
}

}  // namespace w32::ui
