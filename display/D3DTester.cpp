/*
 * Decides whether the video card can be used for 3D by drawing small test pictures on an
 * off-screen surface, reading the pixels back and comparing them with the expected colours. Run
 * drives it: Setup opens the devices and looks for an earlier result in the registry, RunTests
 * does the drawing checks, WriteCache stores the outcome and Release drops the interfaces and the
 * key. Failed DirectX calls travel as a TestException from CheckResult to the nearest check or
 * Setup, which turns them into a failure text. Results are left in mFailureReason and mWarning,
 * where an empty failure reason means a pass.
 */
#include "display/D3DTester.h"

#include <algorithm>
#include <cstring>

#include "display/D3DClip.h"
#include "display/D3DInterface.h"
#include "display/DDInterface.h"
#include "display/DisplayAppLink.h"
#include "platform/dx/d3d8.h"
#include "platform/w32/crt.h"
#include "platform/w32/files.h"
#include "platform/w32/gdi.h"
#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"
#include "base/DirectXResults.h"
#include "base/PathUtils.h"
#include "base/StringUtils.h"

namespace Wexo {

// Setup sets this from the texture formats the device lists, and DrawBlock reads it to choose the
// upload routine. It must agree with the format the test textures were created in, or the texels
// are written at the wrong width.
bool gD3DTestUseA8R8G8B8 = true;

namespace {

// ReadCache rejects a record with another number, so raising this makes each machine test again
// when the stored values or the checks change meaning.
constexpr w32::DWORD kCacheVersion = 2;
// Registry strings are read into buffers of this size, terminator included.
constexpr w32::DWORD kCacheTextSize = 4096;
constexpr int kCardListLine = 4000;
// The render target has to be larger than the 64-pixel test texture, so that a block drawn at the
// origin fits whole.
constexpr int kTargetSize = 100;
constexpr int kTextureSize = 64;
constexpr int kSampleSize = 10;
// The stripe picture is drawn two pixels off the corner, so 64 - 2 = 62 columns and rows stay
// visible.
constexpr int kStripeSize = 62;
// Largest accepted sum of squared channel differences. Being 16 off in all three channels gives 3
// * 256 = 768 and still passes; a single channel may be 27 off (729) but not 28 (784).
constexpr int kColorTolerance = 768;

// Identity texts of the adapter sit in fixed fields that need not be terminated.
std::string FieldText(const char* field, std::size_t size) {
  // strnlen stops at the field's end, so a name that fills the whole field is taken without
  // reading beyond it.
  return std::string(field, strnlen(field, size));
}

// Lays the GUID out in a fixed byte order, the low byte of the first three fields first, so that
// ReadCache can compare it with memcmp. Data1 of 0x12345678 becomes 78 56 34 12.
void GuidToBytes(const w32::GUID& guid, w32::BYTE out[16]) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<w32::BYTE>(guid.Data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) out[4 + i] = static_cast<w32::BYTE>(guid.Data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) out[6 + i] = static_cast<w32::BYTE>(guid.Data3 >> (8 * i));
  for (int i = 0; i < 8; ++i) out[8 + i] = guid.Data4[i];
}

// Succeeds only for a REG_DWORD of exactly four bytes; otherwise value keeps what the caller had
// in it.
bool ReadDword(w32::HKEY key, const char* name, w32::DWORD& value) {
  w32::BYTE data[4] = {};
  w32::DWORD type = 0;
  w32::DWORD size = sizeof data;
  if (w32::RegQueryValueExA(key, name, nullptr, &type, data, &size) != w32::ERROR_SUCCESS ||
      type != w32::REG_DWORD || size != sizeof data) {
    return false;
  }
  value = static_cast<w32::DWORD>(data[0]) | static_cast<w32::DWORD>(data[1]) << 8 |
          static_cast<w32::DWORD>(data[2]) << 16 | static_cast<w32::DWORD>(data[3]) << 24;
  return true;
}

// A value edited by hand may be of another type, too long or unterminated: each is unreadable.
bool ReadText(w32::HKEY key, const char* name, std::string& text) {
  char data[kCacheTextSize];
  w32::DWORD type = 0;
  w32::DWORD size = sizeof data;
  // The returned size counts the terminator, so an empty text has size 1 and is valid. Size 0 must
  // be ruled out before data[size - 1] is read.
  if (w32::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<w32::BYTE*>(data),
                            &size) != w32::ERROR_SUCCESS ||
      type != w32::REG_SZ || size == 0 || size > sizeof data || data[size - 1] != '\0') {
    return false;
  }
  text = data;
  return true;
}

void WriteDword(w32::HKEY key, const char* name, w32::DWORD value) {
  const w32::BYTE data[4] = {static_cast<w32::BYTE>(value), static_cast<w32::BYTE>(value >> 8),
                             static_cast<w32::BYTE>(value >> 16),
                             static_cast<w32::BYTE>(value >> 24)};
  w32::RegSetValueExA(key, name, 0, w32::REG_DWORD, data, sizeof data);
}

void WriteText(w32::HKEY key, const char* name, const std::string& text) {
  // The terminator is stored with the text because ReadText refuses a value that does not end in
  // one.
  w32::RegSetValueExA(key, name, 0, w32::REG_SZ, reinterpret_cast<const w32::BYTE*>(text.c_str()),
                      static_cast<w32::DWORD>(text.size() + 1));
}

