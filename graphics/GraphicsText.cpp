// The text operations of Graphics above plain string drawing: colour codes, justified lines
// and word-wrapped paragraphs.

#include <algorithm>
#include <climits>
#include <cstdint>

#include "graphics/Font.h"
#include "graphics/Graphics.h"

namespace Wexo {

namespace {

// A colour code is a caret and seven more characters.
constexpr int kCodeLength = 8;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

int Saturate(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }

}  // namespace

int Graphics::DrawColorMarkupText(const std::string& text, int x, int y, int width,
                                  int justification, bool draw, int start, int length,
                                  int oldColour) {
  if (mFont == nullptr) return 0;
  if (oldColour == -1) oldColour = mColor.ToInt();
  if (draw && (justification == 0 || justification == 1)) {
    const int measured =
        DrawColorMarkupText(text, x, y, width, -1, false, start, length, oldColour);
    const long long room = static_cast<long long>(width) - measured;
    x = Saturate(x + (justification == 0 ? room / 2 : room));
  }
  const long long size = static_cast<long long>(text.size());
  const long long first = std::clamp<long long>(start, 0, size);
  long long end = size;
  if (length >= 0 && static_cast<long long>(start) + length <= size) end = start + static_cast<long long>(length);

  std::string segment;
  long long xoff = 0;
  long long i = first;
  while (i < end) {
    const char c = text[static_cast<std::size_t>(i)];
    if (c != '^' || !mWriteColorCodes) {
      segment += c;
      ++i;
      continue;
    }
    if (i + 1 < end && text[static_cast<std::size_t>(i + 1)] == '^') {
      segment += '^';
      i += 2;
      continue;
    }
    // A code cut off by the end of the range ends the text at its caret.
    if (i > end - kCodeLength) break;
    const std::size_t at = static_cast<std::size_t>(i);
    int rgb = 0;
    if (text.compare(at + 1, 6, "oldclr") == 0) {
      rgb = oldColour;
    } else if (text[at + 1] != 'o') {
      for (int d = 1; d <= 6; ++d) rgb = (rgb << 4) | HexDigit(text[at + d]);
    }
    if (draw) {
      DrawString(segment, Saturate(x + xoff), y);
      const auto packed = static_cast<std::uint32_t>(rgb);
      mColor = Color(static_cast<int>((packed >> 16) & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                     static_cast<int>(packed & 0xFF), mColor.mAlpha);
    }
    xoff += mFont->StringWidth(segment);
    segment.clear();
    i += kCodeLength;
  }
  if (draw) DrawString(segment, Saturate(x + xoff), y);
  return Saturate(xoff + mFont->StringWidth(segment));
}

int Graphics::DrawFlowedLine(const std::string& text, int offset, int length, int x, int y,
                             int width, int justification, int oldColour) {
  const long long size = static_cast<long long>(text.size());
  if (offset < 0 || offset >= size) return -1;
  long long count = length;
  if (static_cast<long long>(offset) + count > size) count = size - offset;
  if (count <= 0) return -1;
  return DrawColorMarkupText(text, x, y, width, justification, true, offset,
                             static_cast<int>(count), oldColour);
}

int Graphics::DrawFlowedText(const std::string& text, const Rect& rect, int lineSpacing,
                             int justification) {
  if (mFont == nullptr) return 0;
  const Color saved = mColor;
  int oldColour = saved.ToInt();
  if (saved.mAlpha == 255) oldColour &= 0x00FFFFFF;

  const long long y0 = static_cast<long long>(mFont->GetAscent()) - mFont->GetTopPadding();
  if (lineSpacing == -1) lineSpacing = mFont->GetLineSpacing();
  const long long n = static_cast<long long>(text.size());
  const long long lineLimit = rect.mWidth;

  auto drawLine = [&](long long from, long long to, long long lineY) {
    return DrawFlowedLine(text, static_cast<int>(from), static_cast<int>(to - from), rect.mX,
                          Saturate(rect.mY + lineY), rect.mWidth, justification, oldColour);
  };

  long long i = 0;
  long long lineStart = 0;
  long long lineWidth = 0;
  char previous = 0;
  long long lastBreak = -1;
  long long lineY = y0;
  while (i < n) {
    char c = text[static_cast<std::size_t>(i)];
    if (c == '^' && mWriteColorCodes && i + 1 < n) {
      if (text[static_cast<std::size_t>(i + 1)] == '^') {
        i += 1;
      } else {
        i += kCodeLength;
        continue;
      }
    }
    if (c == ' ') lastBreak = i;
    if (c == '\n') {
      lastBreak = i;
      lineWidth = lineLimit + 1;
      i += 1;
    }
    lineWidth += mFont->KernedCharWidth(c, previous);
    previous = c;
    if (lineWidth <= lineLimit) {
      ++i;
      continue;
    }
    if (lastBreak != -1) {
      const double band = static_cast<double>(mTransY) + rect.mY + static_cast<double>(lineY);
      const long long baseline = band != band ? 0 : static_cast<long long>(std::clamp(band, -9e18, 9e18));
      if (baseline >= mClipRect.mY &&
          baseline < static_cast<long long>(mClipRect.mY) + mClipRect.mHeight + lineSpacing) {
        drawLine(lineStart, lastBreak, lineY);
      }
      i = lastBreak + 1;
      if (c != '\n') {
        while (i < n && text[static_cast<std::size_t>(i)] == ' ') ++i;
      }
    } else {
      // One word wider than the line is cut; every line holds at least one character.
      if (i <= lineStart) i += 1;
      if (drawLine(lineStart, i, lineY) == -1) break;
    }
    lineY += lineSpacing;
    lineStart = i;
    lastBreak = -1;
    lineWidth = 0;
    previous = 0;
  }

  long long bottom = 0;
  if (lineStart < n) {
    bottom = drawLine(lineStart, n, lineY) != -1 ? lineY : lineY - lineSpacing;
  } else {
    bottom = n > 0 && text[static_cast<std::size_t>(n - 1)] == '\n' ? lineY : lineY - lineSpacing;
  }
  mColor = saved;
  return Saturate(bottom + mFont->GetDescent());
}

int Graphics::MeasureFlowedText(const std::string& text, int width, int lineSpacing) {
  Graphics measure(nullptr);
  measure.SetFont(mFont);
  measure.mWriteColorCodes = true;
  return measure.DrawFlowedText(text, Rect(0, 0, width, 0), lineSpacing, -1);
}

}  // namespace Wexo
