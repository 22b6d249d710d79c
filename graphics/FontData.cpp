/*
 * Builds a font's layers, glyph tables and character map from a descriptor file, or from one image
 * and a widths file. Load runs the parser, which calls ExecuteCommand for the commands in file
 * order. Handlers find layers by upper-case name, so a layer must be created before it is named,
 * and given an image before its image map. `layers` holds the layers and layerMap points to them.
 * Handlers for parallel lists skip malformed entries, apply the rest and then fail, so a failed
 * command can leave part of its work behind.
 */
#include "graphics/FontData.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "graphics/Image.h"
#include "graphics/ImageHost.h"
#include "graphics/MemoryImage.h"
#include "platform/w32/crt.h"
#include "base/PathUtils.h"
#include "base/StringUtils.h"

namespace Wexo {

namespace {

const std::string& Text(const DataElement& element) {
  return static_cast<const SingleDataElement&>(element).text;
}

bool OneChar(const std::string& s) { return s.size() == 1; }

// Keeps table indexes in 0..255 where plain char is signed and a byte above 127 would be negative.
std::uint8_t Byte(char c) { return static_cast<std::uint8_t>(c); }

enum PerChar { kWidths, kOffsets, kOrders };

}  // namespace

FontData::FontData() {
  for (int i = 0; i < 256; ++i) charMap[i] = static_cast<std::uint8_t>(i);
}

FontData::~FontData() = default;

void FontData::AddRef() { ++refCount; }

// The release that takes the count from 1 to 0 deletes the object, so it must come from new and
// the caller must not touch it afterwards.
void FontData::ReleaseRef() {
  if (refCount-- == 1) delete this;
}

// The result says only that a load was tried; `loaded` tells whether the file was read without
// error. app, errorPrefix and sourceFile are set first because commands use them during the
// reading.
bool FontData::Load(ImageHost* application, const std::string& file) {
  if (loaded) return false;
  app = application;
  commandText.clear();
  errorPrefix = "Font Descriptor Error in " + file + "\r\n";
  sourceFile = file;
  loaded = ReadDescriptorFile(file);
  return true;
}

bool FontData::Error(const std::string& text) {
  if (app == nullptr) return false;
  std::string message = errorPrefix + text;
  if (commandLine > 0) message += " on Line " + FormatString("%d:\r\n\r\n", commandLine) + commandText;
  app->ShowErrorPopupA(message);
  return false;
}

GlyphLayer* FontData::AddLayer(std::unique_ptr<GlyphLayer> layer, const std::string& name) {
  GlyphLayer* added = layer.get();
  layers.push_back(std::move(layer));
  const std::string key = UpperCase(name);
  if (layerMap.count(key) != 0) {
    // The layer stays, without a name; the command still succeeds.
    Error("Layer Already Exists");
    return added;
  }
  layerMap[key] = added;
  return added;
}

bool FontData::FindLayer(const DataElement& element, GlyphLayer*& layer) {
  layer = nullptr;
  if (element.isList) return false;
  const auto it = layerMap.find(UpperCase(Text(element)));
  if (it == layerMap.end()) return Error("Undefined Layer");
  layer = it->second;
  return true;
}

bool FontData::Invalid() { return Error("Invalid Paramater Type"); }

bool FontData::LayerParam(const DataElement& element, GlyphLayer*& layer) {
  if (!FindLayer(element, layer)) return Invalid();
  return true;
}

// The word goes to ParseInt as it stands; names given by DEFINE are not looked up, unlike in the
// list parameters.
bool FontData::IntParam(const DataElement& element, int& value) {
  if (element.isList || !ParseInt(Text(element), value)) return Invalid();
  return true;
}

// A list holds four fractions of 255: (1, 0.5, 0, 1) gives 255, 127, 0, 255, since the cast cuts
// 127.5. A single word is one packed integer.
bool FontData::ElementAsColor(const DataElement& element, Color& colour) {
  if (element.isList) {
    std::vector<double> values;
    if (!ElementAsDoubleList(element, values) || values.size() != 4) return false;
    int channels[4];
    for (int i = 0; i < 4; ++i) {
      // Out-of-range numbers saturate instead of overflowing; glyph colours are clamped later.
      const double v = values[i] * 255.0;
      // Only NaN differs from itself; it becomes 0. Casting it, or a number beyond int, would be
      // undefined behaviour, so the tests come before the cast.
      channels[i] = v != v ? 0 : v >= 2147483647.0 ? INT_MAX : v <= -2147483648.0 ? INT_MIN
                                                : static_cast<int>(v);
    }
    colour = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
  }
  int packed = 0;
  if (!ParseInt(Text(element), packed)) return false;
  colour = Color(packed);
  return true;
}

// The table settles the name and the number of parameters first, which makes p[1] to p[3] valid in
// the branches that use them. A new command needs both a table entry and a branch.
bool FontData::ExecuteCommand(ListDataElement& command) {
  const std::string word = UpperCase(Text(*command.children[0]));
  const std::size_t params = command.children.size() - 1;
  const auto& p = command.children;
  auto count = [&](std::size_t n) { return params == n; };

  struct Entry {
    const char* name;
    std::size_t params;
  };
  static const Entry kCommands[] = {
      {"DEFINE", 2},
      {"CREATEHORZSPANRECTLIST", 3},
      {"SETDEFAULTPOINTSIZE", 1},
      {"SETCHARMAP", 2},
      {"CREATELAYER", 1},
      {"CREATELAYERFROM", 2},
      {"LAYERREQUIRETAGS", 2},
      {"LAYEREXCLUDETAGS", 2},
      {"LAYERPOINTRANGE", 3},
      {"LAYERSETPOINTSIZE", 2},
      {"LAYERSETHEIGHT", 2},
      {"LAYERSETIMAGE", 2},
      {"LAYERSETDRAWMODE", 2},
      {"LAYERSETCOLORMULT", 2},
      {"LAYERSETCOLORADD", 2},
      {"LAYERSETASCENT", 2},
      {"LAYERSETASCENTPADDING", 2},
      {"LAYERSETLINESPACINGOFFSET", 2},
      {"LAYERSETOFFSET", 2},
      {"LAYERSETCHARWIDTHS", 3},
      {"LAYERSETSPACING", 2},
      {"LAYERSETIMAGEMAP", 3},
      {"LAYERSETCHAROFFSETS", 3},
      {"LAYERSETKERNINGPAIRS", 3},
      {"LAYERSETBASEORDER", 2},
      {"LAYERSETCHARORDERS", 3},
  };
  const Entry* entry = nullptr;
  for (const Entry& e : kCommands) {
    if (word == e.name) entry = &e;
  }
  if (entry == nullptr) return Error("Unknown Command");
  if (!count(entry->params)) return Error("Invalid Number of Parameters");

  if (word == "DEFINE") return Define(command);
  if (word == "CREATEHORZSPANRECTLIST") return CreateSpanList(command);
  if (word == "SETDEFAULTPOINTSIZE") return IntParam(*p[1], defaultPointSize);
  if (word == "SETCHARMAP") return SetCharMap(command);
  if (word == "CREATELAYER") {
    if (p[1]->isList) return Invalid();
    AddLayer(std::make_unique<GlyphLayer>(this), Text(*p[1]));
    return true;
  }
  if (word == "CREATELAYERFROM") {
    if (p[1]->isList) return Invalid();
    GlyphLayer* source = nullptr;
    // The source is found before the new layer is added, so it has to exist already. The new name
    // comes first: `CreateLayerFrom B A` copies A into B.
    if (!LayerParam(*p[2], source)) return false;
    AddLayer(std::make_unique<GlyphLayer>(*source), Text(*p[1]));
    return true;
  }
  if (word == "LAYERSETCHARWIDTHS") return SetPerChar(command, kWidths);
  if (word == "LAYERSETCHAROFFSETS") return SetPerChar(command, kOffsets);
  if (word == "LAYERSETCHARORDERS") return SetPerChar(command, kOrders);
  if (word == "LAYERSETIMAGEMAP") return SetImageMap(command);
  if (word == "LAYERSETKERNINGPAIRS") return SetKerning(command);

  // The rest name a layer first.
  GlyphLayer* layer = nullptr;
  if (!LayerParam(*p[1], layer)) return false;
  if (word == "LAYERREQUIRETAGS" || word == "LAYEREXCLUDETAGS") {
    std::vector<std::string> tags;
    if (!ElementAsStringList(*p[2], tags)) return Invalid();
    auto& target = word == "LAYERREQUIRETAGS" ? layer->requiredTags : layer->excludedTags;
    for (const std::string& tag : tags) target.push_back(UpperCase(tag));
    return true;
  }
  if (word == "LAYERPOINTRANGE") {
    int low = 0;
    int high = 0;
    if (!IntParam(*p[2], low) || !IntParam(*p[3], high)) return false;
    layer->minPointSize = low;
    layer->maxPointSize = high;
    return true;
  }
  if (word == "LAYERSETIMAGE") return SetImage(*layer, *p[2]);
  if (word == "LAYERSETDRAWMODE") {
    int mode = 0;
    if (!IntParam(*p[2], mode)) return false;
    if (mode != 0 && mode != 1) return Invalid();
    layer->drawMode = mode;
    return true;
  }
  if (word == "LAYERSETCOLORMULT" || word == "LAYERSETCOLORADD") {
    Color colour;
    if (!ElementAsColor(*p[2], colour)) return Invalid();
    (word == "LAYERSETCOLORMULT" ? layer->colourMult : layer->colourAdd) = colour;
    return true;
  }
  if (word == "LAYERSETOFFSET") {
    std::vector<int> xy;
    if (!ElementAsIntList(*p[2], xy) || xy.size() != 2) return Invalid();
    layer->offsetX = xy[0];
    layer->offsetY = xy[1];
    return true;
  }
  // What is left sets one integer field. A table entry that no branch handles must be listed here,
  // or `field` is still null at the write.
  int* field = nullptr;
  if (word == "LAYERSETPOINTSIZE") field = &layer->pointSize;
  if (word == "LAYERSETHEIGHT") field = &layer->height;
  if (word == "LAYERSETASCENT") field = &layer->ascent;
  if (word == "LAYERSETASCENTPADDING") field = &layer->ascentPadding;
  if (word == "LAYERSETLINESPACINGOFFSET") field = &layer->lineSpacingOffset;
  if (word == "LAYERSETSPACING") field = &layer->spacing;
  if (word == "LAYERSETBASEORDER") field = &layer->baseOrder;
  int value = 0;
  if (!IntParam(*p[2], value)) return false;
  *field = value;
  return true;
}

// Lists are stored with their names already replaced, so later changes to other definitions do not
// reach them. A word becomes a copy of the definition it names, or itself, quotes included, if it
// names none: after `Define A A` the value of A is the word A.
bool FontData::Define(const ListDataElement& command) {
  const DataElement& name = *command.children[1];
  const DataElement& value = *command.children[2];
  if (name.isList || IsLiteral(Text(name))) return Invalid();
  // Gone before the value is read: a value cannot refer to the name's earlier definition.
  RemoveDefinition(Text(name));
  if (value.isList) {
    auto resolved = std::make_unique<ListDataElement>();
    if (!ResolveDefines(static_cast<const ListDataElement&>(value), *resolved)) return false;
    SetDefinition(Text(name), resolved.release());
  } else if (DataElement* defined = FindDefinition(Text(value))) {
    SetDefinition(Text(name), defined->Duplicate());
  } else {
    SetDefinition(Text(name), new SingleDataElement(Text(value)));
  }
  return true;
}

// Cuts one row into neighbouring rectangles: (10, 0, 100, 20) with widths (5, 7) gives (10, 0, 5,
// 20) and (15, 0, 7, 20). The parameters are read before the definition is set, so they may use
// the name's old value.
bool FontData::CreateSpanList(const ListDataElement& command) {
  const DataElement& name = *command.children[1];
  std::vector<int> rect;
  std::vector<int> widths;
  if (name.isList || !ElementAsIntList(*command.children[2], rect) || rect.size() != 4 ||
      !ElementAsIntList(*command.children[3], widths)) {
    return Invalid();
  }
  // Each rectangle is a list and four words, plus one for the outer list: 13107 widths make 65536
  // elements and fit, 13108 do not.
  if (1 + 5 * widths.size() > kMaxResolvedElements) return Error("List Too Large");
  auto list = std::make_unique<ListDataElement>();
  long long x = rect[0];
  for (int w : widths) {
    // x is summed in 64 bits and checked before it is written, so the stored text fits an int when
    // it is parsed back.
    if (x < INT_MIN || x > INT_MAX) return Invalid();
    auto* item = new ListDataElement();
    list->children.push_back(item);
    for (long long v : {x, static_cast<long long>(rect[1]), static_cast<long long>(w),
                        static_cast<long long>(rect[3])}) {
      item->children.push_back(new SingleDataElement(FormatString("%lld", v)));
    }
    x += w;
  }
  SetDefinition(Text(name), list.release());
  return true;
}

bool FontData::SetCharMap(const ListDataElement& command) {
  std::vector<std::string> from;
  std::vector<std::string> to;
  if (!ElementAsStringList(*command.children[1], from) ||
      !ElementAsStringList(*command.children[2], to)) {
    return Invalid();
  }
  if (from.size() != to.size()) return Error("List Size Mismatch");
  bool flag = false;
  for (std::size_t i = 0; i < from.size(); ++i) {
    if (!OneChar(from[i]) || !OneChar(to[i])) {
      flag = true;
      continue;
    }
    charMap[Byte(from[i][0])] = Byte(to[i][0]);
  }
  return flag ? Invalid() : true;
}

// The name is resolved against the descriptor's directory. A load that fails leaves the layer's
// image as it was and puts the path in failedImage; without an app the handle stays empty.
bool FontData::SetImage(GlyphLayer& layer, const DataElement& element) {
  std::string name;
  if (!ElementAsString(element, name)) return Invalid();
  const std::string path = ResolveRelativePath(name, PathDirectory(sourceFile));
  bool isNew = false;
  PooledImageHandle handle;
  if (app != nullptr) handle = app->AcquirePooledImage(path, "", isNew);
  // A handle returned by value may carry only its entry; the entry holds the image.
  Image* image = handle.GetImage();
  if (image == nullptr) {
    failedImage = path;
    return Error("Failed to Load Image");
  }
  if (isNew) {
    if (auto* memory = dynamic_cast<MemoryImage*>(image)) memory->ConvertToPalette();
  }
  layer.image = handle;
  return true;
}

// All three parameters are checked before anything is written, so `layer` is valid past the first
// Invalid. Offsets need a list of (x, y) lists; widths and orders take a flat list of numbers.
// glyphs is indexed by the character as written, without charMap.
bool FontData::SetPerChar(const ListDataElement& command, int kind) {
  bool flag = false;
  GlyphLayer* layer = nullptr;
  if (!FindLayer(*command.children[1], layer)) flag = true;
  std::vector<std::string> chars;
  if (!ElementAsStringList(*command.children[2], chars)) flag = true;
  std::vector<int> numbers;
  ListDataElement offsets;
  std::size_t values = 0;
  if (kind == kOffsets) {
    if (!ElementAsList(*command.children[3], offsets)) flag = true;
    values = offsets.children.size();
  } else {
    if (!ElementAsIntList(*command.children[3], numbers)) flag = true;
    values = numbers.size();
  }
  if (flag) return Invalid();
  if (chars.size() != values) return Error("List Size Mismatch");
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (!OneChar(chars[i])) {
      flag = true;
      continue;
    }
    GlyphInfo& glyph = layer->glyphs[Byte(chars[i][0])];
    if (kind == kWidths) {
      glyph.width = numbers[i];
    } else if (kind == kOrders) {
      glyph.order = numbers[i];
    } else {
      std::vector<int> xy;
      if (!ElementAsIntList(*offsets.children[i], xy) || xy.size() != 2) {
        flag = true;
        continue;
      }
      glyph.offsetX = xy[0];
      glyph.offsetY = xy[1];
    }
  }
  return flag ? Invalid() : true;
}

