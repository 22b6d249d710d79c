/*
 * Keeps an image in DirectDraw textures by cutting it into a grid, and can read the pixels back.
 * Update compares the image with the last upload and otherwise calls Create, which picks a texel
 * format, lays out the pieces, makes their surfaces and fills them. Pieces are stored row after
 * row at a regular spacing of mPieceWidth by mPieceHeight, and upload, coordinate look-up and
 * read-back all rely on that. An mFormat of 0 forces a rebuild and blocks read-back.
 */
#include "display/TextureGrid.h"

#include <algorithm>
#include <cstring>

#include "graphics/MemoryImage.h"

namespace Wexo {

int gGoodTextureSizes[1024];

namespace {

bool gGoodTextureSizesBuilt = false;

// Takes the next power of two if that wastes at most 64 texels, else halves until the remainder is
// below 64 or a power of two. Side 450 gives 512 (waste 62). Side 400 would waste 112, so 256 is
// tried (remainder 144), then 128 (remainder 16), which is kept.
void BuildGoodTextureSizes() {
  for (int side = 0; side < 1024; ++side) {
    const int power = NextPowerOfTwo(side);
    if (power - side <= 64) {
      gGoodTextureSizes[side] = power;
      continue;
    }
    int size = power / 2;
    while (side % size >= 64 && !IsPowerOfTwo(side % size)) size /= 2;
    gGoodTextureSizes[side] = size;
  }
  gGoodTextureSizesBuilt = true;
}

int BytesPerTexel(int format) {
  switch (format) {
    case TEXFMT_PALETTE8: return 1;
    case TEXFMT_A4R4G4B4:
    case TEXFMT_R5G6B5: return 2;
    default: return 4;
  }
}

bool HasPaletteForm(const MemoryImage* image) {
  return image->mPalette != nullptr && image->mPaletteIndices != nullptr;
}

// One row of `count` image pixels into texels of the format.
void ConvertRow(const MemoryImage* image, std::size_t first, int count, int format,
                std::uint8_t* out) {
  // The palette form wins over mBits and also serves the other formats, so such an image still
  // converts when the device offers no palette textures.
  const bool palette = HasPaletteForm(image);
  // Indices are copied unchanged, as Create attaches the palette to the surface. Create picks this
  // format only for images with a palette form.
  if (format == TEXFMT_PALETTE8) {
    std::memcpy(out, image->mPaletteIndices + first, static_cast<std::size_t>(count));
    return;
  }
  for (int i = 0; i < count; ++i) {
    const std::size_t at = first + static_cast<std::size_t>(i);
    const std::uint32_t argb =
        palette ? image->mPalette[image->mPaletteIndices[at]] : image->mBits[at];
    if (format == TEXFMT_A8R8G8B8) {
      std::memcpy(out + 4 * i, &argb, 4);
    } else {
      const std::uint16_t texel = format == TEXFMT_R5G6B5 ? ToR5G6B5(argb) : ToA4R4G4B4(argb);
      std::memcpy(out + 2 * i, &texel, 2);
    }
  }
}

}  // namespace

// Gives 1 for zero and negative values; 300 gives 512. The cap keeps the shift from overflowing,
// so values above 1 << 30 get 1 << 30.
int NextPowerOfTwo(int value) {
  int power = 1;
  while (power < value && power < (1 << 30)) power <<= 1;
  return power;
}

bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

// Sizes each side alone, then doubles the shorter one until the aspect limit is met: with a limit
// of 8, 1024 x 16 becomes 1024 x 128. Edge pieces and TEXFLAG_MINSUBDIVIDE take the next power of
// two; other sides use the table and may be split further.
void GetBestTextureSize(int& width, int& height, bool edgePiece, int textureFlags) {
  if (!gGoodTextureSizesBuilt) BuildGoodTextureSizes();
  const bool nextPower = edgePiece || (textureFlags & TEXFLAG_MINSUBDIVIDE) != 0;
  auto side = [nextPower](int value, int limit) {
    value = std::max(value, 0);
    // Must run before the table look-up, which relies on limits no higher than 1024, the table's
    // length.
    if (value >= limit) return limit;
    return nextPower ? NextPowerOfTwo(value) : gGoodTextureSizes[value];
  };
  // Never below one texel, so the aspect rule below always ends.
  width = std::max({side(width, gMaxTextureWidth), gMinTextureWidth, 1});
  height = std::max({side(height, gMaxTextureHeight), gMinTextureHeight, 1});
  const long long aspect = gMaxTextureAspectRatio;
  if (height < width) {
    while (width > aspect * height) height *= 2;
  } else if (width < height) {
    while (height > aspect * width) width *= 2;
  }
}

// Keeps the top four bits of each channel: 0x80FF4020 becomes 0x8F42.
std::uint16_t ToA4R4G4B4(std::uint32_t c) {
  return static_cast<std::uint16_t>(((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) |
                                    ((c >> 8) & 0x00F0) | ((c >> 4) & 0x000F));
}

// Drops alpha and keeps the top 5, 6 and 5 bits of the colours: 0xFFFF8040 becomes 0xFC08.
std::uint16_t ToR5G6B5(std::uint32_t c) {
  return static_cast<std::uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) |
                                    ((c >> 3) & 0x001F));
}

