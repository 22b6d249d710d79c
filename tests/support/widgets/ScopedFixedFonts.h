#pragma once
// Makes every default widget font a FixedFont for one scope, all logging into one list.

#include <string>
#include <vector>

#include "tests/support/graphics/FixedFont.h"

namespace Wexo::testing {

class ScopedFixedFonts {
 public:
  ScopedFixedFonts();
  ~ScopedFixedFonts();
  ScopedFixedFonts(const ScopedFixedFonts&) = delete;
  ScopedFixedFonts& operator=(const ScopedFixedFonts&) = delete;

  // Every font made in this scope, with its face, points and character set.
  struct Made {
    std::string mFace;
    int mPoints = 0;
    int mCharSet = 0;
  };
  static std::vector<Made>& MadeFonts();
  static std::vector<DrawnString>& Log();
};

}  // namespace Wexo::testing
