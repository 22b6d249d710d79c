#pragma once
// The program-wide particle templates: 84 slots that users address by number. Built once on
// the loading thread and only read afterwards; deleted when the application is destroyed.

#include <functional>
#include <string>

namespace Wexo {

class Image;
struct EmitterTemplate;

constexpr int kEmitterTemplateCount = 84;
// Slots 49 and 50 stay empty; every other slot is filled by CreateEmitterTemplates.
extern EmitterTemplate* EmitterTemplateTable[kEmitterTemplateCount];

// The layout image of a key, or null. Each successful lookup counts as one user of the image.
using TemplateImageLookup = std::function<Image*(const std::string& key)>;

// Fills the table, replacing what it held. Each of the images is looked up once and kept for
// the program's life (the lookup's reference is never given back), so that a screen releasing
// the same key cannot free an image particles still draw. A key without an image gives its
// templates none; they then draw nothing.
void CreateEmitterTemplates(const TemplateImageLookup& lookup);
// Deletes the 84 slots and empties them.
void DeleteEmitterTemplates();

}  // namespace Wexo
