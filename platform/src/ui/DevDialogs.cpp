// The developer dialogs' modal loop: input taken from the owner's queue, the box drawn over the
// owner's last frame and presented through the window layer.

#include "platform/services/dev_dialogs.h"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cstdlib>
#include <new>
#include <utility>

#include "platform/src/host/Host.h"
#include "platform/src/host/MainThread.h"
#include "platform/src/ui/FrameKeeper.h"
#include "platform/src/ui/ListDialog.h"
#include "platform/src/ui/PromptDialog.h"
#include "platform/src/user/UserState.h"
#include "platform/testing/faults_ui.h"
#include "platform/w32/kernel.h"

namespace w32::ui {
namespace {

using namespace palette;

constexpr int kFrameThickness = 2;
constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;
constexpr DWORD kRepresentMs = 500;  // the desktop may have lost the picture meanwhile

constexpr UINT kSysDeadChar = 0x0107;
constexpr UINT kFirstInput = WM_KEYDOWN;
constexpr UINT kLastInput = WM_MBUTTONDBLCLK + 4;  // up to the extra buttons' messages

std::atomic<int> gFailures{0};

struct Session {
  HWND owner = nullptr;
  WNDPROC previous = nullptr;
  bool closeRequested = false;
  HCURSOR arrow = nullptr;
};

Session* gSession = nullptr;  // the dialog running, main thread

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
  Modal(HWND owner, std::string title, DevDialog& dialog, int unitsWide, int unitsHigh)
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
    Loop(canvas, session);
    // The window's own picture again, also for the next dialog drawn over it.
    Present(canvas.Background(), canvas);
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
    return dialog_.State() == DialogState::Chosen ? plat::DevDialogs::kChosen
                                          : plat::DevDialogs::kClosed;
  }

 private:
  void Loop(Canvas& canvas, Session& session) {
    const bool desktop = host::Current().IsDesktop();
    Draw(canvas);
    DWORD shown = GetTickCount();
    bool changed = false;
    while (dialog_.State() == DialogState::Running) {
      if (session.closeRequested || !IsWindow(owner_)) {
        dialog_.SetState(DialogState::Closed);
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
        dialog_.SetState(DialogState::Closed);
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
          dialog_.SetState(DialogState::Closed);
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
  DevDialog& dialog_;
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
