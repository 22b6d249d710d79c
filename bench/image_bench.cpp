// PNG and JPEG decoding through the image library against the bare libraries doing the same
// work on the same file: the ratio is what the pack layer's reads, our source manager and the
// error set-up add.

#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/w32/crt.h"
#include "formats/ImageLib.h"

// The library's header defines TRUE and FALSE; it comes after the platform's headers.
#include <jpeglib.h>

namespace {

// Measures how long the image library takes to decode a PNG and a JPEG, and how long libpng and
// libjpeg take on the same files when called directly. The four benchmarks share one pair of
// files, fetched through TheFiles() before their timed loops. Each iteration opens, decodes and
// frees a whole picture, so file access and allocation count on both sides of a comparison.
constexpr int kSide = 1024;

// One 1024 x 1024 picture, smooth gradients with noise so it does not compress to nothing,
// written once with our writers into a temporary folder.
class Files {
 public:
  Files() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "wexo-image-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    ImageLib::Image image;
    image.mWidth = image.mHeight = kSide;
    image.mBits = new std::uint32_t[kSide * kSide];
    // A fixed seed gives the same picture in every run, which keeps timings comparable.
    std::uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        seed = seed * 1664525u + 1013904223u;
        // Noise of 0 to 15 is added to each colour and taken from the alpha. At x = 400, y = 0
        // with noise 5, red is 105, green 5, blue 55 and alpha 250, giving the word 0xFA690537.
        // Near the far edges a sum can pass 255 and the mask wraps it: 255 + 15 becomes 14.
        const std::uint32_t noise = (seed >> 24) & 15;
        const std::uint32_t r = (x / 4 + noise) & 0xFF, g = (y / 4 + noise) & 0xFF;
        const std::uint32_t b = ((x + y) / 8 + noise) & 0xFF, a = 0xFF - noise;
        image.mBits[y * kSide + x] = a << 24 | r << 16 | g << 8 | b;
      }
    }
    png_ = (root_ / "bench.png").string();
    jpeg_ = (root_ / "bench.jpg").string();
    if (!ImageLib::WritePngFile(png_, &image) || !ImageLib::WriteJpegFile(jpeg_, &image)) {
      std::abort();
    }
  }
  ~Files() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& Png() const { return png_; }
  const std::string& Jpeg() const { return jpeg_; }

 private:
  std::filesystem::path root_;
  std::string png_;
  std::string jpeg_;
};

// The static is built on the first call and reused by later ones, so the files are written once
// however often the benchmarks are rerun. Its destructor removes the folder at program exit.
const Files& TheFiles() {
  static const Files files;
  return files;
}

void BM_DecodePng(benchmark::State& state) {
  const std::string& path = TheFiles().Png();
  for (auto _ : state) {
    // The image is freed at the end of each iteration, inside the timing, as the plain decoders
    // free theirs.
    std::unique_ptr<ImageLib::Image> image(ImageLib::DecodePng(path));
    if (image == nullptr) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.get());
  }
}
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);

// libpng alone on a FILE*, with the same transformations into a fresh word array.
bool PlainPng(const std::string& path) {
  std::FILE* file = plat::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Volatile because it is assigned after setjmp: when libpng jumps back on an error, an ordinary
  // local changed since then would have an indeterminate value, and the delete[] below needs the
  // real one.
  std::uint32_t* volatile bits = nullptr;
  bool ok = false;
  // libpng reports a fatal error by jumping back here with a non-zero value. The block is then
  // skipped, `ok` stays false and the clean-up below runs as it does on success; bits is still
  // null if the error came before the allocation, which delete[] accepts.
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    png_set_expand(png);
    // Adds an opaque fourth byte where the file has no alpha, so a pixel fills one 32-bit word.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_expand(png);
    png_set_gray_to_rgb(png);
    // Bytes in the order blue, green, red, alpha read as an ARGB word on a little-endian machine.
    png_set_bgr(png);
    // Widened before multiplying, so the product is not cut to 32 bits.
    bits = new std::uint32_t[static_cast<std::size_t>(width) * height];
    for (png_uint_32 y = 0; y < height; ++y) {
      png_bytep row = reinterpret_cast<png_bytep>(bits + static_cast<std::size_t>(y) * width);
      png_read_rows(png, &row, nullptr, 1);
    }
    png_read_end(png, info);
    benchmark::DoNotOptimize(bits[0]);
    ok = true;
  }
  delete[] bits;
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

void BM_LibpngPlain(benchmark::State& state) {
  const std::string& path = TheFiles().Png();
  for (auto _ : state) {
    if (!PlainPng(path)) state.SkipWithError("decode failed");
  }
}
BENCHMARK(BM_LibpngPlain)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state) {
  const std::string& path = TheFiles().Jpeg();
  for (auto _ : state) {
    std::unique_ptr<ImageLib::Image> image(ImageLib::DecodeJpeg(path));
    if (image == nullptr) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.get());
  }
}
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);

// libjpeg alone with its stdio source; scanlines to words in a plain loop.
bool PlainJpeg(const std::string& path) {
  std::FILE* file = plat::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  // The error handler must be in place before jpeg_create_decompress, which may already report
  // through it.
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, file);
  jpeg_read_header(&cinfo, TRUE);
  jpeg_start_decompress(&cinfo);
  const int width = static_cast<int>(cinfo.output_width);
  const int components = cinfo.output_components;
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * components);
  auto* bits = new std::uint32_t[static_cast<std::size_t>(width) * cinfo.output_height];
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    // Reading a line has already advanced output_scanline, hence the minus one: after the first
    // read it is 1 and the line goes to row 0.
    std::uint32_t* out = bits + static_cast<std::size_t>(cinfo.output_scanline - 1) * width;
    const JSAMPLE* in = row.data();
    // Steps three samples a pixel, so the file must decode to RGB. Samples 1, 2, 3 become
    // 0xFF010203.
    for (int x = 0; x < width; ++x, in += 3) {
      out[x] = 0xFF000000u | std::uint32_t{in[0]} << 16 | std::uint32_t{in[1]} << 8 | in[2];
    }
  }
  // Valid only once all scanlines are read, which the loop above ensures; finishing earlier is an
  // error in libjpeg.
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  benchmark::DoNotOptimize(bits[0]);
  delete[] bits;
  return true;
}

void BM_LibjpegPlain(benchmark::State& state) {
  const std::string& path = TheFiles().Jpeg();
  for (auto _ : state) {
    if (!PlainJpeg(path)) state.SkipWithError("decode failed");
  }
}
BENCHMARK(BM_LibjpegPlain)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
