// The developer dialogs: a modal loop over the owner's queue, a list picker and a text prompt,
// drawn over the owner's last frame and presented through the window layer.

#include "platform/services/dev_dialogs.h"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>

#include "platform/src/host/Host.h"
#include "platform/src/host/MainThread.h"
#include "platform/src/ui/DialogCanvas.h"
#include "platform/src/ui/FrameKeeper.h"
#include "platform/src/user/UserState.h"
#include "platform/testing/faults_ui.h"
#include "platform/w32/kernel.h"

namespace w32::ui {
namespace {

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

constexpr int kFrameThickness = 2;
constexpr int kScrollBarWidth = 16;
constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;
constexpr int kWheelLines = 3;
constexpr DWORD kRepresentMs = 500;  // the desktop may have lost the picture meanwhile

constexpr UINT kSysDeadChar = 0x0107;
constexpr UINT kFirstInput = WM_KEYDOWN;
constexpr UINT kLastInput = WM_MBUTTONDBLCLK + 4;  // up to the extra buttons' messages

std::atomic<int> gFailures{0};

enum class State { Running, Chosen, Closed };

class Dialog {
 public:
  virtual ~Dialog() = default;
  virtual void Layout(const DialogFont& font, const RECT& client) = 0;
  virtual void Paint(Canvas& canvas) = 0;
  virtual void KeyDown(int vk) = 0;
  virtual void Character(unsigned char) {}
  virtual void ButtonDown(int x, int y, bool doubled) = 0;
  virtual void ButtonUp(int, int) {}
  virtual void Wheel(int) {}

  State state = State::Running;
};

// ---- The list picker ---------------------------------------------------------------------------

class ListDialog final : public Dialog {
 public:
  explicit ListDialog(const std::vector<plat::DevListEntry>& entries) : entries_(entries) {}

  int ChosenValue() const { return chosen_; }

  void Layout(const DialogFont& font, const RECT& client) override {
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
    for (int pass = 0; pass < 2; ++pass) {
      text_ = inner_;
      if (vertical) text_.right = std::max(text_.left, text_.right - kScrollBarWidth);
      if (horizontal) text_.bottom = std::max(text_.top, text_.bottom - kScrollBarWidth);
      rows_ = std::max(1, Height(text_) / rowHeight_);
      vertical = Count() > rows_;
      horizontal = extent_ > Width(text_);
    }
    text_ = inner_;
    if (vertical) text_.right = std::max(text_.left, text_.right - kScrollBarWidth);
    if (horizontal) text_.bottom = std::max(text_.top, text_.bottom - kScrollBarWidth);
    rows_ = std::max(1, Height(text_) / rowHeight_);
    vertical_ = vertical;
    horizontal_ = horizontal;
    Reveal(selected_);
    ScrollSideways(0);
  }

  void Paint(Canvas& canvas) override {
    canvas.Fill(list_, kWhite);
    canvas.Outline(list_, kFieldBorder);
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
      canvas.Fill(MakeRect(track.left + 2, track.top + from, track.right - 2,
                           track.top + from + length),
                  kThumb);
    }
    if (horizontal_) {
      const RECT track = MakeRect(inner_.left, text_.bottom, text_.right, inner_.bottom);
      const auto [from, length] = Thumb(Width(track), Width(text_), extent_, left_);
      canvas.Fill(track, kTrack);
      canvas.Fill(MakeRect(track.left + from, track.top + 2, track.left + from + length,
                           track.bottom - 2),
                  kThumb);
    }
  }

