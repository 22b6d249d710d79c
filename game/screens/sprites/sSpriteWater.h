#pragma once
// Layout type 3, subtype 4: the picture with a tinted water texture scrolling over it in a
// given direction, cut to the shape of a mask.

#include <cstdint>
#include <memory>

#include "game/screens/layout/sSprite.h"
#include "graphics/Image.h"

namespace Wexo {

// A new display image of the picture's size holding the picture drawn into it; with a mask of
// exactly that size every pixel takes the mask's red as its alpha, otherwise the picture's
// alpha stays. Null without a picture. The caller owns it.
Image* MakeMaskedImage(Image* picture, Image* mask);

struct sSpriteWater : sSprite {
  ~sSpriteWater() override;
  void LoadProperties() override;
  void Update(int updateCount) override;
  // Only while visible: the picture untinted, then the texture tinted with the water colour,
  // masked when there is a masked picture. Without a texture only the picture shows.
  void Draw(Graphics* g) override;

  // The texture's shift this update, in repetitions: across (du) and down (dv).
  void ScrollOffsets(float& du, float& dv) const;

  // The layout image table keeps these two.
  Image* mMask = nullptr;
  Image* mTexture = nullptr;
  std::unique_ptr<Image> mMasked;
  float mTexScaleX = 0;
  float mTexScaleY = 0;
  // Updates per texture repetition along the flow; 0 gives no scroll.
  int mVelocity = 0;
  std::int64_t mCount = 0;
  float mAngle = 0;
  Color mWaterColor = Color(0, 0, 0, 255);
};

}  // namespace Wexo