// Asks for the size alone, so the type and contents of the value don't matter. A null key counts
// as having no values, which lets Run call this when no key was opened.
bool ValueExists(w32::HKEY key, const char* name) {
  w32::DWORD size = 0;
  return key != nullptr &&
         w32::RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) == w32::ERROR_SUCCESS;
}

// The adapter through Direct3D 8; false leaves the outputs alone.
bool ProbeD3D8Adapter(w32::IDirect3D8* d3d, std::string& driver, std::string& description,
                      w32::GUID& guid) {
  w32::D3DADAPTER_IDENTIFIER8 identifier{};
  // The WHQL flag skips the driver's certification lookup, whose result is not used here.
  if (d3d->GetAdapterIdentifier(w32::D3DADAPTER_DEFAULT, w32::D3DENUM_NO_WHQL_LEVEL,
                                &identifier) < 0) {
    return false;
  }
  guid = identifier.DeviceIdentifier;
  driver = FieldText(identifier.Driver, sizeof identifier.Driver);
  description = FieldText(identifier.Description, sizeof identifier.Description);
  return true;
}

// Loads d3d8.dll at run time, so a system without it simply gives false and Setup falls back on
// DirectDraw's own identifier.
bool ProbeD3D8(std::string& driver, std::string& description, w32::GUID& guid) {
  w32::HMODULE module = w32::LoadLibraryA("d3d8.dll");
  if (module == nullptr) return false;
  bool found = false;
  auto create = reinterpret_cast<w32::LPDIRECT3DCREATE8>(
      w32::GetProcAddress(module, "Direct3DCreate8"));
  if (create != nullptr) {
    if (w32::IDirect3D8* d3d = create(w32::D3D_SDK_VERSION)) {
      found = ProbeD3D8Adapter(d3d, driver, description, guid);
      // The interface must be released before the library is freed, as its code lives in that
      // library.
      d3d->Release();
    }
  }
  w32::FreeLibrary(module);
  return found;
}

// A positive shift moves the channel up and a negative one moves it down. The two cases are split
// because C++ leaves shifting by a negative count undefined.
std::uint32_t MoveChannel(std::uint32_t pixel, std::uint32_t mask, int shift) {
  const std::uint32_t channel = pixel & mask;
  return shift > 0 ? channel << shift : channel >> -shift;
}

// Converts a locked surface to 32-bit pixels with red, green and blue in bits 23-16, 15-8 and 7-0.
// Pixel must be as wide as the surface's pixels. Only the area common to image and surface is
// copied; the rest of the image keeps its old contents.
template <typename Pixel>
void ReadSurfaceToTestImage(D3DTestImage& image, const w32::DDSURFACEDESC2& desc) {
  if (image.mBits == nullptr || desc.lpSurface == nullptr) return;
  const w32::DDPIXELFORMAT& format = desc.ddpfPixelFormat;
  // Each shift lines up the top bit of a mask with the top bit of its target byte. For a 5-6-5
  // surface the top bits are 15, 10 and 4, giving shifts of 8, 5 and 3, so white 0xFFFF reads as
  // 0xFFF8FCF8. That is 49 + 9 + 49 = 107 from true white, well inside the tolerance.
  const int shiftR = 23 - HighestSetBit(format.dwRBitMask);
  const int shiftG = 15 - HighestSetBit(format.dwGBitMask);
  const int shiftB = 7 - HighestSetBit(format.dwBBitMask);
  const int width = std::min(image.mWidth, static_cast<int>(desc.dwWidth));
  const int height = std::min(image.mHeight, static_cast<int>(desc.dwHeight));
  const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface);
  // Rows advance by the pitch in bytes, not by the width, because a surface may have padding after
  // each row.
  for (int y = 0; y < height; ++y, row += desc.lPitch) {
    const auto* source = reinterpret_cast<const Pixel*>(row);
    std::uint32_t* dest = image.mBits + static_cast<std::size_t>(y) * image.mWidth;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = source[x];
      dest[x] = MoveChannel(pixel, format.dwRBitMask, shiftR) |
                MoveChannel(pixel, format.dwGBitMask, shiftG) |
                MoveChannel(pixel, format.dwBBitMask, shiftB) | 0xFF000000u;
    }
  }
}

