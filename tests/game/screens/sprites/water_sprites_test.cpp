// Caustic, wave, water and skew sprites: their meshes, the masked picture, the scrolling water
// texture, and the skew quad's spring, sway and mouse test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "display/DDImage.h"
#include "game/core/Angles.h"
#include "game/screens/sprites/sSpriteCaustic.h"
#include "game/screens/sprites/sSpriteSkew.h"
#include "game/screens/sprites/sSpriteWater.h"
#include "game/screens/sprites/sSpriteWave.h"
#include "graphics/MemoryImage.h"
#include "tests/game/screens/sprites/EffectSpritesKit.h"

namespace {

using wexo_effect_sprites_test::EffectSpritesTest;

using MeshSpritesTest = EffectSpritesTest;

// Loading draws one random number per vertex: 6 x 6 vertices in each of two meshes makes 72. The
// expected state starts from a default generator, so the global one has to be in that state when
// the sprite loads.
TEST_F(MeshSpritesTest, CausticBuildsTwoMirroredMeshesFromTheGenerator) {
  Wexo::GameRandom start;
  auto* caustic = LoadOne<Wexo::sSpriteCaustic>(8, {{"_keyImg", "pic"}, {"_intX", "10"}, {"_intY", "20"},
                                                    {"_intWidth", "100"}, {"_intHeight", "50"},
                                                    {"_intAlphaSpr", "128"}});
  ASSERT_NE(caustic, nullptr);
  EXPECT_EQ(Wexo::gGameRandom.mState, After(start, 72));
  // Mesh A drew first: its first phase is the first draw.
  Wexo::GameRandom first = start;
  // The draw is scaled into a phase below 2000 by multiplying first and shifting by 15 bits
  // afterwards. Shifting first would lose the whole value, as draws fit in 15 bits.
  EXPECT_EQ(caustic->mMeshA.Vertex(0, 0).mPhase, (first.Next() * 2000) >> 15);
  const Wexo::WaveMesh& a = caustic->mMeshA;
  const Wexo::WaveMesh& b = caustic->mMeshB;
  ASSERT_EQ(b.CellsX(), 5);
  bool anyV = false;
  for (int row = 0; row <= 5; ++row) {
    for (int column = 0; column <= 5; ++column) {
      // Mesh B is mesh A turned left to right: with five cells, column 0 of B lies where column 5
      // of A does.
      EXPECT_EQ(b.Vertex(column, row).mX, a.Vertex(5 - column, row).mX);
      // Rows run upwards too, which shows nothing: every v is 0.
      EXPECT_EQ(b.Vertex(column, row).mY, a.Vertex(column, 5 - row).mY);
      EXPECT_EQ(b.Vertex(column, row).mV, 0.0f);
      // At least one v of mesh A must differ from 0, otherwise the zeros in B would say nothing
      // about a difference between the two.
      anyV = anyV || a.Vertex(column, row).mV != 0;
    }
  }
  EXPECT_TRUE(anyV);

  // Set to 0 beforehand so that the check after drawing can tell a restored mode from one left
  // behind by the sprite.
  g.SetDrawMode(0);
  caustic->Draw(&g);
  const auto calls = Calls("PaintTriangles");
  ASSERT_EQ(calls.size(), 2u);
  // Alpha 128 is 0x80 over white, and both meshes get it.
  for (const std::string& call : calls) EXPECT_NE(call.find(" 80ffffff 1 "), std::string::npos) << call;
  // The last triangles painted belong to B, so A is painted underneath.
  EXPECT_EQ(screen.mLastTriangles, b.Triangles());
  EXPECT_EQ(g.GetDrawMode(), 0);
  EXPECT_FALSE(g.GetTintImages());
}

// A band of 500 by 40 is cut into 5 x 1 cells, and two triangles per cell give the 10 expected
// both in the mesh and in the paint call. The mode is 1 beforehand here, the opposite start to the
// caustic test, and must survive as well.
TEST_F(MeshSpritesTest, WaveBandKeepsTheDrawMode) {
  auto* wave = LoadOne<Wexo::sSpriteWave>(9, {{"_keyImg", "pic"}, {"_intWidth", "500"}, {"_intHeight", "40"}});
  EXPECT_EQ(wave->mMesh.CellsX(), 5);
  EXPECT_EQ(wave->mMesh.CellsY(), 1);
  wave->Update(0);
  EXPECT_EQ(wave->mMesh.TriangleCount(), 10);
  g.SetDrawMode(1);
  wave->Draw(&g);
  const auto calls = Calls("PaintTriangles pic 10 ");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].find(" ffffffff 1 "), std::string::npos) << calls[0];
  EXPECT_EQ(g.GetDrawMode(), 1);
  EXPECT_FALSE(g.GetTintImages());
}

