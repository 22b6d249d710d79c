// Reads the input as a font descriptor beside a small glyph image, builds the font's layers
// at two point sizes and draws one string.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/ImageHost.h"
#include "graphics/MemoryImage.h"

namespace {

// Serves one 32 x 16 glyph image for every path and swallows the pop-ups.
class FuzzHost : public Wexo::DetachedImageHost {
 public:
  void ShowErrorPopupA(const std::string& text) override { popups += text.size(); }

  Wexo::PooledImageHandle AcquirePooledImage(const std::string& path, const std::string&,
                                             bool& isNew) override {
    auto& entry = pool[path];
    isNew = !entry;
    if (!entry) {
      entry = std::make_unique<Wexo::PooledImage>();
      std::vector<std::uint32_t> pixels(32 * 16);
      for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (i % 5 == 0) ? 0x80FFFFFFu : 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
      auto* image = new Wexo::MemoryImage(this);
      image->SetPixels(pixels.data(), 32, 16);
      entry->mImage = image;
    }
    Wexo::PooledImageHandle handle;
    handle = entry.get();
    return handle;
  }

  void Clear() {
    for (auto& entry : pool) delete entry.second->mImage;
    pool.clear();
  }

  std::size_t popups = 0;
  // Bounded: the descriptors name few files.
  std::map<std::string, std::unique_ptr<Wexo::PooledImage>> pool;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FuzzHost* host = new FuzzHost();
  if (host->pool.size() > 64) host->Clear();
  const std::string name = wexo_fuzz::WriteInput(data, size, "font.txt");
  Wexo::ImageFont font(host, name);
  font.SetPointSize(12);
  font.Prepare();
  font.SetPointSize(24);
  font.SetScale(0.75);
  font.Prepare();
  Wexo::MemoryImage dest(host);
  dest.Create(64, 32);
  Wexo::Graphics g(&dest);
  std::vector<Wexo::Rect> rects;
  int width = 0;
  font.DrawTextLayered(&g, 2, 20, "Ab g\xE9^", Wexo::Color(200, 100, 50, 255), g.mClipRect,
                       &rects, &width);
  return 0;
}
