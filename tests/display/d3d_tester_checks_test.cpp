// The 3D hardware test's rendering checks: colour arithmetic and sample verdicts on hand-made
// images, read-back of 32- and 16-bit targets, texture uploads, and the five checks on the
// device with a faulty card's defects and refused calls.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/D3DInterface.h"
#include "display/D3DTester.h"
#include "platform/testing/faults.h"
#include "tests/display/d3d_tester_rig.h"

namespace {

using tester_test::TesterRig;
namespace wt = w32::testing;
namespace D3D = w32::testing::D3D;
using Wexo::D3DTester;
using Wexo::D3DTestImage;

// Checks the 3D test's drawing verdicts against known answers on an emulated Direct3D device. The
// first tests call the colour and image helpers directly on images painted by hand; later ones
// take a D3DTester from a TesterRig and let it draw. Run makes a whole test, while SetUp stops
// before the checks so that a defect or refused call can be put in place first. Faults and call
// logs work by lifetime, so where they are declared matters. A check makes one BeginScene call,
// counted even when refused, so the scene count shows how far a run got.
int Scenes(const D3D::CallLog& log) { return static_cast<int>(log.Calls("BeginScene").size()); }

// A 10 x 10 sample (inside a 100 x 100 image) all of one colour.
void Fill(D3DTestImage& image, std::uint32_t color) {
  // Create must come first, as it gives the image its pixels and size. FillBlock takes a left
  // column, a width, a height and a colour, and paints from the top row down, so 0, 100, 100
  // covers the whole image and not just the sample.
  image.Create(100, 100);
  image.FillBlock(0, 100, 100, color);
}

TEST(D3DTesterColors, HighestBitAndDistance) {
  // Zero has no set bit but still gives 0, the same answer as 1. For a colour mask the result is
  // its top bit: 0x07E0 covers bits 5 to 10 and gives 10.
  const std::pair<std::uint32_t, int> bits[] = {
      {0, 0}, {1, 0}, {2, 1}, {0xF800, 15}, {0x07E0, 10}, {0x001F, 4}, {0xFF000000, 31}};
  for (const auto& [value, bit] : bits) EXPECT_EQ(Wexo::HighestSetBit(value), bit) << value;
  EXPECT_EQ(D3DTester::CompareColor(0x000000, 0x101010), 768);
  EXPECT_EQ(D3DTester::CompareColor(0x000000, 0x0C1900), 769);
  EXPECT_EQ(D3DTester::CompareColor(0x7F007F, 0xFF80007F), 1) << "alpha is ignored";
  // Red and blue both differ by 0x7F - 0x64 = 27, so the distance is 2 x 729 = 1458. The same
  // colour serves as the far-off pixel in the sample cases below.
  EXPECT_EQ(D3DTester::CompareColor(0x7F007F, 0x640064), 1458);
}

// CheckBlock gives two separate answers about the top left 10 x 10 pixels. Its return value says
// whether they are equal to one another, alpha included; the count says how many lie too far from
// the expected colour. A sample can therefore be uneven with no wrong pixel, or even while it
// misses the expected colour by 1.
TEST(D3DTesterColors, SampleVerdictsOnHandMadeImages) {
  struct Case {
    const char* name;
    std::function<void(D3DTestImage&)> paint;
    bool uniform;
    int wrong;
  };
  const Case cases[] = {
      {"all right", [](D3DTestImage&) {}, true, 0},
      {"one pixel off by one", [](D3DTestImage& i) { i.mBits[3 * 100 + 4] = 0xFF7F0080; }, false,
       0},
      {"one pixel far off", [](D3DTestImage& i) { i.mBits[9 * 100 + 9] = 0xFF640064; }, false, 1},
      {"alpha differs", [](D3DTestImage& i) { i.mBits[5] = 0x007F007F; }, false, 0},
      {"outside the sample", [](D3DTestImage& i) { i.mBits[10] = 0xFF000000; }, true, 0},
      {"all at distance 1", [](D3DTestImage& i) { i.FillBlock(0, 100, 100, 0xFF80007F); }, true,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DTestImage image;
    Fill(image, 0xFF7F007F);
    c.paint(image);
    // Starting at -1 shows that CheckBlock sets the count itself, since most rows expect 0 and
    // would pass with an untouched zero.
    int wrong = -1;
    EXPECT_EQ(D3DTester::CheckBlock(image, 0x7F007F, wrong), c.uniform);
    EXPECT_EQ(wrong, c.wrong);
  }

  // Stripes are one pixel wide, with black in the even columns and white in the odd ones.
  // CheckStripes counts the pixels of the top left 62 x 62 that break this pattern.
  D3DTestImage stripes(100, 100);
  stripes.FillStripes();
  EXPECT_EQ(stripes.mBits[0], 0xFF000000u);
  EXPECT_EQ(stripes.mBits[1], 0xFFFFFFFFu);
  EXPECT_EQ(D3DTester::CheckStripes(stripes), 0);
  // One column of the 62 x 62 sample inverted; column 62 lies outside it.
  for (int y = 0; y < 100; ++y) {
    // Column 7 is odd and so was white; turning it black spoils one pixel in each of the 62
    // sampled rows. Column 62 is spoilt as well but must not add to the count, which stays 62 and
    // not 124.
    stripes.mBits[y * 100 + 7] = 0xFF000000;
    stripes.mBits[y * 100 + 62] = 0xFFFFFFFF;
  }
  EXPECT_EQ(D3DTester::CheckStripes(stripes), 62);
  // Too small to sample: every sample pixel counts as wrong.
  D3DTestImage small(5, 5);
  int wrong = 0;
  // The 5 x 5 image is cleared to 0, the very colour asked for, yet the answer is still false with
  // 10 x 10 = 100 wrong pixels. An image without enough pixels must not pass by matching in the
  // part it has.
  EXPECT_FALSE(D3DTester::CheckBlock(small, 0, wrong));
  EXPECT_EQ(wrong, 100);
  EXPECT_EQ(D3DTester::CheckStripes(D3DTestImage()), 62 * 62);
}

TEST(D3DTesterColors, ImagesStartClearedAndEmptySizesHoldNothing) {
  D3DTestImage image(64, 64);
  for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(image.mBits[i], 0u);
  // The block asks for columns 60 to 69 of a 64-wide image. Without clipping, the first row would
  // run on into the start of the second; the height of 2 leaves the third row untouched.
  image.FillBlock(60, 10, 2, 0x12345678);  // clipped at the right edge
  EXPECT_EQ(image.mBits[63], 0x12345678u);
  EXPECT_EQ(image.mBits[64 + 60], 0x12345678u);
  EXPECT_EQ(image.mBits[2 * 64 + 60], 0u);
  // A zero or negative side makes Create drop the earlier 64 x 64 pixels and set both sides to 0,
  // so the good side of the pair is not kept either.
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, 3}}) {
    image.Create(w, h);
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(image.mWidth, 0);
    EXPECT_EQ(image.mHeight, 0);
  }
}

