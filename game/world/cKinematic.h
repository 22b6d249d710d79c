#pragma once
// The moving body of the level: an animated unit with collision masks, a weight, a restitution
// and a friction, which slides and bounces along the walls and against other units. The hero,
// enemies, bullets, rolling items and moving coins derive from it.

#include <cstdint>

#include "game/world/cActionUnit.h"

namespace Wexo {

struct Contact;

class cKinematic : public cActionUnit {
 public:
  cKinematic() = default;

  // Sweeps the box over this tick's velocity against the level's walls, taking the contacts
  // in time order; each reaches the body through ApplyContact. At most 64 passes.
  void CollideWorld() override;
  void Move() override;
  // Stores the position and velocity; subclasses extend it to react to what they touched.
  void ApplyContact(const Contact& contact, FPoint position, FPoint velocity) override;
  cKinematic* AsKinematic() override { return this; }

  // Categories this body reacts to: other units' categories and the wall categories 0x20
  // (solid) and 0x40 (one-way).
  std::uint16_t mTouchMask = 0;
  // Categories of other units that stop this body.
  std::uint16_t mSolidMask = 0;
  // A share of a collision between two bodies; 0.001 or less counts as none.
  float mWeight = 0;
  float mRestitution = 0;
  float mFriction = 0;
};

// The pair phase's response of one body against another object. Position and velocity are the
// body's and are changed in place.
void ResolveContactWithObject(const cKinematic& body, const cInstance& other, FPoint normal, float t,
                              FPoint relative, FPoint otherVelocity, FPoint& position, FPoint& velocity);
// Both bodies respond, sharing the change by weight; the normal points from the second
// towards the first.
void ResolveContactPair(const cKinematic& first, const cKinematic& second, FPoint normal, float t,
                        FPoint relative, FPoint& firstVelocity, FPoint& secondVelocity);

}  // namespace Wexo