// Keeps the top four bits of each channel and packs them as alpha, red, green, blue: 0x80FF0000
// becomes 0x8F00.
std::uint16_t To4444(std::uint32_t c) {
  return static_cast<std::uint16_t>(((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) |
                                    ((c >> 8) & 0x00F0) | ((c >> 4) & 0x000F));
}

// Copies the part of the image that starts at (x, y) into the texture, one tile at most, passing
// each pixel through Convert. A failed Lock or Unlock throws through CheckResult, so callers need
// a handler for TestException.
template <typename Pixel, Pixel (*Convert)(std::uint32_t)>
void UploadBlock(D3DTester& tester, const D3DTestImage& image, w32::IDirectDrawSurface7* texture,
                 int x, int y) {
  w32::DDSURFACEDESC2 desc{};
  desc.dwSize = w32::DDSURFACEDESC2_SIZE;
  tester.CheckResult("Lock Texture",
                     texture->Lock(nullptr, &desc, w32::DDLOCK_WAIT | w32::DDLOCK_WRITEONLY,
                                   nullptr));
  auto* bits = static_cast<std::uint8_t*>(desc.lpSurface);
  // Never past the locked texture, whatever size it came in.
  const int columns = std::min({kTextureSize, image.mWidth - x, static_cast<int>(desc.dwWidth)});
  const int rows = std::min({kTextureSize, image.mHeight - y, static_cast<int>(desc.dwHeight)});
  if (bits != nullptr) {
    if (columns < kTextureSize || rows < kTextureSize) {
      // A tile at the image's edge doesn't fill the texture. An image 100 wide has only 36 columns
      // left at x = 64, and without this the remainder would show texels from the previous upload.
      std::memset(bits, 0, static_cast<std::size_t>(desc.dwHeight) * desc.lPitch);
    }
    if (columns > 0 && rows > 0 && image.mBits != nullptr) {
      for (int row = 0; row < rows; ++row) {
        const std::uint32_t* source =
            image.mBits + static_cast<std::size_t>(y + row) * image.mWidth + x;
        auto* dest = reinterpret_cast<Pixel*>(bits + static_cast<std::ptrdiff_t>(row) * desc.lPitch);
        for (int column = 0; column < columns; ++column) dest[column] = Convert(source[column]);
      }
    }
  }
  tester.CheckResult("Texture Unlock", texture->Unlock(nullptr));
}

std::uint32_t Same8888(std::uint32_t c) { return c; }

}  // namespace

// ---- Test image ------------------------------------------------------------------------------

void D3DTestImage::Create(int width, int height) {
  Free();
  if (width <= 0 || height <= 0) return;
  mBits = new std::uint32_t[static_cast<std::size_t>(width) * height]();
  mWidth = width;
  mHeight = height;
}

void D3DTestImage::Free() {
  delete[] mBits;
  mBits = nullptr;
  mWidth = 0;
  mHeight = 0;
}

// Fills from the top row down, clipped to the image: x = -2 with 5 columns touches columns 0 to 2.
void D3DTestImage::FillBlock(int x, int columns, int rows, std::uint32_t color) {
  const int first = std::max(0, x);
  const int last = std::min(mWidth, x + columns);
  rows = std::min(rows, mHeight);
  for (int y = 0; y < rows; ++y) {
    for (int c = first; c < last; ++c) mBits[static_cast<std::size_t>(y) * mWidth + c] = color;
  }
}

// Even columns are black and odd ones white, the same order CheckStripes expects on screen.
void D3DTestImage::FillStripes() {
  for (int y = 0; y < mHeight; ++y) {
    for (int x = 0; x < mWidth; ++x) {
      mBits[static_cast<std::size_t>(y) * mWidth + x] = (x & 1) ? 0xFFFFFFFFu : 0xFF000000u;
    }
  }
}

// Gives 0 both for a value of 1 and for 0, so an absent colour mask yields a harmless shift of an
// empty channel.
int HighestSetBit(std::uint32_t value) {
  for (int bit = 31; bit >= 1; --bit) {
    if (value & (std::uint32_t{1} << bit)) return bit;
  }
  return 0;
}

void ReadSurfaceToTestImage32(D3DTestImage& image, const w32::DDSURFACEDESC2& desc) {
  ReadSurfaceToTestImage<std::uint32_t>(image, desc);
}

void ReadSurfaceToTestImage16(D3DTestImage& image, const w32::DDSURFACEDESC2& desc) {
  ReadSurfaceToTestImage<std::uint16_t>(image, desc);
}

// Each line of the file is a pattern searched for inside text, ignoring case, so a short line can
// match many cards. Blank lines are skipped. A line longer than the buffer is read in pieces, each
// tried as a pattern of its own.
bool FileHasLineIn(std::FILE* file, const std::string& text) {
  char line[kCardListLine];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    const std::string pattern = TrimWhitespace(line);
    if (!pattern.empty() && FindTextNoCase(text, pattern) >= 0) return true;
  }
  return false;
}

// ---- Set-up, cache and card lists ------------------------------------------------------------

D3DTester::D3DTester(DisplayAppLink* app) : mApp(app) {}

D3DTester::~D3DTester() { Release(); }

// Call before Run, since Setup compares the card with these limits and ReadCache drops a record
// made under others. They must not be negative: stored unsigned, -1 would become 4294967295 MB.
void D3DTester::SetMemoryLimits(int minimumMb, int recommendedMb) {
  mMinVidMemory = static_cast<std::uint32_t>(minimumMb);
  mRecVidMemory = static_cast<std::uint32_t>(recommendedMb);
}

// Returns false so that a check can end with "return Fail(...)", which stops the chain in
// RunTests.
bool D3DTester::Fail(const std::string& text) {
  mFailureReason = text;
  return false;
}

// Returns true because a warning does not stop the tests. Only the latest text is kept, so a later
// warning replaces an earlier one.
bool D3DTester::Warn(const std::string& text) {
  mWarning = text;
  return true;
}

// A negative HRESULT means failure; success codes other than zero pass. The step name goes into
// the message that ends up in mFailureReason.
void D3DTester::CheckResult(const char* step, w32::HRESULT result) {
  if (result >= 0) return;
  TestException e;
  e.mMessage = std::string("DXError - ") + step + ": " + DirectXResultName(result);
  throw e;
}

