/*
 * Encodes small pictures into memory. PNG and JPEG go through libpng and libjpeg, with the output
 * collected in a byte vector or a library buffer that is copied out. GIF is assembled by hand: the
 * header and colour tables, then LZW codes that GifLzw chooses and GifBits packs into sub-blocks.
 * JpegResized works on a finished JPEG and rewrites its declared size.
 */
#include "tests/support/ImageFixtures.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

// The library's headers define TRUE and FALSE; nothing of the platform layer is used here.
#include <jpeglib.h>

namespace Wexo::testing {
namespace {

void PushU16(ImageBytes& out, int value) {
  // Low byte first, as GIF stores its sizes: 300 becomes 2C 01.
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  // The pointer is the vector given to png_set_write_fn; libpng calls this many times for one
  // file, so the data is appended.
  auto* out = static_cast<ImageBytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void PngFlush(png_structp) {}

// Bit packer of the GIF encoder, least significant bit first, in sub-blocks of 255.
class GifBits {
 public:
  void Put(int code, int width) {
    // Fewer than 8 bits remain between calls, so a 12-bit code always fits in the accumulator. The
    // code must fit its width, or its upper bits would mix with the next one.
    accumulator_ |= static_cast<std::uint32_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(accumulator_));
      accumulator_ >>= 8;
      count_ -= 8;
    }
  }
  ImageBytes Blocks() {
    // The last partial byte is padded with zero bits. This changes bytes_, so Blocks is to be
    // called once, after the last Put.
    if (count_ > 0) bytes_.push_back(static_cast<std::uint8_t>(accumulator_));
    ImageBytes out;
    for (std::size_t i = 0; i < bytes_.size(); i += 255) {
      const std::size_t n = std::min<std::size_t>(255, bytes_.size() - i);
      // Each sub-block starts with its length: 300 bytes become blocks of 255 and 45, and a zero
      // length ends the list.
      out.push_back(static_cast<std::uint8_t>(n));
      out.insert(out.end(), bytes_.begin() + static_cast<long>(i), bytes_.begin() + static_cast<long>(i + n));
    }
    out.push_back(0);
    return out;
  }

 private:
  ImageBytes bytes_;
  std::uint32_t accumulator_ = 0;
  int count_ = 0;
};

ImageBytes GifLzw(const GifFixture& fixture) {
  const int clear = 1 << fixture.minimumCodeSize;
  const int end = clear + 1;
  int width = fixture.minimumCodeSize + 1;
  int next = clear + 2;
  std::map<std::pair<int, int>, int> table;
  GifBits bits;
  auto emit = [&](int code) {
    bits.Put(code, width);
    // The check runs before the caller adds its table entry, because a decoder's table is one
    // entry behind. With a minimum code size of 2, the first free code is 6; the third data code
    // still has 3 bits and the fourth has 4.
    if (next >= (1 << width) && width < 12) ++width;
  };
  auto reset = [&] {
    table.clear();
    width = fixture.minimumCodeSize + 1;
    next = clear + 2;
  };
  if (fixture.clearCodes) bits.Put(clear, width);
  if (!fixture.indices.empty()) {
    int prefix = fixture.indices[0];
    for (std::size_t i = 1; i < fixture.indices.size(); ++i) {
      const int k = fixture.indices[i];
      // Extends the prefix while the table knows the longer string. For indices 1, 1, 1 the first
      // pair emits 1 and becomes code 6, the next pair is found as 6, and 6 is emitted after the
      // loop.
      auto it = table.find({prefix, k});
      if (it != table.end()) {
        prefix = it->second;
        continue;
      }
      emit(prefix);
      if (next < 4096) {
        // The clear code goes out at the old width before reset shrinks it. Without clear codes
        // the table fills to 4096 entries and then stays as it is, at 12 bits.
        if (fixture.clearCodes && next >= 4095) {
          bits.Put(clear, width);
          reset();
        } else {
          table[{prefix, k}] = next++;
        }
      }
      prefix = k;
    }
    emit(prefix);
  }
  bits.Put(end, width);
  return bits.Blocks();
}

int TableFlags(const std::vector<std::uint8_t>& rgb) {
  // The field n stands for 2^(n+1) colours. Five colours are 15 bytes: 6 and 12 are too small, 24
  // is enough, so n is 2 and the table has 8 entries. It stops at 7, for 256.
  int size = 0;
  while ((2 << size) * 3 < static_cast<int>(rgb.size()) && size < 7) ++size;
  return size;
}

void PushTable(ImageBytes& out, const std::vector<std::uint8_t>& rgb) {
  const int entries = 2 << TableFlags(rgb);
  ImageBytes table(static_cast<std::size_t>(entries) * 3, 0);
  // Unused entries stay black, and colours beyond the table's size are dropped.
  std::copy(rgb.begin(), rgb.begin() + static_cast<long>(std::min(rgb.size(), table.size())), table.begin());
  out.insert(out.end(), table.begin(), table.end());
}

}  // namespace

