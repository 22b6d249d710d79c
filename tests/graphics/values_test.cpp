/*
 * Checks the small value types that drawing rests on: packed colours, rectangle intersection, 3x3
 * matrices, the image transform and the trig functions and tables. Most tests are tables of inputs
 * and expected results walked by one loop. The transform tests build on the matrix ones: once the
 * matrix builders are known to act in call order, they serve as the reference for what an
 * ImageTransform must yield. Many comparisons are exact, so a change in rounding or in the order
 * of float operations can fail them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/Color.h"
#include "graphics/ImageTransform.h"
#include "graphics/Matrix3x3.h"
#include "graphics/Rect.h"
#include "graphics/Trig.h"

namespace Wexo {
namespace {

TEST(ColorTest, PackedWordsAndChecks) {
  struct Case {
    std::uint32_t packed;
    Color expected;
  };
  const Case cases[] = {
      {0x00FF8000u, Color(255, 128, 0, 255)},  // top byte 0 reads as opaque
      {0x80FF8000u, Color(255, 128, 0, 128)},
      {0x01000000u, Color(0, 0, 0, 1)},
      {0xFFFFFFFFu, Color(255, 255, 255, 255)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.packed);
    // Words from 0x80000000 up do not fit a signed int, so the cast turns them negative; the alpha
    // must still come out of the top byte as 128 or 255, without sign bits leaking in.
    EXPECT_EQ(Color(static_cast<int>(c.packed)), c.expected);
  }

  EXPECT_EQ(static_cast<std::uint32_t>(Color::White.ToInt()), 0xFFFFFFFFu);
  EXPECT_EQ(static_cast<std::uint32_t>(Color(1, 2, 3, 0x80).ToInt()), 0x80010203u);
  EXPECT_TRUE(Color(255, 255, 255, 255).IsWhite());
  // Alpha counts too: full red, green and blue with alpha 254 is not white.
  EXPECT_FALSE(Color(255, 255, 255, 254).IsWhite());
  EXPECT_TRUE(Color(1, 2, 3, 4) != Color(1, 2, 3, 5));
  EXPECT_FALSE(Color(1, 2, 3, 4) != Color(1, 2, 3, 4));
  EXPECT_EQ(Color(), Color(0, 0, 0, 255));
  EXPECT_EQ(Color::Opaque(Color(9, 8, 7, 6)), Color(9, 8, 7, 255));
  const Color translucent(9, 8, 7, 6);
  const Color copy(translucent);
  EXPECT_EQ(copy.GetAlpha(), 6);
}

// One table serves int, float and double. Touching: the left edge is max(0, 10) = 10 and the right
// edge min(10, 15) = 10, so a rectangle of width 0 stays at x 10. Starting at 11 the edges cross
// (10 < 11) and the result is all zeros.
template <typename T>
void CheckIntersections() {
  using R = TRect<T>;
  struct Case {
    R a, b, expected;
  };
  const Case cases[] = {
      {R(0, 0, 10, 10), R(10, 0, 5, 5), R(10, 0, 0, 5)},  // touching keeps its place
      {R(0, 0, 10, 10), R(11, 0, 5, 5), R(0, 0, 0, 0)},   // apart
      {R(0, 0, 10, 10), R(0, 12, 5, 5), R(0, 0, 0, 0)},
      {R(0, 0, 10, 10), R(-5, -5, 10, 10), R(0, 0, 5, 5)},
      {R(2, 3, 4, 5), R(0, 0, 100, 100), R(2, 3, 4, 5)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(R::Intersection(c.a, c.b), c.expected);
    // Swapping the operands must not change the result.
    EXPECT_EQ(R::Intersection(c.b, c.a), c.expected);
  }
}

TEST(RectTest, IntersectionOfEveryKind) {
  CheckIntersections<int>();
  CheckIntersections<float>();
  CheckIntersections<double>();
}

TEST(RectTest, IntegerIntersectionNearTheLimitsStaysDefined) {
  // The right edge is 4000000000, past the int maximum of 2147483647, so adding x and width in int
  // would overflow.
  const Rect huge(2000000000, 0, 2000000000, 10);
  EXPECT_EQ(Rect::Intersection(huge, Rect(2100000000, 0, 100, 5)), Rect(2100000000, 0, 100, 5));
  // The first rectangle ends at -2147483648 + 2147483647 = -1, just where the second starts: they
  // touch, and the empty result keeps x -1. Moved to 0, the second is apart.
  EXPECT_EQ(Rect::Intersection(Rect(-2147483647 - 1, 0, 2147483647, 1), Rect(-1, 0, 5, 1)),
            Rect(-1, 0, 0, 1));
  EXPECT_EQ(Rect::Intersection(Rect(-2147483647 - 1, 0, 2147483647, 1), Rect(0, 0, 5, 1)),
            Rect());
}

TEST(MatrixTest, BuildersActInCallOrder) {
  Matrix3x3 rotate;
  rotate.Rotate(static_cast<float>(M_PI / 2));
  const FPoint turned = rotate.TransformPoint(FPoint{1, 0});
  EXPECT_NEAR(turned.mX, 0.0f, 1e-6f);
  EXPECT_NEAR(turned.mY, -1.0f, 1e-6f);  // y down: positive angles turn towards negative y

  Matrix3x3 m;
  m.Scale(2, 3);
  m.Translate(10, 20);  // acts after the scale
  const FPoint p = m.TransformPoint(FPoint{1, 1});
  EXPECT_EQ(p.mX, 12.0f);
  EXPECT_EQ(p.mY, 23.0f);
  // With a third component of 0 the translation drops out, leaving the scale alone: (2, 3) rather
  // than (12, 23).
  const Vector3 v = m.TransformVector3(Vector3{1, 1, 0});
  EXPECT_EQ(v.mX, 2.0f);
  EXPECT_EQ(v.mY, 3.0f);
  EXPECT_EQ(v.mZ, 0.0f);

  EXPECT_EQ(Cosf(0.5f), static_cast<float>(std::cos(0.5)));
  EXPECT_EQ(Sinf(0.5f), static_cast<float>(std::sin(0.5)));
}

// The fields after complex are those of the simple form. Where complex is true they hold what was
// there before the step that could not be folded in. t1 is a move made before a scale or rotation,
// t2 one made after.
struct TransformCase {
  const char* name;
  void (*build)(ImageTransform&);
  bool complex;
  bool rotated;
  bool scaled;
  float scaleX, scaleY;
  float t1x, t1y, t2x, t2y;
  float angle;
};

TEST(ImageTransformTest, SimpleFormAndWhenItGivesWay) {
  const TransformCase cases[] = {
      {"mirror", [](ImageTransform& t) { t.Scale(-1, 1); }, false, false, true, -1, 1, 0, 0, 0, 0,
       0},
      {"mirror twice", [](ImageTransform& t) { t.Scale(-1, 1); t.Scale(-1, 1); }, true, false,
       true, -1, 1, 0, 0, 0, 0, 0},
      {"mirror then grow", [](ImageTransform& t) { t.Scale(-1, 1); t.Scale(2, 2); }, false,
       false, true, -2, 2, 0, 0, 0, 0, 0},
      {"translate then scale", [](ImageTransform& t) { t.Translate(5, 0); t.Scale(2, 2); }, true,
       false, false, 1, 1, 5, 0, 0, 0, 0},
      {"scale then translate", [](ImageTransform& t) { t.Scale(2, 2); t.Translate(5, 0); },
       false, false, true, 2, 2, 0, 0, 5, 0, 0},
      {"scale then rotate", [](ImageTransform& t) { t.Scale(2, 2); t.Rotate(0.5f); }, true,
       false, true, 2, 2, 0, 0, 0, 0, 0},
      {"rotate twice", [](ImageTransform& t) { t.Rotate(0.25f); t.Rotate(0.5f); }, false, true,
       false, 1, 1, 0, 0, 0, 0, 0.75f},
      {"rotate then translate", [](ImageTransform& t) { t.Rotate(0.5f); t.Translate(3, 4); },
       false, true, false, 1, 1, 0, 0, 3, 4, 0.5f},
      {"rotate then scale", [](ImageTransform& t) { t.Rotate(0.5f); t.Scale(2, 2); }, true, true,
       false, 1, 1, 0, 0, 0, 0, 0.5f},
      {"negative y scale", [](ImageTransform& t) { t.Scale(1, -1); }, true, false, false, 1, 1, 0,
       0, 0, 0, 0},
      {"reset", [](ImageTransform& t) { t.Scale(-1, 1); t.Scale(-1, 1); t.Reset(); }, false,
       false, false, 1, 1, 0, 0, 0, 0, 0},
  };
  for (const TransformCase& c : cases) {
    SCOPED_TRACE(c.name);
    ImageTransform t;
    c.build(t);
    EXPECT_EQ(t.mComplex, c.complex);
    EXPECT_EQ(t.mRotated, c.rotated);
    EXPECT_EQ(t.mScaled, c.scaled);
    EXPECT_EQ(t.mScaleX, c.scaleX);
    EXPECT_EQ(t.mScaleY, c.scaleY);
    EXPECT_EQ(t.mTransX1, c.t1x);
    EXPECT_EQ(t.mTransY1, c.t1y);
    EXPECT_EQ(t.mTransX2, c.t2x);
    EXPECT_EQ(t.mTransY2, c.t2y);
    // Exact comparison works because 0.25, 0.5 and their sum 0.75 have no rounding error in
    // binary.
    EXPECT_EQ(t.mRot, c.angle);
  }
}

TEST(ImageTransformTest, MatrixOfTheSimpleAndComplexForms) {
  ImageTransform fresh;
  EXPECT_EQ(fresh.GetMatrix(), Matrix3x3());

  const float a = 0.7f;
  ImageTransform t;
  t.Translate(3, 4);
  t.Rotate(a);
  Matrix3x3 translate;
  translate.Translate(3, 4);
  Matrix3x3 rotate;
  rotate.Rotate(a);
  // The right-hand factor acts first, so the later step, the rotation, stands on the left.
  EXPECT_EQ(t.GetMatrix(), Matrix3x3::Multiply(rotate, translate));

  // Once complex, further steps go to the matrix and the simple fields stay.
  ImageTransform c;
  c.Scale(2, 2);
  c.Rotate(a);
  c.Translate(7, 8);
  Matrix3x3 expected;
  expected.Scale(2, 2);
  expected.Rotate(a);
  expected.Translate(7, 8);
  EXPECT_EQ(c.GetMatrix(), expected);
  // In the simple form a move after a scale lands in this field; 0 shows that the 7 went into the
  // matrix instead.
  EXPECT_EQ(c.mTransX2, 0.0f);

  // A mirror in the simple form is the same matrix as the mirror step.
  ImageTransform mirror;
  mirror.Scale(-1, 1);
  mirror.Translate(5, 6);
  Matrix3x3 mirrorExpected;
  mirrorExpected.Scale(-1, 1);
  mirrorExpected.Translate(5, 6);
  EXPECT_EQ(mirror.GetMatrix(), mirrorExpected);
}

// The tables keep the game's short pi, so they differ from the exact angles in the last digits.
TEST(TrigTablesTest, EntriesAreTheFloatAnglesOfTheShortPi) {
  InitTrigTables();
  EXPECT_NEAR(gSinTable[256], 1.0f, 1e-6);
  EXPECT_EQ(gCosTable[0], 1.0f);
  EXPECT_EQ(gSinTable[0], 0.0f);
  for (int i = 0; i < kTrigTableSize; ++i) {
    // The angle is rounded to float before the sine is taken in double. Keeping it in double
    // throughout could change the last bits and break the exact match.
    const float angle = static_cast<float>(2.0 * i * 3.14159 / 1024);
    ASSERT_EQ(gSinTable[i], static_cast<float>(std::sin(static_cast<double>(angle)))) << i;
    ASSERT_EQ(gCosTable[i], static_cast<float>(std::cos(static_cast<double>(angle)))) << i;
  }
  // Half a turn with the short pi: the sine is not 0.
  EXPECT_GT(gSinTable[512], 1e-6f);
}

}  // namespace
}  // namespace Wexo