// Every pointer is cleared after its release, so this may run repeatedly, as it does at the start
// of Setup, at the end of Run and in the destructor. It also closes the registry key, so
// WriteCache has to come first.
void D3DTester::Release() {
  // The DirectDraw object goes first; what was made from it keeps what it needs alive.
  if (mDirectDraw != nullptr) mDirectDraw->Release();
  mDirectDraw = nullptr;
  if (mDirect3D != nullptr) mDirect3D->Release();
  mDirect3D = nullptr;
  if (mDevice != nullptr) mDevice->Release();
  mDevice = nullptr;
  for (w32::IDirectDrawSurface7** surface : {&mSurface, &mTexture1, &mTexture2}) {
    if (*surface != nullptr) (*surface)->Release();
    *surface = nullptr;
  }
  if (mRegKey != nullptr) w32::RegCloseKey(mRegKey);
  mRegKey = nullptr;
}

// Collects the offered formats as bits in the caller's int; returning D3DENUMRET_OK keeps the
// enumeration going to the end.
w32::HRESULT D3DTester::EnumTextureFormatsCallback(w32::DDPIXELFORMAT* format, void* formatSet) {
  *static_cast<int*>(formatSet) |= ClassifyTextureFormat(*format);
  return w32::D3DENUMRET_OK;
}

// Returns true only for a stored pass made with the same version, memory limits and adapter. A
// stored failure returns false, so the card is tested again, but mFirstTest is then already false
// because a full record was found.
bool D3DTester::ReadCache() {
  mFirstTest = true;
  if (mRegKey == nullptr) return false;
  w32::DWORD value = 0;
  if (!ReadDword(mRegKey, "Version", value) || value != kCacheVersion) return false;
  if (!ReadDword(mRegKey, "MinVidMemory", value) || value != mMinVidMemory) return false;
  if (!ReadDword(mRegKey, "RecVidMemory", value) || value != mRecVidMemory) return false;
  w32::BYTE stored[17] = {};
  w32::DWORD type = 0;
  w32::DWORD size = sizeof stored;
  w32::BYTE expected[16];
  GuidToBytes(mDisplayGuid, expected);
  // The stored GUID ties the record to one adapter and driver identity; after a change the old
  // result no longer counts.
  if (w32::RegQueryValueExA(mRegKey, "DisplayGUID", nullptr, &type, stored, &size) !=
          w32::ERROR_SUCCESS ||
      type != w32::REG_BINARY || size != 16 || std::memcmp(stored, expected, 16) != 0) {
    return false;
  }
  if (!ReadText(mRegKey, "FailureReason", mFailureReason)) return false;
  if (!ReadText(mRegKey, "Warning", mWarning)) return false;
  mFirstTest = false;
  return mFailureReason.empty();
}

void D3DTester::WriteCache() {
  if (mRegKey == nullptr) return;
  WriteDword(mRegKey, "Version", kCacheVersion);
  WriteDword(mRegKey, "MinVidMemory", mMinVidMemory);
  WriteDword(mRegKey, "RecVidMemory", mRecVidMemory);
  w32::BYTE guid[16];
  GuidToBytes(mDisplayGuid, guid);
  w32::RegSetValueExA(mRegKey, "DisplayGUID", 0, w32::REG_BINARY, guid, sizeof guid);
  WriteText(mRegKey, "FailureReason", mFailureReason);
  WriteText(mRegKey, "Warning", mWarning);
}

// The lists outrank the guesses: a match in vhwb.dat refuses the card, and if vhw.dat can be
// opened its answer is final, even when it is no. Without it a driver file from 2002 or later is
// enough, or else a known name. mDriverYear must be set beforehand; 0 means the year is unknown.
bool D3DTester::IsSupportedCard(const std::string& description) {
  if (std::FILE* banned = plat::fopen("vhwb.dat", "r")) {
    const bool listed = FileHasLineIn(banned, description);
    std::fclose(banned);
    if (listed) return false;
  }
  if (std::FILE* allowed = plat::fopen("vhw.dat", "r")) {
    const bool listed = FileHasLineIn(allowed, description);
    std::fclose(allowed);
    return listed;
  }
  if (mDriverYear >= 2002) return true;
  // The space after "ati" matters: without it a word such as "compatible" would match.
  for (const char* word : {"nvidia", "radeon", "ati "}) {
    if (FindTextNoCase(description, word) >= 0) return true;
  }
  return false;
}

