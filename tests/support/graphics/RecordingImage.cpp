/*
 * Turns each drawing call into one line of text in mCalls instead of drawing it. A temporary Line
 * starts with the operation's name, the chained operators append the arguments in a fixed order,
 * and Str() yields the finished text, so changing an order or a format changes the strings that
 * tests compare. Arrays and matrices are left out of the text; for the matrix and vertex calls,
 * the mLast members keep the latest one instead.
 */
#include "tests/support/graphics/RecordingImage.h"

#include <cstdio>
#include <cstdint>
#include <sstream>

namespace Wexo::testing {

namespace {

// Every operator puts a space before its value and returns the same Line, so a whole entry can be
// built in one expression. The overload is picked by the argument's type, which is why a bool
// reads as a word and an int as a number.
class Line {
 public:
  explicit Line(const char* name) { mOut << name; }
  Line& operator<<(int v) {
    mOut << ' ' << v;
    return *this;
  }
  Line& operator<<(bool v) {
    mOut << ' ' << (v ? "true" : "false");
    return *this;
  }
  Line& operator<<(double v) {
    char buf[40];
    // Nine significant digits are enough to tell any two different floats apart, and trailing
    // zeros are dropped: 1.5 prints as "1.5".
    std::snprintf(buf, sizeof buf, " %.9g", v);
    mOut << buf;
    return *this;
  }
  // Widening is exact, so the text shows the value the float really holds: 0.7f prints as
  // 0.699999988, not 0.7.
  Line& operator<<(float v) { return *this << static_cast<double>(v); }
  Line& operator<<(const Rect& r) {
    // Position, then size, not the right and bottom edges: a rectangle at 1, 2 that is 3 wide and
    // 4 high prints as "[1 2 3 4]".
    mOut << " [" << r.mX << ' ' << r.mY << ' ' << r.mWidth << ' ' << r.mHeight << ']';
    return *this;
  }
  Line& operator<<(const Color& c) {
    char buf[16];
    // Padded to eight hex digits, so colours with leading zeros keep the same length in the log.
    std::snprintf(buf, sizeof buf, " %08x", static_cast<std::uint32_t>(c.ToInt()));
    mOut << buf;
    return *this;
  }
  // An Image pointer lands here and not in the bool overload, since adding const ranks above
  // converting a pointer to bool. Images are told apart by file path alone: two without a path
  // both print "?", so a test that must distinguish them has to set mFilePath.
  Line& operator<<(const Image* image) {
    mOut << ' '
         << (image == nullptr ? std::string("null")
                              : (image->mFilePath.empty() ? std::string("?") : image->mFilePath));
    return *this;
  }
  std::string Str() const { return mOut.str(); }

 private:
  std::ostringstream mOut;
};

}  // namespace

RecordingImage::RecordingImage(int width, int height) {
  mWidth = width;
  mHeight = height;
}

// The points are not logged, just their count, so two polygons with equally many points can give
// the same entry. The answer is false for every polygon.
bool RecordingImage::FillPoly(const Point*, int count, const Rect& clip, const Color& color,
                              int drawMode, int tx, int ty, bool flag) {
  mCalls.push_back((Line("FillPoly") << count << clip << color << drawMode << tx << ty << flag).Str());
  return false;
}

void RecordingImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
  mCalls.push_back((Line("FillRect") << rect << color << drawMode).Str());
}

void RecordingImage::DrawRect(const Rect& rect, const Color& color, int drawMode) {
  mCalls.push_back((Line("DrawRect") << rect << color << drawMode).Str());
}

void RecordingImage::ClearRect(const Rect& rect) {
  mCalls.push_back((Line("ClearRect") << rect).Str());
}

void RecordingImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color,
                              int drawMode) {
  // Coordinates go through the double overload, so a line from 0, 0 to 1.5, 2 begins "DrawLine 0 0
  // 1.5 2".
  mCalls.push_back((Line("DrawLine") << x1 << y1 << x2 << y2 << color << drawMode).Str());
}

void RecordingImage::DrawLineSmooth(double x1, double y1, double x2, double y2,
                                    const Color& color, int drawMode) {
  mCalls.push_back((Line("DrawLineSmooth") << x1 << y1 << x2 << y2 << color << drawMode).Str());
}

// Only the number of spans is kept; their positions and lengths cannot be checked from the log.
void RecordingImage::FillSpans(const Span*, int count, const Color& color, int drawMode) {
  mCalls.push_back((Line("FillSpans") << count << color << drawMode).Str());
}

void RecordingImage::FillCoverageSpans(const Span*, int count, const Color& color, int drawMode,
                                       const unsigned char*, int coverX, int coverY,
                                       int coverRowLength, int extra) {
  // Neither the spans nor the coverage bytes are logged, just the numbers that describe them.
  mCalls.push_back((Line("FillCoverageSpans") << count << color << drawMode << coverX << coverY
                                              << coverRowLength << extra)
                       .Str());
}

void RecordingImage::Paint(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                           int drawMode) {
  mCalls.push_back((Line("Paint") << src << x << y << srcRect << color << drawMode).Str());
}

