#pragma once
// The 3D hardware test. Before the display turns Direct3D on it decides whether the card can be
// trusted with it: it identifies the adapter, checks its video memory against the application's
// limits, looks it up in the optional card lists "vhwb.dat" (cards that must not use 3D) and
// "vhw.dat" (cards that may), then renders a few blends on a small device of its own and reads
// the pixels back. The outcome is a failure reason and a warning (empty when there is none) and
// whether this was a first test; results are cached in the registry per adapter and per pair of
// memory limits, and pass through the demo stream.

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/dx/d3d7.h"
#include "platform/dx/ddraw.h"
#include "platform/w32/registry.h"

namespace Wexo {

class DisplayAppLink;

// The test textures are A8R8G8B8; A4R4G4B4 when false. Chosen by the set-up.
extern bool gD3DTestUseA8R8G8B8;

// A block of 32-bit ARGB pixels, row after row.
class D3DTestImage {
 public:
  D3DTestImage() = default;
  D3DTestImage(int width, int height) { Create(width, height); }
  virtual ~D3DTestImage() { Free(); }
  D3DTestImage(const D3DTestImage&) = delete;
  D3DTestImage& operator=(const D3DTestImage&) = delete;

  // Pixels start at 0 so that none is ever read unset; no pixels unless both sides are above 0.
  void Create(int width, int height);
  void Free();
  // The first `rows` rows, `columns` pixels from column x (kept within the image).
  void FillBlock(int x, int columns, int rows, std::uint32_t color);
  // Even columns opaque black, odd columns opaque white.
  void FillStripes();

  std::uint32_t* mBits = nullptr;
  int mWidth = 0;
  int mHeight = 0;
};

// The highest set bit from 31 down to 1; 0 when none is (bit 0 alone also gives 0).
int HighestSetBit(std::uint32_t value);
// Copy a locked 32- or 16-bit surface into the image, each channel moved to its byte by its
// mask; the low bits of narrow channels stay 0. Reads no more than the surface holds.
void ReadSurfaceToTestImage32(D3DTestImage& image, const w32::DDSURFACEDESC2& desc);
void ReadSurfaceToTestImage16(D3DTestImage& image, const w32::DDSURFACEDESC2& desc);

// True when a line of the card list, trimmed and not empty, occurs in `text`, ignoring case.
// Lines are read with a 4000-byte buffer, so a longer line counts as several patterns; a failed
// read ends the search.
bool FileHasLineIn(std::FILE* file, const std::string& text);

class D3DTester {
 public:
  struct TestException : std::exception {
    const char* what() const noexcept override { return mMessage.c_str(); }
    std::string mMessage;
  };

  // The application gives the demo state, the registry key and the demo stream; without one
  // there is no cache and no demo.
  explicit D3DTester(DisplayAppLink* app = nullptr);
  virtual ~D3DTester();
  D3DTester(const D3DTester&) = delete;
  D3DTester& operator=(const D3DTester&) = delete;

  void SetMemoryLimits(int minimumMb, int recommendedMb);
  // The whole test on the display's DirectDraw object (or one of its own when null). Afterwards
  // the three results are set and every DirectX object is released.
  void Run(w32::IDirectDraw7* dd, w32::HWND window);

  // True when the rendering checks are to run.
  bool Setup(w32::IDirectDraw7* dd, w32::HWND window);
  bool ReadCache();
  void WriteCache();
  bool IsSupportedCard(const std::string& description);
  bool Fail(const std::string& text);
  bool Warn(const std::string& text);
  // Throws a TestException "DXError - <step>: <error name>" for a failure code.
  void CheckResult(const char* step, w32::HRESULT result);
  void Release();
  static w32::HRESULT EnumTextureFormatsCallback(w32::DDPIXELFORMAT* format, void* formatSet);

  // The rendering checks, in order, stopping at the first failure.
  bool RunTests();
  bool CheckAlphaBlending();
  bool CheckAdditiveBlending();
  bool CheckAlphaAdditiveBlending();
  bool CheckModulatedBlending();
  bool CheckClipping();

  void UploadBlock8888(const D3DTestImage& image, w32::IDirectDrawSurface7* texture, int x, int y);
  void UploadBlock4444(const D3DTestImage& image, w32::IDirectDrawSurface7* texture, int x, int y);
  void DrawBlock(const D3DTestImage& image, w32::IDirectDrawSurface7* texture, int blockX,
                 int blockY, int screenX, int screenY, std::uint32_t color);
  void DrawTestImage(w32::IDirectDrawSurface7* texture, const D3DTestImage& image,
                     w32::IDirect3DDevice7* device, int x, int y, std::uint32_t color);
  // Reads the render target into mImage.
  void CopyPrimary();
  // Squared RGB distance; alpha is ignored.
  static int CompareColor(std::uint32_t expected, std::uint32_t actual);
  // Over the top-left 10 x 10 pixels: counts into `wrong` those further than 768 from
  // `expected`; true when all 100 equal the first one exactly.
  static bool CheckBlock(const D3DTestImage& image, std::uint32_t expected, int& wrong);
  // Over the top-left 62 x 62 pixels: how many stray from black even and white odd columns.
  static int CheckStripes(const D3DTestImage& image);

  w32::IDirectDraw7* mDirectDraw = nullptr;
  w32::IDirectDrawSurface7* mSurface = nullptr;
  w32::IDirectDrawSurface7* mTexture1 = nullptr;
  w32::IDirectDrawSurface7* mTexture2 = nullptr;
  w32::IDirect3D7* mDirect3D = nullptr;
  w32::IDirect3DDevice7* mDevice = nullptr;
  w32::HKEY mRegKey = nullptr;
  w32::GUID mDisplayGuid{};
  std::string mDriver;
  std::string mDescription;
  D3DTestImage mImage;
  std::string mFailureReason;
  std::string mWarning;
  std::uint32_t mMinVidMemory = 0;
  std::uint32_t mRecVidMemory = 0;
  bool mWriteCache = false;
  // No valid earlier result was found.
  bool mFirstTest = false;
  int mDriverYear = 0;
  // The stored 3D choice is to be forgotten: set with a first test.
  bool mEraseIs3DSetting = false;

 private:
  // The common frame of a blend check: clear, blend states, the check's own draws, read-back;
  // false after a failure.
  bool RunBlendCheck(w32::D3DBLEND source, const char* sourceStep, w32::D3DBLEND dest,
                     const char* destStep, bool modulated, std::uint32_t firstFill,
                     std::uint32_t firstColor, std::uint32_t secondFill,
                     std::uint32_t secondColor, std::uint32_t expected, const char* failure,
                     const char* warning);
  void BeginCheck(w32::D3DBLEND source, const char* sourceStep, w32::D3DBLEND dest,
                  const char* destStep);

  DisplayAppLink* mApp;
};

}  // namespace Wexo