// The layer needs its image already, because rectangles are checked against its size. One that is
// out of bounds ends the command at once, with earlier ones kept and defaultHeight not updated; a
// malformed entry is only skipped.
bool FontData::SetImageMap(const ListDataElement& command) {
  bool flag = false;
  GlyphLayer* layer = nullptr;
  if (!FindLayer(*command.children[1], layer)) flag = true;
  std::vector<std::string> chars;
  if (!ElementAsStringList(*command.children[2], chars)) flag = true;
  ListDataElement rects;
  if (!ElementAsList(*command.children[3], rects)) flag = true;
  if (flag) return Invalid();
  if (chars.size() != rects.children.size()) return Error("List Size Mismatch");
  Image* image = layer->image.GetImage();
  if (image == nullptr) return Error("Layer image not set");
  for (std::size_t i = 0; i < chars.size(); ++i) {
    std::vector<int> r;
    if (!OneChar(chars[i]) || !ElementAsIntList(*rects.children[i], r) || r.size() != 4) {
      flag = true;
      continue;
    }
    // The sums are made in 64 bits so that large values cannot wrap past the test.
    if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 ||
        static_cast<long long>(r[0]) + r[2] > image->GetWidth() ||
        static_cast<long long>(r[1]) + r[3] > image->GetHeight()) {
      return Error("Image rectangle out of bounds");
    }
    layer->glyphs[Byte(chars[i][0])].imageRect = Rect(r[0], r[1], r[2], r[3]);
  }
  long long tallest = 0;
  // Covers all glyphs, not just those mapped now, with the offsets known so far: a height of 12
  // with offsetY 3 counts as 15. Offsets set later do not change defaultHeight until the next
  // image map.
  for (const GlyphInfo& glyph : layer->glyphs)
    tallest = std::max(tallest, static_cast<long long>(glyph.imageRect.mHeight) + glyph.offsetY);
  layer->defaultHeight = static_cast<int>(std::min<long long>(tallest, INT_MAX));
  return flag ? Invalid() : true;
}