void RecordingImage::PaintSubpixel(Image* src, float x, float y, const Rect& srcRect,
                                   const Rect& clip, const Color& color, int drawMode) {
  mCalls.push_back(
      (Line("PaintSubpixel") << src << x << y << srcRect << clip << color << drawMode).Str());
}

void RecordingImage::PaintRotated(Image* src, float x, float y, const Rect& srcRect,
                                  const Rect& clip, const Color& color, int drawMode,
                                  double angle, float centerX, float centerY) {
  // The angle is logged in the caller's unit with nine digits, so a quarter turn in radians reads
  // 1.57079633.
  mCalls.push_back((Line("PaintRotated") << src << x << y << srcRect << clip << color << drawMode
                                         << angle << centerX << centerY)
                       .Str());
}

void RecordingImage::PaintScaled(Image* src, const Rect& destRect, const Rect& srcRect,
                                 const Rect& clip, const Color& color, int drawMode,
                                 bool fastStretch) {
  // Three bracketed rectangles follow the image: destination, source, then clip.
  mCalls.push_back((Line("PaintScaled") << src << destRect << srcRect << clip << color
                                        << drawMode << fastStretch)
                       .Str());
}

void RecordingImage::PaintWithMatrix(Image* src, float x, float y, const Matrix3x3& matrix,
                                     const Rect& clip, const Color& color, int drawMode,
                                     const Rect& srcRect, bool linearBlend) {
  // The matrix is missing from the text, so a test reads it here, before another matrix call
  // replaces it.
  mLastMatrix = matrix;
  mCalls.push_back((Line("PaintWithMatrix") << src << x << y << clip << color << drawMode
                                            << srcRect << linearBlend)
                       .Str());
}

void RecordingImage::PaintTriangles(Image* src, const TriangleVertex* vertices,
                                    int triangleCount, const Rect& clip, const Color& color,
                                    int drawMode, float tx, float ty, bool linearBlend) {
  // This keeps the caller's pointer, not a copy, so it can be read only while the caller's array
  // lives. The logged count is of triangles, not of vertices.
  mLastTriangles = vertices;
  mCalls.push_back((Line("PaintTriangles") << src << triangleCount << clip << color << drawMode
                                           << tx << ty << linearBlend)
                       .Str());
}

void RecordingImage::PaintFlipped(Image* src, int x, int y, const Rect& srcRect,
                                  const Color& color, int drawMode) {
  // The arguments match those of Paint, so the name alone shows that the image was mirrored.
  mCalls.push_back((Line("PaintFlipped") << src << x << y << srcRect << color << drawMode).Str());
}

void RecordingImage::PaintScaledFlipped(Image* src, const Rect& destRect, const Rect& srcRect,
                                        const Rect& clip, const Color& color, int drawMode,
                                        bool fastStretch) {
  mCalls.push_back((Line("PaintScaledFlipped") << src << destRect << srcRect << clip << color
                                               << drawMode << fastStretch)
                       .Str());
}

void RecordingImage::PaintMasked(Image* src, float x, float y, float width, float height,
                                 const Rect& srcRect, const Color& color, int drawMode,
                                 Image* mask, float maskLeft, float maskTop, float maskRight,
                                 float maskBottom, int maskMode) {
  // The mask prints like the source image, so a call without one shows "null" in that place.
  mCalls.push_back((Line("PaintMasked") << src << x << y << width << height << srcRect << color
                                        << drawMode << mask << maskLeft << maskTop << maskRight
                                        << maskBottom << maskMode)
                       .Str());
}

void RecordingImage::PaintTexRect(Image* src, float x, float y, float width, float height,
                                  const Color& color, int drawMode, bool linearBlend,
                                  float texLeft, float texTop, float texRight, float texBottom) {
  // The texture edges come last, after the blend flag, in the order left, top, right, bottom.
  mCalls.push_back((Line("PaintTexRect") << src << x << y << width << height << color << drawMode
                                         << linearBlend << texLeft << texTop << texRight
                                         << texBottom)
                       .Str());
}

void RecordingImage::PaintColoredTriangles(Image* src, const QuadVertex* vertices,
                                           int triangleCount, const Rect& clip,
                                           const Color& color, int drawMode, float tx, float ty,
                                           bool linearBlend) {
  // Each vertex type has its own member, so this leaves the pointer from an earlier PaintTriangles
  // in place.
  mLastQuads = vertices;
  mCalls.push_back((Line("PaintColoredTriangles") << src << triangleCount << clip << color
                                                  << drawMode << tx << ty << linearBlend)
                       .Str());
}

void RecordingImage::PaintColoredTrianglesMasked(Image* src, const QuadVertex2* vertices,
                                                 int triangleCount, const Rect& clip,
                                                 const Color& color, int drawMode, float tx,
                                                 float ty, bool linearBlend, Image* second,
                                                 int combine) {
  // As with the other vertex calls, the pointer is good only while the caller's array exists. The
  // second image is named near the end of the entry, just before the combine value.
  mLastQuads2 = vertices;
  mCalls.push_back((Line("PaintColoredTrianglesMasked") << src << triangleCount << clip << color
                                                        << drawMode << tx << ty << linearBlend
                                                        << second << combine)
                       .Str());
}

}  // namespace Wexo::testing