// Returns true when everything is ready for RunTests. False means either a failure or a stored
// pass that makes testing needless; Run tells these apart by mWriteCache, which turns true here
// only once the cache has been found unusable.
bool D3DTester::Setup(w32::IDirectDraw7* dd, w32::HWND window) {
  Release();
  mDriverYear = 0;
  // Without a registry key of the application there is no cache: nothing is written outside
  // the application's own key.
  const std::string registryKey = mApp != nullptr ? mApp->RegistryKey() : std::string();
  if (!registryKey.empty()) {
    const std::string path = StripTrailingSlash("SOFTWARE\\" + registryKey) + "\\Test3D";
    w32::HKEY key = nullptr;
    if (w32::RegCreateKeyExA(w32::HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                             w32::REG_OPTION_NON_VOLATILE, w32::KEY_ALL_ACCESS, nullptr, &key,
                             nullptr) == w32::ERROR_SUCCESS) {
      mRegKey = key;
    }
  }

  try {
    if (dd != nullptr) {
      // Takes a reference of its own, because Release drops one whether the object was passed in
      // or created here.
      dd->AddRef();
      mDirectDraw = dd;
    } else {
      w32::HMODULE ddraw = w32::LoadLibraryA("ddraw.dll");
      auto create = ddraw == nullptr ? nullptr
                                     : reinterpret_cast<w32::LPDIRECTDRAWCREATEEX>(
                                           w32::GetProcAddress(ddraw, "DirectDrawCreateEx"));
      if (create == nullptr) {
        if (ddraw != nullptr) w32::FreeLibrary(ddraw);
        return Fail("No DirectDrawCreateEx");
      }
      void* object = nullptr;
      const w32::HRESULT created = create(nullptr, &object, w32::IID_IDirectDraw7, nullptr);
      // The application keeps the library loaded for the program's life.
      w32::FreeLibrary(ddraw);
      if (created >= 0) mDirectDraw = static_cast<w32::IDirectDraw7*>(object);
      CheckResult("DirectDrawCreateEx", created);
    }

    // The identity has to be known before ReadCache, which compares the GUID. The DirectDraw
    // identifier is used only when the Direct3D 8 probe fails.
    if (!ProbeD3D8(mDriver, mDescription, mDisplayGuid)) {
      w32::DDDEVICEIDENTIFIER2 identifier{};
      CheckResult("GetDeviceIdentifier", mDirectDraw->GetDeviceIdentifier(&identifier, 0));
      mDisplayGuid = identifier.guidDeviceIdentifier;
      mDriver = FieldText(identifier.szDriver, sizeof identifier.szDriver);
      mDescription = FieldText(identifier.szDescription, sizeof identifier.szDescription);
    }

    w32::DDSCAPS2 caps{};
    caps.dwCaps = w32::DDSCAPS_VIDEOMEMORY;
    w32::DWORD total = 0;
    w32::DWORD free = 0;
    const w32::HRESULT memory = mDirectDraw->GetAvailableVidMem(&caps, &total, &free);
    if (memory >= 0) {
      w32::HDC screen = w32::GetDC(nullptr);
      const int width = w32::GetDeviceCaps(screen, w32::HORZRES);
      const int height = w32::GetDeviceCaps(screen, w32::VERTRES);
      const int bits = w32::GetDeviceCaps(screen, w32::BITSPIXEL);
      w32::ReleaseDC(nullptr, screen);
      // Summed in 64 bits: a reported total near 4 GB must not wrap to almost nothing.
      const std::uint64_t desktopBytes = static_cast<std::uint64_t>(std::max(bits, 0) / 8) *
                                         static_cast<std::uint64_t>(std::max(height, 0)) *
                                         static_cast<std::uint64_t>(std::max(width, 0));
      const std::uint64_t megabytes = (desktopBytes + total) >> 20;
      if (megabytes < mMinVidMemory) return Fail("Not enough video memory.");
      if (megabytes < mRecVidMemory) Warn("Low video memory.");
    } else {
      Warn(FormatString("GetAvailableVidMem failed: %s", DirectXResultName(memory).c_str()));
    }

    // A stored pass ends Setup here, with mWriteCache still false and the stored warning in
    // mWarning. No Direct3D device or test surface is created in that case.
    if (ReadCache()) return false;
    mWriteCache = true;
    // The memory warnings go too: the video memory here is a figure of the layer's own, and a
    // warning on a first test would keep 3D off.
    mFailureReason.clear();
    mWarning.clear();

    // A bare driver name is looked up in the system directory, while one with a path is used as it
    // stands. If the file can't be opened, mDriverYear stays 0 and IsSupportedCard relies on the
    // lists and names.
    std::string driverPath = mDriver;
    if (driverPath.find_first_of("/\\") == std::string::npos) {
      char system[w32::MAX_PATH] = {};
      const w32::UINT length = w32::GetSystemDirectoryA(system, sizeof system);
      // When the buffer is too small the call returns the size it needs, so only a length below
      // the buffer's size means a path was written.
      if (length > 0 && length < sizeof system) {
        driverPath = EnsureTrailingSlash(system) + driverPath;
      }
    }
    w32::HANDLE file = w32::CreateFileA(driverPath.c_str(), w32::GENERIC_READ,
                                        w32::FILE_SHARE_READ, nullptr, w32::OPEN_EXISTING, 0,
                                        nullptr);
    if (file != w32::INVALID_HANDLE_VALUE) {
      w32::FILETIME written{};
      w32::SYSTEMTIME time{};
      if (w32::GetFileTime(file, nullptr, nullptr, &written) &&
          w32::FileTimeToSystemTime(&written, &time)) {
        mDriverYear = time.wYear;
      }
      w32::CloseHandle(file);
    }

    // An unlisted card only gets a warning; the drawing checks still decide whether it fails.
    if (!IsSupportedCard(mDescription)) {
      Warn(FormatString("Unsupported video card: %s", mDescription.c_str()));
    }

    CheckResult("QueryInterface IID_IDirect3D7",
                mDirectDraw->QueryInterface(w32::IID_IDirect3D7,
                                            reinterpret_cast<void**>(&mDirect3D)));
    // DirectDraw requires a cooperative level before surfaces can be created. The normal level
    // leaves the display mode alone.
    CheckResult("SetCooperativeLevel", mDirectDraw->SetCooperativeLevel(window, w32::DDSCL_NORMAL));

    w32::DDSURFACEDESC2 target = SizedSurfaceDesc(
        kTargetSize, kTargetSize, w32::DDSCAPS_OFFSCREENPLAIN | w32::DDSCAPS_3DDEVICE);
    CheckResult("CreateSurface (Primary)", mDirectDraw->CreateSurface(&target, &mSurface, nullptr));
    mImage.Create(kTargetSize, kTargetSize);

    // Asks for the hardware device, so a card without 3D acceleration fails here instead of being
    // tested through software rendering.
    CheckResult("CreateDevice",
                mDirect3D->CreateDevice(w32::IID_IDirect3DHALDevice, mSurface, &mDevice));

    int formats = 0;
    CheckResult("EnumTextureFormats",
                mDevice->EnumTextureFormats(&D3DTester::EnumTextureFormatsCallback, &formats));
    // The 32-bit format is preferred and the 16-bit one is the fallback, with a warning. Having
    // neither is a failure, as the upload routines write only these two.
    int textureFormat = TEXFMT_A8R8G8B8;
    if ((formats & TEXFMT_A8R8G8B8) == 0) {
      Warn("A8R8G8B8 texture format not supported.");
      if ((formats & TEXFMT_A4R4G4B4) == 0) {
        return Fail("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
      }
      textureFormat = TEXFMT_A4R4G4B4;
    }
    gD3DTestUseA8R8G8B8 = textureFormat == TEXFMT_A8R8G8B8;

    w32::DDSURFACEDESC2 texture =
        SizedSurfaceDesc(kTextureSize, kTextureSize, w32::DDSCAPS_TEXTURE);
    // Without this flag DirectDraw would ignore the pixel format filled in below. The managed flag
    // lets Direct3D move the texture in and out of video memory by itself.
    texture.dwFlags |= w32::DDSD_PIXELFORMAT;
    texture.ddsCaps.dwCaps2 = w32::DDSCAPS2_TEXTUREMANAGE;
    MakeTexturePixelFormat(texture.ddpfPixelFormat, textureFormat);
    CheckResult("CreateSurface (TextureSurface1)",
                mDirectDraw->CreateSurface(&texture, &mTexture1, nullptr));
    CheckResult("CreateSurface (TextureSurfacd2)",
                mDirectDraw->CreateSurface(&texture, &mTexture2, nullptr));
  } catch (const TestException& e) {
    return Fail(e.mMessage);
  }
  return true;
}

void D3DTester::Run(w32::IDirectDraw7* dd, w32::HWND window) {
  // While a demo is playing no hardware is touched, and the result is whatever the RecordOrReplay
  // calls below leave in the fields.
  if (mApp == nullptr || !mApp->PlayingDemo()) {
    mWriteCache = false;
    if (Setup(dd, window)) {
      RunTests();
    } else if (!mWriteCache) {
      // Reached after a stored pass or after a failure that came before the cache was read. In
      // both cases the test counts as the first only if no earlier result is in the registry,
      // which must be asked before WriteCache adds one.
      mFirstTest = !ValueExists(mRegKey, "FailureReason");
      mWriteCache = true;
    }
    if (mWriteCache) WriteCache();
    Release();
  }
  if (mApp != nullptr) {
    mApp->RecordOrReplayString(mFailureReason);
    mApp->RecordOrReplayString(mWarning);
    mApp->RecordOrReplayBool(mFirstTest);
  }
  mEraseIs3DSetting = mFirstTest;
}

// ---- Rendering checks ------------------------------------------------------------------------

void D3DTester::UploadBlock8888(const D3DTestImage& image, w32::IDirectDrawSurface7* texture,
                                int x, int y) {
  UploadBlock<std::uint32_t, Same8888>(*this, image, texture, x, y);
}

void D3DTester::UploadBlock4444(const D3DTestImage& image, w32::IDirectDrawSurface7* texture,
                                int x, int y) {
  UploadBlock<std::uint16_t, To4444>(*this, image, texture, x, y);
}

void D3DTester::DrawBlock(const D3DTestImage& image, w32::IDirectDrawSurface7* texture,
                          int blockX, int blockY, int screenX, int screenY, std::uint32_t color) {
  if (gD3DTestUseA8R8G8B8) {
    UploadBlock8888(image, texture, blockX, blockY);
  } else {
    UploadBlock4444(image, texture, blockX, blockY);
  }
  // Direct3D 7 puts pixel centres at whole coordinates, so moving the quad by half a pixel lays
  // each texel exactly on one pixel. Otherwise filtering could blur the stripes and shift the
  // edges.
  const float x0 = static_cast<float>(screenX) - 0.5f;
  const float y0 = static_cast<float>(screenY) - 0.5f;
  const float x1 = x0 + kTextureSize;
  const float y1 = y0 + kTextureSize;
  TLVertex strip[4] = {
      {x0, y0, 0.0f, 1.0f, color, 0, 0.0f, 0.0f},
      {x0, y1, 0.0f, 1.0f, color, 0, 0.0f, 1.0f},
      {x1, y0, 0.0f, 1.0f, color, 0, 1.0f, 0.0f},
      {x1, y1, 0.0f, 1.0f, color, 0, 1.0f, 1.0f},
  };
  CheckResult("SetTexture theTexture", mDevice->SetTexture(0, texture));
  CheckResult("DrawPrimitive", mDevice->DrawPrimitive(w32::D3DPT_TRIANGLESTRIP, kFvfTLVertex,
                                                      strip, 4, w32::D3DDP_WAIT));
  CheckResult("SetTexture NULL", mDevice->SetTexture(0, nullptr));
}

// Cuts the image into texture-sized tiles and draws them one by one through the same texture. The
// device argument is ignored; DrawBlock uses mDevice.
void D3DTester::DrawTestImage(w32::IDirectDrawSurface7* texture, const D3DTestImage& image,
                              w32::IDirect3DDevice7*, int x, int y, std::uint32_t color) {
  for (int blockY = 0; blockY < image.mHeight; blockY += kTextureSize) {
    for (int blockX = 0; blockX < image.mWidth; blockX += kTextureSize) {
      DrawBlock(image, texture, blockX, blockY, x + blockX, y + blockY, color);
    }
  }
}

// Reads the render target mSurface back into mImage for the comparisons. Call it after EndScene,
// when the drawing has been submitted.
void D3DTester::CopyPrimary() {
  w32::DDSURFACEDESC2 desc{};
  desc.dwSize = w32::DDSURFACEDESC2_SIZE;
  CheckResult("CopyPrimary Lock", mSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT, nullptr));
  switch (desc.ddpfPixelFormat.dwRGBBitCount) {
    case 32:
      ReadSurfaceToTestImage32(mImage, desc);
      break;
    case 16:
      ReadSurfaceToTestImage16(mImage, desc);
      break;
    default: {
      // The surface is unlocked before the throw, as the handlers know nothing of the lock.
      mSurface->Unlock(nullptr);
      TestException e;
      e.mMessage = desc.ddpfPixelFormat.dwRGBBitCount == 24 ? "Can't test 24-bit mode."
                                                            : "Invalid Color Depth";
      throw e;
    }
  }
  mSurface->Unlock(nullptr);
}