ImageBytes EncodePng(const PngFixture& fixture) {
  ImageBytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handlers given, libpng reports a failure by jumping back here, where it becomes
  // an exception.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("png encode failed");
  }
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(fixture.width), static_cast<png_uint_32>(fixture.height),
               fixture.bitDepth, fixture.colorType,
               fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (std::size_t i = 0; i + 2 < fixture.paletteRgb.size(); i += 3) {
    palette.push_back({fixture.paletteRgb[i], fixture.paletteRgb[i + 1], fixture.paletteRgb[i + 2]});
  }
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  if (!fixture.transparency.empty()) {
    png_set_tRNS(png, info, fixture.transparency.data(), static_cast<int>(fixture.transparency.size()),
                 nullptr);
  }
  png_write_info(png, info);
  // Adam7 gives 7 passes and a plain image 1. Every pass is fed all the full rows; libpng picks
  // the pixels that belong to it.
  const int passes = png_set_interlace_handling(png);
  // The row size comes from the data, not from the colour type, so height must not be 0 and rows
  // must hold whole packed rows.
  const std::size_t rowBytes = fixture.rows.size() / static_cast<std::size_t>(fixture.height);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < fixture.height; ++y) {
      png_bytep row = const_cast<png_bytep>(fixture.rows.data() + static_cast<std::size_t>(y) * rowBytes);
      png_write_row(png, row);
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

ImageBytes EncodeJpeg(int width, int height, int components, const std::vector<std::uint8_t>& samples,
                      int quality, bool progressive) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  // The standard handler ends the process on a fatal error, so callers get no exception from here.
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  // Must be set before jpeg_set_defaults, which derives the file's colour space from it.
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // jpeg_write_scanlines advances next_scanline, which also selects the row.
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + static_cast<std::size_t>(cinfo.next_scanline) *
                                                             static_cast<std::size_t>(width * components));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  ImageBytes out(buffer, buffer + size);
  // jpeg_mem_dest allocated the buffer with malloc and leaves it to the caller, even after the
  // compressor is destroyed.
  std::free(buffer);
  return out;
}

ImageBytes JpegResized(ImageBytes jpeg, int width, int height, bool cut) {
  // Marker segments from after the start-of-image marker: 0xFF, the marker, a 16-bit length.
  std::size_t at = 2;
  while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
    const int marker = jpeg[at + 1];
    // Big-endian, counting its own two bytes but not the marker's two, hence the step of 2 +
    // length below.
    const std::size_t length = std::size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
    if ((marker == 0xC0 || marker == 0xC1 || marker == 0xC2) && at + 9 <= jpeg.size()) {
      // After the marker, the length and the precision byte come the height and then the width.
      jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
      jpeg[at + 6] = static_cast<std::uint8_t>(height);
      jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
      jpeg[at + 8] = static_cast<std::uint8_t>(width);
    }
    // Compressed data without lengths follows the scan header, so the walk cannot go on past it.
    if (marker == 0xDA) {
      if (cut) jpeg.resize(at + 2 + length);
      break;
    }
    at += 2 + length;
  }
  return jpeg;
}

ImageBytes EncodeGif(const GifFixture& fixture) {
  const char* signature = fixture.gif87 ? "GIF87a" : "GIF89a";
  ImageBytes out(signature, signature + 6);
  PushU16(out, fixture.width);
  PushU16(out, fixture.height);
  out.push_back(fixture.globalPaletteRgb.empty()
                    ? 0
                    : static_cast<std::uint8_t>(0x80 | TableFlags(fixture.globalPaletteRgb)));
  out.push_back(0);
  out.push_back(0);
  if (!fixture.globalPaletteRgb.empty()) PushTable(out, fixture.globalPaletteRgb);
  if (fixture.transparentIndex >= 0) {
    // A block of 4 bytes: the flag for transparency, a delay of 0 in two bytes, and the
    // transparent index; then the terminator.
    const std::uint8_t control[] = {0x21, 0xF9, 4, 1, 0, 0,
                                    static_cast<std::uint8_t>(fixture.transparentIndex), 0};
    out.insert(out.end(), control, control + sizeof control);
  }
  out.push_back(0x2C);
  PushU16(out, 0);
  PushU16(out, 0);
  PushU16(out, fixture.width);
  PushU16(out, fixture.height);
  // Only the flag is set; the rows of indices must already be in interlaced order.
  int flags = fixture.interlaced ? 0x40 : 0;
  if (!fixture.localPaletteRgb.empty()) flags |= 0x80 | TableFlags(fixture.localPaletteRgb);
  out.push_back(static_cast<std::uint8_t>(flags));
  if (!fixture.localPaletteRgb.empty()) PushTable(out, fixture.localPaletteRgb);
  out.push_back(static_cast<std::uint8_t>(fixture.minimumCodeSize));
  const ImageBytes data = GifLzw(fixture);
  out.insert(out.end(), data.begin(), data.end());
  out.push_back(';');
  return out;
}

}  // namespace Wexo::testing
