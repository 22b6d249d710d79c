// The projectile: its flight, bounces, spin, fuses, ghost and kicked modes, trail, size and
// drawing, and every way it ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "game/objects/cBullet.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/world/Collision.h"
#include "game/world/cProto.h"
#include "tests/game/enemies/EnemyTestKit.h"

namespace Wexo {
namespace {

using wexo_enemy_test::EnemyWorld;
using wexo_enemy_test::gBlasts;
using wexo_enemy_test::SoundIds;

// Records what a bullet does to it.
class Target : public cDynamic {
 public:
  void Forget(cInstance* other) override { forgotten.push_back(other); }
  // The push and share checks sit in the override, so they hold for each hit in whichever test
  // uses a Target.
  bool Hit(float amount, cInstance* source, FPoint push, int share) override {
    hits.push_back(amount);
    EXPECT_EQ(push.mX, 0);
    EXPECT_EQ(push.mY, 0);
    EXPECT_EQ(share, 1);
    lastSource = source;
    return true;
  }
  std::vector<cInstance*> forgotten;
  std::vector<float> hits;
  cInstance* lastSource = nullptr;
};

class Bullet : public EnemyWorld {
 protected:
  void SetUp() override {
    EnemyWorld::SetUp();
    // The level must be loaded before the owner can be set up in it.
    Load();
    owner.Setup(context.mLevel, &ownerProto);
    // The owner is a fixture member and not an object of the level, so its state is set by hand. A
    // bullet lets go of an ignored object that is no longer alive.
    owner.mState = kStateAlive | kStateAwake;
  }
  // A bullet of the level at (x, y) with a 10 x 10 box centred on it, as its creator leaves it.
  cBullet& Make(float x = 0, float y = -200) {
    auto* bullet = new cBullet();
    // The vector owns the bullet. Growing it moves the pointers and not the bullets, so references
    // returned earlier stay valid.
    made.emplace_back(bullet);
    bullet->Setup(context.mLevel, &proto);
    bullet->mState = kStateSpawned;
    bullet->mOwner = &owner;
    bullet->SetPosition({x, y});
    // A cel size given by hand lets SetSizeRatio() work without an image; it has to come before
    // that call.
    bullet->mCelW = bullet->mCelH = 10;
    bullet->SetSizeRatio(1, 1);
    bullet->Init();
    return *bullet;
  }
  // Qualified, because this method's own name hides the type Wexo::Contact. The bullet keeps its
  // present place and velocity, so a contact is tried without any level geometry.
  void Contact(cBullet& bullet) { bullet.ApplyContact(Wexo::Contact{}, {bullet.mX, bullet.mY}, bullet.mVelocity); }

  // Members are destroyed in reverse order: the bullets go first, then the owner, and the
  // prototypes they point to last.
  cProto proto{kTypeProjectile};
  cProto ownerProto{kTypeScenery};
  Target owner;
  std::vector<std::unique_ptr<cBullet>> made;
};

TEST_F(Bullet, LivelinessDecaysWithContactsAndDrivesBlastSoundAndSpin) {
  // At the listener, so that the volume is the factor itself.
  const FPoint listener = context.mLevel->mCameraCenter;
  cBullet& b = Make(listener.mX, listener.mY);
  b.SetFlags(kBulletBounceDecay | kBulletSpin);
  b.mSpinSpeed = 10;
  b.mImpactBlast = 5;
  std::snprintf(b.mImpactSound, sizeof b.mImpactSound, "IMPACT");
  // Each contact multiplies the value by 0.75, starting from 1.
  const float expected[] = {0.75f, 0.5625f, 0.421875f, 0.3164f, 0.2373f, 0.1780f, 0.1335f, 0.1001f, 0.0751f};
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i + 1);
    gBlasts.clear();
    NewSounds();
    const std::size_t logSize = sounds.playbackLog.size();
    // The contact lowers the restitution at once, while the blast, the sound and the turn are
    // looked for after the Update() that follows.
    Contact(b);
    EXPECT_NEAR(b.mRestitution, expected[i], 0.0001f);
    const float angle = b.mSpinAngle;
    b.Update();
    // The blast comes at 0.75 and 0.5625 and is gone at 0.4219.
    EXPECT_EQ(gBlasts.size(), i < 2 ? 1u : 0u);
    if (i < 2) {
      EXPECT_EQ(gBlasts[0].kind, 5);
    }
    const std::vector<int> played = NewSounds();
    // The sound lasts longer than the blast: it still plays at 0.2373, on the fifth contact, and
    // is silent at 0.1780.
    EXPECT_EQ(played, i < 5 ? std::vector<int>{SoundIds::kImpact} : std::vector<int>{});
    if (i < 5) {
      char volume[64];
      std::snprintf(volume, sizeof volume, "SetVolume %g", static_cast<double>(b.mRestitution));
      // The search starts at the log's length before this contact, so a volume set by an earlier
      // one can't match.
      EXPECT_NE(std::find(sounds.playbackLog.begin() + static_cast<long>(logSize), sounds.playbackLog.end(), volume),
                sounds.playbackLog.end());
    }
    // The spin is the speed times the restitution, 7.5 degrees after the first contact. It still
    // turns at 0.1001 and stands still at 0.0751.
    EXPECT_NEAR(b.mSpinAngle - angle, i < 8 ? 10 * b.mRestitution : 0, 0.0001f);
  }
  EXPECT_TRUE(b.IsAlive());
}