bool FontData::SetKerning(const ListDataElement& command) {
  bool flag = false;
  GlyphLayer* layer = nullptr;
  if (!FindLayer(*command.children[1], layer)) flag = true;
  std::vector<std::string> pairs;
  if (!ElementAsStringList(*command.children[2], pairs)) flag = true;
  std::vector<int> offsets;
  if (!ElementAsIntList(*command.children[3], offsets)) flag = true;
  if (flag) return Invalid();
  if (pairs.size() != offsets.size()) return Error("List Size Mismatch");
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i].size() != 2) {
      flag = true;
      continue;
    }
    // The first character picks the glyph and the second the slot: "AV" with -1 writes
    // glyphs['A'], slot 'V'. Only the low 8 bits are kept, so -128 to 127 come through unchanged
    // and 200 turns into -56.
    layer->glyphs[Byte(pairs[i][0])].kerningOffsets[Byte(pairs[i][1])] =
        static_cast<std::int8_t>(static_cast<std::uint8_t>(offsets[i] & 0xFF));
  }
  return flag ? Invalid() : true;
}

// Reads the width of the space and the ascent, then pairs of character and width. `4 10 A 7 B 6`
// puts A at x 0 and B at x 7, in one row as high as the image. The layer is added before the file
// is opened and stays when the call fails; `loaded` is set only at the end.
bool FontData::LoadFromWidthsFile(Image* image, const std::string& file) {
  if (loaded || image == nullptr) return false;
  if (layerMap.count("") != 0) return false;
  auto owned = std::make_unique<GlyphLayer>(this);
  GlyphLayer* layer = owned.get();
  layers.push_back(std::move(owned));
  layerMap[""] = layer;
  // The layer keeps its own copy: the caller's image may go with its resource group while
  // copies of this font still draw.
  if (auto* memory = dynamic_cast<MemoryImage*>(image)) {
    layer->image = static_cast<Image*>(new MemoryImage(*memory));
    layer->image.SetOwnsUnshared(true);
  } else {
    layer->image = image;
  }
  Image* held = layer->image.GetImage();
  const int imageHeight = held->GetHeight();
  layer->defaultHeight = imageHeight;
  layer->ascent = imageHeight;

  std::FILE* in = plat::fopen(file.c_str(), "r");
  if (in == nullptr) return false;
  sourceFile = file;
  int blank = 0;
  int ascent = 0;
  const int header = std::fscanf(in, "%d%d", &blank, &ascent);
  if (header >= 1) layer->glyphs[static_cast<unsigned char>(' ')].width = blank;
  if (header >= 2) layer->ascent = ascent;
  // A file that is not a list of widths (random bytes, say) would give a font that draws
  // nothing: it is refused, so the loader says which file is at fault.
  bool bad = header != 2;
  int glyphs = 0;
  long long x = 0;
  while (!bad) {
    char character[2] = {};
    int width = 0;
    // %1s skips white space first, so the space cannot be listed and has its width in the header.
    // A character without a number gives 1 field, not EOF, and marks the file bad.
    const int fields = std::fscanf(in, "%1s%d", character, &width);
    if (fields == EOF) break;
    if (fields != 2 || width < 0) {
      bad = true;
      break;
    }
    ++glyphs;
    GlyphInfo& glyph = layer->glyphs[Byte(character[0])];
    glyph.imageRect = Rect(static_cast<int>(std::min<long long>(x, INT_MAX)), 0, width, imageHeight);
    glyph.width = width;
    x += width;
  }
  std::fclose(in);
  if (bad || glyphs == 0) return false;
  // A letter with no width borrows the other case when that has one, so a font with capitals alone
  // maps small letters to them. A letter with a width is not remapped.
  for (int c = 'A'; c <= 'Z'; ++c) {
    if (layer->glyphs[c].width == 0 && layer->glyphs[c - 'A' + 'a'].width != 0)
      charMap[c] = static_cast<std::uint8_t>(c - 'A' + 'a');
  }
  for (int c = 'a'; c <= 'z'; ++c) {
    if (layer->glyphs[c].width == 0 && layer->glyphs[c - 'a' + 'A'].width != 0)
      charMap[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
  }
  loaded = true;
  return true;
}

}  // namespace Wexo
