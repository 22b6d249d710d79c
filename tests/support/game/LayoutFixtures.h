#pragma once
// Layout files for the tests: images that a fake loader answers by path, and the scope that
// installs that loader and leaves the layout tables empty afterwards.

#include <atomic>
#include <string>

#include "game/screens/layout/LayoutFile.h"
#include "graphics/Image.h"
#include "tools/makelayout/LayoutWriter.h"

namespace Wexo::testing {

// A source image of a given size, named by the path it was loaded from.
class LayoutFixtureImage : public Image {
 public:
  LayoutFixtureImage(int width, int height, const std::string& path);
};

// While it lives, GetLayoutImage loads through a loader that knows the paths given to Add (each
// without extension) and answers null for any other. At the end the tables are emptied.
class FakeLayoutImages {
 public:
  FakeLayoutImages();
  ~FakeLayoutImages();
  FakeLayoutImages(const FakeLayoutImages&) = delete;
  FakeLayoutImages& operator=(const FakeLayoutImages&) = delete;

  // Set up before any other thread loads.
  void Add(const std::string& path, int width, int height);
  // Images made so far.
  int Loads() const;

 private:
  LayoutImageLoader mPrevious;
};

// Builds the writer's file into path (relative to the working folder) and loads it; the
// LoadLayoutFileFrom result.
bool LoadFixtureLayout(const LayoutWriter& writer, const std::string& path = "layout.dtm");

}  // namespace Wexo::testing