TEST_F(Bullet, FuseSpeedLimitAndTrail) {
  cBullet& fused = Make();
  fused.SetFlags(kBulletFuseFromLaunch);
  fused.mFuse = 500;
  fused.mEndBlast = 4;
  int updates = 0;
  // The cap keeps a bullet that never ends from hanging the test.
  while (fused.IsAlive() && updates < 1000) {
    fused.Update();
    ++updates;
  }
  // Fifty updates of 10 ms make the 500 of the fuse, yet the bullet ends in the 52nd, so the end
  // comes once the fuse is passed and not when it is reached.
  EXPECT_EQ(updates, 52);
  ASSERT_EQ(gBlasts.size(), 1u);
  EXPECT_EQ(gBlasts[0].kind, 4);
  EXPECT_EQ(owner.forgotten.size(), 1u);

  cBullet& unfused = Make();
  // The flag without a fuse time must not end the bullet, here over 300 updates.
  unfused.SetFlags(kBulletFuseFromLaunch);
  for (int i = 0; i < 300; ++i) unfused.Update();
  EXPECT_TRUE(unfused.IsAlive());

  struct Case {
    float limit;
    FPoint velocity;
    FPoint out;
  };
  // (30, 40) has length 50. A limit of 10 scales it by 0.2 to (6, 8) and keeps its direction, 0
  // means no limit, and 60 is not reached.
  for (const Case& c : {Case{10, {30, 40}, {6, 8}}, Case{0, {30, 40}, {30, 40}}, Case{60, {30, 40}, {30, 40}}}) {
    cBullet& b = Make();
    // Without this the acceleration would change the velocity before it is compared.
    b.mAcceleration = {0, 0};
    b.mMaxSpeed = c.limit;
    b.mVelocity = c.velocity;
    b.Update();
    EXPECT_FLOAT_EQ(b.mVelocity.mX, c.out.mX);
    EXPECT_FLOAT_EQ(b.mVelocity.mY, c.out.mY);
  }

  cBullet& trail = Make(0, -200);
  ParticleEmitter* emitter = trail.AddEmitter();
  ASSERT_EQ(emitter, &trail.mEmitter);
  // A bullet has room for one emitter, so a second request gets null and leaves the first as it
  // was.
  EXPECT_EQ(trail.AddEmitter(), nullptr);
  EmitterArea area;
  area.SetRect(-5, -205, 5, -195);
  emitter->mX = 0;
  emitter->mY = -200;
  emitter->mPositionArea = area;
  emitter->mActive = true;
  // The bullet is moved by (30, 20) by hand. Update() must carry the emitter and its rectangle
  // along by the same amount: -5 becomes 25 and -205 becomes -185.
  trail.mX = 30;
  trail.mY = -180;
  trail.Update();
  EXPECT_EQ(emitter->mX, 30);
  EXPECT_EQ(emitter->mY, -180);
  EXPECT_EQ(emitter->mPositionArea.mP[0], 25);
  EXPECT_EQ(emitter->mPositionArea.mP[1], -185);
  EXPECT_EQ(emitter->mPositionArea.mP[2], 35);
  EXPECT_EQ(emitter->mPositionArea.mP[3], -175);
}