// Squared distance over red, green and blue; the top byte is left out, so expected colours may be
// written without alpha.
int D3DTester::CompareColor(std::uint32_t expected, std::uint32_t actual) {
  int distance = 0;
  for (int shift : {16, 8, 0}) {
    const int difference = static_cast<int>((actual >> shift) & 0xFF) -
                           static_cast<int>((expected >> shift) & 0xFF);
    distance += difference * difference;
  }
  return distance;
}

// Looks at the top-left 10 x 10 pixels. wrong counts those outside the tolerance, while the return
// value says whether all are identical, so a dithered but close result gives wrong = 0 and false.
// An image that is too small counts as wholly wrong.
bool D3DTester::CheckBlock(const D3DTestImage& image, std::uint32_t expected, int& wrong) {
  wrong = 0;
  if (image.mBits == nullptr || image.mWidth < kSampleSize || image.mHeight < kSampleSize) {
    wrong = kSampleSize * kSampleSize;
    return false;
  }
  const std::uint32_t first = image.mBits[0];
  bool uniform = true;
  for (int y = 0; y < kSampleSize; ++y) {
    for (int x = 0; x < kSampleSize; ++x) {
      const std::uint32_t pixel = image.mBits[static_cast<std::size_t>(y) * image.mWidth + x];
      if (CompareColor(expected, pixel) > kColorTolerance) ++wrong;
      if (pixel != first) uniform = false;
    }
  }
  return uniform;
}

