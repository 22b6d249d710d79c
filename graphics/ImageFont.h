#pragma once
// The bitmap font of the game's texts. For its point size, scale and tags it selects the
// layers of a shared FontData, makes scaled copies of their glyph images where needed, and
// draws a string by queuing every glyph of every layer and drawing the queue by draw order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Font.h"
#include "graphics/FontData.h"

namespace Wexo {

class Image;
class ImageHost;

class ActiveFontLayer {
 public:
  GlyphLayer* layer = nullptr;
  Image* scaledImage = nullptr;  // the layer's image, or an owned scaled copy
  bool ownsImage = false;
  Rect glyphRects[256];  // where each character lies in scaledImage

  ActiveFontLayer() = default;
  // An owned image is copied through the application's image copy; a shared one stays shared.
  ActiveFontLayer(const ActiveFontLayer& other);
  ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
  virtual ~ActiveFontLayer();

  // What caption layout reads of a prepared font.
  int GetCharOffsetX(std::uint8_t c) const { return layer->glyphs[c].offsetX; }
  int GetCharWidth(std::uint8_t c) const { return layer->glyphs[c].width; }
  int GetKerning(std::uint8_t c, std::uint8_t next) const {
    return layer->glyphs[c].kerningOffsets[next];
  }
  int GetLayerOffsetX() const { return layer->offsetX; }
  int GetLayerSpacing() const { return layer->spacing; }
  Image* GetImage() const { return scaledImage; }
  const Rect& GetSourceRect(std::uint8_t c) const { return glyphRects[c]; }
};

class ImageFont : public Font {
 public:
  static constexpr int kGlyphQueueSize = 4096;

  FontData* fontData = nullptr;  // one reference held
  int pointSize = 0;
  std::vector<std::string> tags;  // upper case
  bool activeLayersValid = false;
  std::vector<std::unique_ptr<ActiveFontLayer>> activeLayers;
  double scale = 1.0;

  ImageFont(ImageHost* app, const std::string& descriptorFile);
  ImageFont(Image* image, const std::string& widthsFile);
  ImageFont(const ImageFont& other);
  ImageFont& operator=(const ImageFont&) = delete;
  ~ImageFont() override;

  int StringWidth(const std::string& text) override;
  int CharWidth(char c) override;
  int KernedCharWidth(char c, char previous) override;
  void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& colour,
                  const Rect& clip) override;
  Font* Duplicate() override;

  virtual void BuildScaledLayers();
  // The baseline is at y. `rects` receives the destination of every queued glyph, `width` the
  // advance of the whole string. The Graphics clips; `clip` is not used.
  virtual void DrawTextLayered(Graphics* g, int x, int y, const std::string& text,
                               const Color& colour, const Rect& clip,
                               std::vector<Rect>* rects = nullptr, int* width = nullptr);
  virtual void SetPointSize(int size);
  virtual int GetPointSize();
  virtual void SetScale(double newScale);
  virtual int GetNativePointSize();
  virtual bool AddTag(const std::string& tag);
  virtual bool RemoveTag(const std::string& tag);
  virtual bool HasTag(const std::string& tag);
  virtual std::string GetDefinition(const std::string& name);
  virtual void Prepare();

  // The first layer selected for the current size and tags, after Prepare; null when none.
  const ActiveFontLayer* GetFirstActiveLayer() const {
    return activeLayers.empty() ? nullptr : activeLayers.front().get();
  }
};

}  // namespace Wexo