std::uint32_t FromA4R4G4B4(std::uint16_t t) {
  // The alpha nibble is spread over the whole byte: an image whose pixels live only in its
  // textures keeps its transparency when it is read back.
  const std::uint32_t a = (t >> 12) & 0xFu;
  // Colour nibbles go to the high half of their bytes with zeros below, unlike alpha, so 0x8F42
  // reads back as 0x88F04020.
  const std::uint32_t r = (t >> 8) & 0xFu;
  const std::uint32_t g = (t >> 4) & 0xFu;
  const std::uint32_t b = t & 0xFu;
  return ((a * 17) << 24) | (r << 20) | (g << 12) | (b << 4);
}

std::uint32_t FromR5G6B5(std::uint16_t t) {
  const std::uint32_t r = (t >> 11) & 0x1Fu;
  const std::uint32_t g = (t >> 5) & 0x3Fu;
  const std::uint32_t b = t & 0x1Fu;
  return 0xFF000000u | (r << 19) | (g << 10) | (b << 3);
}

TextureGrid::~TextureGrid() { ReleasePieces(); }

bool TextureGrid::Update(MemoryImage* image, w32::IDirect3DDevice7* device, w32::IDirectDraw7* dd) {
  // Format 0 never matches, so a build that ended with it is tried again on the next call.
  if (mFormat != 0 && image->GetWidth() == mImageWidth && image->GetHeight() == mImageHeight &&
      image->mChangeCount == mChangeCount && image->mTextureFlags == mTextureFlags) {
    return true;
  }
  return Create(image, device, dd);
}