// Unlike a particle host, these sprites ignore visibility in both Update and Draw.
TEST_F(MeshSpritesTest, MeshesMoveAndDrawWhileHidden) {
  Load([](Wexo::LayoutNodeBuilder& root) {
    root.Child("c", 3, 8).Prop("_keyImg", "pic").Prop("_intWidth", "100").Prop("_intHeight", "50");
    root.Child("w", 3, 9).Prop("_keyImg", "pic").Prop("_intWidth", "100").Prop("_intHeight", "50");
  });
  auto* caustic = Find<Wexo::sSpriteCaustic>("c");
  auto* wave = Find<Wexo::sSpriteWave>("w");
  caustic->SetVisible(false);
  wave->SetVisible(false);
  const std::int32_t clock = caustic->mMeshA.Clock();
  UpdateAll(3);
  // Three updates of 10 ms each. The wave is compared with the caustic's starting value, so both
  // clocks have to start equal.
  EXPECT_EQ(caustic->mMeshA.Clock(), clock + 30);
  EXPECT_EQ(wave->mMesh.Clock(), clock + 30);
  caustic->Draw(&g);
  wave->Draw(&g);
  // Two calls from the caustic's pair of meshes and one from the wave.
  EXPECT_EQ(Calls("PaintTriangles").size(), 3u);
}

// A missing image stops the painting but not the 72 random draws at load, so whatever draws from
// the shared generator afterwards gets the same numbers with or without the picture.
TEST_F(MeshSpritesTest, MeshesWithoutImageDrawNothing) {
  Wexo::GameRandom start;
  auto* caustic = LoadOne<Wexo::sSpriteCaustic>(8, {{"_intWidth", "100"}, {"_intHeight", "50"}});
  EXPECT_EQ(Wexo::gGameRandom.mState, After(start, 72));
  caustic->Update(0);
  caustic->Draw(&g);
  EXPECT_TRUE(Calls("PaintTriangles").empty());
}

// A 3 x 2 picture and its mask, as memory images.
std::unique_ptr<Wexo::MemoryImage> Pixels(int width, int height, std::uint32_t (*colour)(int)) {
  auto image = std::make_unique<Wexo::MemoryImage>();
  image->Create(width, height);
  for (int i = 0; i < width * height; ++i) image->GetPixels()[i] = colour(i);
  // The pixels were written straight into the buffer, so the image has to be told about the change
  // before it is drawn.
  image->OnPixelsChanged();
  return image;
}

// Colour has to match an ordinary draw of the picture, while alpha comes from the mask's red byte
// alone. A mask of another size is ignored and leaves the plain result.
TEST_F(MeshSpritesTest, MaskedImageTakesTheMaskRedAsAlpha) {
  auto picture = Pixels(3, 2, [](int i) { return 0xFF102030u + static_cast<std::uint32_t>(i) * 0x010101u; });
  // Red is 0, 50 and so on up to 250, which still fits a byte. Green and blue hold 0x7F
  // throughout, so taking alpha from the wrong channel would give 127 for each pixel.
  auto mask = Pixels(3, 2, [](int i) { return 0xFF000000u | (static_cast<std::uint32_t>(i * 50) << 16) | 0x7F7Fu; });
  auto other = Pixels(2, 2, [](int) { return 0xFF000000u; });
  // What a plain draw into a fresh image leaves.
  Wexo::DDImage plain(nullptr);
  plain.Create(3, 2);
  {
    Wexo::Graphics pg(&plain);
    pg.DrawImage(picture.get(), 0, 0);
  }
  // The caller owns the returned images, hence the smart pointers.
  std::unique_ptr<Wexo::Image> masked(Wexo::MakeMaskedImage(picture.get(), mask.get()));
  std::unique_ptr<Wexo::Image> unmasked(Wexo::MakeMaskedImage(picture.get(), other.get()));
  auto* m = dynamic_cast<Wexo::MemoryImage*>(masked.get());
  auto* u = dynamic_cast<Wexo::MemoryImage*>(unmasked.get());
  ASSERT_NE(m, nullptr);
  ASSERT_NE(u, nullptr);
  ASSERT_EQ(m->GetWidth(), 3);
  ASSERT_EQ(m->GetHeight(), 2);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(m->GetPixels()[i] & 0xFFFFFFu, plain.GetPixels()[i] & 0xFFFFFFu);
    EXPECT_EQ(m->GetPixels()[i] >> 24, static_cast<std::uint32_t>(i * 50));
    EXPECT_EQ(u->GetPixels()[i], plain.GetPixels()[i]);
  }
  // Without a picture there is nothing to mask and the result is null, so nothing needs freeing
  // here.
  EXPECT_EQ(Wexo::MakeMaskedImage(nullptr, mask.get()), nullptr);
}

