// Seeds of the targets of readers found inside levels, the map and the tools: the mine's and the
// map token's animation files, the image loader by name with its alpha companion, the map
// writer's text and the layout text.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ImageFixtures.h"
#include "tests/support/seeds/Seeds.h"
#include "tools/makelayout/LayoutWriter.h"

namespace {

using Wexo::testing::ImageBytes;

// Values wrap at 256: Ramp(12, 60) gives 7, 67, 127, 187, 247, then 51, since 5 * 60 + 7 is 307.
std::vector<std::uint8_t> Ramp(std::size_t count, int step) {
  std::vector<std::uint8_t> out(count);
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(i * step + 7);
  return out;
}

// The product is taken before the division by 8, and rows have no padding: 3 by 2 at 24 bits needs
// 18 bytes.
ImageBytes Tga(int width, int height, int bits) {
  Wexo::testing::TgaFixture picture;
  picture.width = width;
  picture.height = height;
  picture.bitsPerPixel = bits;
  picture.pixels = Ramp(static_cast<std::size_t>(width * height * bits / 8), 13);
  return Wexo::testing::EncodeTga(picture);
}

ImageBytes Png(int width, int height) {
  Wexo::testing::PngFixture picture;
  picture.width = width;
  picture.height = height;
  picture.rows = Ramp(static_cast<std::size_t>(width * height * 4), 11);
  return Wexo::testing::EncodePng(picture);
}

// Twelve palette bytes make four RGB colours. Each pixel has index 2, so the picture is one flat
// colour from palette bytes 6 to 8: 111, 171, 231.
ImageBytes Gif(int width, int height) {
  Wexo::testing::GifFixture picture;
  picture.width = width;
  picture.height = height;
  picture.globalPaletteRgb = Ramp(12, 60);
  picture.indices.assign(static_cast<std::size_t>(width * height), 2);
  return Wexo::testing::EncodeGif(picture);
}

// The file slots of the image loader target: 0 none, 1 .tga, 2 .jpg, 3 .png, 4 .gif, 5 .j2k,
// 6 .jp2, 7 .TGA; the name's extensions: 0 none ... 7 .bmp.
std::vector<std::uint8_t> AnyImage(int own, int companion, int asked, bool backslash, bool alpha,
                                   std::uint32_t color, const ImageBytes& ownFile, const ImageBytes& companionFile) {
  // The own slot takes bits 0 to 2 and the companion bits 3 to 5, so a slot above 7 would spill
  // into other bits. A .png with a .tga companion gives 3 | 1 << 3, which is 11; asking for .png
  // with alpha gives 3 | 16, which is 19.
  std::vector<std::uint8_t> out = {
      static_cast<std::uint8_t>(own | companion << 3),
      static_cast<std::uint8_t>(asked | (backslash ? 8 : 0) | (alpha ? 16 : 0)),
  };
  // The colour goes out low byte first: 0x123456 becomes 56 34 12 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(color >> (8 * i)));
  // Only the own file has a length, two bytes with the low one first, so it must stay below 65536
  // bytes or the upper bits are lost. The companion needs none, being whatever follows.
  out.push_back(static_cast<std::uint8_t>(ownFile.size()));
  out.push_back(static_cast<std::uint8_t>(ownFile.size() >> 8));
  out.insert(out.end(), ownFile.begin(), ownFile.end());
  out.insert(out.end(), companionFile.begin(), companionFile.end());
  return out;
}

// A null picture leaves out the name line; the other arguments must not be null, as they are
// joined as C strings. Numbers come as text, so a seed can hold values that fit no integer type.
// The text ends with a line break inside the section, so a caller can append another key or
// section.
std::string AnimSection(const char* name, const char* picture, const char* frames, const char* time) {
  std::string out = std::string("[") + name + "]\r\n";
  if (picture != nullptr) out += std::string("name=") + picture + "\r\n";
  out += std::string("frames=") + frames + "\r\ntime=" + time +
         "\r\nbbx=-4\r\nbby=-8\r\nbbxs=8\r\nbbys=8\r\nsprx=-4\r\nspry=-8\r\nflip_dx=2\r\nflip_dy=0\r\n";
  return out;
}

}  // namespace

WEXO_SEEDS(mine_ini) {
  sink.Add("two_frames", AnimSection("idle", "strip.tga", "2", "100"));
  // The added key falls into the idle section, as no new section header comes before it.
  sink.Add("reversed", AnimSection("idle", "strip.tga", "2", "30") + "reverse=1\r\n");
  sink.Add("many_frames_no_time", AnimSection("idle", "strip.tga", "4000", "0"));
  sink.Add("negative", AnimSection("idle", "strip.tga", "-3", "-100"));
  sink.Add("no_picture", AnimSection("idle", nullptr, "2", "100"));
  sink.Add("missing_picture", AnimSection("idle", "nothing.tga", "1", "100"));
}

WEXO_SEEDS(map_hero_ini) {
  sink.Add("idle_and_move",
           AnimSection("idle", "strip.tga", "2", "100") + AnimSection("move", "strip.tga", "2", "50"));
  sink.Add("move_only", AnimSection("move", "strip.tga", "1", "10"));
  // The limits of an unsigned 16-bit and a signed 32-bit number stand in the two sections.
  sink.Add("extreme", AnimSection("idle", "strip.tga", "65535", "2147483647") +
                          AnimSection("move", "strip.tga", "0", "-2147483648"));
  sink.Add("no_picture", AnimSection("idle", nullptr, "2", "100") + AnimSection("move", nullptr, "2", "100"));
}

