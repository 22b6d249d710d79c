/*
 * Answers layout image requests from a table of sizes by path, without reading image files. The
 * table and the load count are shared by the whole program, and the constructor and destructor of
 * FakeLayoutImages clear the table, so two of these scopes must not overlap.
 */
#include "tests/support/game/LayoutFixtures.h"

#include <map>
#include <utility>

namespace Wexo::testing {

namespace {

std::map<std::string, std::pair<int, int>>& Sizes() {
  static std::map<std::string, std::pair<int, int>> sizes;
  return sizes;
}

std::atomic<int> gLoads{0};

// An unknown path gives null and is not counted. A known one makes a new image on every call, so
// asking the loader twice counts two loads.
Image* FakeLoader(const std::string& path) {
  auto found = Sizes().find(path);
  if (found == Sizes().end()) return nullptr;
  ++gLoads;
  return new LayoutFixtureImage(found->second.first, found->second.second, path);
}

}  // namespace

LayoutFixtureImage::LayoutFixtureImage(int width, int height, const std::string& path) {
  mWidth = width;
  mHeight = height;
  mFilePath = path;
}

FakeLayoutImages::FakeLayoutImages() : mPrevious(SetLayoutImageLoader(&FakeLoader)) {
  Sizes().clear();
  gLoads = 0;
}

FakeLayoutImages::~FakeLayoutImages() {
  // An empty file name fails to open, which leaves every table empty.
  LoadLayoutFileFrom("");
  SetLayoutImageLoader(mPrevious);
  Sizes().clear();
}

void FakeLayoutImages::Add(const std::string& path, int width, int height) {
  Sizes()[path] = {width, height};
}

int FakeLayoutImages::Loads() const { return gLoads.load(); }

// When the file cannot be written, nothing is loaded and the tables are not touched.
bool LoadFixtureLayout(const LayoutWriter& writer, const std::string& path) {
  if (!writer.WriteFile(path)) return false;
  return LoadLayoutFileFrom(path);
}

}  // namespace Wexo::testing