TEST_F(MeshSpritesTest, WaterScrollsItsTextureOverThePicture) {
  struct Row {
    bool mask;
    int updates;
    const char* coords;
  };
  // Fifty updates scroll half a texture, moving the left coordinate from 4 to 4.5. A hundred
  // scroll a whole one, which wraps back to 4 instead of reaching 5. The span of 4 by 2 stays the
  // same.
  for (const Row& row : {Row{true, 50, "tex 4.5 2 8.5 4 "}, Row{true, 100, "tex 4 2 8 4 "},
                         Row{false, 50, "4.5 2 8.5 4"}}) {
    SCOPED_TRACE(row.coords);
    Wexo::FreeObjectList(list);
    list.clear();
    Wexo::LayoutPropertyList props = {{"_keyImg", "wide"},        {"_keyImgTexture", "tex"},
                                      {"_floatTexScaleX", "1"},   {"_floatTexScaleY", "1"},
                                      {"_intVelocity", "100"},    {"_colorItemWater", "255"},
                                      {"_intX", "3"},             {"_intY", "4"}};
    if (row.mask) props.push_back({"_keyImgMask", "wide"});
    auto* water = LoadOne<Wexo::sSpriteWater>(4, props);
    ASSERT_NE(water, nullptr);
    EXPECT_EQ(water->mMasked != nullptr, row.mask);
    for (int i = 0; i < row.updates; ++i) water->Update(0);
    // Cleared right before drawing, so that the two calls counted below come from Draw alone.
    screen.mCalls.clear();
    water->Draw(&g);
    ASSERT_EQ(screen.mCalls.size(), 2u);
    // The picture goes first, untinted, and the water layer is laid over it. Searching backwards
    // from position 0 makes this a test for the start of the string.
    EXPECT_EQ(screen.mCalls[0].rfind("Paint wide 3 4 [0 0 200 100] ffffffff", 0), 0u) << screen.mCalls[0];
    const std::string& layer = screen.mCalls[1];
    // Only the unmasked path shows the water colour in its call: the key's 255 has red in the low
    // byte and arrives as ffff0000.
    EXPECT_EQ(layer.rfind(row.mask ? "PaintMasked ? 3 4 200 100" : "PaintTexRect tex 3 4 200 100 ffff0000", 0), 0u)
        << layer;
    EXPECT_NE(layer.find(row.coords), std::string::npos) << layer;
    EXPECT_FALSE(g.GetTintImages());
  }
}

TEST_F(MeshSpritesTest, WaterKeysAndTheirAbsence) {
  struct Row {
    Wexo::LayoutPropertyList props;
    int alpha;
    float du;
    float dv;
  };
  // Keys apply in the order given. A colour after the alpha resets it to 255, while an alpha after
  // the colour stays at 128. Angle 90 turns the scroll from u to v, and an infinite angle counts
  // as 0.
  const Row rows[] = {
      {{{"_intAlphaColor", "128"}, {"_colorItemWater", "255"}}, 255, 0, 0},
      {{{"_colorItemWater", "255"}, {"_intAlphaColor", "128"}, {"_intVelocity", "100"}}, 128, 0.3f, 0},
      {{{"_intVelocity", "0"}, {"_floatAngle", "45"}}, 255, 0, 0},
      {{{"_intVelocity", "100"}, {"_floatAngle", "90"}}, 255, 0, 0.3f},
      {{{"_intVelocity", "100"}, {"_floatAngle", "inf"}}, 255, 0.3f, 0},
  };
  for (const Row& row : rows) {
    Wexo::FreeObjectList(list);
    list.clear();
    Wexo::LayoutPropertyList props = row.props;
    props.push_back({"_keyImg", "wide"});
    auto* water = LoadOne<Wexo::sSpriteWater>(4, props);
    EXPECT_EQ(water->mWaterColor.mAlpha, row.alpha);
    for (int i = 0; i < 30; ++i) water->Update(0);
    // Starting at -1, a value no row expects, shows whether ScrollOffsets writes both outputs even
    // when nothing moves.
    float du = -1;
    float dv = -1;
    water->ScrollOffsets(du, dv);
    // Velocity 100 scrolls one texture per second, so 30 updates of 10 ms give 0.3. The tolerance
    // absorbs rounding from the angle's sine and cosine.
    EXPECT_NEAR(du, row.du, 1e-5);
    EXPECT_NEAR(dv, row.dv, 1e-5);
    // Without a texture only the picture shows.
    screen.mCalls.clear();
    water->Draw(&g);
    EXPECT_EQ(screen.mCalls.size(), 1u);
  }
}

