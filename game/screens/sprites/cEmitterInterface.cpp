/*
 * Turns a layout node's properties into a particle template and a running emitter, and connects
 * that emitter to the particle system of a named host. LoadProperties gathers the keys in a
 * temporary EmitterKeys, where defaults stand in for absent ones, then fills the template, starts
 * the emitter and looks for the host. Values left at their neutral setting keep the matching
 * particle flag clear. Update runs the emitter once a host is known and otherwise repeats the
 * search.
 */
#include "game/screens/sprites/cEmitterInterface.h"

#include <cmath>
#include <string_view>

#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/sprites/LayoutKeys.h"
#include "game/screens/sprites/cParticleInterface.h"

namespace Wexo {

namespace {

// The values the keys give, with their defaults; the keyframe colours start as the sprite's.
struct EmitterKeys {
  // Scales of 1 and rotations of 0 are the neutral values LoadProperties tests for, so a node
  // without these keys gets no scale or keyframe rotation flag.
  float startScale = 1;
  float startRotate = 0;
  // Red, green, blue, alpha of the centre and finish keyframes.
  float centre[4] = {};
  float centreScale = 1;
  float centreRotate = 0;
  float finish[4] = {};
  float finishScale = 1;
  float finishRotate = 0;
  int add = 0;
  int externalForce = 0;
  float rate = 0;
  int life = 0;
  int lifeSpread = 0;
  float damping = 0;
  float centreParam = 0.5f;
  int posType = 0;
  // Used with position type 5 alone, as the ring's second radius.
  float posRadius2 = 0;
  float velX = 0, velY = 0;
  float velRadius1 = 0, velRadius2 = 0;
  float velScale = 1;
  int repeat = 1;
  float forceX = 0, forceY = 0;
  // 0 means no floor, so a floor at exactly y = 0 cannot be asked for.
  float floorY = 0;
  int sinPeriod = 0;
  float sinAmplitude = 0;
  float deltaRed = 0, deltaGreen = 0, deltaBlue = 0;
  int startDelay = 0;
  // Filled from _floatCenterX and _floatCenterY, despite the different name; 0 in both leaves the
  // matrix flag clear.
  float stretchX = 0, stretchY = 0;
  // The start angle and its delta go to the emitter as rotation base and range, separate from
  // startRotate, which belongs to the start keyframe.
  float startAngle = 0;
  float startDeltaAngle = 0;
};

enum class Conv { kFloat, kDegrees, kInt };

// One row of the key table. Exactly one of f and i is set, and conv says which: i for kInt, f for
// the other two. ReadKey relies on this and does not check for null, so rows should be built with
// F, D or I.
struct KeyRow {
  std::string_view key;
  Conv conv;
  float EmitterKeys::*f;
  int EmitterKeys::*i;
};

constexpr KeyRow F(std::string_view key, float EmitterKeys::*f) { return {key, Conv::kFloat, f, nullptr}; }
constexpr KeyRow D(std::string_view key, float EmitterKeys::*f) { return {key, Conv::kDegrees, f, nullptr}; }
constexpr KeyRow I(std::string_view key, int EmitterKeys::*i) { return {key, Conv::kInt, nullptr, i}; }

// Adding a plain number key takes a field in EmitterKeys and a row here. Colour, opacity and owner
// name keys are handled before this table is searched.
const KeyRow kKeys[] = {
    F("_floatStartScale", &EmitterKeys::startScale),
    D("_floatStartRotate", &EmitterKeys::startRotate),
    F("_floatCenterScale", &EmitterKeys::centreScale),
    D("_floatCenterRotate", &EmitterKeys::centreRotate),
    F("_floatFinishScale", &EmitterKeys::finishScale),
    D("_floatFinishRotate", &EmitterKeys::finishRotate),
    I("_intAdd", &EmitterKeys::add),
    I("_intExternalForce", &EmitterKeys::externalForce),
    F("_floatRate", &EmitterKeys::rate),
    I("_intMinTime", &EmitterKeys::life),
    I("_intDeltaTime", &EmitterKeys::lifeSpread),
    F("_floatDamp", &EmitterKeys::damping),
    F("_floatCenterParam", &EmitterKeys::centreParam),
    I("_intPosType", &EmitterKeys::posType),
    F("_floatPosRadius2", &EmitterKeys::posRadius2),
    F("_floatVelX", &EmitterKeys::velX),
    F("_floatVelY", &EmitterKeys::velY),
    F("_floatVelRadius1", &EmitterKeys::velRadius1),
    F("_floatVelRadius2", &EmitterKeys::velRadius2),
    F("_floatVelScale", &EmitterKeys::velScale),
    I("_intRepeat", &EmitterKeys::repeat),
    F("_floatForceX", &EmitterKeys::forceX),
    F("_floatForceY", &EmitterKeys::forceY),
    F("_floatFloorY", &EmitterKeys::floorY),
    I("_intSinPeriod", &EmitterKeys::sinPeriod),
    F("_floatSinAmpl", &EmitterKeys::sinAmplitude),
    F("_floatDeltaRed", &EmitterKeys::deltaRed),
    F("_floatDeltaGreen", &EmitterKeys::deltaGreen),
    F("_floatDeltaBlue", &EmitterKeys::deltaBlue),
    I("_intStartDelay", &EmitterKeys::startDelay),
    F("_floatCenterX", &EmitterKeys::stretchX),
    F("_floatCenterY", &EmitterKeys::stretchY),
    D("_floatStartAngle", &EmitterKeys::startAngle),
    D("_floatStartDeltaAngle", &EmitterKeys::startDeltaAngle),
};

void ReadKey(EmitterKeys& keys, const KeyRow& row, const std::string& value) {
  switch (row.conv) {
    case Conv::kFloat:
      keys.*row.f = LayoutFloat(value);
      break;
    case Conv::kDegrees:
      keys.*row.f = LayoutDegrees(value);
      break;
    case Conv::kInt:
      keys.*row.i = LayoutInt(value);
      break;
  }
}

// The keyframe colour and opacity keys; false for any other key.
bool ReadKeyframeColour(EmitterKeys& keys, const LayoutProperty& p) {
  float* target = nullptr;
  // The colour key and the opacity key of a keyframe share one array: the first fills slots 0 to
  // 2, the second slot 3.
  if (p.key == "_colorItemCenter" || p.key == "_intCenterOpacity") target = keys.centre;
  if (p.key == "_colorItemFinish" || p.key == "_intFinishOpacity") target = keys.finish;
  if (target == nullptr) return false;
  // The character after the underscore tells the two kinds apart: 'c' in "_color...", 'i' in
  // "_int...".
  if (p.key[1] == 'c') {
    // The colour's own alpha is not taken over, so the colour and opacity keys can come in either
    // order.
    const Color c = LayoutColor(p.value);
    target[0] = static_cast<float>(c.mRed);
    target[1] = static_cast<float>(c.mGreen);
    target[2] = static_cast<float>(c.mBlue);
  } else {
    target[3] = static_cast<float>(LayoutInt(p.value));
  }
  return true;
}

// Exact comparison is enough here, because the neutral values 0, 1 and 255 have exact float forms.
bool AllEqual(float a, float b, float c, float v) { return a == v && b == v && c == v; }

EmitterArea PositionArea(const EmitterKeys& keys, const sObject& sprite) {
  const float x = static_cast<float>(sprite.mX);
  const float y = static_cast<float>(sprite.mY);
  const float w = static_cast<float>(sprite.mWidth);
  const float h = static_cast<float>(sprite.mHeight);
  EmitterArea area;
  switch (keys.posType) {
    case 0:
      area.SetPoint(x, y);
      break;
    case 1:
      area.mKind = kAreaSegment;
      area.mP[0] = x;
      area.mP[1] = y;
      area.mP[2] = w;
      area.mP[3] = h;
      break;
    case 5: {
      const float aw = std::fabs(w);
      const float ah = std::fabs(h);
      // A rectangle of no width gives a flat ring rather than a division by zero.
      const float scaleY = aw > 0 ? ah / aw : 0.0f;
      // The ring sits on the rectangle's centre with half the width as its first radius, squeezed
      // vertically to fit. A 200 by 100 rectangle at 0, 0 gives centre 100, 50, radius 100 and
      // vertical scale 0.5.
      area.SetRing(x + aw / 2, y + ah / 2, aw / 2, keys.posRadius2, 1, scaleY);
      break;
    }
    // Any type other than 0, 1 and 5 fills the whole rectangle.
    default:
      area.SetRect(x, y, x + w, y + h);
      break;
  }
  return area;
}

}  // namespace

void cEmitterInterface::LoadProperties() {
  EmitterKeys keys;
  const float spriteR = static_cast<float>(mColor.mRed);
  const float spriteG = static_cast<float>(mColor.mGreen);
  const float spriteB = static_cast<float>(mColor.mBlue);
  const float spriteA = static_cast<float>(mColor.mAlpha);
  const float sprite[4] = {spriteR, spriteG, spriteB, spriteA};
  // Has to come before the keys are read, so that a keyframe without a colour or opacity key keeps
  // the sprite's value.
  for (int k = 0; k < 4; ++k) keys.centre[k] = keys.finish[k] = sprite[k];
  for (const LayoutProperty& p : mProperties) {
    if (p.key == "_strOwnerName") {
      mOwnerName = p.value;
      continue;
    }
    if (ReadKeyframeColour(keys, p)) continue;
    // A key that matches no row is passed over. If a key occurs twice in the node, the later value
    // wins.
    for (const KeyRow& row : kKeys) {
      if (p.key == row.key) {
        ReadKey(keys, row, p.value);
        break;
      }
    }
  }

  std::uint16_t flags = kParticleLive;
  // Start angles need the rotation flag even when all three keyframe rotations are 0; the keyframe
  // test below can set the same bit.
  if (keys.startAngle != 0 || keys.startDeltaAngle != 0) flags |= kParticleRotated;
  if (keys.add != 0) flags |= kParticleAdditive;
  // A bit the engine does not test; kept because the data sets it.
  if (keys.externalForce != 0) flags |= 0x100;
  // Passes on the flags known so far. The blocks below add their bits to mTemplate.mFlags, so they
  // have to follow this call.
  mTemplate.Init(mImage, keys.forceX, keys.forceY, flags, keys.damping, keys.centreParam,
                 keys.repeat);

  ParticleKeyframe& start = mTemplate.mStart;
  ParticleKeyframe& centre = mTemplate.mCentreKey;
  ParticleKeyframe& finish = mTemplate.mFinish;
  // The three keyframes are written together as soon as one of them differs from neutral: scales
  // 1, 2, 1 store all three and set the flag.
  if (!AllEqual(keys.startScale, keys.centreScale, keys.finishScale, 1)) {
    start.mScale = keys.startScale;
    centre.mScale = keys.centreScale;
    finish.mScale = keys.finishScale;
    mTemplate.mFlags |= kParticleScaled;
  }
  if (!AllEqual(keys.startRotate, keys.centreRotate, keys.finishRotate, 0)) {
    start.mRotation = keys.startRotate;
    centre.mRotation = keys.centreRotate;
    finish.mRotation = keys.finishRotate;
    mTemplate.mFlags |= kParticleRotated;
  }
  struct Channel {
    float ParticleKeyframe::*field;
    float startValue, centreValue, finishValue;
  };
  const Channel channels[] = {
      {&ParticleKeyframe::mR, spriteR, keys.centre[0], keys.finish[0]},
      {&ParticleKeyframe::mG, spriteG, keys.centre[1], keys.finish[1]},
      {&ParticleKeyframe::mB, spriteB, keys.centre[2], keys.finish[2]},
      {&ParticleKeyframe::mA, spriteA, keys.centre[3], keys.finish[3]},
  };
  for (const Channel& c : channels) {
    // Decided per channel. A white opaque sprite with a pure red centre key skips red and alpha,
    // stores green and blue, and sets the tint flag.
    if (AllEqual(c.startValue, c.centreValue, c.finishValue, 255)) continue;
    start.*c.field = c.startValue;
    centre.*c.field = c.centreValue;
    finish.*c.field = c.finishValue;
    mTemplate.mFlags |= kParticleTinted;
  }
  if (keys.floorY != 0) {
    mTemplate.mFloorY = keys.floorY;
    mTemplate.mFlags |= kParticleFloorBounce;
  }
  if (keys.sinPeriod != 0) {
    mTemplate.mWobblePeriod = keys.sinPeriod;
    mTemplate.mWobbleAmplitude = keys.sinAmplitude;
    mTemplate.mFlags |= kParticleWobble;
  }
  // One non-zero value is enough to store both, so the other may go in as 0.
  if (keys.stretchX != 0 || keys.stretchY != 0) {
    mTemplate.mStretchX = keys.stretchX;
    mTemplate.mStretchY = keys.stretchY;
    mTemplate.mFlags |= kParticleMatrix;
  }

  EmitterArea velocity;
  // Velocities are described as a ring too, around the point velX, velY and with velScale as its
  // vertical scale.
  velocity.SetRing(keys.velX, keys.velY, keys.velRadius1, keys.velRadius2, 1, keys.velScale);
  // The template goes in by address, so it is completed before the emitter starts.
  mEmitter.Start(-1, PositionArea(keys, *this), velocity, keys.rate, &mTemplate, keys.life,
                 keys.lifeSpread, keys.startDelay);
  // Assigned after Start, so that nothing Start sets can replace these values.
  mEmitter.mColorSpreadR = keys.deltaRed;
  mEmitter.mColorSpreadG = keys.deltaGreen;
  mEmitter.mColorSpreadB = keys.deltaBlue;
  mEmitter.mRotationBase = keys.startAngle;
  mEmitter.mRotationRange = keys.startDeltaAngle;
  FindOwner();
}

void cEmitterInterface::FindOwner() {
  mOwnerSystem = nullptr;
  if (mOwnerList != nullptr) {
    // A missing object and an object of another class both end as a null host, since dynamic_cast
    // passes null through.
    if (auto* host = dynamic_cast<cParticleInterface*>(FindObject(mOwnerName, *mOwnerList))) {
      // Points into the host object and is not looked up again once set, so the host has to stay
      // alive as long as this sprite is updated.
      mOwnerSystem = &host->mSystem;
    }
  }
  // Also passes on null, which keeps the emitter's pointer in step with the sprite's after a
  // failed search.
  mEmitter.mOwnerSystem = mOwnerSystem;
}

void cEmitterInterface::Update(int) {
  if (!mVisible) return;
  if (mOwnerSystem != nullptr) {
    mEmitter.Update();
  } else {
    FindOwner();
  }
}

}  // namespace Wexo
