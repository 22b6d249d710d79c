// Fonts made and measured on one thread while another draws: every FreeType use is serialised
// inside the layer, so the drawing thread's pixels match a drawing made alone.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/testing/faults_gdi.h"
#include "platform/w32/gdi.h"

namespace w32 {
namespace {

HFONT Make(const char* face, int pixels) {
  return CreateFontA(-pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_TT_PRECIS,
                     CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, face);
}

std::vector<std::uint32_t> Draw(HFONT font) {
  std::vector<std::uint32_t> pixels(160 * 24, 0xFFFFFFFF);
  HDC dc = testing::CreateTargetDC(pixels.data(), 160, 24, 160 * 4, testing::TargetFormat::X8R8G8B8);
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, RGB(20, 40, 60));
  TextOutA(dc, 2, 2, "Threaded text \xE9", 15);
  SelectObject(dc, old);
  DeleteDC(dc);
  return pixels;
}

TEST(GdiThreads, FontsMadeWhileAnotherThreadDraws) {
  HFONT font = Make("Arial", 15);
  const std::vector<std::uint32_t> alone = Draw(font);
  std::atomic<bool> stop{false};
  std::atomic<int> made{0};
  std::thread maker([&] {
    const char* faces[] = {"Tahoma", "Courier New", "Times New Roman", "Arial"};
    for (int i = 0; !stop.load() && i < 400; ++i) {
      HFONT f = Make(faces[i % 4], 8 + i % 40);
      HDC dc = GetDC(nullptr);
      HGDIOBJ old = SelectObject(dc, f);
      RECT r{0, 0, 0, 0};
      char text[] = "measure me";
      DrawTextExA(dc, text, -1, &r, DT_CALCRECT | DT_NOPREFIX, nullptr);
      SelectObject(dc, old);
      ReleaseDC(nullptr, dc);
      DeleteObject(f);
      ++made;
    }
  });
  // Draw until the other thread has really made fonts meanwhile: on a loaded machine it may
  // not have started before a fixed number of draws is over. It stops by itself after 400.
  bool same = true;
  for (int i = 0; same && (i < 100 || made.load() < 20); ++i) same = Draw(font) == alone;
  stop = true;
  maker.join();
  EXPECT_TRUE(same);
  EXPECT_GT(made.load(), 0);
  DeleteObject(font);
}

}  // namespace
}  // namespace w32