class SkewTest : public EffectSpritesTest {
 protected:
  // The base quad is 100 by 50 at the origin. A null side leaves _intSide out altogether, which
  // differs from passing "0", and the extra keys follow the base ones.
  Wexo::sSpriteSkew* LoadSkew(const char* side, Wexo::LayoutPropertyList extra = {}) {
    Wexo::LayoutPropertyList props = {{"_keyImg", "pic"}, {"_intWidth", "100"}, {"_intHeight", "50"}};
    if (side != nullptr) props.push_back({"_intSide", side});
    props.insert(props.end(), extra.begin(), extra.end());
    return LoadOne<Wexo::sSpriteSkew>(10, props);
  }
};

TEST_F(SkewTest, OnePushFeedsTheSpring) {
  auto* skew = LoadSkew("2");
  skew->Push(Wexo::FPoint{50, 25}, Wexo::FPoint{10, 0});
  EXPECT_EQ(skew->mPushX, 10.0f);
  skew->Update(0);
  // The steps are compared exactly, so their order matters: the push of 10 adds 0.0025 to the
  // velocity, damping makes that 0.00245, and only then does the offset move by it. The push
  // itself fades to 9.8, and the restoring pull is taken from the new offset.
  const float velocity = 10.0f * 0.00025f;
  EXPECT_EQ(skew->mSpringVelocityX, velocity * 0.98f);
  EXPECT_EQ(skew->mSpringOffsetX, velocity * 0.98f);
  EXPECT_EQ(skew->mPushX, 10.0f * 0.98f);
  EXPECT_EQ(skew->mRestoringX, -skew->mSpringOffsetX);
  float peak = 0;
  for (int i = 0; i < 2000; ++i) {
    skew->Update(0);
    peak = std::fmax(peak, std::fabs(skew->mSpringOffsetX));
  }
  // The peak proves that the spring moved at all; without it, a sprite that ignored the push would
  // also pass the check for coming to rest.
  EXPECT_GT(peak, 0.0f);
  EXPECT_LT(std::fabs(skew->mSpringOffsetX), 1e-3f);
}

// A push counts only if its point lies inside the quad as displaced, borders included. Halfway
// down, at y 25, the left edge has moved by half of 5, so x 2.5 hits and 2.4 misses. Side 5 and a
// missing side keep the plain rectangle, where 2.4 hits and 100.01 misses.
TEST_F(SkewTest, PushCountsPointsOnTheDisplacedEdge) {
  struct Row {
    const char* side;
    float px;
    float py;
    bool pushed;
  };
  // Spring offset (5, 0): side 2 moves the top edge to (5, 0)-(105, 0).
  const Row rows[] = {
      {"2", 50, 0, true},         {"2", 50, -0.01f, false},   {"2", 2.5f, 25, true},
      {"2", 2.4f, 25, false},     {"2", 105, 0, true},        {"2", 100, 50, true},
      {"5", 100, 50, true},       {"5", 100.01f, 50, false},  {"5", 2.4f, 25, true},
      {nullptr, 0, 0, true},      {"2", NAN, 25, false},      {"2", INFINITY, 25, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.px) + " " + std::to_string(row.py));
    Wexo::FreeObjectList(list);
    list.clear();
    auto* skew = LoadSkew(row.side);
    // Set directly and tested without an update, so the offset is exactly 5 when the point is
    // checked.
    skew->mSpringOffsetX = 5;
    skew->Push(Wexo::FPoint{row.px, row.py}, Wexo::FPoint{1, 2});
    EXPECT_EQ(skew->mPushX, row.pushed ? 1.0f : 0.0f);
    EXPECT_EQ(skew->mPushY, row.pushed ? 2.0f : 0.0f);
  }
}

