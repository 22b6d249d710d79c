/*
 * Gives each template key its own image, then lets CreateEmitterTemplates fetch images through a
 * callback. The images must exist before that call. On the way out the destructor's body deletes
 * the templates before the mImages member is destroyed, so the images outlast the table built from
 * them.
 */
#include "tests/support/game/TemplateFixtures.h"

#include "game/particles/EmitterTemplateTable.h"

namespace Wexo::testing {

const char* const kTemplateImageKeys[kTemplateImageKeyCount] = {
    "bubble_big",     "bubble_small", "bomb_dust",  "bomb_spark", "rocks1",
    "rocks2",         "rocks3",       "rocks4",     "rocks5",     "dark_bomb_spark",
    "ray",            "firework_spark", "rocket_spark", "wood1",  "wood2",
    "wood3",          "bomb_cloud",   "glow_spot",  "fall_star",  "bonus_glow",
};

TemplateTableScope::TemplateTableScope() {
  for (const char* key : kTemplateImageKeys) {
    auto image = std::make_unique<NamedImage>(kTemplateImageWidth, kTemplateImageHeight, key);
    image->SetRows(2);
    mImages[key] = std::move(image);
  }
  CreateEmitterTemplates([this](const std::string& key) {
    // Logged before the lookup, so a key without an image shows up in mLookups too.
    mLookups.push_back(key);
    return ImageOf(key);
  });
}

TemplateTableScope::~TemplateTableScope() { DeleteEmitterTemplates(); }

Image* TemplateTableScope::ImageOf(const std::string& key) const {
  auto found = mImages.find(key);
  return found != mImages.end() ? found->second.get() : nullptr;
}

void AddTemplateImageEntries(LayoutWriter& writer) {
  for (const char* key : kTemplateImageKeys) {
    writer.AddImageEntry({{"key", key}, {"path", std::string("fx/") + key + ".png"},
                          {"preload", "0"}});
  }
}

}  // namespace Wexo::testing