// Each channel is cut out by its mask and moved to the top of its byte, with the low bits left at
// zero. White in 565 has 31 for red, giving 0xF8, and 63 for green, giving 0xFC. Alpha always
// comes out as 0xFF, also where the surface has zero there. In the BGR row the value 0x000000FF
// lies under the red mask and so reads as pure red.
TEST(D3DTesterReadBack, SurfacePixelsByTheirMasks) {
  struct Case {
    const char* name;
    int bits;
    w32::DWORD red, green, blue;
    std::uint32_t white;    // the surface's white
    std::uint32_t readsAs;  // what the image gets
  };
  const Case cases[] = {
      {"565", 16, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0xFFF8FCF8},
      {"555", 16, 0x7C00, 0x03E0, 0x001F, 0x7FFF, 0xFFF8F8F8},
      {"32-bit", 32, 0xFF0000, 0xFF00, 0xFF, 0x00FFFFFF, 0xFFFFFFFF},
      {"32-bit BGR", 32, 0xFF, 0xFF00, 0xFF0000, 0x000000FF, 0xFFFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two rows of 3 pixels in rows of 16 bytes: the pitch, not the width, steps the rows.
    std::vector<std::uint8_t> pixels(32, 0);
    for (int y = 0; y < 2; ++y) {
      std::uint8_t* row = pixels.data() + 16 * y;
      if (c.bits == 16) {
        // Just the middle pixel of a row is set, so a mistake in the column step or in the pitch
        // would move the white to another place in the result.
        reinterpret_cast<std::uint16_t*>(row)[1] = static_cast<std::uint16_t>(c.white);
      } else {
        reinterpret_cast<std::uint32_t*>(row)[1] = c.white;
      }
    }
    w32::DDSURFACEDESC2 desc{};
    desc.dwWidth = 3;
    desc.dwHeight = 2;
    desc.lPitch = 16;
    // The description points straight into the vector, which must therefore stay alive and keep
    // its size until the read is done.
    desc.lpSurface = pixels.data();
    desc.ddpfPixelFormat.dwRGBBitCount = static_cast<w32::DWORD>(c.bits);
    desc.ddpfPixelFormat.dwRBitMask = c.red;
    desc.ddpfPixelFormat.dwGBitMask = c.green;
    desc.ddpfPixelFormat.dwBBitMask = c.blue;
    // A larger image than the surface reads only what the surface holds.
    D3DTestImage image(4, 3);
    if (c.bits == 16) {
      Wexo::ReadSurfaceToTestImage16(image, desc);
    } else {
      Wexo::ReadSurfaceToTestImage32(image, desc);
    }
    const std::vector<std::uint32_t> got(image.mBits, image.mBits + 12);
    // Pixels that were read are opaque, so black shows as 0xFF000000. The fourth column and the
    // third row lie outside the 3 x 2 surface and keep the plain 0 from Create, which tells them
    // apart from black that was read.
    const std::vector<std::uint32_t> want = {0xFF000000, c.readsAs,  0xFF000000, 0,
                                             0xFF000000, c.readsAs,  0xFF000000, 0,
                                             0,          0,          0,          0};
    EXPECT_EQ(got, want);
  }
}

TEST(D3DTesterChecks, PassWithoutAMessageOnEveryDesktop) {
  struct Case {
    const char* name;
    int bits;
    w32::DWORD red, green, blue;
    std::uint32_t white;
  };
  const Case cases[] = {
      {"32-bit", 32, 0xFF0000, 0xFF00, 0xFF, 0xFFFFFFFF},
      {"565", 16, 0xF800, 0x07E0, 0x001F, 0xFFF8FCF8},
      {"555", 16, 0x7C00, 0x03E0, 0x001F, 0xFFF8F8F8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesterRig rig(c.bits, c.red, c.green, c.blue);
    // The log has to exist before Run, as it collects the calls made during its own life.
    D3D::CallLog log;
    auto tester = rig.Run();
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "");
    // Five scenes mean that the run went through all five checks without stopping early.
    EXPECT_EQ(Scenes(log), 5);
    // The last read-back is the clipping check's stripes.
    ASSERT_NE(tester->mImage.mBits, nullptr);
    EXPECT_EQ(tester->mImage.mBits[0], 0xFF000000u);
    EXPECT_EQ(tester->mImage.mBits[1], c.white);
    // Column 61 is odd and hence white, and this pixel is the last corner of the 62 x 62 sample,
    // so the stripes reach its far end. On 16-bit desktops the expected white has lost its low
    // bits, as in 0xFFF8FCF8.
    EXPECT_EQ(tester->mImage.mBits[61 * 100 + 61], c.white);
  }
}

TEST(D3DTesterChecks, DefectsOfACardGiveTheirVerdicts) {
  struct Case {
    const char* name;
    D3D::DefectKind kind;
    // The number of the scene, counted from 1, in which the card misbehaves. It picks the check
    // that is hit: the same AlphaAsOne defect gives the alpha failure in scene 1 and the
    // alpha-additive one in scene 3.
    int scene;
    bool result;
    // A failure ends the run at the faulty scene, so the two numbers agree. A warning does not
    // stop it: noise in scene 1 still leads to 5 scenes and a true result.
    int scenes;  // how many checks began
    const char* failure;
    const char* warning;
  };
  using K = D3D::DefectKind;
  const Case cases[] = {
      {"alpha taken as one", K::AlphaAsOne, 1, false, 1, "Alpha blend Not Supported", ""},
      {"additive drops the target", K::AddDropsDest, 2, false, 2,
       "Additive blend not supported.", ""},
      {"alpha-additive with alpha as one", K::AlphaAsOne, 3, false, 3,
       "AlphaAdd blend not supported.", ""},
      {"stage alpha ignored", K::StageAlphaIgnored, 4, false, 4,
       "AlphaModulated blend not supported.", ""},
      {"texel shift", K::TexelShift, 5, true, 5, "", "Clip problem detected."},
      {"noise in the alpha check", K::PixelNoise, 1, true, 5, "",
       "Alpha blend test not uniform."},
      {"noise in the additive check", K::PixelNoise, 2, true, 5, "",
       "Additive blend test not uniform."},
      {"noise in the alpha-additive check", K::PixelNoise, 3, true, 5, "",
       "AlphaAdd blend test not uniform."},
      {"noise in the modulated check", K::PixelNoise, 4, true, 5, "",
       "AlphaModulated blend test not uniform."},
      {"24-bit target", K::LockReports24, 2, false, 2, "Can't test 24-bit mode.", ""},
      {"8-bit target", K::LockReports8, 5, false, 5, "Invalid Color Depth", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesterRig rig;
    auto tester = rig.SetUp();
    ASSERT_TRUE(rig.setUpResult) << tester->mFailureReason;
    // The defect is made after SetUp and before RunTests, so set-up is done on a sound card and
    // the scenes are counted from the first check.
    D3D::Defect defect(c.kind, c.scene);
    D3D::CallLog log;
    EXPECT_EQ(tester->RunTests(), c.result);
    EXPECT_EQ(Scenes(log), c.scenes);
    EXPECT_EQ(tester->mFailureReason, c.failure);
    EXPECT_EQ(tester->mWarning, c.warning);
    // No scene left open and the target unlocked.
    EXPECT_EQ(tester->mDevice->BeginScene(), w32::D3D_OK);
    EXPECT_EQ(tester->mDevice->EndScene(), w32::D3D_OK);
    w32::DDSURFACEDESC2 desc{};
    // DirectDraw wants the caller to fill in the structure's size before Lock.
    desc.dwSize = w32::DDSURFACEDESC2_SIZE;
    EXPECT_EQ(tester->mSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr), w32::DD_OK);
    tester->mSurface->Unlock(nullptr);
  }
}

TEST(D3DTesterChecks, RefusedCallsFailTheCheckWithTheirStep) {
  const w32::HRESULT code = w32::DDERR_SURFACEBUSY;
  // The table holds makers of faults instead of the faults themselves, because a fault acts from
  // the moment it exists. Returning shared_ptr<void> lets Direct3D and DirectDraw faults share one
  // column, and the right destructor still runs when the pointer goes.
  auto d3d = [code](D3D::Call call) {
    return [=]() -> std::shared_ptr<void> { return std::make_shared<D3D::Fail>(call, code, 1); };
  };
  // The skip value lets that many matching locks through before one is refused. With 3, the clear
  // and two draws succeed and the read-back is hit.
  auto lock = [code](wt::SurfaceMatch match, int skip) {
    return [=]() -> std::shared_ptr<void> {
      return std::make_shared<wt::FailDirectDrawCall>(wt::DDCall::Lock, code, 1, match, skip);
    };
  };
  struct Case {
    const char* name;
    std::function<std::shared_ptr<void>()> fault;
    const char* reason;
  };
  const Case cases[] = {
      {"begin scene", d3d(D3D::Call::BeginScene), "DXError - : DDERR_SURFACEBUSY"},
      {"clear", d3d(D3D::Call::Clear), "DXError - Clear: DDERR_SURFACEBUSY"},
      {"first render state", d3d(D3D::Call::SetRenderState),
       "DXError - D3DRENDERSTATE_ALPHABLENDENABLE, TRUE: DDERR_SURFACEBUSY"},
      {"texture lock", lock(wt::SurfaceMatch::Texture(), 0),
       "DXError - Lock Texture: DDERR_SURFACEBUSY"},
      {"set texture", d3d(D3D::Call::SetTexture),
       "DXError - SetTexture theTexture: DDERR_SURFACEBUSY"},
      {"draw", d3d(D3D::Call::DrawPrimitive), "DXError - DrawPrimitive: DDERR_SURFACEBUSY"},
      // The device locks the target for the clear and each of the two draws first.
      {"read-back lock", lock(wt::SurfaceMatch::RenderTarget(), 3),
       "DXError - CopyPrimary Lock: DDERR_SURFACEBUSY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TesterRig rig;
    auto tester = rig.SetUp();
    ASSERT_TRUE(rig.setUpResult) << tester->mFailureReason;
    {
      // This block ends the fault before the device is used again below. The scene begun there
      // shows that a check which gave up halfway has closed its own scene.
      auto fault = c.fault();
      D3D::CallLog log;
      EXPECT_FALSE(tester->RunTests());
      EXPECT_EQ(Scenes(log), 1);
      EXPECT_EQ(tester->mFailureReason, c.reason);
    }
    EXPECT_EQ(tester->mDevice->BeginScene(), w32::D3D_OK);
    EXPECT_EQ(tester->mDevice->EndScene(), w32::D3D_OK);
  }
}

TEST(D3DTesterUpload, BlocksAndTheirFormats) {
  auto format = [](int textureFormat) {
    w32::DDPIXELFORMAT f{};
    Wexo::MakeTexturePixelFormat(f, textureFormat);
    return f;
  };
  TesterRig rig;
  // Offering A4R4G4B4 alone makes SetUp fall back to 16-bit textures, which the flag below
  // confirms. The offer must be in place before SetUp, where the formats are listed.
  D3D::TextureFormats offered({format(Wexo::TEXFMT_A4R4G4B4)});
  auto tester = rig.SetUp();
  ASSERT_TRUE(rig.setUpResult) << tester->mFailureReason;
  ASSERT_FALSE(Wexo::gD3DTestUseA8R8G8B8);

  auto texel16 = [&](int x, int y) {
    w32::DDSURFACEDESC2 desc{};
    desc.dwSize = w32::DDSURFACEDESC2_SIZE;
    EXPECT_EQ(tester->mTexture1->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr), w32::DD_OK);
    // Rows are stepped in bytes by the pitch; only then is the pointer taken as 16-bit texels for
    // the column.
    const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + y * desc.lPitch;
    const std::uint16_t value = reinterpret_cast<const std::uint16_t*>(row)[x];
    tester->mTexture1->Unlock(nullptr);
    return value;
  };
  D3DTestImage image(64, 64);
  image.FillBlock(0, 64, 64, 0x80FF0000);
  tester->UploadBlock4444(image, tester->mTexture1, 0, 0);
  // Each channel keeps its upper four bits, in the order alpha, red, green, blue: 80 FF 00 00
  // becomes 8 F 0 0, and 12 34 56 78 below becomes 1 3 5 7.
  EXPECT_EQ(texel16(0, 0), 0x8F00);
  EXPECT_EQ(texel16(63, 63), 0x8F00);
  image.FillBlock(0, 64, 64, 0x12345678);
  tester->UploadBlock4444(image, tester->mTexture1, 0, 0);
  EXPECT_EQ(texel16(5, 5), 0x1357);

  // A block at the image's edge: what lies outside the image is cleared.
  D3DTestImage wide(100, 70);
  wide.FillBlock(0, 100, 70, 0xFFFFFFFF);
  tester->UploadBlock4444(wide, tester->mTexture1, 64, 64);
  // From (64, 64) the 100 x 70 image has 36 columns and 6 rows left, so (35, 5) is the last texel
  // filled. The texture held 0x1357 before, so the zeros next to it show clearing and not
  // leftovers.
  EXPECT_EQ(texel16(35, 5), 0xFFFF);
  EXPECT_EQ(texel16(36, 5), 0);
  EXPECT_EQ(texel16(35, 6), 0);
  // A block wholly outside leaves the texture cleared.
  tester->UploadBlock4444(wide, tester->mTexture1, 128, 0);
  EXPECT_EQ(texel16(0, 0), 0);

  // The checks pass with these textures too.
  EXPECT_TRUE(tester->RunTests());
  EXPECT_EQ(tester->mFailureReason, "");
}

TEST(D3DTesterUpload, ImagesAreDrawnBlockByBlockOnPixelCentres) {
  TesterRig rig;
  auto tester = rig.SetUp();
  ASSERT_TRUE(rig.setUpResult) << tester->mFailureReason;
  D3DTestImage image(100, 70);
  D3D::CallLog log;
  ASSERT_EQ(tester->mDevice->BeginScene(), w32::D3D_OK);
  // The 100 x 70 image needs two 64-pixel blocks across and two down. The test opens the scene
  // itself because it calls DrawTestImage directly, outside the checks.
  tester->DrawTestImage(tester->mTexture1, image, tester->mDevice, -2, 3, 0xFF808080);
  tester->mDevice->EndScene();
  const auto draws = log.Calls("DrawPrimitive");
  ASSERT_EQ(draws.size(), 4u);
  // Corners lie half a pixel up and left of the asked position, which lines texels up with pixels
  // in this generation of Direct3D: -2 gives -2.5 and 3 gives 2.5, and the next blocks start 64
  // further on. These halves are exact in a float, so plain equality is enough.
  const float corners[4][2] = {{-2.5f, 2.5f}, {61.5f, 2.5f}, {-2.5f, 66.5f}, {61.5f, 66.5f}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(draws[i].vertices.size(), 4u);
    const auto& v = draws[i].vertices;
    EXPECT_EQ(v[0].x, corners[i][0]);
    EXPECT_EQ(v[0].y, corners[i][1]);
    // Edge blocks are still drawn at the full 64 x 64, although the right-hand ones hold just 36
    // columns of the image and the lower ones 6 rows.
    EXPECT_EQ(v[3].x, corners[i][0] + 64);
    EXPECT_EQ(v[3].y, corners[i][1] + 64);
    // Vertex 1 is at the bottom of the texture and vertex 2 at its right; together with 0 at the
    // top left and 3 at the bottom right they form the quad.
    EXPECT_EQ(v[1].tv, 1.0f);
    EXPECT_EQ(v[2].tu, 1.0f);
    EXPECT_EQ(v[0].diffuse, 0xFF808080u);
  }
}

}  // namespace