// Reuses the surfaces if size, format and flags are unchanged, else makes new ones. A surface that
// cannot be made ends the build with mFormat 0; a piece that cannot be filled only turns the
// result false while the rest go on.
bool TextureGrid::Create(MemoryImage* image, w32::IDirect3DDevice7* device, w32::IDirectDraw7* dd) {
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  if (width <= 0 || height <= 0 || device == nullptr || dd == nullptr) {
    // Nothing to carry: the grid stays unusable and holds no textures.
    ReleasePieces();
    mFormat = 0;
    return false;
  }
  image->FreeSoftwareTables();
  image->ScanAlphaUsage();
  // The old pieces stay allocated and counted here; the zero format makes the next build that gets
  // past this point replace them.
  if (image->mBits == nullptr && !HasPaletteForm(image)) {
    mFormat = 0;
    return false;
  }

  int format = TEXFMT_A8R8G8B8;
  const bool opaque = !image->mHasClearPixels && !image->mHasPartialAlpha;
  if (opaque && (gSupportedTextureFormats & TEXFMT_R5G6B5) != 0 &&
      (image->mTextureFlags & TEXFLAG_A8R8G8B8) == 0) {
    format = TEXFMT_R5G6B5;
  }
  w32::IDirectDrawPalette* palette = nullptr;
  // Overrides the 16-bit choice above, since palette entries keep alpha at one byte per texel. If
  // the palette cannot be made, the earlier choice stands.
  if (HasPaletteForm(image) && (gSupportedTextureFormats & TEXFMT_PALETTE8) != 0) {
    w32::PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) {
      const std::uint32_t c = image->mPalette[i];
      entries[i].peRed = static_cast<w32::BYTE>(c >> 16);
      entries[i].peGreen = static_cast<w32::BYTE>(c >> 8);
      entries[i].peBlue = static_cast<w32::BYTE>(c);
      // DDPCAPS_ALPHA makes DirectDraw read peFlags as alpha; CopyToBits takes it back from there.
      entries[i].peFlags = static_cast<w32::BYTE>(c >> 24);
    }
    if (dd->CreatePalette(w32::DDPCAPS_8BIT | w32::DDPCAPS_ALLOW256 | w32::DDPCAPS_ALPHA, entries,
                          &palette, nullptr) >= 0 &&
        palette != nullptr) {
      format = TEXFMT_PALETTE8;
    } else {
      palette = nullptr;
      // A device that cannot make one palette is not asked again this run.
      gSupportedTextureFormats &= ~TEXFMT_PALETTE8;
    }
  }
  // A format still at 32 bits drops to A4R4G4B4 at the image's request, or as the fallback when
  // the device lacks 32-bit textures.
  if (format == TEXFMT_A8R8G8B8) {
    if ((image->mTextureFlags & TEXFLAG_A4R4G4B4) != 0 &&
        (gSupportedTextureFormats & TEXFMT_A4R4G4B4) != 0) {
      format = TEXFMT_A4R4G4B4;
    } else if ((gSupportedTextureFormats & TEXFMT_A8R8G8B8) == 0) {
      format = TEXFMT_A4R4G4B4;
    }
  }

  const bool newPieces = width != mImageWidth || height != mImageHeight || format != mFormat ||
                         image->mTextureFlags != mTextureFlags;
  if (newPieces) {
    ReleasePieces();
    mTextureFlags = image->mTextureFlags;
    LayoutPieces(image);
  } else if (mPalette != nullptr) {
    // The kept pieces move to the new palette below; the old one would only leak.
    mPalette->Release();
    mPalette = nullptr;
    mTextureBytes -= 1024;
  }
  // From here the grid owns the palette, so an early return below leaves it for ReleasePieces.
  mPalette = palette;
  if (palette != nullptr) mTextureBytes += 1024;

  const int bytes = BytesPerTexel(format);
  bool filled = true;
  std::size_t index = 0;
  for (int y = 0; y < height; y += mPieceHeight) {
    // Walks the pieces in the order LayoutPieces stores them, stepping by the regular size even
    // where an edge texture is smaller.
    for (int x = 0; x < width && index < mPieces.size(); x += mPieceWidth, ++index) {
      TexturePiece& piece = mPieces[index];
      if (newPieces) {
        piece.mTexture = CreatePieceSurface(dd, device, piece.mWidth, piece.mHeight, format);
        if (piece.mTexture == nullptr) {
          mFormat = 0;
          return false;
        }
        mTextureBytes += piece.mWidth * bytes * piece.mHeight;
      }
      // Kept surfaces need this too, as they are still attached to the previous palette.
      if (palette != nullptr) piece.mTexture->SetPalette(palette);
      if (!FillPiece(image, piece.mTexture, x, y, piece.mWidth, piece.mHeight, format)) {
        filled = false;
      }
    }
  }
  mImageWidth = width;
  mImageHeight = height;
  mChangeCount = image->mChangeCount;
  mFormat = format;
  return filled;
}

// Sizes four kinds of piece: inner, right edge, bottom edge and corner. If the limits allow, a 300
// x 200 image gets 256 x 256 pieces in 2 columns and 1 row, and the 44 columns left over make the
// last piece 64 x 256.
void TextureGrid::LayoutPieces(MemoryImage* image) {
  const int width = image->GetWidth();
  const int height = image->GetHeight();
  const int flags = image->mTextureFlags;
  int pw = width, ph = height;
  GetBestTextureSize(pw, ph, false, flags);
  mPieceWidth = pw;
  mPieceHeight = ph;
  int rw = pw, rh = ph;
  if (width % pw > 0) {
    rw = width % pw;
    GetBestTextureSize(rw, rh, true, flags);
  }
  int bw = pw, bh = ph;
  if (height % ph > 0) {
    bh = height % ph;
    GetBestTextureSize(bw, bh, true, flags);
  }
  int cw = rw, ch = bh;
  GetBestTextureSize(cw, ch, true, flags);

  mColumns = (pw + width - 1) / pw;
  mRows = (ph + height - 1) / ph;
  mPieces.assign(static_cast<std::size_t>(mColumns) * static_cast<std::size_t>(mRows),
                 TexturePiece{nullptr, pw, ph});
  for (int row = 0; row < mRows; ++row) {
    TexturePiece& right = mPieces[static_cast<std::size_t>(row * mColumns + mColumns - 1)];
    right.mWidth = rw;
    right.mHeight = rh;
  }
  for (int column = 0; column < mColumns; ++column) {
    TexturePiece& bottom = mPieces[static_cast<std::size_t>((mRows - 1) * mColumns + column)];
    bottom.mWidth = bw;
    bottom.mHeight = bh;
  }
  // Written last, because both loops above have already given the corner a size of their own.
  mPieces.back().mWidth = cw;
  mPieces.back().mHeight = ch;
  mMaxU = static_cast<float>(width) / static_cast<float>(pw);
  mMaxV = static_cast<float>(height) / static_cast<float>(ph);
}

