#pragma once
// A unit that shows an animation: a table of descriptors, the current one and its player.
// Choosing an animation sets the drawing rectangle (the cInstance box) and the collision box
// (the own box) from the descriptor, mirrored and scaled.

#include <cstdint>

#include "game/world/cUnit.h"
#include "game/world/sAnimState.h"

namespace Wexo {

struct sAnimDesc;

class cActionUnit : public cUnit {
 public:
  cActionUnit() = default;

  // Local box, start place, corners opaque white, no additive colour.
  void Init() override;
  // The player's step.
  void Update() override;
  // The current descriptor's image over the box, never rotated: the player's frame, or tiled.
  // Nothing without a descriptor image.
  void Draw() override;

  // Starts entry `index` of the table at frame 0. Unforced, the same index with the same loop
  // and reverse flags lets the running animation go on; a descriptor that plays backward by
  // itself restarts on every unforced call with reverse false.
  void PlayAnimation(int index, bool loop, bool reverse, bool force);
  // Replaces the table, keeping the index and the relative place in the animation.
  void SetAnimationTable(const sAnimDesc* table);
  void SetScale(float scale);
  void SetScaleX(float scale);
  void SetScaleY(float scale);
  // Mirrors the prototype and the player together; nothing when already so.
  void SetFlipX(bool on);
  // A duration factor: length and step from the current table entry; the position stays.
  void SetSpeed(float speed);
  // The drawing rectangle and collision box from the player; nothing without a descriptor
  // image.
  void RefreshFrameGeometry();

  // Not owned: the preset's or the subclass's.
  const sAnimDesc* mAnimTable = nullptr;
  std::uint8_t mAnimIndex = 0;
  sAnimState mPlayer;
  // The hero keeps its collision box unscaled.
  bool mBoxFollowsScale = true;
};

}  // namespace Wexo
