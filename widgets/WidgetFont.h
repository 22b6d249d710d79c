#pragma once
// The one place the toolkit makes its default fonts. The program builds a system font for the
// application; tests install a factory of their own.

#include <string>

namespace Wexo {

class AppLink;
class Font;

using WidgetFontFactory = Font* (*)(AppLink* app, const std::string& face, int points,
                                    int charSet);

// A new font owned by the caller, or null when none can be made.
Font* MakeWidgetFont(AppLink* app, const std::string& face, int points, int charSet);

// Null restores the system font. Returns the factory that was installed.
WidgetFontFactory SetWidgetFontFactory(WidgetFontFactory factory);

}  // namespace Wexo
