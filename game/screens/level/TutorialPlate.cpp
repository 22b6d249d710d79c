/*
 * Loads a plate's layout and its pages of text and picture from the tutorial data, and fades a
 * requested page in and out. A request lasts for one UpdateTutorial call, so a page stays up only
 * while RequestTutorialPage is repeated before each update. DrawTutorial shows the current page at
 * the fade's alpha, while DrawTutorialPlate can also draw a page kept outside the plate.
 */
#include "game/screens/level/TutorialPlate.h"

#include <string>

#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sObject.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

namespace Wexo {

namespace {

constexpr int kTutorialStringSize = 512;

int ReadInt(const char* section, const char* key) {
  // Starts at 0, the result if the read stores nothing.
  std::int32_t value = 0;
  IniGetInt(section, key, kTutorialIniPath, value);
  return value;
}

std::string ReadString(const char* section, const char* key) {
  char buffer[kTutorialStringSize];
  IniGetString(kTutorialIniPath, section, key, buffer, kTutorialStringSize);
  return buffer;
}

// Positions are summed in 64 bits and clamped, so that no key value can overflow one.
int ClampToInt(long long value) {
  if (value > 2147483647LL) return 2147483647;
  if (value < -2147483647LL - 1) return -2147483647 - 1;
  return static_cast<int>(value);
}

int AddClamped(int a, int b) { return ClampToInt(static_cast<long long>(a) + b); }

}  // namespace

void LoadTutorialPlate(TutorialPlate& plate, const char* section) {
  plate.plateX = ReadInt(section, "plate_x");
  plate.plateY = ReadInt(section, "plate_y");
  const std::string imageKey = ReadString(section, "plate_image");
  plate.plateImage = imageKey.empty() ? nullptr : GetLayoutImage(imageKey);
  // The text position is stored with the plate's added in, while the image position stays relative
  // to the plate until it is drawn.
  plate.textX = AddClamped(plate.plateX, ReadInt(section, "text_x"));
  plate.textY = AddClamped(plate.plateY, ReadInt(section, "text_y"));
  plate.textWidth = ReadInt(section, "text_size_x");
  plate.textHeight = ReadInt(section, "text_size_y");
  plate.imageX = ReadInt(section, "image_x");
  plate.imageY = ReadInt(section, "image_y");
  // Cleared first, so that no font from an earlier load remains if the bind sets none; without a
  // font the text is not drawn.
  plate.font = nullptr;
  BindLayoutFont(ReadString(section, "font"), plate.font);
}

void LoadTutorialImage(const char* name, TutorialPage& page) {
  page.name = name != nullptr ? name : "";
  page.text = GetLayoutText(page.name);
  page.image = nullptr;
  // A page without text gets no picture either, and no texture is asked for.
  if (page.text.empty() || gTextureCache == nullptr) return;
  const std::string path = "DATA\\TUTORIAL\\" + page.name + ".jpg";
  if (TextureCacheEntry* entry = gTextureCache->GetImage(path.c_str(), true)) page.image = entry->mImage;
}

// Gives the index of the exact name, or -1 for a null or unknown one.
int FindTutorialPage(const TutorialPlate& plate, const char* name) {
  if (name == nullptr) return -1;
  for (std::size_t i = 0; i < plate.pages.size(); ++i) {
    if (plate.pages[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// A name already present is ignored, so it has one page and one texture. Adding may move the pages
// in memory, but their indices stay valid.
void AddTutorialPage(TutorialPlate& plate, const char* name) {
  if (name == nullptr || FindTutorialPage(plate, name) >= 0) return;
  plate.pages.emplace_back();
  LoadTutorialImage(name, plate.pages.back());
}

// Only records the name; of several requests before an update, the last one wins.
void RequestTutorialPage(TutorialPlate& plate, const char* name) {
  plate.hasRequest = true;
  plate.requested = name != nullptr ? name : "";
}

// When requests stop, the page stays current while the fade runs down: from 3, three updates reach
// 0 and a fourth clears the page. A change of page keeps the fade, so the new one appears at the
// brightness reached.
void UpdateTutorial(TutorialPlate& plate) {
  if (plate.hasRequest) {
    if (plate.fade < kTutorialFadeMax) ++plate.fade;
    const int shown = plate.current;
    plate.current = FindTutorialPage(plate, plate.requested.c_str());
    // A page coming into view names the keys bound now: they may have been rebound in the
    // options since the level was built.
    if (plate.current >= 0 && plate.current != shown) {
      TutorialPage& page = plate.pages[static_cast<std::size_t>(plate.current)];
      page.text = GetLayoutText(page.name);
    }
    plate.hasRequest = false;
    plate.requested.clear();
  } else if (plate.fade > 0) {
    --plate.fade;
  } else {
    plate.current = -1;
  }
}

// The caller sets the colour and image tinting beforehand, as DrawTutorial does for its fade.
void DrawTutorialPlate(const TutorialPlate& plate, Graphics* g, const TutorialPage& page) {
  if (g == nullptr) return;
  if (plate.plateImage != nullptr) g->DrawImage(plate.plateImage, plate.plateX, plate.plateY);
  if (page.image != nullptr) {
    // The image position names the picture's centre, so half its size is taken off.
    const long long x = static_cast<long long>(plate.plateX) + plate.imageX - page.image->GetWidth() / 2;
    const long long y = static_cast<long long>(plate.plateY) + plate.imageY - page.image->GetHeight() / 2;
    g->DrawImage(page.image, ClampToInt(x), ClampToInt(y));
  }
  if (plate.font != nullptr) {
    g->SetFont(plate.font);
    const int h = g->MeasureFlowedText(page.text, plate.textWidth, kTutorialLineSpacing);
    // Centres the text vertically: a height of 100 and a text of 40 start it 30 down. A text of
    // 140 starts 20 above the area and runs over equally at both ends.
    const long long top = static_cast<long long>(plate.textY) +
                          (static_cast<long long>(plate.textHeight) - h) / 2;
    g->DrawFlowedText(page.text,
                      Rect(plate.textX, ClampToInt(top), plate.textWidth, h),
                      kTutorialLineSpacing, -1);
  }
}

void DrawTutorial(const TutorialPlate& plate, Graphics* g) {
  // The index is checked against the pages because current is -1 while nothing is shown.
  if (g == nullptr || plate.current < 0 || plate.current >= static_cast<int>(plate.pages.size())) return;
  g->SetColor(Color(255, 255, 255, plate.fade * 255 / kTutorialFadeMax));
  g->SetTintImages(true);
  DrawTutorialPlate(plate, g, plate.pages[static_cast<std::size_t>(plate.current)]);
  g->SetTintImages(false);
}

// Gives back the textures of the pages in the list and empties it, along with any pending request.
// The plate's layout, image and font stay, so pages can be added again without reloading them.
void FreeTutorial(TutorialPlate& plate) {
  for (TutorialPage& page : plate.pages) {
    if (page.image != nullptr && gTextureCache != nullptr) gTextureCache->Release(page.image);
    page.image = nullptr;
  }
  plate.pages.clear();
  plate.current = -1;
  plate.hasRequest = false;
  plate.requested.clear();
}

}  // namespace Wexo
