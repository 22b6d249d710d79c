// JPEG reading through the pack layer and JPEG writing, over libjpeg. The library's error exit
// jumps back to the setjmp of the call; everything those calls touch lives in one context object
// owned by the caller of the jumping function and is released on one path.

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "base/AtomicFile.h"
#include "formats/ImageLib.h"
#include "formats/ImageLibInternal.h"
#include "formats/PakFile.h"

// The library's headers define TRUE and FALSE as macros, so they come after every header that
// names the platform layer's constants of those names.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace ImageLib {
namespace {

constexpr std::size_t kJpegSourceBufferSize = 4096;

// The library's error manager followed by the jump back into the decoder or writer.
struct JpegErrorContext {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// The source manager over a pack-layer file.
struct JpegSource {
  jpeg_source_mgr pub;
  Wexo::PakFileHandle* file;
  JOCTET* buffer;
  boolean startOfFile;
};

void JpegErrorExit(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<JpegErrorContext*>(cinfo->err)->jump, 1);
}

// The library's own output writes its errors and warnings (a file cut short) to stderr: the
// caller tells a failure in its own words.
void JpegSilent(j_common_ptr) {}

// The standard manager with the jump back and no output.
void AttachJpegErrors(JpegErrorContext& error, jpeg_common_struct* cinfo) {
  cinfo->err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.output_message = JpegSilent;
}

void JpegSourceInit(j_decompress_ptr cinfo) {
  reinterpret_cast<JpegSource*>(cinfo->src)->startOfFile = TRUE;
}

boolean JpegSourceFill(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
  int count = Wexo::PakFileRead(source->buffer, 1, static_cast<int>(kJpegSourceBufferSize),
                                source->file);
  if (count <= 0) {
    if (source->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // A truncated file ends as if its end-of-image code had come.
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    count = 2;
  }
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = static_cast<std::size_t>(count);
  source->startOfFile = FALSE;
  return TRUE;
}

void JpegSourceSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = cinfo->src;
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    JpegSourceFill(cinfo);
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void JpegSourceTerm(j_decompress_ptr) {}

void JpegSourceAttach(j_decompress_ptr cinfo, Wexo::PakFileHandle* file) {
  if (cinfo->src == nullptr) {
    auto* source = static_cast<JpegSource*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
    source->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kJpegSourceBufferSize));
    cinfo->src = &source->pub;
  }
  auto* source = reinterpret_cast<JpegSource*>(cinfo->src);
  source->pub.init_source = JpegSourceInit;
  source->pub.fill_input_buffer = JpegSourceFill;
  source->pub.skip_input_data = JpegSourceSkip;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = JpegSourceTerm;
  source->file = file;
  source->pub.bytes_in_buffer = 0;
  source->pub.next_input_byte = nullptr;
}

// Scanlines to 0xAARRGGBB words. Separate functions with unaliased pointers, so the compiler
// may vectorise them.
void GreyToWords(const JSAMPLE* __restrict in, std::uint32_t* __restrict out, int width) {
  for (int x = 0; x < width; ++x) out[x] = 0xFF000000u | in[x] * 0x010101u;
}

void RgbToWords(const JSAMPLE* __restrict in, std::uint32_t* __restrict out, int width) {
  for (int x = 0; x < width; ++x, in += 3) {
    out[x] = 0xFF000000u | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
  }
}

struct JpegReadContext {
  JpegErrorContext error;
  jpeg_decompress_struct cinfo;
  Wexo::PakFileHandle* file;
  std::uint32_t* bits;
  int width;
  int height;
};

