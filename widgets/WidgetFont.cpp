#include "widgets/WidgetFont.h"

#include "graphics/ImageHost.h"
#include "graphics/SysFont.h"

namespace Wexo {

namespace {

// The application that implements AppLink is also the image host the fonts measure through.
Font* MakeSystemFont(AppLink*, const std::string& face, int points, int charSet) {
  return new SysFont(gImageHost, face, points, charSet);
}

WidgetFontFactory gFontFactory = &MakeSystemFont;

}  // namespace

Font* MakeWidgetFont(AppLink* app, const std::string& face, int points, int charSet) {
  return gFontFactory(app, face, points, charSet);
}

WidgetFontFactory SetWidgetFontFactory(WidgetFontFactory factory) {
  WidgetFontFactory previous = gFontFactory;
  gFontFactory = factory != nullptr ? factory : &MakeSystemFont;
  return previous;
}

}  // namespace Wexo