// Leaves mFormat alone; Create sets it to 0 or to the new format afterwards.
void TextureGrid::ReleasePieces() {
  for (TexturePiece& piece : mPieces) {
    if (piece.mTexture != nullptr) piece.mTexture->Release();
  }
  mPieces.clear();
  if (mPalette != nullptr) mPalette->Release();
  mPalette = nullptr;
  mTextureBytes = 0;
}

w32::IDirectDrawSurface7* TextureGrid::CreatePieceSurface(w32::IDirectDraw7* dd,
                                                          w32::IDirect3DDevice7* device,
                                                          int width, int height, int format) {
  if (D3DInterface::CheckResult("SetTexture NULL", device->SetTexture(0, nullptr))) return nullptr;
  w32::DDSURFACEDESC2 desc{};
  desc.dwSize = w32::DDSURFACEDESC2_SIZE;
  desc.dwFlags = w32::DDSD_CAPS | w32::DDSD_HEIGHT | w32::DDSD_WIDTH | w32::DDSD_PIXELFORMAT;
  desc.dwWidth = static_cast<w32::DWORD>(width);
  desc.dwHeight = static_cast<w32::DWORD>(height);
  desc.ddsCaps.dwCaps = w32::DDSCAPS_TEXTURE;
  desc.ddsCaps.dwCaps2 = w32::DDSCAPS2_D3DTEXTUREMANAGE;
  MakeTexturePixelFormat(desc.ddpfPixelFormat, format);
  w32::IDirectDrawSurface7* surface = nullptr;
  if (dd->CreateSurface(&desc, &surface, nullptr) < 0) return nullptr;
  return surface;
}

// Converts the part of the image that starts at (x, y), then repeats its last column and row where
// the texture is larger. For x = 256 in a 300-wide image and a 64-wide texture, columns is 44 and
// texel column 44 repeats column 43.
bool TextureGrid::FillPiece(MemoryImage* image, w32::IDirectDrawSurface7* texture, int x, int y,
                            int pieceWidth, int pieceHeight, int format) {
  if (texture == nullptr) return false;
  w32::DDSURFACEDESC2 desc{};
  desc.dwSize = w32::DDSURFACEDESC2_SIZE;
  if (D3DInterface::CheckResult(
          "Lock Texture",
          texture->Lock(nullptr, &desc, w32::DDLOCK_WAIT | w32::DDLOCK_WRITEONLY, nullptr))) {
    return false;
  }
  // The texture as locked bounds every write, whatever the piece record says.
  const int bytes = BytesPerTexel(format);
  const int texWidth = std::min(pieceWidth, static_cast<int>(desc.dwWidth));
  const int texHeight = std::min(pieceHeight, static_cast<int>(desc.dwHeight));
  const int columns = std::min(texWidth, image->GetWidth() - x);
  const int rows = std::min(texHeight, image->GetHeight() - y);
  const bool padRight = columns < texWidth;
  const bool padBottom = rows < texHeight;
  auto* base = static_cast<std::uint8_t*>(desc.lpSurface);
  const std::ptrdiff_t pitch = desc.lPitch;
  // A pitch shorter than one row of texels would make rows overlap, so nothing is written then and
  // the result is false.
  const bool written = base != nullptr && columns > 0 && rows > 0 &&
                       pitch >= static_cast<std::ptrdiff_t>(texWidth) * bytes;
  if (written) {
    const std::size_t imageWidth = static_cast<std::size_t>(image->GetWidth());
    for (int row = 0; row < rows; ++row) {
      std::uint8_t* out = base + row * pitch;
      const std::size_t first = (static_cast<std::size_t>(y) + static_cast<std::size_t>(row)) *
                                    imageWidth + static_cast<std::size_t>(x);
      ConvertRow(image, first, columns, format, out);
      if (padRight) {
        std::memcpy(out + columns * bytes, out + (columns - 1) * bytes,
                    static_cast<std::size_t>(bytes));
      }
    }
    // Done after the rows, so the copy takes in the repeated right column and fills the corner
    // texel too.
    if (padBottom) {
      std::memcpy(base + rows * pitch, base + (rows - 1) * pitch,
                  static_cast<std::size_t>(texWidth) * static_cast<std::size_t>(bytes));
    }
  }
  D3DInterface::CheckResult("Texture Unlock", texture->Unlock(nullptr));
  return written;
}

