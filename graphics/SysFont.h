#pragma once
// A font rasterised by the system's GDI text from a face name and a point size. It draws onto
// a display surface's DC, or, for any other destination, renders the text on white and on
// black and recovers anti-aliased alpha from the difference.

#include <string>

#include "graphics/Font.h"
#include "platform/w32/gdi.h"

namespace Wexo {

class ImageHost;

class SysFont : public Font {
 public:
  w32::HFONT fontHandle = nullptr;  // owned
  // The application whose main window lends its DC for measuring, held as the image host the
  // drawing layer reaches the application through.
  ImageHost* app = nullptr;
  // Every text is first drawn in black one pixel down and right.
  bool drawShadow = false;
  // Every text pass is drawn twice, the second one pixel further right.
  bool simulateBold = false;

  // For the global application, at 96 dots per inch, in the ANSI character set.
  SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline);
  // At the dots per inch of the application's main window; not bold, italic or underlined.
  SysFont(ImageHost* application, const std::string& face, int pointSize, int charSet);
  // An equal font; the drawing flags are not copied.
  SysFont(const SysFont& other);
  SysFont& operator=(const SysFont&) = delete;
  ~SysFont() override;

  int StringWidth(const std::string& text) override;
  void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& colour,
                  const Rect& clip) override;
  Font* Duplicate() override;

  // The pixel of the two renderings, each 0x00RRGGBB, as one ARGB pixel.
  static unsigned RecoverAlpha(unsigned onWhite, unsigned onBlack);

 private:
  void Create(const std::string& face, int pointSize, int dotsPerInch, bool bold, bool italic,
              bool underline, int charSet);
  void ReadMetrics();
  w32::HWND MainWindow() const;
  void DrawOnSurface(Graphics* g, int x, int y, const std::string& text, const Color& colour,
                     const Rect& clip);
  void DrawInMemory(Graphics* g, int x, int y, const std::string& text, const Color& colour);
  void TextPasses(w32::HDC dc, int x, int y, const std::string& text, const Color& colour);
};

}  // namespace Wexo
