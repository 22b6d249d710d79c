#pragma once
// The figures of the sample data's creatures, hazards and story characters: one routine per
// shape, the kinds told apart by the looks they pass. Creatures face left (the program mirrors
// one that faces right); each routine draws one frame into the rows starting at `top`.

#include <cstdint>

#include "tools/samplegen/Painter.h"

namespace samplegen {

// The argb colour with its red, green and blue times `factor` (clamped), alpha kept.
std::uint32_t Shade(std::uint32_t argb, float factor);

// A walking warrior's frame: 48 x 40 pixels, the feet on the bottom row's middle.
inline constexpr int kBeastW = 48;
inline constexpr int kBeastH = 40;

struct BeastLook {
  std::uint32_t body;
  std::uint32_t belly;
  std::uint32_t dark;
  float bodyW;  // half sizes of the body
  float bodyH;
  float headR;
  float snout;  // length of the muzzle
  float legs;   // leg length
  int ears;     // 0 round, 1 pointed, 2 a hood
  int tail;     // 0 stub, 1 thin and raised, 2 flat paddle, 3 long and low
  int marks;    // 0 none, 1 spots, 2 eye patches, 3 quills, 4 a shell
  bool upright; // walks on its hind legs
  bool bow;     // carries a bow
};

struct BeastPose {
  float stride = 0.0f;  // -1..1, the near legs' swing
  float lift = 0.0f;    // px off the ground
  float lean = 0.0f;    // px the head dips forward
  float tailWag = 0.0f; // -1..1
  bool mouthOpen = false;
  bool eyesClosed = false;
  float arm = 0.0f;     // 0 hanging, 1 raised behind the head (a throw's wind-up), -1 thrown forward
  float roll = -1.0f;   // 0 or more: curled into a ball, turned by this many radians
  bool lying = false;   // asleep on its belly
};

void DrawBeast(Picture& picture, float top, const BeastLook& look, const BeastPose& pose);

// A swimmer's or flyer's frame: 40 x 32 pixels around its middle.
inline constexpr int kFlyerW = 40;
inline constexpr int kFlyerH = 32;

struct SwimmerLook {
  std::uint32_t body;
  std::uint32_t belly;
  std::uint32_t fin;
  float length;  // half sizes of the body
  float height;
  int dorsal;    // 0 a small fin, 1 a tall triangle (a shark), 2 a row of spines
  bool teeth;
  // Broad fins spread from its back and beating like a bird's wings: the kinds that fly.
  bool wings = false;
};

struct BirdLook {
  std::uint32_t body;
  std::uint32_t wing;
  std::uint32_t beak;
  bool crest;
  bool goggles;  // a diver's helmet: the bird that blows itself up
};

struct FlyerPose {
  float beat = 0.0f;  // -1..1: tail or wings
  bool mouthOpen = false;
  bool eyesClosed = false;
  bool bomb = false;  // carries a lit bomb below
  float dive = 0.0f;  // radians nose down
};

void DrawSwimmer(Picture& picture, float top, const SwimmerLook& look, const FlyerPose& pose);
void DrawBird(Picture& picture, float top, const BirdLook& look, const FlyerPose& pose);

// Hazards, each filling its picture.
void DrawBomb(Picture& picture, float cx, float cy, float r, bool spark);
void DrawMine(Picture& picture, float cx, float cy, float r, bool lightOn);
void DrawSpikes(Picture& picture);
void DrawPress(Picture& picture);
void DrawThorn(Picture& picture);
// A trap standing on the ground: a thorn bush on its roots.
void DrawThornBush(Picture& picture);
// The stalk a hanging trap's pod grows on, from what it hangs under down to the pod's top: a
// green stem down the picture's middle with a leaf on either side.
inline constexpr std::uint32_t kStalkGreen = 0xFF3C8C28u;
void DrawStalk(Picture& picture);

// Story figures: an owl sitting (its frame 64 x 64 before any scale), and a cut gem.
void DrawOwl(Picture& picture, float top, bool wingUp, bool eyesClosed);
void DrawGem(Picture& picture, float cx, float cy, float r, std::uint32_t colour);
// The hero's cat standing, facing right, in a frame of 64 x 64 times the picture's scale.
void DrawCatFigure(Picture& picture, float top, bool waving);

}  // namespace samplegen