  void KeyDown(int vk) override {
    if (Count() == 0) return;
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

  void ButtonDown(int x, int y, bool doubled) override {
    if (!Contains(text_, x, y)) return;
    const int index = top_ + (y - text_.top) / rowHeight_;
    if (index >= Count()) return;
    if (doubled && index == selected_) {
      Choose(index);
      return;
    }
    Select(index);
  }

  void Wheel(int delta) override {
    wheelRest_ += delta;
    const int notches = wheelRest_ / WHEEL_DELTA;
    wheelRest_ -= notches * WHEEL_DELTA;
    ScrollTo(top_ - notches * kWheelLines);
  }

 private:
  int Count() const { return static_cast<int>(std::min<std::size_t>(entries_.size(), 0x7FFFFFFF)); }

  void ScrollTo(int top) { top_ = std::clamp(top, 0, std::max(0, Count() - rows_)); }
  void ScrollSideways(int by) {
    left_ = std::clamp(left_ + by, 0, std::max(0, extent_ - Width(text_)));
  }

  // Offset and length of a scroll bar's thumb along a track of `track` pixels, for `shown` of
  // `total` units seen from `at`.
  static std::pair<int, int> Thumb(int track, int shown, int total, int at) {
    if (track <= 0 || total <= 0) return {0, 0};
    const int length = std::clamp(
        static_cast<int>(static_cast<long long>(track) * std::min(shown, total) / total),
        std::min(8, track), track);
    const int range = std::max(1, total - shown);
    const int from = static_cast<int>(static_cast<long long>(track - length) *
                                      std::clamp(at, 0, range) / range);
    return {from, length};
  }

  void Reveal(int index) {
    if (index < 0) {
      ScrollTo(top_);
      return;
    }
    if (index < top_) ScrollTo(index);
    if (index >= top_ + rows_) ScrollTo(index - rows_ + 1);
  }

  void Select(int index) {
    selected_ = std::clamp(index, 0, Count() - 1);
    Reveal(selected_);
  }

  void Choose(int index) {
    chosen_ = entries_[static_cast<std::size_t>(index)].value;
    state = State::Chosen;
  }

  const std::vector<plat::DevListEntry>& entries_;
  RECT list_{};
  RECT inner_{};
  RECT text_{};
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

// ---- The text prompt ---------------------------------------------------------------------------

class PromptDialog final : public Dialog {
 public:
  PromptDialog(const std::string& initial, std::size_t limit)
      : text_(initial.substr(0, std::min(initial.size(), limit))), limit_(limit) {
    anchor_ = 0;
    caret_ = text_.size();
  }

  const std::string& Text() const { return text_; }

  void Layout(const DialogFont& font, const RECT& client) override {
    font_ = &font;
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

  void Paint(Canvas& canvas) override {
    canvas.Fill(edit_, kWhite);
    canvas.Outline(edit_, kFieldBorder);
    const int caretX = Prefix(caret_);
    const int visible = std::max(1, Width(field_));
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
      canvas.Text(band, left, y, std::string_view(text_).substr(from, to - from), kWhite);
    } else {
      canvas.Fill(Intersect(MakeRect(x0 + caretX, y, x0 + caretX + 1, y + font_->Height()),
                            Inset(edit_, 1)),
                  kBlack);
    }
    PaintButton(canvas, ok_, "Ok", pressed_ == Button::Ok, true);
    PaintButton(canvas, cancel_, "Cancel", pressed_ == Button::Cancel, false);
  }

  void KeyDown(int vk) override {
    const auto [from, to] = Selection();
    switch (vk) {
      case VK_RETURN: state = State::Chosen; break;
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
      case VK_LEFT: Place(from != to ? from : (caret_ > 0 ? caret_ - 1 : 0)); break;
      case VK_RIGHT: Place(from != to ? to : std::min(caret_ + 1, text_.size())); break;
      default: break;
    }
  }

  void Character(unsigned char c) override {
    if (c < 0x20 || c == 0x7F) return;  // control characters come as keys
    const auto [from, to] = Selection();
    if (from != to) Erase(from, to);
    if (text_.size() >= limit_) return;
    text_.insert(caret_, 1, static_cast<char>(c));
    Place(caret_ + 1);
  }

  void ButtonDown(int x, int y, bool) override {
    if (Contains(ok_, x, y)) {
      pressed_ = Button::Ok;
    } else if (Contains(cancel_, x, y)) {
      pressed_ = Button::Cancel;
    } else if (Contains(edit_, x, y)) {
      Place(Nearest(x - (field_.left - scroll_)));
    }
  }

  void ButtonUp(int x, int y) override {
    const Button pressed = std::exchange(pressed_, Button::None);
    if (pressed == Button::Ok && Contains(ok_, x, y)) state = State::Chosen;
    if (pressed == Button::Cancel && Contains(cancel_, x, y)) state = State::Closed;
  }

 private:
  enum class Button { None, Ok, Cancel };

  std::pair<std::size_t, std::size_t> Selection() const {
    return {std::min(anchor_, caret_), std::max(anchor_, caret_)};
  }

  void Place(std::size_t at) { anchor_ = caret_ = std::min(at, text_.size()); }

  void Erase(std::size_t from, std::size_t to) {
    text_.erase(from, to - from);
    Place(from);
  }

  int Prefix(std::size_t count) const {
    return font_->TextWidth(std::string_view(text_).substr(0, count));
  }

  // The caret position closest to `x` pixels from the text's start. Prefix widths only grow,
  // so a search finds the first one reaching `x` without measuring every prefix.
  std::size_t Nearest(int x) const {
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

  void PaintButton(Canvas& canvas, const RECT& r, std::string_view label, bool pressed,
                   bool isDefault) {
    canvas.Fill(r, pressed ? kButtonPressed : kButtonFace);
    canvas.Outline(r, isDefault ? kBlack : kFieldBorder, isDefault ? 2 : 1);
    const int x = r.left + (Width(r) - font_->TextWidth(label)) / 2;
    const int y = r.top + (Height(r) - font_->Height()) / 2;
    canvas.Text(Inset(r, 2), x, y, label, kBlack);
  }

  std::string text_;
  std::size_t limit_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  int scroll_ = 0;
  Button pressed_ = Button::None;
  const DialogFont* font_ = nullptr;
  RECT edit_{};
  RECT field_{};
  RECT ok_{};
  RECT cancel_{};
};

// ---- The modal loop ----------------------------------------------------------------------------

struct Session;
Session* gSession = nullptr;  // main thread

LRESULT OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct Session {
  HWND owner = nullptr;
  WNDPROC previous = nullptr;
  bool closeRequested = false;
  HCURSOR arrow = nullptr;
};

// While a dialog runs, the desktop's close request closes the dialog rather than the program,
// and the pointer shows as an arrow over it.
LRESULT OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Session* s = gSession;
  if (!s) return DefWindowProcA(window, message, wParam, lParam);
  if (window == s->owner) {
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
      s->closeRequested = true;
      return 0;
    }
    if (message == WM_SETCURSOR) {
      SetCursor(s->arrow);
      return TRUE;
    }
  }
  return CallWindowProcA(s->previous, window, message, wParam, lParam);
}

// Where the framed box goes: `x`, `y` and the client size in pixels, cut to the frame.
struct Placement {
  RECT box{};
  RECT caption{};
  RECT client{};
};

Placement Place(int frameWidth, int frameHeight, int x, int y, int clientWidth,
                int clientHeight, int captionHeight) {
  const int width = std::min(frameWidth, clientWidth + 2 * kFrameThickness);
  const int height = std::min(frameHeight, clientHeight + captionHeight + 2 * kFrameThickness);
  const int left = std::clamp(x, 0, frameWidth - width);
  const int top = std::clamp(y, 0, frameHeight - height);
  Placement p;
  p.box = MakeRect(left, top, left + width, top + height);
  const RECT inside = Inset(p.box, kFrameThickness);
  p.caption = MakeRect(inside.left, inside.top, inside.right,
                       std::min(inside.bottom, inside.top + captionHeight));
  p.client = MakeRect(inside.left, p.caption.bottom, inside.right, inside.bottom);
  return p;
}

class Modal {
 public:
  Modal(HWND owner, std::string title, Dialog& dialog, int unitsWide, int unitsHigh)
      : owner_(owner), title_(std::move(title)), dialog_(dialog), unitsWide_(unitsWide),
        unitsHigh_(unitsHigh) {}

