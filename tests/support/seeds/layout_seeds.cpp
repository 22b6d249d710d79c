// Seeds of layout_file_fuzz: a file using every object kind and table form, the hostile
// shapes the tests pin (cut records, counts past the end, deep nesting, long properties), and
// texts naming keys between braces, matched, unmatched and nested, shown by a text and a button.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/seeds/Seeds.h"
#include "tools/makelayout/LayoutWriter.h"

namespace {

// Overwrites two bytes in place, low byte first, without a bounds check: at + 1 must lie inside
// the vector. 60000 (0xEA60) is written as 60 EA.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t v) {
  bytes[at] = static_cast<std::uint8_t>(v);
  bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The 32-bit form of Put16, with the same precondition for at + 3. 0x08000000 is written as 00 00
// 00 08.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// Builds one valid file with every feature, then makes damaged copies of it by patching single
// fields at the offsets the writer reported. The deep file and the key texts are built afterwards
// with writers of their own.
WEXO_SEEDS(layout_file) {
  Wexo::LayoutWriter writer;
  auto& parlor = writer.AddSection("Parlor").Node("", 0, 0);
  parlor.Prop("_intXResolution", "800").Prop("_intYResolution", "600");
  parlor.Prop("_strNameGame", "Game").Prop("_strVersion", "1.0");
  auto& root = writer.AddSection("mnAll").Node("mnAll", 1, 0);
  // Child returns the new node and Prop returns the node it was called on, so each chain describes
  // one child. The negative width is deliberate input for the reader.
  root.Child("spr", 3, 0).Prop("_keyImg", "a").Prop("_intX", "5").Prop("_intWidth", "-20")
      .Prop("_intHeight", "10").Prop("_colorItemSpr", "255").Prop("_strModeDraw", "ADD");
  root.Child("bar", 3, 1).Prop("_keyImg", "b").Prop("_keyImgBackBar", "a")
      .Prop("_keyImgCenterBar", "b").Prop("_floatDelta", "0.25").Prop("_strTypeBar", "VERT_BOTTOM")
      .Prop("_intWidth", "30").Prop("_intHeight", "40");
  root.Child("fx", 3, 5).Prop("_keyImg", "a");
  root.Child("txt", 4, 0).Prop("_keyText", "t").Prop("_strFontName", "FONT_GENERAL")
      .Prop("_intWidth", "60").Prop("_intHeight", "20");
  auto& dialog = root.Child("dlg", 2, 0);
  dialog.Child("btn", 5, 2).Prop("_keyImg", "b").Prop("_keyText", "t")
      .Prop("_strFontName", "FONT_GENERAL").Prop("_intWidth", "20").Prop("_intHeight", "10");
  dialog.Child("chk", 5, 1).Prop("_keyImg", "a").Prop("_intWidth", "8").Prop("_intHeight", "8");
  dialog.Child("lst", 6, 1).Prop("_strFontName", "FONT_GENERAL").Prop("_intWidth", "50")
      .Prop("_intHeight", "30");
  dialog.Child("edt", 6, 2).Prop("_strFontName", "FONT_GENERAL").Prop("_intNumChar", "8")
      .Prop("_intWidth", "50").Prop("_intHeight", "12");
  // Subtype 9 differs from the subtypes 1 and 2 that kind 6 has in the two nodes above.
  dialog.Child("unk", 6, 9);
  // The second Child call is made on "zero", so "lost" sits below a node of kind 0 and not below
  // the root.
  root.Child("zero", 0, 0).Child("lost", 3, 0);
  // The effect sprites, one node of each kind, with an emitter naming its host.
  auto& effects = root.Child("effects", 1, 0);
  effects.Child("host", 3, 6).Prop("_intMaxParticles", "50").Prop("_intMaxEmitters", "2");
  // _strOwnerName has to match the name of the node added just before, or the emitter refers to no
  // host.
  effects.Child("em", 3, 5).Prop("_keyImg", "a").Prop("_strOwnerName", "host").Prop("_floatRate", "100")
      .Prop("_intPosType", "5").Prop("_intWidth", "20").Prop("_intHeight", "10");
  // Together with 0 and 1 under the root and 5 and 6 above, these give kind 3 all subtypes from 0
  // to 15. They share one set of properties, so a subtype also meets some it may have no use for.
  for (int subtype : {2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
    effects.Child("fx" + std::to_string(subtype), 3, static_cast<std::uint32_t>(subtype)).Prop("_keyImg", "b")
        .Prop("_intWidth", "30").Prop("_intHeight", "20").Prop("_keyImgMask", "b").Prop("_keyImgTexture", "a")
        .Prop("_intVelocity", "10").Prop("_intNumFish", "2").Prop("_keyImgShadow", "a").Prop("_intPeriod", "300")
        .Prop("_intSide", "1");
  }
  // The keys a, b and t are the ones the nodes refer to; c is defined but named by no node.
  writer.AddImageEntry({{"key", "a"}, {"path", "img/a.png"}, {"preload", "1"}, {"column", "4"},
                        {"row", "1"}});
  writer.AddImageEntry({{"key", "b"}, {"path", "bb.png"}, {"column", "3"}});
  writer.AddImageEntry({{"key", "c"}, {"path", "ccc.png"}});
  writer.AddTextEntry({{"key", "t"}, {"text", "Some words to wrap"}});
  Wexo::LayoutBytes built;
  // A failed build ends the function, so the later seeds are dropped as well.
  if (!writer.Build(built)) return;
  sink.Add("every_kind", built.bytes);
  // This is a reference into built, and the offsets fit any unchanged-length copy of its bytes.
  // All patches must come before built is filled again by the deep file below, after which ix
  // describes that file.
  const auto& ix = built.index;

  std::vector<std::uint8_t> bytes = built.bytes;
  // Each damaged seed starts from a fresh copy, so a file carries one fault and the reader reaches
  // it through otherwise valid data.
  Put16(bytes, ix.propertyRecords[3], 60000);
  sink.Add("property_past_end", bytes);
  bytes = built.bytes;
  Put32(bytes, ix.headerWords[4], 0x08000000u);
  sink.Add("directory_count_past_end", bytes);
  bytes = built.bytes;
  // The patched field lies 34 bytes into the second node header, so a change to the header's
  // layout has to be followed here. 0xFFFF is the largest count 16 bits can hold.
  Put16(bytes, ix.nodeHeaders[1] + 34, 0xFFFF);
  sink.Add("child_count_past_end", bytes);
  bytes = built.bytes;
  bytes.resize(bytes.size() / 2);
  sink.Add("cut_in_half", bytes);

  Wexo::LayoutWriter deep;
  Wexo::LayoutNodeBuilder* node = &deep.AddSection("deep").Node("n", 1, 0);
  // The pointer moves to the new child each time, which nests 80 nodes below the first; the long
  // property then lands on the deepest.
  for (int i = 0; i < 80; ++i) node = &node->Child("n", 3, 0);
  node->Prop(std::string(3000, 'k'), std::string(4000, 'v'));
  if (deep.Build(built)) sink.Add("deep_and_long", built.bytes);

  // The texts probe where a name between braces starts and ends: "jum" and "jumping" are near
  // misses of "jump", and "JUMP" differs in case. The last has one closing brace among 3500 open
  // ones, so a reader that searches afresh from each open brace does quadratic work.
  const struct {
    const char* name;
    std::string text;
  } keyTexts[] = {
      {"keys_named", "Press {jump} to jump, hold {slink} and {walk}; {left} {right} {up} {down}"},
      {"keys_unmatched_open", "{{{jump} {{ {slink"},
      {"keys_unmatched_close", "}jump} }}{walk}}"},
      {"keys_nested", "{{jump}} {a{left}b} {{{{up}}}}"},
      {"keys_not_names", "{} {x} {JUMP} {jumping} {jum} {slinky}{"},
      {"keys_many_open", std::string(3000, '{') + "jump}" + std::string(500, '{')},
  };
  // A new writer per text keeps entries of one file out of the next.
  for (const auto& keyText : keyTexts) {
    Wexo::LayoutWriter keys;
    auto& menu = keys.AddSection("mnKeys").Node("mnKeys", 1, 0);
    menu.Child("txt", 4, 0).Prop("_keyText", "t").Prop("_strFontName", "FONT_GENERAL").Prop("_intWidth", "60")
        .Prop("_intHeight", "20");
    menu.Child("btn", 5, 2).Prop("_keyImg", "a").Prop("_keyText", "t").Prop("_strFontName", "FONT_GENERAL")
        .Prop("_intWidth", "20").Prop("_intHeight", "10");
    keys.AddImageEntry({{"key", "a"}, {"path", "a.png"}});
    // The text node and the button both name the key t, so this single entry reaches both.
    keys.AddTextEntry({{"key", "t"}, {"text", keyText.text}});
    if (keys.Build(built)) sink.Add(keyText.name, built.bytes);
  }
}