bool ReadJpeg(JpegReadContext* ctx) {
  j_decompress_ptr cinfo = &ctx->cinfo;
  if (setjmp(ctx->error.jump)) return false;
  jpeg_create_decompress(cinfo);
  JpegSourceAttach(cinfo, ctx->file);
  jpeg_read_header(cinfo, TRUE);
  if (!detail::FitsImageLimits(cinfo->image_width, cinfo->image_height)) return false;
  jpeg_start_decompress(cinfo);
  const int components = cinfo->output_components;
  // Four-component (CMYK) output has no meaning as RGB here.
  if (components != 1 && components != 3) return false;
  // The row comes from the library's pool, one byte off the alignment at which the library's
  // vector code writes rows with cache-bypassing stores: the row is read straight back.
  const std::size_t rowBytes = std::size_t{cinfo->output_width} * static_cast<std::size_t>(components);
  auto* rowBase = static_cast<JSAMPLE*>((*cinfo->mem->alloc_large)(
      reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE, rowBytes + 64));
  JSAMPROW rowPointer = rowBase + 1;
  JSAMPARRAY row = &rowPointer;
  ctx->width = static_cast<int>(cinfo->output_width);
  ctx->height = static_cast<int>(cinfo->output_height);
  ctx->bits = detail::AllocatePixels(ctx->width, ctx->height, detail::Fill::Uninitialised);
  if (ctx->bits == nullptr) return false;
  const int width = ctx->width;
  while (cinfo->output_scanline < cinfo->output_height) {
    if (jpeg_read_scanlines(cinfo, row, 1) != 1) return false;
    std::uint32_t* out = ctx->bits + static_cast<std::size_t>(cinfo->output_scanline - 1) * width;
    if (components == 1) {
      GreyToWords(row[0], out, width);
    } else {
      RgbToWords(row[0], out, width);
    }
  }
  jpeg_finish_decompress(cinfo);
  return true;
}

struct JpegWriteContext {
  JpegErrorContext error;
  jpeg_compress_struct cinfo;
  std::FILE* file;
  const Image* image;
};

bool WriteJpeg(JpegWriteContext* ctx) {
  j_compress_ptr cinfo = &ctx->cinfo;
  if (setjmp(ctx->error.jump)) return false;
  jpeg_create_compress(cinfo);
  cinfo->image_width = static_cast<JDIMENSION>(ctx->image->mWidth);
  cinfo->image_height = static_cast<JDIMENSION>(ctx->image->mHeight);
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, 80, TRUE);
  jpeg_stdio_dest(cinfo, ctx->file);
  jpeg_start_compress(cinfo, TRUE);
  const int width = ctx->image->mWidth;
  JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                               static_cast<JDIMENSION>(width) * 3, 1);
  while (cinfo->next_scanline < cinfo->image_height) {
    const std::uint32_t* in =
        ctx->image->mBits + static_cast<std::size_t>(cinfo->next_scanline) * width;
    JSAMPLE* out = row[0];
    for (int x = 0; x < width; ++x, out += 3) {
      out[0] = static_cast<JSAMPLE>(in[x] >> 16);
      out[1] = static_cast<JSAMPLE>(in[x] >> 8);
      out[2] = static_cast<JSAMPLE>(in[x]);
    }
    jpeg_write_scanlines(cinfo, row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

Image* DecodeJpeg(const std::string& path) {
  JpegReadContext ctx;
  std::memset(&ctx, 0, sizeof ctx);
  ctx.file = Wexo::PakFileOpen(path.c_str(), "rb");
  if (ctx.file == nullptr) return nullptr;
  AttachJpegErrors(ctx.error, reinterpret_cast<j_common_ptr>(&ctx.cinfo));
  const bool ok = ReadJpeg(&ctx);
  jpeg_destroy_decompress(&ctx.cinfo);
  Wexo::PakFileClose(ctx.file);
  if (!ok) {
    delete[] ctx.bits;
    return nullptr;
  }
  return detail::WrapPixels(ctx.width, ctx.height, ctx.bits);
}

bool WriteJpegFile(const std::string& path, Image* image) {
  if (!detail::WritableImage(image)) return false;
  Wexo::AtomicFile output(path);
  if (output.File() == nullptr) return false;
  JpegWriteContext ctx;
  std::memset(&ctx, 0, sizeof ctx);
  ctx.file = output.File();
  ctx.image = image;
  AttachJpegErrors(ctx.error, reinterpret_cast<j_common_ptr>(&ctx.cinfo));
  const bool ok = WriteJpeg(&ctx);
  jpeg_destroy_compress(&ctx.cinfo);
  return ok && output.Commit();
}

}  // namespace ImageLib
