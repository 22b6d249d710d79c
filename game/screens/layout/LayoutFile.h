#pragma once
// The layout file: its section directory, the image and text tables it carries, and the loading
// of a named section into a flat list of layout objects (root first, each object after its
// parent).
//
// The tables are shared by the main thread and the loading thread, so one lock guards them. It
// is never held while an image loads or a message box shows. Images are counted per user: each
// successful GetLayoutImage takes one, ReleaseLayoutImage gives one back, and a non-preload image
// is deleted when its last user releases it.

#include <cstdint>
#include <string>
#include <vector>

#include "game/screens/layout/KeyNamedText.h"
#include "game/screens/layout/sObject.h"

namespace Wexo {

class Image;

struct LayoutImageEntry {
  std::string key;
  std::string path;
  bool preload = false;
  int column = 0;
  int row = 0;
  Image* image = nullptr;
  int users = 0;
};

struct LayoutTextEntry {
  std::string key;
  std::string text;
};

// Loads an image file by its path without extension; the caller owns the result, null on
// failure. The default asks the application's image loader.
using LayoutImageLoader = Image* (*)(const std::string& path);
LayoutImageLoader SetLayoutImageLoader(LayoutImageLoader loader);

// The game's layout file, relative to the working folder.
inline constexpr const char* kLayoutFilePath = "data\\resources.dtm";

// kLayoutFilePath.
bool LoadLayoutFile();
// Starts from empty tables. True only when the directory and both tables were read.
bool LoadLayoutFileFrom(const std::string& path);
// Forgets the directory and deletes every table image; the table entries stay.
void FreeLayoutFile();

void LoadPreloadImages();
Image* GetLayoutImage(const std::string& key);
// The text of that key, each "{action}" in it naming the key bound to the action now
// (KeyNamedText.h); empty for a key the table lacks.
std::string GetLayoutText(const std::string& key);
// Where GetLayoutText learns the keys bound now; null (the start) names kNewPlayerKeys.
void SetBoundKeysSource(BoundKeysSource source);
void ReleaseLayoutImage(const std::string& key);

int GetLayoutTextCount();
void AddLayoutTextEntry(const LayoutTextEntry& entry);
int GetLayoutImageCount();
// A copy of the entry at that index; false past the end.
bool GetLayoutImageEntry(int index, LayoutImageEntry& out);

// Appends the objects of the named section; the list is not cleared first.
bool LoadLayoutSection(const std::string& name, LayoutObjectList& list);
// Releases the images the objects hold, destroys them and sets their slots to null.
void FreeObjectList(LayoutObjectList& list);

}  // namespace Wexo
