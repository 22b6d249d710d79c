#pragma once
// A picture stretched into the object's rectangle, optionally tinted and additive; the base of
// the bar and of every effect sprite.

#include <string>
#include <vector>

#include "game/screens/layout/sObject.h"
#include "graphics/Color.h"
#include "graphics/ImageTransform.h"
#include "graphics/Rect.h"

namespace Wexo {

class Image;
struct sSprite;

using DrawCallback = void (*)(sSprite*, Graphics*);

struct sSprite : sObject {
  void Draw(Graphics* g) override;
  virtual void PreDraw(Graphics* g);
  virtual void PostDraw(Graphics* g);

  Image* mImage = nullptr;
  // The key the image was counted under ("_keyImg"), released when the list is freed.
  std::string mImageKey;
  Color mColor = Color(255, 255, 255, 255);
  std::string mDrawMode = "NORMAL";
  ImageTransform mTransform;
  std::vector<DrawCallback> mPreDraw;
  DrawCallback mDrawFunction = nullptr;
  std::vector<DrawCallback> mPostDraw;
  // Set by a screen whose sprite acts as a button while the pointer is over it: the picture is
  // drawn once more over itself, added at this strength (0 .. 255), as a button's sheet lights.
  int mLight = 0;
};

// Adds `image` stretched into `dest` at `strength` (0 .. 255), lighting a picture drawn there;
// leaves tinting off and the draw mode normal.
void DrawImageLight(Graphics* g, Image* image, const Rect& dest, int strength);

void ColorizeOnCallback(sSprite* sprite, Graphics* g);
void ColorizeOffCallback(sSprite* sprite, Graphics* g);
void AdditiveOnCallback(sSprite* sprite, Graphics* g);
void AdditiveOffCallback(sSprite* sprite, Graphics* g);
void DrawSpriteCallback(sSprite* sprite, Graphics* g);
// For a sprite whose colour changes at run time: adds the colour pair once.
void AddDefaultDrawCallbacks(sSprite* sprite);

// The destination of a sprite or button: shifted by the magnitude of a negative size, which is
// kept so the stretch mirrors, then scaled by the Graphics scale.
Rect LayoutDestRect(const sObject& object, const Graphics& g);

}  // namespace Wexo
