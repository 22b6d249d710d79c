#pragma once
// The program-wide particle templates for tests: the image keys they draw, a scope that builds
// the table from named images (two cels stacked) and empties it afterwards, and a layout file
// whose image table holds those keys.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/graphics/RecordingImage.h"
#include "tools/makelayout/LayoutWriter.h"

namespace Wexo::testing {

constexpr int kTemplateImageKeyCount = 20;
extern const char* const kTemplateImageKeys[kTemplateImageKeyCount];

// Each key's image is 16 wide and 32 high, two cels of 16.
constexpr int kTemplateImageWidth = 16;
constexpr int kTemplateImageHeight = 32;

class TemplateTableScope {
 public:
  // Builds the table through a lookup that answers each key with its own named image and logs
  // the keys it was asked for.
  TemplateTableScope();
  ~TemplateTableScope();
  TemplateTableScope(const TemplateTableScope&) = delete;
  TemplateTableScope& operator=(const TemplateTableScope&) = delete;

  // The image of a key; null for a key that is not one of the twenty.
  Image* ImageOf(const std::string& key) const;

  std::vector<std::string> mLookups;

 private:
  std::map<std::string, std::unique_ptr<NamedImage>> mImages;
};

// Adds the twenty keys to a layout's image table, none preloaded, each at path "fx/<key>".
void AddTemplateImageEntries(LayoutWriter& writer);

}  // namespace Wexo::testing
