// The renderer's set-up from the display (texture limits, formats, failures with their step
// text), the scene with its fixed states, the blend of each draw mode, and the recorded
// failures that take the display out of 3D.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "display/D3DClip.h"
#include "base/DirectXResults.h"
#include "tests/display/d3d_rig.h"

namespace {

using d3d_rig::Rig;
namespace wt = w32::testing;
namespace D3D = w32::testing::D3D;

// The masks are given in the order red, green, blue, alpha. The size of 32 is that of the
// DirectDraw 7 structure.
w32::DDPIXELFORMAT Format(w32::DWORD flags, w32::DWORD bits, w32::DWORD r, w32::DWORD g,
                          w32::DWORD b, w32::DWORD a) {
  w32::DDPIXELFORMAT f{};
  f.dwSize = 32;
  f.dwFlags = flags;
  f.dwRGBBitCount = bits;
  f.dwRBitMask = r;
  f.dwGBitMask = g;
  f.dwBBitMask = b;
  f.dwRGBAlphaBitMask = a;
  return f;
}

// In the flags, 0x40 means RGB, 0x01 adds alpha pixels and 0x20 marks 8-bit palette indices. So
// 0x41 is RGB with alpha and 0x60 is a palette format.
const w32::DDPIXELFORMAT kA8R8G8B8 = Format(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
const w32::DDPIXELFORMAT kA4R4G4B4 = Format(0x41, 16, 0x0F00, 0x00F0, 0x000F, 0xF000);
const w32::DDPIXELFORMAT kR5G6B5 = Format(0x40, 16, 0xF800, 0x07E0, 0x001F, 0);
const w32::DDPIXELFORMAT kPalette8 = Format(0x60, 8, 0, 0, 0, 0);

TEST(D3DRendererSetUp, TextureLimitsComeFromTheCaps) {
  struct Case {
    const char* name;
    D3D::CapsValues caps;
    int minW, minH, maxW, maxH, aspect;
  };
  // The caps list the minimum width and height, the maximum width and height, then the aspect. A
  // maximum of 0 drops the device's numbers for 64x64 and aspect 1; maxima of 2048 and 4096 are
  // cut to 1024; minima of 0 become 1 and an aspect of 0 becomes 65536.
  const Case cases[] = {
      {"no texture caps", {16, 16, 0, 4096, 8}, 64, 64, 64, 64, 1},
      {"large maxima", {2, 4, 2048, 4096, 4}, 2, 4, 1024, 1024, 4},
      {"zero minima and aspect", {0, 0, 512, 256, 0}, 1, 1, 512, 256, 65536},
      {"the device's own", {}, 1, 1, 1024, 1024, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument keeps the rig closed, so the caps below are in place before Open makes the
    // renderer read them.
    Rig rig(d3d_rig::kX8R8G8B8, 320, 240, false);
    D3D::Caps caps(c.caps);
    ASSERT_EQ(rig.Open(), Wexo::RESULT_OK);
    EXPECT_EQ(Wexo::gMinTextureWidth, c.minW);
    EXPECT_EQ(Wexo::gMinTextureHeight, c.minH);
    EXPECT_EQ(Wexo::gMaxTextureWidth, c.maxW);
    EXPECT_EQ(Wexo::gMaxTextureHeight, c.maxH);
    EXPECT_EQ(Wexo::gMaxTextureAspectRatio, c.aspect);
  }
}

TEST(D3DRendererSetUp, OfferedFormatsMakeTheSupportedSet) {
  struct Case {
    const char* name;
    std::vector<w32::DDPIXELFORMAT> offered;
    bool alphaPalette;
    int expected;
  };
  // The result is a sum of bits: A8R8G8B8 and R5G6B5 together give 5, and the palette format adds
  // 8 only if the device also has alpha palettes. The unknown format has its red and blue masks
  // swapped and adds nothing.
  const Case cases[] = {
      {"palette without alpha palette", {kA8R8G8B8, kR5G6B5, kPalette8}, false, 5},
      {"palette with alpha palette", {kA8R8G8B8, kR5G6B5, kPalette8}, true, 13},
      {"unknown formats ignored", {Format(0x41, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000), kA4R4G4B4},
       true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig(d3d_rig::kX8R8G8B8, 320, 240, false);
    D3D::TextureFormats formats(c.offered);
    D3D::AlphaPalette palette(c.alphaPalette);
    ASSERT_EQ(rig.Open(), Wexo::RESULT_OK);
    EXPECT_EQ(Wexo::gSupportedTextureFormats, c.expected);
  }
  // The overrides ended with the loop above, so this rig sees the device's own list.
  Rig rig;
  EXPECT_EQ(Wexo::gSupportedTextureFormats, 15) << "the device offers all four";
}

TEST(D3DRendererSetUp, FormatsClassifyOnlyOnAnExactMatch) {
  struct Case {
    const char* name;
    w32::DDPIXELFORMAT format;
    int expected;
  };
  // Zero means no match. An RGB format must agree in flags, depth and all masks, while the palette
  // format ignores its masks. Flags of 0x61 still fail there, because they differ from 0x60 by one
  // bit.
  const Case cases[] = {
      {"a8r8g8b8", kA8R8G8B8, Wexo::TEXFMT_A8R8G8B8},
      {"a8r8g8b8 masks without the alpha flag",
       Format(0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), 0},
      {"a4r4g4b4", kA4R4G4B4, Wexo::TEXFMT_A4R4G4B4},
      {"r5g6b5", kR5G6B5, Wexo::TEXFMT_R5G6B5},
      {"r5g6b5 with an alpha mask", Format(0x40, 16, 0xF800, 0x07E0, 0x001F, 0x8000), 0},
      {"palette8 masks not compared", Format(0x60, 8, 1, 2, 3, 4), Wexo::TEXFMT_PALETTE8},
      {"flags compared whole", Format(0x61, 8, 0, 0, 0, 0), 0},
      {"x8r8g8b8 target", Format(0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Wexo::ClassifyTextureFormat(c.format), c.expected);
  }
  // Goes both ways for each single format bit: the description made from the bit must classify
  // back to the same bit.
  for (int format : {1, 2, 4, 8}) {
    w32::DDPIXELFORMAT made{};
    Wexo::MakeTexturePixelFormat(made, format);
    EXPECT_EQ(made.dwSize, 32u);
    EXPECT_EQ(Wexo::ClassifyTextureFormat(made), format);
  }
  // Starts from a filled description, so the checks show that a value which is no single format
  // clears the old fields and leaves only the size.
  w32::DDPIXELFORMAT none = kA8R8G8B8;
  Wexo::MakeTexturePixelFormat(none, 3);
  EXPECT_EQ(none.dwSize, 32u);
  // The combined value is zero only if each of the four fields is zero.
  EXPECT_EQ(none.dwFlags | none.dwRGBBitCount | none.dwRBitMask | none.dwRGBAlphaBitMask, 0u);
}

// Each case builds a working rig, takes the renderer down, and sets it up again with one step made
// to fail. The same text must then appear as the last error and in the stored settings, and
// clean-up must leave no device or Direct3D object alive.
TEST(D3DRendererSetUp, AFailedStepIsRecordedAndStored) {
  struct Case {
    const char* step;
    w32::HRESULT result;
    // A function rather than a ready fault, because a fault acts for as long as it exists and must
    // not disturb the rig's own set-up.
    std::function<std::unique_ptr<void, void (*)(void*)>()> fault;
  };
  // The faults have different types, so each is kept as a void pointer with a deleter that
  // remembers the real type. Deleting through the void pointer itself would be undefined.
  auto hold = [](auto* fault) {
    using T = std::remove_pointer_t<decltype(fault)>;
    return std::unique_ptr<void, void (*)(void*)>(fault,
                                                  [](void* p) { delete static_cast<T*>(p); });
  };
  const Case cases[] = {
      {"Query DrawSurface", w32::E_NOINTERFACE,
       [&] {
         return hold(new wt::FailDirectDrawCall(wt::DDCall::SurfaceQueryInterface,
                                                w32::E_NOINTERFACE, wt::FailDirectDrawCall::kEvery,
                                                wt::SurfaceMatch::RenderTarget()));
       }},
      {"QueryInterface IID_IDirect3D7", w32::E_NOINTERFACE,
       [&] { return hold(new D3D::FailQueryInterface(w32::E_NOINTERFACE)); }},
      {"CreateDevice IID_IDirect3DHALDevice", w32::D3DERR_INITFAILED,
       [&] { return hold(new D3D::FailCreateDevice(w32::D3DERR_INITFAILED)); }},
      {"", w32::DDERR_GENERIC, [&] { return hold(new D3D::FailGetCaps(w32::DDERR_GENERIC)); }},
  };
  for (const Case& c : cases) {
    // With an empty step the text starts with the colon, so the GetCaps case expects \": \"
    // followed by the result name.
    const std::string text = std::string(c.step) + ": " + Wexo::DirectXResultName(c.result);
    SCOPED_TRACE(text);
    Rig rig;
    ASSERT_EQ(rig.result, Wexo::RESULT_OK);
    Wexo::D3DInterface& r = rig.renderer();
    // Drops the device made by the good set-up, so that InitFromDisplay has to go through each
    // step again.
    r.Cleanup();
    {
      // Lives just for this block, so the later clean-up runs without the fault.
      auto fault = c.fault();
      EXPECT_FALSE(r.InitFromDisplay());
    }
    EXPECT_EQ(Wexo::gD3DLastError, text);
    EXPECT_EQ(rig.app.settings["Test3D\\RuntimeError"], text);
    r.Cleanup();
    // These counts would stay above zero if the failed set-up had kept an object that Cleanup does
    // not release.
    EXPECT_EQ(D3D::LiveDevices(), 0);
    EXPECT_EQ(D3D::LiveDirect3D(), 0);
  }
  {
    SCOPED_TRACE("through the display's set-up");
    Rig rig(d3d_rig::kX8R8G8B8, 320, 240, false);
    D3D::FailCreateDevice fault(w32::D3DERR_INITFAILED);
    // Asks for 3D before Init, so that the display tries the renderer and meets the failure.
    rig.display->mIs3D = true;
    EXPECT_EQ(rig.display->Init(rig.window, true), Wexo::RESULT_3D_FAIL);
    // The display puts its own prefix in front of the renderer's step and result name.
    EXPECT_EQ(rig.display->mErrorString,
              "3D init error: CreateDevice IID_IDirect3DHALDevice: " +
                  Wexo::DirectXResultName(w32::D3DERR_INITFAILED));
  }
  {
    SCOPED_TRACE("a good set-up empties the text");
    // Leaves a text behind on purpose; without it, an empty string afterwards would prove nothing.
    Wexo::gD3DLastError = "old";
    Rig rig;
    EXPECT_EQ(rig.result, Wexo::RESULT_OK);
    EXPECT_EQ(Wexo::gD3DLastError, "");
  }
}

TEST(D3DRendererSetUp, TheViewportIsTheClientAreaAndTheTargetStartsBlack) {
  Rig rig(d3d_rig::kX8R8G8B8, 200, 100);
  ASSERT_EQ(rig.result, Wexo::RESULT_OK);
  const w32::D3DVIEWPORT7& v = rig.renderer().mViewport;
  EXPECT_EQ(v.dwX, 0u);
  EXPECT_EQ(v.dwWidth, 200u);
  EXPECT_EQ(v.dwHeight, 100u);
  EXPECT_EQ(v.dvMaxZ, 1.0f);
  EXPECT_EQ(rig.renderer().mWidth, 200);
  // The last pixel of the 200x100 target, read before anything is drawn.
  EXPECT_EQ(rig.Pixel(199, 99), 0u);

  // A client area smaller than the draw buffer: the viewport follows the window, so drawing
  // stops at the client area's edge while the buffer keeps its size.
  ASSERT_TRUE(w32::MoveWindow(rig.window, 0, 0, 150, 90, w32::FALSE));
  Wexo::D3DInterface& r = rig.renderer();
  // Runs the set-up again so that it reads the new client area. The viewport then becomes 150x90,
  // while mWidth and mHeight stay at the buffer's 200x100.
  r.Cleanup();
  ASSERT_TRUE(r.InitFromDisplay());
  EXPECT_EQ(r.mViewport.dwWidth, 150u);
  EXPECT_EQ(r.mViewport.dwHeight, 90u);
  EXPECT_EQ(r.mWidth, 200);
  EXPECT_EQ(r.mHeight, 100);
  // Fills the full buffer size, so it is the viewport that cuts the white off: (149, 89) is its
  // last pixel, and column 150 and row 90 stay black.
  r.FillRect(Wexo::Rect(0, 0, 200, 100), Wexo::Color::White, 0);
  EXPECT_EQ(rig.Pixel(149, 89), 0xFFFFFFu);
  EXPECT_EQ(rig.Pixel(150, 0), 0u);
  EXPECT_EQ(rig.Pixel(0, 90), 0u);
}

using StatePairs = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// The (state, value) arguments of logged state calls.
StatePairs Pairs(const std::vector<D3D::LoggedCall>& calls, std::size_t first) {
  // first is the position of the state among the arguments, with the value right after it. Calls
  // with too few arguments are left out, so a comparison of the whole list shows them as missing.
  StatePairs pairs;
  for (const D3D::LoggedCall& c : calls) {
    if (c.args.size() > first + 1) pairs.emplace_back(c.args[first], c.args[first + 1]);
  }
  return pairs;
}

TEST(D3DRendererScene, TheFirstBeginSetsTheFixedStatesOnce) {
  using namespace w32;
  Rig rig;
  Wexo::D3DInterface& r = rig.renderer();
  D3D::CallLog log;
  ASSERT_TRUE(r.BeginScene());
  EXPECT_TRUE(r.mSceneBegun);
  // Compared as a list, so the order of the calls and any repeated call count as well as the
  // values.
  const StatePairs render = {
      {D3DRENDERSTATE_ALPHABLENDENABLE, TRUE},
      {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
      {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA},
      {D3DRENDERSTATE_LIGHTING, FALSE},
      {D3DRENDERSTATE_DITHERENABLE, FALSE},
      {D3DRENDERSTATE_ZWRITEENABLE, FALSE},
      {D3DRENDERSTATE_ZENABLE, FALSE},
      {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
      {D3DRENDERSTATE_SPECULARENABLE, TRUE},
      {D3DRENDERSTATE_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRENDERSTATE_SPECULARMATERIALSOURCE, D3DMCS_COLOR2},
      {D3DRENDERSTATE_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRENDERSTATE_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL},
      {D3DRENDERSTATE_VERTEXBLEND, D3DVBLEND_DISABLE},
  };
  EXPECT_EQ(Pairs(log.Calls("SetRenderState"), 0), render);

  // Each entry holds stage, state and value. A set ignores the order of the calls and also hides
  // repeats, which is why the number of calls is checked separately below.
  std::set<std::vector<std::uint64_t>> stages;
  for (const D3D::LoggedCall& c : log.Calls("SetTextureStageState")) stages.insert(c.args);
  const std::set<std::vector<std::uint64_t>> expected = {
      {0, D3DTSS_MINFILTER, D3DTFN_LINEAR},     {1, D3DTSS_MINFILTER, D3DTFN_LINEAR},
      {0, D3DTSS_MAGFILTER, D3DTFG_LINEAR},     {1, D3DTSS_MAGFILTER, D3DTFG_LINEAR},
      {0, D3DTSS_MIPFILTER, D3DTFP_POINT},      {1, D3DTSS_MIPFILTER, D3DTFP_POINT},
      {0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},  {1, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP},
      {0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},  {1, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP},
      {0, D3DTSS_COLOROP, D3DTOP_MODULATE},     {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
      {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},     {1, D3DTSS_COLORARG1, D3DTA_TEXTURE},
      {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},     {1, D3DTSS_COLORARG2, D3DTA_CURRENT},
      {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},     {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
      {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},     {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
  };
  EXPECT_EQ(stages, expected);
  EXPECT_EQ(log.Calls("SetTextureStageState").size(), expected.size());
  EXPECT_EQ(log.Calls("BeginScene").size(), 1u);
  EXPECT_EQ(log.Calls("SetRenderTarget").size(), 1u);

  // Starts an empty log to show that beginning a scene that is already open succeeds without
  // touching the device.
  log.Clear();
  EXPECT_TRUE(r.BeginScene());
  EXPECT_TRUE(log.Calls().empty());

  r.EndScene();
  EXPECT_FALSE(r.mSceneBegun);
  EXPECT_EQ(log.Calls("EndScene").size(), 1u);
  log.Clear();
  // Ending a scene that is not open must make no device call either.
  r.EndScene();
  EXPECT_TRUE(log.Calls().empty());
}

// Covers two ways in which BeginScene gives up: a minimized window stops it before any device
// call, and a refused render target stops it before the scene and its states are set. The second
// must not last, so drawing has to work again once the refusal is gone.
TEST(D3DRendererScene, NoSceneWhileMinimizedOrRefusedTheTarget) {
  Rig rig;
  Wexo::D3DInterface& r = rig.renderer();
  {
    SCOPED_TRACE("minimized");
    w32::ShowWindow(rig.window, w32::SW_MINIMIZE);
    D3D::CallLog log;
    EXPECT_FALSE(r.BeginScene());
    EXPECT_TRUE(log.Calls().empty());
    // Restored here because a window still minimized would make the next block fail for the wrong
    // reason.
    w32::ShowWindow(rig.window, w32::SW_RESTORE);
  }
  {
    SCOPED_TRACE("refused render target");
    // Opaque white, so a single pixel drawn by mistake would show on the black target.
    auto image = d3d_rig::MakeImage(rig, 8, 8, [](int, int) { return 0xFFFFFFFFu; });
    D3D::CallLog log;
    {
      // Lives to the end of the inner block, so the fill after it is the first call to meet a
      // device that accepts the target.
      D3D::RefuseRenderTarget refuse;
      EXPECT_FALSE(r.BeginScene());
      EXPECT_TRUE(Wexo::gD3DRenderTargetFailed);
      EXPECT_FALSE(r.mSceneBegun);
      // The drawing operations open their scene the same way and so draw nothing either.
      r.Paint(image.get(), 0, 0, Wexo::Rect(0, 0, 8, 8), Wexo::Color::White, 0);
      r.FillRect(Wexo::Rect(0, 0, 8, 8), Wexo::Color::White, 0);
      r.DrawLine(Wexo::Color::White, 0, 0, 0, 7, 0);
      EXPECT_TRUE(Wexo::gD3DRenderTargetFailed);
      EXPECT_FALSE(r.mSceneBegun);
      EXPECT_TRUE(log.Calls("BeginScene").empty());
      EXPECT_TRUE(log.Calls("SetRenderState").empty());
      EXPECT_TRUE(log.Calls("DrawPrimitive").empty());
    }
    // Both corners are read because the image and the rectangle cover them, and the line runs down
    // the left edge from (0, 0).
    EXPECT_EQ(rig.Pixel(0, 0), 0u);
    EXPECT_EQ(rig.Pixel(7, 7), 0u);
    // Not a recorded failure: the frame may still be shown.
    EXPECT_EQ(Wexo::gD3DLastError, "");
    // The next drawing operation sets the target again, and draws.
    r.FillRect(Wexo::Rect(0, 0, 8, 8), Wexo::Color::White, 0);
    // The flag is cleared by the next successful attempt, with no separate reset.
    EXPECT_FALSE(Wexo::gD3DRenderTargetFailed);
    EXPECT_TRUE(r.mSceneBegun);
    // The log has been open since before the refusal, so a count of 1 also confirms that the
    // refused calls drew nothing.
    EXPECT_EQ(log.Calls("DrawPrimitive").size(), 1u);
    EXPECT_EQ(rig.Pixel(7, 7), 0xFFFFFFu);
  }
}

TEST(D3DRendererScene, EachDrawModeSetsItsBlendPair) {
  using namespace w32;
  constexpr std::uint64_t kSrc = D3DRENDERSTATE_SRCBLEND;
  constexpr std::uint64_t kDest = D3DRENDERSTATE_DESTBLEND;
  struct Case {
    int mode;
    StatePairs states;
  };
  // Mode 0 mixes by alpha: white at alpha 0.25 over black gives 0.25. Mode 1 adds the source times
  // alpha to the target. Mode 2 multiplies the two, and mode 3 gives twice the product: 0.5 over
  // 0.6 stays 0.6. For 5 and -1 no state is set, so the earlier blend stays in force.
  const Case cases[] = {
      {0, {{kSrc, D3DBLEND_SRCALPHA}, {kDest, D3DBLEND_INVSRCALPHA}}},
      {1, {{kSrc, D3DBLEND_SRCALPHA}, {kDest, D3DBLEND_ONE}}},
      {2, {{kSrc, D3DBLEND_ZERO}, {kDest, D3DBLEND_SRCCOLOR}}},
      {3, {{kSrc, D3DBLEND_DESTCOLOR}, {kDest, D3DBLEND_SRCCOLOR}}},
      {5, {}},
      {-1, {}},
  };
  Rig rig;
  // Beginning a scene sets a blend pair of its own, so this is done before the first log opens.
  ASSERT_TRUE(rig.renderer().BeginScene());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    D3D::CallLog log;
    rig.renderer().SetBlendMode(c.mode);
    EXPECT_EQ(Pairs(log.Calls("SetRenderState"), 0), c.states);
    // The total equals the number of expected states, so SetBlendMode may make no other device
    // call.
    EXPECT_EQ(log.Calls().size(), c.states.size());
  }
}

TEST(D3DRendererScene, ARecordedFailureOutlivesAMidFrameEndAndLeaves3D) {
  Rig rig;
  Wexo::D3DInterface& r = rig.renderer();
  ASSERT_TRUE(r.BeginScene());
  // CheckResult returns true for a failure, not for success, and a good result leaves the error
  // text empty.
  EXPECT_FALSE(Wexo::D3DInterface::CheckResult("anything", w32::D3D_OK));
  EXPECT_EQ(Wexo::gD3DLastError, "");
  {
    // Fails the draw call only inside this block; the EndScene and Redraw below run on a working
    // device.
    D3D::Fail fail(D3D::Call::DrawPrimitive, w32::D3DERR_INVALIDVERTEXFORMAT);
    Wexo::TLVertex v[3] = {};
    EXPECT_TRUE(Wexo::D3DInterface::CheckResult(
        "DrawPrimitive (Tri) 1",
        r.mD3DDevice->DrawPrimitive(w32::D3DPT_TRIANGLELIST, Wexo::kFvfTLVertex, v, 3, 0)));
  }
  const std::string text = "DrawPrimitive (Tri) 1: D3DERR_INVALIDVERTEXFORMAT";
  // The text is the step name, a colon and the name of the result, and the same text is stored in
  // the settings.
  EXPECT_EQ(Wexo::gD3DLastError, text);
  EXPECT_EQ(rig.app.settings["Test3D\\RuntimeError"], text);
  // The text drawing ends the scene before it draws; the failure must survive it.
  r.EndScene();
  EXPECT_EQ(Wexo::gD3DLastError, text);
  // Redraw is where the recorded failure takes effect: it returns false and switches the display
  // out of 3D.
  EXPECT_FALSE(rig.display->Redraw());
  EXPECT_FALSE(rig.display->mIs3D);
}

}  // namespace