// Finds the piece by the regular size, then scales by the piece's own texture size. For x = 260,
// width = 100 and a 64-wide second piece after a 256-wide one, lx is 4, the width is cut to 60, uL
// is 0.0625 and uR is 1. A longer span needs another call at x plus the returned width.
w32::IDirectDrawSurface7* TextureGrid::GetPieceCoords(int x, int y, int& width, int& height,
                                                      float& uL, float& vT, float& uR,
                                                      float& vB) const {
  // The sign test is needed because division rounds toward zero: -5 / 256 would be column 0.
  const int column = mPieceWidth > 0 && x >= 0 ? x / mPieceWidth : -1;
  const int row = mPieceHeight > 0 && y >= 0 ? y / mPieceHeight : -1;
  if (column < 0 || row < 0 || column >= mColumns || row >= mRows) {
    width = height = 0;
    uL = vT = uR = vB = 0;
    return nullptr;
  }
  const TexturePiece& piece = mPieces[static_cast<std::size_t>(row * mColumns + column)];
  const int lx = x % mPieceWidth;
  const int ly = y % mPieceHeight;
  const int ex = std::min(lx + width, piece.mWidth);
  const int ey = std::min(ly + height, piece.mHeight);
  width = ex - lx;
  height = ey - ly;
  uL = static_cast<float>(lx) / static_cast<float>(piece.mWidth);
  vT = static_cast<float>(ly) / static_cast<float>(piece.mHeight);
  uR = static_cast<float>(ex) / static_cast<float>(piece.mWidth);
  vB = static_cast<float>(ey) / static_cast<float>(piece.mHeight);
  return piece.mTexture;
}

// 32-bit and palette texels come back as stored, 16-bit ones without their low colour bits. A
// false result may leave pixels partly written.
bool TextureGrid::CopyToBits(std::uint32_t* pixels) const {
  if (mFormat == 0 || pixels == nullptr) return false;
  w32::PALETTEENTRY entries[256] = {};
  if (mFormat == TEXFMT_PALETTE8) {
    // The colours come from the device palette, so no image is needed to read the grid back.
    if (mPalette == nullptr || mPalette->GetEntries(0, 0, 256, entries) < 0) return false;
  }
  const std::size_t imageWidth = static_cast<std::size_t>(mImageWidth);
  for (int row = 0; row < mRows; ++row) {
    for (int column = 0; column < mColumns; ++column) {
      const TexturePiece& piece = mPieces[static_cast<std::size_t>(row * mColumns + column)];
      // A build that stopped early leaves pieces without texture: nothing to read there.
      if (piece.mTexture == nullptr) return false;
      w32::DDSURFACEDESC2 desc{};
      desc.dwSize = w32::DDSURFACEDESC2_SIZE;
      if (D3DInterface::CheckResult("Lock Texture",
                                    piece.mTexture->Lock(nullptr, &desc,
                                                         w32::DDLOCK_WAIT | w32::DDLOCK_READONLY,
                                                         nullptr))) {
        return false;
      }
      const int x0 = column * mPieceWidth;
      const int y0 = row * mPieceHeight;
      // Clipping to the image leaves out the repeated edge texels, which would otherwise run into
      // neighbouring pixels.
      const int width =
          std::min({piece.mWidth, mImageWidth - x0, static_cast<int>(desc.dwWidth)});
      const int height =
          std::min({piece.mHeight, mImageHeight - y0, static_cast<int>(desc.dwHeight)});
      const auto* base = static_cast<const std::uint8_t*>(desc.lpSurface);
      for (int j = 0; base != nullptr && j < height; ++j) {
        const std::uint8_t* in = base + static_cast<std::ptrdiff_t>(j) * desc.lPitch;
        std::uint32_t* out = pixels + (static_cast<std::size_t>(y0 + j)) * imageWidth +
                             static_cast<std::size_t>(x0);
        for (int i = 0; i < width; ++i) {
          switch (mFormat) {
            case TEXFMT_A8R8G8B8: std::memcpy(&out[i], in + 4 * i, 4); break;
            case TEXFMT_PALETTE8: {
              const w32::PALETTEENTRY& e = entries[in[i]];
              out[i] = (static_cast<std::uint32_t>(e.peFlags) << 24) |
                       (static_cast<std::uint32_t>(e.peRed) << 16) |
                       (static_cast<std::uint32_t>(e.peGreen) << 8) | e.peBlue;
              break;
            }
            default: {
              std::uint16_t texel = 0;
              std::memcpy(&texel, in + 2 * i, 2);
              out[i] = mFormat == TEXFMT_R5G6B5 ? FromR5G6B5(texel) : FromA4R4G4B4(texel);
            }
          }
        }
      }
      D3DInterface::CheckResult("Texture Unlock", piece.mTexture->Unlock(nullptr));
    }
  }
  return true;
}

}  // namespace Wexo