TEST_F(Bullet, AGhostTurnsSolidOnlyWhenReleasedAndClearOfTheLevel) {
  // The floor along y 0: a box centred at y 0 overlaps it.
  cBullet& kept = Make(0, 0);
  kept.SetFlags(kBulletGhost);
  cBullet& released = Make(0, 0);
  released.SetFlags(kBulletGhost | kBulletReleased);
  cBullet& flat = Make(0, -100);
  flat.SetFlags(kBulletGhost | kBulletReleased);
  // A bullet without height has no box to test against the level, so it stays a ghost although it
  // is released and clear of the floor.
  flat.mBoundH = 0;
  for (cBullet* b : {&kept, &released, &flat}) {
    b->mAcceleration = {0, 0};
    EXPECT_EQ(b->mTouchMask, kBulletPassingTouch);
    EXPECT_EQ(b->mSolidMask, 0);
  }
  released.Update();
  EXPECT_NE(released.mFlags & kBulletGhost, 0) << "still inside the floor";
  // The box now spans -25 to -15, clear of the floor at 0. What still separates the two is the
  // release flag.
  for (cBullet* b : {&kept, &released}) b->mY = -20;
  kept.Update();
  released.Update();
  flat.Update();
  EXPECT_EQ(released.mFlags & kBulletGhost, 0);
  EXPECT_EQ(released.mTouchMask, kBulletSolidTouch);
  EXPECT_EQ(released.mSolidMask, kBulletSolidMask);
  EXPECT_NE(kept.mFlags & kBulletGhost, 0);
  EXPECT_EQ(kept.mSolidMask, 0);
  EXPECT_NE(flat.mFlags & kBulletGhost, 0);
}

TEST_F(Bullet, SizeRatioMeasuresTheCelOnceAndSpinDrawsCelZeroTurned) {
  // Built directly and not through Make(), which would fill in the cel size that this test wants
  // measured.
  cBullet b;
  b.Setup(context.mLevel, &proto);
  b.SetSizeRatio(1, 1);
  EXPECT_EQ(b.mCelW, -1) << "no image: nothing measured";
  EXPECT_EQ(b.mBoundW, 0);
  EXPECT_EQ(b.mBoxH, 0);
  b.mProto->mImage = textures.Add("cels.tga", 16, 32);
  // Two rows split the 16 x 32 image into cels of 16 x 16.
  b.mProto->mImage->SetRows(2);
  b.mPivot = {0, 8};
  // At half size the box is 8 x 8 and centred, which gives -4 both ways; the pivot's 8, halved as
  // well, moves y from -4 to 0.
  b.SetSizeRatio(0.5f, 0.5f);
  EXPECT_EQ(b.mCelW, 16);
  EXPECT_EQ(b.mCelH, 16);
  for (FPoint box : {FPoint{b.mBoxX, b.mBoxY}, FPoint{b.mBoundX, b.mBoundY}}) {
    EXPECT_EQ(box.mX, -4);
    EXPECT_EQ(box.mY, 0);
  }
  EXPECT_EQ(b.mBoxW, 8);
  EXPECT_EQ(b.mBoundH, 8);

  wexo_world_test::RecordingScreen screen;
  b.mX = 0;
  b.mY = 0;
  // The box is moved off the object's origin so that its first corner, (10, 0), visibly travels
  // when it is turned about that origin.
  b.mBoxX = 10;
  b.mBoxY = 0;
  b.mBoxW = 10;
  b.mBoxH = 10;
  // The prototype's frame points to the other cel, so drawing cel 0 can't come about by chance.
  b.mProto->mFrame = 1;
  b.mSpinAngle = 90;
  b.Draw();
  b.mSpinAngle = 0;
  b.Draw();
  ASSERT_EQ(screen.image.quads.size(), 2u);
  const auto& turned = screen.image.quads[0];
  const auto& straight = screen.image.quads[1];
  // The same cel (texture rows) both times; the turned corner (10, 0) lands at (0, 10) on the
  // screen turned a quarter the way the object angle turns.
  for (std::size_t i = 0; i < turned.size(); ++i) {
    EXPECT_EQ(turned[i].mU, straight[i].mU);
    EXPECT_EQ(turned[i].mV, straight[i].mV);
  }
  EXPECT_LT(straight[0].mV, 0.5f) << "cel 0 is the upper half";
  // The straight corner lies 10 right of the object, so taking 10 off gives the object's place on
  // the screen without knowing the camera.
  const float dx = turned[0].mX - (straight[0].mX - 10);
  const float dy = turned[0].mY - straight[0].mY;
  EXPECT_NEAR(std::fabs(dx), 0, 0.001f);
  EXPECT_NEAR(std::fabs(dy), 10, 0.001f);
  EXPECT_EQ(b.mAngle, 0) << "the object angle is left alone";
}

