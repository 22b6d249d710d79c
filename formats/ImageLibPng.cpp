// PNG reading through the pack layer and PNG writing, over libpng. libpng reports errors by
// jumping back to the setjmp of the call; everything those calls touch lives in one context
// object owned by the caller of the jumping function, with no destructor between the two, and is
// released on one path whatever happened.

#include <png.h>

#include <climits>
#include <csetjmp>

#include "base/AtomicFile.h"
#include "formats/ImageLib.h"
#include "formats/ImageLibInternal.h"
#include "formats/PakFile.h"

namespace ImageLib {
namespace {

struct PngReadContext {
  Wexo::PakFileHandle* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
};

// The library's own handlers write its messages to stderr: an error only goes back to the call,
// whose false result the caller tells in its own words, and warnings go nowhere.
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

void PngReadCallback(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<Wexo::PakFileHandle*>(png_get_io_ptr(png));
  if (length > static_cast<png_size_t>(INT_MAX) ||
      Wexo::PakFileRead(data, 1, static_cast<int>(length), file) != static_cast<int>(length)) {
    png_error(png, "Read Error");
  }
}

bool ReadPng(PngReadContext* ctx) {
  if (setjmp(png_jmpbuf(ctx->png))) return false;
  png_set_read_fn(ctx->png, ctx->file, PngReadCallback);
  png_read_info(ctx->png, ctx->info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bitDepth = 0;
  int colorType = 0;
  png_get_IHDR(ctx->png, ctx->info, &width, &height, &bitDepth, &colorType, nullptr, nullptr,
               nullptr);
  if (!detail::FitsImageLimits(width, height)) return false;

  png_set_expand(ctx->png);
  png_set_filler(ctx->png, 0xFF, PNG_FILLER_AFTER);
  png_set_expand(ctx->png);
  png_set_gray_to_rgb(ctx->png);
  png_set_bgr(ctx->png);
  // 16-bit samples keep their high byte, and interlaced files are assembled pass by pass, so
  // every file comes out as one 4-byte word per pixel.
  png_set_strip_16(ctx->png);
  const int passes = png_set_interlace_handling(ctx->png);
  png_read_update_info(ctx->png, ctx->info);
  if (png_get_rowbytes(ctx->png, ctx->info) != static_cast<png_size_t>(width) * 4) return false;

  ctx->width = static_cast<int>(width);
  ctx->height = static_cast<int>(height);
  ctx->bits = detail::AllocatePixels(ctx->width, ctx->height, detail::Fill::Uninitialised);
  if (ctx->bits == nullptr) return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < ctx->height; ++y) {
      png_bytep row = reinterpret_cast<png_bytep>(ctx->bits + static_cast<std::size_t>(y) * width);
      png_read_rows(ctx->png, &row, nullptr, 1);
    }
  }
  png_read_end(ctx->png, ctx->info);
  return true;
}

struct PngWriteContext {
  std::FILE* file = nullptr;
  const Image* image = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
};

bool WritePng(PngWriteContext* ctx) {
  if (setjmp(png_jmpbuf(ctx->png))) return false;
  png_init_io(ctx->png, ctx->file);
  png_color_8 significant{};
  significant.red = significant.green = significant.blue = significant.alpha = 8;
  png_set_sBIT(ctx->png, ctx->info, &significant);
  png_set_bgr(ctx->png);
  png_set_IHDR(ctx->png, ctx->info, static_cast<png_uint_32>(ctx->image->mWidth),
               static_cast<png_uint_32>(ctx->image->mHeight), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(ctx->png, ctx->info);
  for (int y = 0; y < ctx->image->mHeight; ++y) {
    png_bytep row = reinterpret_cast<png_bytep>(
        ctx->image->mBits + static_cast<std::size_t>(y) * static_cast<std::size_t>(ctx->image->mWidth));
    png_write_rows(ctx->png, &row, 1);
  }
  png_write_end(ctx->png, ctx->info);
  return true;
}

}  // namespace

Image* DecodePng(const std::string& path) {
  PngReadContext ctx;
  ctx.file = Wexo::PakFileOpen(path.c_str(), "rb");
  if (ctx.file == nullptr) return nullptr;
  ctx.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (ctx.png != nullptr) ctx.info = png_create_info_struct(ctx.png);
  const bool ok = ctx.png != nullptr && ctx.info != nullptr && ReadPng(&ctx);
  if (ctx.png != nullptr) png_destroy_read_struct(&ctx.png, &ctx.info, nullptr);
  Wexo::PakFileClose(ctx.file);
  if (!ok) {
    delete[] ctx.bits;
    return nullptr;
  }
  return detail::WrapPixels(ctx.width, ctx.height, ctx.bits);
}

bool WritePngFile(const std::string& path, Image* image) {
  if (!detail::WritableImage(image)) return false;
  Wexo::AtomicFile output(path);
  if (output.File() == nullptr) return false;
  PngWriteContext ctx;
  ctx.file = output.File();
  ctx.image = image;
  ctx.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
  if (ctx.png != nullptr) ctx.info = png_create_info_struct(ctx.png);
  const bool ok = ctx.png != nullptr && ctx.info != nullptr && WritePng(&ctx);
  if (ctx.png != nullptr) png_destroy_write_struct(&ctx.png, &ctx.info);
  return ok && output.Commit();
}

}  // namespace ImageLib
