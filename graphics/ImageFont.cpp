#include "graphics/ImageFont.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graphics/Graphics.h"
#include "graphics/ImageHost.h"
#include "graphics/MemoryImage.h"
#include "base/CriticalSection.h"

namespace Wexo {

namespace {

// A scaled glyph image above this many pixels is not made; its layer then draws nothing.
constexpr long long kMaxScaledPixels = 1LL << 24;

int Saturate(long long v) {
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// Toward zero, saturated; NaN gives 0.
long long Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return LLONG_MAX;
  if (v <= -9.2e18) return LLONG_MIN;
  return static_cast<long long>(v);
}

std::string Upper(const std::string& text) { return DescParser::UpperCase(text); }

// The host that images made for this font belong to: the FontData's application, or, for a
// font read from a widths file (which has none), the host of its glyph image.
ImageHost* HostFor(const FontData* data, const GlyphLayer* layer) {
  if (data->app != nullptr) return data->app;
  if (const auto* memory = dynamic_cast<const MemoryImage*>(layer->image.GetImage()))
    return memory->mApp;
  return nullptr;
}

struct QueuedGlyph {
  Image* image;
  int x;
  int y;
  Rect src;
  int drawMode;
  Color colour;
  int next;
};

// The one glyph queue all image fonts share, guarded by the glyph lock.
QueuedGlyph gQueue[ImageFont::kGlyphQueueSize];
int gBucketHead[256];
int gBucketTail[256];

// Made when the program starts, before any thread can draw; never destroyed, as threads may
// still draw text while the process exits.
CriticalSection* const gGlyphLock = new CriticalSection();

CriticalSection& GlyphLock() { return *gGlyphLock; }

class GlyphLockHold {
 public:
  GlyphLockHold() { w32::EnterCriticalSection(&GlyphLock().mCriticalSection); }
  ~GlyphLockHold() { w32::LeaveCriticalSection(&GlyphLock().mCriticalSection); }
  GlyphLockHold(const GlyphLockHold&) = delete;
  GlyphLockHold& operator=(const GlyphLockHold&) = delete;
};

int Channel(int mult, int colour, int add) {
  const long long v = static_cast<long long>(mult) * colour / 255 + add;
  return static_cast<int>(std::clamp<long long>(v, 0, 255));
}

}  // namespace

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : layer(other.layer), ownsImage(other.ownsImage) {
  std::copy(std::begin(other.glyphRects), std::end(other.glyphRects), glyphRects);
  if (!ownsImage || other.scaledImage == nullptr) {
    scaledImage = other.scaledImage;
    return;
  }
  ImageHost* host = HostFor(layer->owner, layer);
  scaledImage = host != nullptr ? host->DuplicateImage(other.scaledImage) : nullptr;
  if (scaledImage == nullptr) {
    // Without an application to copy through, a memory copy keeps the layer drawing.
    if (const auto* memory = dynamic_cast<const MemoryImage*>(other.scaledImage))
      scaledImage = new MemoryImage(*memory);
  }
}

ActiveFontLayer::~ActiveFontLayer() {
  if (ownsImage) delete scaledImage;
}

ImageFont::ImageFont(ImageHost* app, const std::string& descriptorFile)
    : fontData(new FontData()) {
  fontData->AddRef();
  fontData->Load(app, descriptorFile);
  pointSize = fontData->defaultPointSize;
  BuildScaledLayers();
  activeLayersValid = true;
}

ImageFont::ImageFont(Image* image, const std::string& widthsFile) : fontData(new FontData()) {
  fontData->AddRef();
  fontData->LoadFromWidthsFile(image, widthsFile);
  pointSize = fontData->defaultPointSize;
  BuildScaledLayers();
  activeLayersValid = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      fontData(other.fontData),
      pointSize(other.pointSize),
      tags(other.tags),
      activeLayersValid(other.activeLayersValid),
      scale(other.scale) {
  fontData->AddRef();
  if (activeLayersValid) {
    for (const auto& layer : other.activeLayers)
      activeLayers.push_back(std::make_unique<ActiveFontLayer>(*layer));
  }
}

ImageFont::~ImageFont() {
  activeLayers.clear();
  fontData->ReleaseRef();
}

Font* ImageFont::Duplicate() { return new ImageFont(*this); }

void ImageFont::SetPointSize(int size) {
  pointSize = size;
  activeLayersValid = false;
}

int ImageFont::GetPointSize() { return pointSize; }

void ImageFont::SetScale(double newScale) {
  scale = newScale;
  activeLayersValid = false;
}

int ImageFont::GetNativePointSize() { return fontData->defaultPointSize; }

bool ImageFont::HasTag(const std::string& tag) {
  return std::find(tags.begin(), tags.end(), Upper(tag)) != tags.end();
}

bool ImageFont::AddTag(const std::string& tag) {
  if (HasTag(tag)) return false;
  tags.push_back(Upper(tag));
  activeLayersValid = false;
  return true;
}

bool ImageFont::RemoveTag(const std::string& tag) {
  const auto it = std::find(tags.begin(), tags.end(), Upper(tag));
  if (it == tags.end()) return false;
  tags.erase(it);
  activeLayersValid = false;
  return true;
}

std::string ImageFont::GetDefinition(const std::string& name) {
  const DataElement* value = fontData->FindDefinition(name);
  return value != nullptr ? DescParser::ElementToSourceText(*value) : std::string();
}

void ImageFont::Prepare() {
  if (activeLayersValid) return;
  BuildScaledLayers();
  activeLayersValid = true;
}

void ImageFont::BuildScaledLayers() {
  if (!fontData->loaded) return;
  activeLayers.clear();
  ascent = ascentPadding = height = lineSpacingOffset = 0;
  bool first = true;
  for (const auto& owned : fontData->layers) {
    GlyphLayer* layer = owned.get();
    if (pointSize < layer->minPointSize) continue;
    if (layer->maxPointSize != -1 && layer->maxPointSize < pointSize) continue;
    bool wanted = true;
    for (const std::string& tag : layer->requiredTags)
      if (std::find(tags.begin(), tags.end(), tag) == tags.end()) wanted = false;
    for (const std::string& tag : tags)
      if (std::find(layer->excludedTags.begin(), layer->excludedTags.end(), tag) !=
          layer->excludedTags.end())
        wanted = false;
    if (!wanted) continue;

    auto active = std::make_unique<ActiveFontLayer>();
    active->layer = layer;
    double num = 1.0;
    double den = 1.0;
    if (scale != 1.0 || (layer->pointSize != 0 && layer->pointSize != pointSize)) {
      if (layer->pointSize != 0) {
        num = pointSize * scale;
        den = layer->pointSize;
      } else {
        num = scale;
      }
      // Negative point sizes or scales give empty glyphs rather than negative sizes.
      auto scaled = [&](int v) {
        return std::max<long long>(0, Trunc(num * v / den));
      };
      long long widths[256];
      long long total = 0;
      long long tallest = 0;
      for (int c = 0; c < 256; ++c) {
        widths[c] = scaled(layer->glyphs[c].imageRect.mWidth);
        total += std::min<long long>(widths[c], kMaxScaledPixels + 1);
        tallest = std::max(tallest, scaled(layer->glyphs[c].imageRect.mHeight));
      }
      active->ownsImage = true;
      if (total <= kMaxScaledPixels && tallest <= kMaxScaledPixels &&
          total * tallest <= kMaxScaledPixels) {
        long long x = 0;
        for (int c = 0; c < 256; ++c) {
          const int h = static_cast<int>(scaled(layer->glyphs[c].imageRect.mHeight));
          active->glyphRects[c] = Rect(static_cast<int>(x), 0, static_cast<int>(widths[c]), h);
          x += widths[c];
        }
        auto* image = new MemoryImage(HostFor(fontData, layer));
        image->Create(static_cast<int>(total), static_cast<int>(tallest));
        active->scaledImage = image;
        if (Image* source = layer->image.GetImage()) {
          Graphics g(image);
          for (int c = 0; c < 256; ++c) {
            const Rect& src = layer->glyphs[c].imageRect;
            const Rect& dst = active->glyphRects[c];
            // Only glyphs lying inside the layer image are stretched.
            if (src.mWidth <= 0 || src.mHeight <= 0 || dst.mWidth <= 0 || dst.mHeight <= 0 ||
                src.mX < 0 || src.mY < 0 ||
                static_cast<long long>(src.mX) + src.mWidth > source->GetWidth() ||
                static_cast<long long>(src.mY) + src.mHeight > source->GetHeight()) {
              continue;
            }
            g.DrawImage(source, dst, src);
          }
        }
        image->ConvertToPalette();
      }
    } else {
      active->scaledImage = layer->image.GetImage();
      for (int c = 0; c < 256; ++c) active->glyphRects[c] = layer->glyphs[c].imageRect;
    }

    const int layerAscent = Saturate(Trunc(num * layer->ascent / den));
    const int layerHeight =
        Saturate(Trunc(num * (layer->height != 0 ? layer->height : layer->defaultHeight) / den));
    if (first) {
      ascent = layerAscent;
      height = layerHeight;
      ascentPadding = layer->ascentPadding;
      lineSpacingOffset = layer->lineSpacingOffset;
      first = false;
    } else {
      ascent = std::max(ascent, layerAscent);
      height = std::max(height, layerHeight);
      ascentPadding = std::min(ascentPadding, layer->ascentPadding);
      lineSpacingOffset = std::max(lineSpacingOffset, layer->lineSpacingOffset);
    }
    activeLayers.push_back(std::move(active));
  }
}

int ImageFont::KernedCharWidth(char c, char previous) {
  Prepare();
  const std::uint8_t ch = fontData->charMap[static_cast<std::uint8_t>(c)];
  const std::uint8_t prev =
      previous != 0 ? fontData->charMap[static_cast<std::uint8_t>(previous)] : 0;
  long long best = 0;
  bool first = true;
  for (const auto& active : activeLayers) {
    const GlyphLayer& layer = *active->layer;
    const long long kerning = previous != 0 ? layer.glyphs[prev].kerningOffsets[ch] : 0;
    long long advance = 0;
    long long extra = 0;
    if (layer.pointSize != 0) {
      const double f = pointSize * scale;
      advance = Trunc(layer.glyphs[ch].width * f / layer.pointSize);
      if (previous != 0) extra = Trunc((kerning + layer.spacing) * f / layer.pointSize);
    } else {
      advance = Trunc(layer.glyphs[ch].width * scale);
      if (previous != 0) extra = Trunc(static_cast<double>(kerning + layer.spacing) * scale);
    }
    const long long total = advance + extra;
    if (first || total > best) best = total;
    first = false;
  }
  return Saturate(best);
}

int ImageFont::CharWidth(char c) { return KernedCharWidth(c, 0); }

int ImageFont::StringWidth(const std::string& text) {
  long long width = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    width += KernedCharWidth(text[i], i > 0 ? text[i - 1] : 0);
  return Saturate(width);
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::string& text,
                           const Color& colour, const Rect& clip) {
  DrawTextLayered(g, x, y, text, colour, clip, nullptr, nullptr);
}

void ImageFont::DrawTextLayered(Graphics* g, int x, int y, const std::string& text,
                                const Color& colour, const Rect&, std::vector<Rect>* rects,
                                int* width) {
  GlyphLockHold hold;
  std::fill(std::begin(gBucketHead), std::end(gBucketHead), -1);
  std::fill(std::begin(gBucketTail), std::end(gBucketTail), -1);
  if (rects != nullptr) rects->clear();
  if (!fontData->loaded) {
    if (width != nullptr) *width = 0;
    return;
  }
  Prepare();
  const bool tinting = g->GetTintImages();
  g->SetTintImages(true);

  int used = 0;
  long long cursor = x;
  bool full = false;
  for (std::size_t i = 0; i < text.size() && !full; ++i) {
    const std::uint8_t c = fontData->charMap[static_cast<std::uint8_t>(text[i])];
    const std::uint8_t next =
        i + 1 < text.size() ? fontData->charMap[static_cast<std::uint8_t>(text[i + 1])] : 0;
    long long farthest = cursor;
    for (const auto& active : activeLayers) {
      const GlyphLayer& layer = *active->layer;
      const GlyphInfo& glyph = layer.glyphs[c];
      const double s =
          layer.pointSize != 0 ? scale * pointSize / layer.pointSize : scale;
      long long gx = 0;
      long long gy = 0;
      long long advance = 0;
      long long extra = 0;
      const long long kernAndSpacing =
          static_cast<long long>(glyph.kerningOffsets[next]) + layer.spacing;
      if (s == 1.0) {
        gx = cursor + glyph.offsetX + layer.offsetX;
        gy = static_cast<long long>(y) + glyph.offsetY + layer.offsetY - layer.ascent;
        advance = glyph.width;
        if (next != 0) extra = kernAndSpacing;
      } else {
        gx = cursor + Trunc((static_cast<double>(glyph.offsetX) + layer.offsetX) * s);
        gy = y - Trunc((static_cast<double>(layer.ascent) - glyph.offsetY - layer.offsetY) * s);
        advance = Trunc(glyph.width * s);
        if (next != 0) extra = Trunc(static_cast<double>(kernAndSpacing) * s);
      }
      if (used == kGlyphQueueSize) {
        full = true;
        break;
      }
      QueuedGlyph& entry = gQueue[used];
      entry.image = active->scaledImage;
      entry.x = Saturate(gx);
      entry.y = Saturate(gy);
      entry.src = active->glyphRects[c];
      entry.drawMode = layer.drawMode;
      entry.colour = Color(Channel(layer.colourMult.mRed, colour.mRed, layer.colourAdd.mRed),
                           Channel(layer.colourMult.mGreen, colour.mGreen, layer.colourAdd.mGreen),
                           Channel(layer.colourMult.mBlue, colour.mBlue, layer.colourAdd.mBlue),
                           Channel(layer.colourMult.mAlpha, colour.mAlpha, layer.colourAdd.mAlpha));
      entry.next = -1;
      const long long order = static_cast<long long>(glyph.order) + layer.baseOrder + 128;
      const int bucket = static_cast<int>(std::clamp<long long>(order, 0, 255));
      if (gBucketTail[bucket] < 0) {
        gBucketHead[bucket] = used;
      } else {
        gQueue[gBucketTail[bucket]].next = used;
      }
      gBucketTail[bucket] = used;
      ++used;
      if (rects != nullptr)
        rects->push_back(Rect(entry.x, entry.y, entry.src.mWidth, entry.src.mHeight));
      farthest = std::max(farthest, cursor + advance + extra);
    }
    cursor = farthest;
  }
  if (width != nullptr) *width = Saturate(cursor - x);

  const Color previousColour = g->GetColor();
  for (int bucket = 0; bucket < 256; ++bucket) {
    for (int i = gBucketHead[bucket]; i >= 0; i = gQueue[i].next) {
      const QueuedGlyph& entry = gQueue[i];
      const int mode = g->GetDrawMode();
      if (entry.drawMode != -1) g->SetDrawMode(entry.drawMode);
      g->SetColor(entry.colour);
      if (entry.image != nullptr) g->DrawImage(entry.image, entry.x, entry.y, entry.src);
      g->SetDrawMode(mode);
    }
  }
  g->SetColor(previousColour);
  g->SetTintImages(tinting);
}

}  // namespace Wexo