TEST_F(SkewTest, MovementsThatAreNotFiniteAreIgnored) {
  auto* skew = LoadSkew("0");
  skew->Push(Wexo::FPoint{50, 25}, Wexo::FPoint{INFINITY, 0});
  // One bad component discards the whole movement.
  skew->Push(Wexo::FPoint{50, 25}, Wexo::FPoint{0, NAN});
  skew->Push(Wexo::FPoint{50, 25}, Wexo::FPoint{3e38f, 0});
  // Pushes add up, and 3e38 twice would overflow a float. The second is therefore dropped and the
  // sum stays at 3e38.
  skew->Push(Wexo::FPoint{50, 25}, Wexo::FPoint{3e38f, 0});
  EXPECT_EQ(skew->mPushX, 3e38f);
  EXPECT_EQ(skew->mPushY, 0.0f);
  for (int i = 0; i < 50; ++i) skew->Update(0);
  skew->Draw(&g);
  Wexo::TriangleVertex quad[6];
  skew->DisplacedQuad(quad);
  for (const Wexo::TriangleVertex& v : quad) EXPECT_TRUE(std::isfinite(v.mX) && std::isfinite(v.mY));
}

TEST_F(SkewTest, SwayMovesTheTopEdgeAlongItself) {
  Wexo::GameRandom start;
  auto* skew = LoadSkew("2", {{"_floatNoiseX", "10"}, {"_intNoisePeriodX", "2000"}, {"_intNoisePeriodY", "1000"}});
  // A single draw seeds both clocks, each scaled by its own period, so they start at the same
  // fraction of their cycles.
  const float c = static_cast<float>(start.Next()) / 32767.0f;
  EXPECT_EQ(Wexo::gGameRandom.mState, start.mState);
  const std::int64_t clockX = std::lrint(2000 * c);
  EXPECT_EQ(skew->mSwayClockX, clockX);
  EXPECT_EQ(skew->mSwayClockY, std::lrint(c * 1000));
  skew->Update(0);
  // The sway uses the clock as it was at load, so the clock moves on only after the offset has
  // been computed.
  const float sway = std::cos(static_cast<float>(clockX) * Wexo::kTwoPiF / 2000) * 10;
  EXPECT_EQ(skew->mSwayX, sway);
  Wexo::TriangleVertex quad[6];
  skew->DisplacedQuad(quad);
  // Vertices 0 and 5 are the top left corner and 1 is the top right, so these shift by the sway,
  // while the bottom corners 2 and 4 stay at 100 and 0.
  EXPECT_EQ(quad[0].mX, sway);
  EXPECT_EQ(quad[5].mX, sway);
  EXPECT_EQ(quad[1].mX, 100 + sway);
  EXPECT_EQ(quad[2].mX, 100.0f);
  EXPECT_EQ(quad[4].mX, 0.0f);
  for (const Wexo::TriangleVertex& v : quad) EXPECT_EQ(v.mY == 0 || v.mY == 50, true);
  // Once every 2 s.
  for (int i = 0; i < 200; ++i) skew->Update(0);
  // 200 updates of 10 ms are one full period of 2000. Exact equality holds because the clock wraps
  // to the same integer; a clock that kept growing would feed the cosine a different, rounded
  // angle.
  EXPECT_EQ(skew->mSwayX, sway);

  g.SetDrawMode(1);
  skew->Draw(&g);
  ASSERT_EQ(Calls("PaintTriangles pic 2 ").size(), 1u);
  EXPECT_EQ(g.GetDrawMode(), 1);
}

TEST_F(SkewTest, OtherSidesDrawThePlainQuad) {
  // The cast gives all three entries one type, without which the braced list could not be deduced.
  for (const char* side : {"5", "-1", static_cast<const char*>(nullptr)}) {
    Wexo::FreeObjectList(list);
    list.clear();
    auto* skew = LoadSkew(side, {{"_intAlphaSpr", "128"}});
    // Offsets are forced to nonzero values, so a side that wrongly applied spring or sway would
    // differ from mQuad. Only the colour comes from elsewhere: alpha 128 gives 0x80 over white.
    skew->mSpringOffsetX = 7;
    skew->mSwayX = 3;
    Wexo::TriangleVertex quad[6];
    skew->DisplacedQuad(quad);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(quad[i].mX, skew->mQuad[i].mX);
      EXPECT_EQ(quad[i].mY, skew->mQuad[i].mY);
      EXPECT_EQ(quad[i].mColor, 0x80FFFFFFu);
    }
  }
}

}  // namespace