int D3DTester::CheckStripes(const D3DTestImage& image) {
  if (image.mBits == nullptr || image.mWidth < kStripeSize || image.mHeight < kStripeSize) {
    return kStripeSize * kStripeSize;
  }
  int wrong = 0;
  for (int y = 0; y < kStripeSize; ++y) {
    for (int x = 0; x < kStripeSize; ++x) {
      const std::uint32_t expected = (x & 1) ? 0xFFFFFFu : 0x000000u;
      if (CompareColor(expected, image.mBits[static_cast<std::size_t>(y) * image.mWidth + x]) >
          kColorTolerance) {
        ++wrong;
      }
    }
  }
  return wrong;
}

// Opens a scene on a black target with blending on, so what is drawn first mixes with black.
// Culling is off, so the winding of the strip doesn't matter.
void D3DTester::BeginCheck(w32::D3DBLEND source, const char* sourceStep, w32::D3DBLEND dest,
                           const char* destStep) {
  CheckResult("", mDevice->BeginScene());
  CheckResult("Clear", mDevice->Clear(0, nullptr, w32::D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0));
  CheckResult("D3DRENDERSTATE_ALPHABLENDENABLE, TRUE",
              mDevice->SetRenderState(w32::D3DRENDERSTATE_ALPHABLENDENABLE, 1));
  CheckResult(sourceStep, mDevice->SetRenderState(w32::D3DRENDERSTATE_SRCBLEND, source));
  CheckResult(destStep, mDevice->SetRenderState(w32::D3DRENDERSTATE_DESTBLEND, dest));
  CheckResult("D3DRENDERSTATE_CULLMODE, D3DCULL_NONE",
              mDevice->SetRenderState(w32::D3DRENDERSTATE_CULLMODE, w32::D3DCULL_NONE));
}