  int Run() {
    if (gFailures.load() > 0 || !host::IsMainThread() || gSession != nullptr ||
        !IsWindow(owner_)) {
      return plat::DevDialogs::kNotShown;
    }
    KeptFrame frame;
    if (!FrameOf(owner_, frame)) {
      RECT client{};
      if (!GetClientRect(owner_, &client)) return plat::DevDialogs::kNotShown;
      frame.width = client.right - client.left;
      frame.height = client.bottom - client.top;
      if (frame.width < 1 || frame.height < 1) return plat::DevDialogs::kNotShown;
      try {
        frame.pixels.assign(
            static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height),
            kBlack);
      } catch (const std::bad_alloc&) {
        return plat::DevDialogs::kNotShown;
      }
    }
    DialogFont font;
    if (!font.Ok()) return plat::DevDialogs::kNotShown;
    Canvas canvas(frame.width, frame.height, std::move(frame.pixels), font);

    const int captionHeight = font.Height() + 6;
    placement_ = Place(canvas.FrameWidth(), canvas.FrameHeight(), font.UnitsX(10),
                       font.UnitsY(10), font.UnitsX(unitsWide_), font.UnitsY(unitsHigh_),
                       captionHeight);
    dialog_.Layout(font, placement_.client);

    Session session;
    session.owner = owner_;
    session.arrow = LoadCursorA(nullptr, IDC_ARROW);
    session.previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(owner_, GWL_WNDPROC));
    gSession = &session;
    SetWindowLongPtrA(owner_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&OwnerProcedure));
    const HCURSOR previousCursor = SetCursor(session.arrow);
    // A full-screen program may have hidden the pointer more than once.
    int shows = 0;
    while (shows < 64) {
      ++shows;
      if (ShowCursor(TRUE) >= 0) break;
    }
    {
      PauseKeeping pause;
      Loop(canvas, session);
      Present(canvas.Background(), canvas);
    }
    for (int i = 0; i < shows; ++i) ShowCursor(FALSE);
    SetCursor(previousCursor);
    if (IsWindow(owner_) &&
        GetWindowLongPtrA(owner_, GWL_WNDPROC) == reinterpret_cast<LONG_PTR>(&OwnerProcedure)) {
      SetWindowLongPtrA(owner_, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(session.previous));
    }
    gSession = nullptr;
    // What the dialog did not use goes back ahead of anything newer, in its order.
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it) {
      user::Post(it->hwnd, it->message, it->wParam, it->lParam, user::kUnknownModifiers, true);
    }
    return dialog_.state == State::Chosen ? plat::DevDialogs::kChosen
                                          : plat::DevDialogs::kClosed;
  }

 private:
  void Loop(Canvas& canvas, Session& session) {
    const bool desktop = host::Current().IsDesktop();
    Draw(canvas);
    DWORD shown = GetTickCount();
    bool changed = false;
    while (dialog_.state == State::Running) {
      if (session.closeRequested || !IsWindow(owner_)) {
        dialog_.state = State::Closed;
        break;
      }
      MSG m{};
      if (PeekMessageA(&m, owner_, kFirstInput, kLastInput, PM_NOREMOVE) &&
          m.message != WM_TIMER) {
        // The first waiting message of the range is the first of its number, so this takes
        // exactly the message looked at.
        PeekMessageA(&m, owner_, m.message, m.message, PM_REMOVE);
        if (Handle(m)) {
          changed = true;
        } else {
          kept_.push_back(m);
        }
        continue;
      }
      if (changed) {
        Draw(canvas);
        shown = GetTickCount();
        changed = false;
      }
      if (!desktop) {
        dialog_.state = State::Closed;
        break;
      }
      Sleep(10);
      // Shown again when something else presented meanwhile (a frame drawn by another thread
      // and handed over by the pump), or now and then in case the desktop lost the picture.
      if (PresentCount() != ownPresent_ || GetTickCount() - shown >= kRepresentMs) {
        Present(canvas.Pixels(), canvas);
        shown = GetTickCount();
      }
    }
  }

  // True when the dialog used the message.
  bool Handle(const MSG& m) {
    const int x = GET_X_LPARAM(m.lParam);
    const int y = GET_Y_LPARAM(m.lParam);
    switch (m.message) {
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        const auto vk = static_cast<std::size_t>(m.wParam & 0xFF);
        // A repeat continues a press from before the dialog: its release stays the program's.
        if ((m.lParam & (LPARAM{1} << 30)) == 0) keysDown_.set(vk);
        const bool alt = (m.lParam & (LPARAM{1} << 29)) != 0;
        if (vk == VK_ESCAPE || (alt && vk == VK_F4)) {
          dialog_.state = State::Closed;
        } else if (m.message == WM_KEYDOWN) {
          dialog_.KeyDown(static_cast<int>(vk));
        }
        return true;
      }
      case WM_KEYUP:
      case WM_SYSKEYUP: {
        // The release of a key pressed before the dialog belongs to the program.
        const auto vk = static_cast<std::size_t>(m.wParam & 0xFF);
        if (!keysDown_.test(vk)) return false;
        keysDown_.reset(vk);
        return true;
      }
      case WM_CHAR:
        dialog_.Character(static_cast<unsigned char>(m.wParam & 0xFF));
        return true;
      case WM_DEADCHAR:
      case WM_SYSCHAR:
      case kSysDeadChar:
      case WM_MOUSEMOVE:
        return true;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        const bool doubled =
            m.message == WM_LBUTTONDBLCLK ||
            (lastClick_ && m.time - lastClickTime_ <= kDoubleClickMs &&
             std::abs(x - lastClickX_) <= kDoubleClickSlop &&
             std::abs(y - lastClickY_) <= kDoubleClickSlop);
        // A third click starts a new pair.
        lastClick_ = !doubled;
        lastClickTime_ = m.time;
        lastClickX_ = x;
        lastClickY_ = y;
        buttonsDown_.set(0);
        dialog_.ButtonDown(x, y, doubled);
        return true;
      }
      case WM_LBUTTONUP:
        if (!buttonsDown_.test(0)) return false;
        buttonsDown_.reset(0);
        dialog_.ButtonUp(x, y);
        return true;
      case WM_RBUTTONDOWN:
      case WM_RBUTTONDBLCLK:
        buttonsDown_.set(1);
        return true;
      case WM_RBUTTONUP:
        return buttonsDown_.test(1) ? (buttonsDown_.reset(1), true) : false;
      case WM_MBUTTONDOWN:
      case WM_MBUTTONDBLCLK:
        buttonsDown_.set(2);
        return true;
      case WM_MBUTTONUP:
        return buttonsDown_.test(2) ? (buttonsDown_.reset(2), true) : false;
      case WM_MOUSEWHEEL:
        dialog_.Wheel(GET_WHEEL_DELTA_WPARAM(m.wParam));
        return true;
      default:
        return false;
    }
  }

  void Draw(Canvas& canvas) {
    canvas.Restart();
    const Placement& p = placement_;
    canvas.Outline(p.box, kBorder, kFrameThickness);
    canvas.Fill(p.caption, kCaption);
    const DialogFont& font = canvas.Font();
    canvas.Text(Inset(p.caption, 1), p.caption.left + 4,
                p.caption.top + (Height(p.caption) - font.Height()) / 2, title_, kWhite);
    canvas.Fill(p.client, kFace);
    dialog_.Paint(canvas);
    Present(canvas.Pixels(), canvas);
  }

  void Present(const std::vector<std::uint32_t>& pixels, const Canvas& canvas) {
    PresentWindowFrame(owner_, pixels.data(), canvas.FrameWidth(), canvas.FrameHeight(),
                       canvas.FrameWidth() * 4);
    ownPresent_ = PresentCount();
  }

  HWND owner_;
  std::string title_;
  Dialog& dialog_;
  int unitsWide_;
  int unitsHigh_;
  Placement placement_;
  std::uint64_t ownPresent_ = 0;
  std::vector<MSG> kept_;
  std::bitset<256> keysDown_;
  std::bitset<3> buttonsDown_;
  bool lastClick_ = false;
  DWORD lastClickTime_ = 0;
  int lastClickX_ = 0;
  int lastClickY_ = 0;
};

}  // namespace
}  // namespace w32::ui

namespace plat {

int DevDialogs::PickFromList(w32::HWND owner, const std::string& title,
                             const std::vector<DevListEntry>& entries, int* chosen) {
  w32::ui::ListDialog dialog(entries);
  const int result = w32::ui::Modal(owner, title, dialog, 200, 200).Run();
  if (result == kChosen && chosen) *chosen = dialog.ChosenValue();
  return result;
}

int DevDialogs::PromptText(w32::HWND owner, const std::string& title, const std::string& initial,
                           std::size_t maxLength, std::string* text) {
  w32::ui::PromptDialog dialog(initial, maxLength);
  const int result = w32::ui::Modal(owner, title, dialog, 200, 50).Run();
  if (result == kChosen && text) *text = dialog.Text();
  return result;
}

}  // namespace plat

namespace w32::testing {

FailDevDialogs::FailDevDialogs() { ++ui::gFailures; }
FailDevDialogs::~FailDevDialogs() { --ui::gFailures; }

}  // namespace w32::testing
