#pragma once
// A bitmap font's description, read from a font descriptor file or from a widths file with
// its glyph strip: layers of per-character records, a character map and a default point
// size. One FontData is shared by reference count between an image font and its copies.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/DescParser.h"
#include "graphics/PooledImage.h"
#include "graphics/Rect.h"

namespace Wexo {

class FontData;
class Image;
class ImageHost;

struct GlyphInfo {
  Rect imageRect;  // where the character lies in the layer's image
  int offsetX = 0;
  int offsetY = 0;
  std::int8_t kerningOffsets[256] = {};  // extra advance, indexed by the following character
  int width = 0;                         // advance
  int order = 0;                         // draw order, added to the layer's base order
};

class GlyphLayer {
 public:
  FontData* owner = nullptr;
  std::vector<std::string> requiredTags;  // upper case
  std::vector<std::string> excludedTags;  // upper case
  GlyphInfo glyphs[256];
  Color colourMult{255, 255, 255, 255};
  Color colourAdd{0, 0, 0, 0};
  PooledImageHandle image;
  int drawMode = -1;  // -1 leaves the Graphics' mode
  int offsetX = 0;
  int offsetY = 0;
  int spacing = 0;
  int minPointSize = -1;
  int maxPointSize = -1;  // -1: no upper limit
  int pointSize = 0;      // 0: never rescaled for a point size
  int ascent = 0;
  int ascentPadding = 0;
  int height = 0;  // 0: use defaultHeight
  int defaultHeight = 0;
  int lineSpacingOffset = 0;
  int baseOrder = 0;

  explicit GlyphLayer(FontData* creator) : owner(creator) {}
  // Every field; the image is shared.
  GlyphLayer(const GlyphLayer& other) = default;
  GlyphLayer& operator=(const GlyphLayer&) = delete;
};

class FontData : public DescParser {
 public:
  bool loaded = false;
  int refCount = 0;
  // The application, set by Load: loads the layer images and shows the errors. Held as the
  // image host the drawing layer reaches the application through.
  ImageHost* app = nullptr;
  int defaultPointSize = 0;
  std::uint8_t charMap[256];
  std::vector<std::unique_ptr<GlyphLayer>> layers;  // in creation order
  std::map<std::string, GlyphLayer*> layerMap;      // upper-case name
  std::string sourceFile;
  std::string errorPrefix;
  // The layer picture whose load failed the reading, as the description resolved it; empty
  // when no picture failed.
  std::string failedImage;

  FontData();
  ~FontData() override;

  void AddRef();
  // Deletes this object when the last reference goes.
  void ReleaseRef();

  // False only when already loaded; a failed reading leaves `loaded` false.
  bool Load(ImageHost* application, const std::string& file);
  bool LoadFromWidthsFile(Image* image, const std::string& file);

  bool Error(const std::string& text) override;
  bool ExecuteCommand(ListDataElement& command) override;

  bool FindLayer(const DataElement& element, GlyphLayer*& layer);
  bool ElementAsColor(const DataElement& element, Color& colour);

 private:
  GlyphLayer* AddLayer(std::unique_ptr<GlyphLayer> layer, const std::string& name);
  bool LayerParam(const DataElement& element, GlyphLayer*& layer);
  bool IntParam(const DataElement& element, int& value);
  bool Invalid();
  bool SetImage(GlyphLayer& layer, const DataElement& element);
  bool SetImageMap(const ListDataElement& command);
  bool SetPerChar(const ListDataElement& command, int kind);
  bool SetKerning(const ListDataElement& command);
  bool SetCharMap(const ListDataElement& command);
  bool Define(const ListDataElement& command);
  bool CreateSpanList(const ListDataElement& command);
};

}  // namespace Wexo