WEXO_SEEDS(image_any) {
  sink.Add("tga_with_tga_alpha", AnyImage(1, 1, 0, false, true, 0xFFFFFF, Tga(3, 2, 32), Tga(3, 2, 24)));
  sink.Add("png_with_unequal_alpha", AnyImage(3, 1, 3, false, true, 0, Png(4, 2), Tga(2, 2, 24)));
  // With no own file the length bytes are both zero, and the companion starts right after the
  // eight header bytes.
  sink.Add("alpha_only_gif", AnyImage(0, 4, 0, true, true, 0x123456, {}, Gif(3, 3)));
  // The name asks for .png while the only file is in the .tga slot.
  sink.Add("png_asked_tga_found", AnyImage(1, 0, 3, false, false, 0, Tga(2, 2, 24), {}));
  sink.Add("gif_asked_png_refused", AnyImage(4, 0, 3, false, false, 0, Gif(2, 2), {}));
  // 8 by 8 pixels with 3 bytes each take the 192 bytes of the ramp.
  sink.Add("jpeg_with_png_alpha",
           AnyImage(2, 3, 2, true, true, 0, Wexo::testing::EncodeJpeg(8, 8, 3, Ramp(192, 5), 80), Png(8, 8)));
  // Here 7 is the name's .bmp extension; as a file slot the same number means .TGA, as in the next
  // seed.
  sink.Add("bmp_asked", AnyImage(3, 3, 7, false, true, 0, Png(2, 2), Png(2, 2)));
  sink.Add("upper_case_tga", AnyImage(7, 7, 1, false, true, 0, Tga(2, 1, 32), Tga(2, 1, 32)));
}

WEXO_SEEDS(map_text) {
  // Folder f stands before rock r, which names it as parent. The polygon repeats its first point
  // at the end, and the doubled escapes leave two backslashes in the image path of the text.
  sink.Add("every_record",
           "# a small level\n"
           "map version=4 width=2000 height=1000 header=\"demo level\"\n"
           "settings flags=0x10 all_coins=3 time_limit=120 coin_life=5 moving_coins=1\n"
           "proto hero type=1001 flags=0x8003\n"
           "proto rock type=200 image=\"data\\\\rock.tga\" flags=0x0100 frames=2 frame=1 "
           "color_a=1,2,3,4 color_b=5,6,7 corner_alphas=255,128,64,0 "
           "polygon=0,0,10,0,10,10,0,10,0,0\n"
           "proto folder type=100\n"
           "layer back parallax=0.5\n"
           "layer player parallax=1,1\n"
           "object h proto=hero x=0 y=-40 box=-10,-40,20,40 layer=player\n"
           "object f proto=folder layer=player\n"
           "object r proto=rock x=100 y=0 box=0,0,32,32 angle=45 parent=f layer=back corners=1,2,3,4 "
           "prop=53:u32:7 prop=54:float:1.5\n"
           "wall x1=-500 y1=0 x2=500 y2=0 flags=1\n");
  // The object names proto q, but only p is declared.
  sink.Add("bad_line", "map width=800 height=600\nproto p type=200\nobject o proto=q\n");
  sink.Add("quoted", "map width=64 height=64 header=\"a \\\"b\\\" c\"\nlayer \"x y\" parallax=16\n");
}

WEXO_SEEDS(layout_text) {
  const std::string text =
      "section Parlor\n"
      "  node \"\" 0 0\n"
      "    _strNameGame = Game\n"
      "section mnMain\n"
      "  node mnMain 1 0\n"
      "    node sprBack 3 0\n"
      "      _keyImg = back\n"
      "      quoted = \"  lead\\ttab\\x01 \\\"q\\\" \\\\ \"\n"
      "      \"odd key\" = x\n"
      "    node txt 4 0\n"
      "      node deep 6 7\n"
      "        a = b\n"
      "image\n"
      "  key = back\n"
      "  path = data\\img.png\n"
      "image\n"
      "  key = two\n"
      "text\n"
      "  key = hello\n"
      "  text = \"Hello\\nworld\"\n";
  // The leading zero byte marks text, where the built files below start with 1. It is made by
  // count because a "\0" literal would convert to an empty string.
  sink.Add("text_every_construct", std::string(1, '\0') + text);
  // The node is indented by three spaces, against two per level in the text above.
  sink.Add("text_bad_indent", std::string(1, '\0') + "section a\n   node b 1 0\n");
  Wexo::LayoutWriter writer;
  auto& root = writer.AddSection("mnA").Node("mnA", 1, 0);
  root.Prop("_intX", "5").Child("spr", 3, 0).Prop("_keyImg", "a");
  writer.AddImageEntry({{"key", "a"}, {"path", "a.png"}});
  writer.AddTextEntry({{"key", "t"}, {"text", "words"}});
  Wexo::LayoutBytes built;
  // If the build fails, neither file seed is added and the two text seeds remain.
  if (writer.Build(built)) {
    std::vector<std::uint8_t> file = {1};
    file.insert(file.end(), built.bytes.begin(), built.bytes.end());
    sink.Add("file_bytes", file);
    // The halving counts the leading 1, which stays in place: a layout of 101 bytes gives 102 in
    // all and leaves the 1 and 50 layout bytes.
    file.resize(file.size() / 2);
    sink.Add("file_cut", file);
  }
}