TEST_F(Bullet, ExplodesAndEndsOnceWhateverEndsIt) {
  struct Case {
    const char* name;
    std::uint16_t flags;
    int contacts;
    std::int32_t fuse;
    std::uint32_t age;
    std::int32_t contactTime;
  };
  const Case cases[] = {
      {"first contact", kBulletExplodeOnContact, 1, 0, 0, 0},
      {"a corner: two contacts", kBulletExplodeOnContact, 2, 0, 0, 0},
      {"fuse and contact time together", kBulletFuseFromLaunch, 1, 500, 510, 510},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The owner is shared by all the cases, so its record and the blasts are cleared for each.
    owner.forgotten.clear();
    gBlasts.clear();
    NewSounds();
    cBullet& b = Make();
    b.SetFlags(c.flags);
    b.mFuse = c.fuse;
    b.mAge = c.age;
    b.mContactTime = c.contactTime;
    b.mEndBlast = 2;
    std::snprintf(b.mImpactSound, sizeof b.mImpactSound, "IMPACT");
    // At 0.1 an ordinary contact is silent, as the decay test shows, so the one impact sound
    // expected below has to come from the bullet's end.
    b.mRestitution = 0.1f;
    for (int i = 0; i < c.contacts; ++i) Contact(b);
    b.Update();
    // The second update checks that an ended bullet does not blast, sound or report to its owner
    // again.
    b.Update();
    EXPECT_FALSE(b.IsAlive());
    ASSERT_EQ(gBlasts.size(), 1u);
    EXPECT_EQ(gBlasts[0].kind, 2);
    EXPECT_EQ(gBlasts[0].object, &b);
    EXPECT_EQ(NewSounds(), std::vector<int>{SoundIds::kImpact});
    EXPECT_EQ(owner.forgotten, std::vector<cInstance*>{&b});
  }
}

TEST_F(Bullet, TouchHurtsEveryTickSparesTheIgnoredAndWhatIsAboveAKickableOne) {
  cProto otherProto{kTypeScenery};
  Target below;
  below.Setup(context.mLevel, &otherProto);
  below.mY = -190;
  below.mBoxY = -5;
  below.mBoxH = 10;
  Target above;
  above.Setup(context.mLevel, &otherProto);
  above.mY = -220;
  above.mBoxY = -5;
  // Both boxes end at -185, below the bullet, so a bottom edge can't tell the two targets apart;
  // this one starts higher, at -225.
  above.mBoxH = 40;
  cBullet& b = Make(0, -200);
  b.mIgnored = &owner;
  // Repeated touches show that a hit neither ends the bullet nor makes it spare the target next
  // time.
  for (int i = 0; i < 3; ++i) {
    b.OnTouch(&below);
    b.OnTouch(&above);
    b.OnTouch(&owner);
  }
  EXPECT_EQ(below.hits, (std::vector<float>{-1, -1, -1}));
  EXPECT_EQ(below.lastSource, &b);
  EXPECT_EQ(above.hits.size(), 3u);
  EXPECT_TRUE(owner.hits.empty());
  EXPECT_TRUE(b.IsAlive());
  // The same touches again, now with the flag: the lower target takes a fourth hit, the upper one
  // stays at three.
  b.SetFlags(kBulletKickable);
  b.OnTouch(&below);
  b.OnTouch(&above);
  EXPECT_EQ(below.hits.size(), 4u);
  EXPECT_EQ(above.hits.size(), 3u);

  b.Move();
  EXPECT_EQ(b.mIgnored, &owner);
  // The ignored object is kept while it lives and dropped by the next Move() after it has ended,
  // so the bullet holds no pointer to a dead object.
  owner.mState = 0;
  b.Move();
  EXPECT_EQ(b.mIgnored, nullptr);
}