// Draws two filled squares over each other at the origin and compares the mix with expected. A
// wrong colour is a failure; colours within tolerance that differ among themselves are only a
// warning.
bool D3DTester::RunBlendCheck(w32::D3DBLEND source, const char* sourceStep, w32::D3DBLEND dest,
                              const char* destStep, bool modulated, std::uint32_t firstFill,
                              std::uint32_t firstColor, std::uint32_t secondFill,
                              std::uint32_t secondColor, std::uint32_t expected,
                              const char* failure, const char* warning) {
  try {
    BeginCheck(source, sourceStep, dest, destStep);
    if (modulated) {
      // Stage 0 normally takes its alpha from the texture alone; this multiplies in the vertex
      // alpha. The state stays set for CheckClipping, whose opaque white vertices leave the result
      // unchanged.
      CheckResult("D3DTSS_ALPHAOP, D3DTOP_MODULATE",
                  mDevice->SetTextureStageState(0, w32::D3DTSS_ALPHAOP, w32::D3DTOP_MODULATE));
    }
    D3DTestImage image(kTextureSize, kTextureSize);
    image.FillBlock(0, kTextureSize, kTextureSize, firstFill);
    DrawTestImage(mTexture1, image, mDevice, 0, 0, firstColor);
    // The same texture is refilled for the second square, so the first must already have been
    // drawn; the lock in UploadBlock waits while the surface is busy.
    image.FillBlock(0, kTextureSize, kTextureSize, secondFill);
    DrawTestImage(mTexture1, image, mDevice, 0, 0, secondColor);
    mDevice->EndScene();
    CopyPrimary();
  } catch (const TestException& e) {
    // The exception can come from any step, even from CopyPrimary after the scene was closed, so
    // the result of this call is not checked.
    mDevice->EndScene();
    return Fail(e.mMessage);
  }
  int wrong = 0;
  const bool uniform = CheckBlock(mImage, expected, wrong);
  if (wrong > 0) return Fail(failure);
  if (!uniform) return Warn(warning);
  return true;
}

// Red at alpha 0x80 over blue gives about 128 red and 127 blue, next to the expected 0x7F007F. In
// 4-bit texels the alpha becomes 0x88, giving 136 and 119: 81 + 64 = 145, still within tolerance.
bool D3DTester::CheckAlphaBlending() {
  return RunBlendCheck(w32::D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA",
                       w32::D3DBLEND_INVSRCALPHA,
                       "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA", false, 0xFF0000FF,
                       0xFFFFFFFF, 0x80FF0000, 0xFFFFFFFF, 0x7F007F, "Alpha blend Not Supported",
                       "Alpha blend test not uniform.");
}

// Both squares add in full: 0x40 + 0x40 = 0x80 in each channel.
bool D3DTester::CheckAdditiveBlending() {
  return RunBlendCheck(w32::D3DBLEND_ONE, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE",
                       w32::D3DBLEND_ONE, "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE", false,
                       0xFF404040, 0xFFFFFFFF, 0xFF404040, 0xFFFFFFFF, 0x808080,
                       "Additive blend not supported.", "Additive blend test not uniform.");
}

// The first square is opaque and leaves 0x40; the second adds 0x80 scaled by alpha 0x80, about
// 0x40, which makes 0x80.
bool D3DTester::CheckAlphaAdditiveBlending() {
  return RunBlendCheck(w32::D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA",
                       w32::D3DBLEND_ONE, "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE", false,
                       0xFF404040, 0xFFFFFFFF, 0x80808080, 0xFFFFFFFF, 0x808080,
                       "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform.");
}

// Expects the same mix as CheckAlphaBlending, but here the texture is opaque and the half alpha
// comes from the vertex colour, so a card that ignores vertex alpha shows plain red and fails.
bool D3DTester::CheckModulatedBlending() {
  return RunBlendCheck(w32::D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA",
                       w32::D3DBLEND_INVSRCALPHA,
                       "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA", true, 0xFF0000FF,
                       0xFFFFFFFF, 0xFFFF0000, 0x80FFFFFF, 0x7F007F,
                       "AlphaModulated blend not supported.",
                       "AlphaModulated blend test not uniform.");
}

bool D3DTester::CheckClipping() {
  try {
    BeginCheck(w32::D3DBLEND_SRCALPHA, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA",
               w32::D3DBLEND_INVSRCALPHA, "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA");
    D3DTestImage image(kTextureSize, kTextureSize);
    image.FillStripes();
    // Two pixels up and left of the corner: image column 2 lands on screen column 0, so the
    // visible stripes keep their even-black order.
    DrawTestImage(mTexture1, image, mDevice, -2, -2, 0xFFFFFFFF);
    mDevice->EndScene();
    CopyPrimary();
  } catch (const TestException& e) {
    mDevice->EndScene();
    return Fail(e.mMessage);
  }
  // One pixel outside the tolerance is enough for the warning, but bad clipping never fails the
  // card.
  if (CheckStripes(mImage) > 0) return Warn("Clip problem detected.");
  return true;
}

// Stops at the first failure, so mFailureReason names that one; a check that only warns lets the
// next one run.
bool D3DTester::RunTests() {
  return CheckAlphaBlending() && CheckAdditiveBlending() && CheckAlphaAdditiveBlending() &&
         CheckModulatedBlending() && CheckClipping();
}

}  // namespace Wexo