TEST_F(Bullet, KickedEndsSilentlyOutOfViewAndDeactivationFollowsFlag80) {
  cBullet& kicked = Make(0, -200);
  kicked.SetFlags(kBulletKicked | kBulletExplodeOnContact);
  EXPECT_EQ(kicked.mTouchMask, kBulletPassingTouch);
  // An end blast is set, and exploding on contact as well, so that the silence below is the doing
  // of the kicked mode.
  kicked.mEndBlast = 3;
  kicked.Update();
  EXPECT_TRUE(kicked.IsAlive());
  kicked.mX = 100000;
  NewSounds();
  kicked.Update();
  EXPECT_FALSE(kicked.IsAlive());
  EXPECT_TRUE(gBlasts.empty());
  EXPECT_TRUE(NewSounds().empty());
  // Silent or not, the end is still reported to the owner, once.
  EXPECT_EQ(owner.forgotten.size(), 1u);

  cBullet& stays = Make();
  stays.SetFlags(kBulletStays);
  stays.StartLoopSound("LOOP");
  ASSERT_NE(stays.mLoopSound.mInstance, nullptr);
  stays.Deactivate();
  EXPECT_TRUE(stays.IsAlive());
  EXPECT_NE(stays.mLoopSound.mInstance, nullptr);

  cBullet& goes = Make();
  goes.StartLoopSound("LOOP");
  ASSERT_NE(goes.mLoopSound.mInstance, nullptr);
  goes.Deactivate();
  EXPECT_FALSE(goes.IsAlive());
  EXPECT_EQ(goes.mLoopSound.mInstance, nullptr);
  // One disposal in all: the loop of the ended bullet, while the one that stays keeps its own.
  EXPECT_EQ(Count("Dispose"), 1);

  // Without a sound manager the playing loop is left as it is, and nothing breaks.
  game.app->soundManager = nullptr;
  // Without its flags the bullet no longer stays, so the Deactivate() below ends it and reaches
  // the loop with no manager present.
  stays.mFlags = 0;
  Contact(stays);
  stays.Update();
  stays.Deactivate();
  EXPECT_FALSE(stays.IsAlive());
  EXPECT_NE(stays.mLoopSound.mInstance, nullptr);
  EXPECT_EQ(Count("Dispose"), 1);
  game.app->soundManager = &sounds;
}

TEST_F(Bullet, BouncesAroundAWalledRoomThroughTheLevel) {
  // A spawned bullet joins the level's update, falls and bounces off the floor.
  auto* b = dynamic_cast<cBullet*>(context.mLevel->Spawn(kTypeProjectile));
  ASSERT_NE(b, nullptr);
  b->SetFlags(kBulletBounceDecay);
  b->mTickLimit = 25;
  // The size is given by hand, as in Make(), because this bullet comes from the level's own
  // Spawn().
  b->mCelW = b->mCelH = 10;
  b->SetSizeRatio(1, 1);
  b->SetPosition({40, -100});
  Tick();
  EXPECT_TRUE(b->IsAlive());
  // Y grows downwards, so the lowest point is the largest y; the start value lies far above the
  // room.
  float lowest = -1000;
  for (int i = 0; i < 100; ++i) {
    Tick();
    lowest = std::max(lowest, b->mY);
  }
  // The box reaches 5 below the centre, so a bullet resting on the floor at 0 has its centre at
  // -5.
  EXPECT_LE(lowest, -5 + 0.01f) << "never below the floor";
  // One contact gives exactly 0.75, so anything less proves at least two bounces.
  EXPECT_LT(b->mRestitution, 0.75f);
}

}  // namespace
}  // namespace Wexo
