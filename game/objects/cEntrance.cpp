/*
 * The gate reads its layout from an ini file and then runs through the states in mGateState:
 * Update advances them, OnTouch leaves the idle one, and Draw picks the images for the current
 * one. The face is cut into one grid that is used twice, as an alpha mask that decides which cells
 * can still break off and as a set of pieces that fall, so a row and column mean the same cell in
 * both. Bursts go partly to the level's particle system and partly to one the gate owns, updates
 * and draws itself. Init must come first, as it builds the grid and that system.
 */
#include "game/objects/cEntrance.h"

#include <cmath>
#include <cstdio>

#include "game/core/GameRandom.h"
#include "game/core/IniReader.h"
#include "game/core/QuadDrawing.h"
#include "game/core/TextureCache.h"
#include "game/objects/cEntranceFlag.h"
#include "game/particles/EmitterSlots.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/particles/cParticleSystem.h"
#include "game/world/cContext.h"
#include "game/world/cFolder.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"

namespace Wexo {

namespace {

constexpr const char* kEntranceFile = "data\\objects\\entrance\\entrance.ini";
constexpr int kOwnEmitters = 20;
constexpr int kOwnParticles = 500;
constexpr std::int32_t kTickMs = 10;
constexpr std::uint32_t kFlagUpTime = 1000;
constexpr float kBlinkLength = 2000;
// Half of the crystal's pulse in milliseconds; a full swing up and down takes 2000.
constexpr std::int32_t kPulsePeriodHalf = 1000;
constexpr int kPulseRange = 32;

// A missing key gives 0, so a part without a position lands on the top left corner of the gate's
// box.
std::int32_t IntKey(const char* section, const char* key) {
  std::int32_t value = 0;
  if (!IniGetInt(section, key, kEntranceFile, value)) value = 0;
  return value;
}

// Returns null for a missing or empty name, a missing cache or a failed lookup. The drawing code
// checks for null images, so the part is then left out.
Image* ImageKey(const char* section, const char* key, bool second) {
  char name[512];
  if (!IniGetString(kEntranceFile, section, key, name, sizeof name) || name[0] == '\0') return nullptr;
  if (gTextureCache == nullptr) return nullptr;
  TextureCacheEntry* entry = second ? gTextureCache->GetImage2(name) : gTextureCache->GetImage(name, false);
  return entry != nullptr ? entry->mImage : nullptr;
}

const EmitterTemplate* Template(int slot) { return EmitterTemplateTable[slot]; }

// The gate takes the breaking dust of each ground-dust group.
int BreakDustTemplate(std::uint8_t profileByte) {
  switch (profileByte) {
    case 1:
    case 2: return GroundDustTemplates[4];
    case 3: return GroundDustTemplates[7];
    default: return GroundDustTemplates[1];
  }
}

FPoint Offset(std::int32_t x, std::int32_t y) { return {static_cast<float>(x), static_cast<float>(y)}; }

// SetPoint stores the start of the segment; the kind is set after it so that the area ends up a
// segment. The last two values are the extent from that start, not an end point.
EmitterArea Segment(float x, float y, float dx, float dy) {
  EmitterArea area;
  area.SetPoint(x, y);
  area.mKind = kAreaSegment;
  area.mP[2] = dx;
  area.mP[3] = dy;
  return area;
}

}  // namespace

cEntrance::cEntrance() { mCategory = kCategory; }

// Defined here because the header only declares cParticleSystem, and the unique_ptr needs the
// complete type to delete it.
cEntrance::~cEntrance() = default;

void cEntrance::Init() {
  InitWithStartPosition();
  mEyePlateX = IntKey("eye_plate", "x");
  mEyePlateY = IntKey("eye_plate", "y");
  mEyePlateImage = ImageKey("eye_plate", "image", false);
  mEyeRadius = static_cast<float>(IntKey("eye", "radius"));
  mEye[0] = {static_cast<float>(IntKey("eye", "x0")), static_cast<float>(IntKey("eye", "y0"))};
  mEye[1] = {static_cast<float>(IntKey("eye", "x1")), static_cast<float>(IntKey("eye", "y1"))};
  mEyeImage = ImageKey("eye", "image", false);
  mCrystalX = IntKey("crystal", "x");
  mCrystalY = IntKey("crystal", "y");
  mCrystalImage = ImageKey("crystal", "image", false);
  mGateX = IntKey("gate", "x");
  mGateY = IntKey("gate", "y");
  mGateImage = ImageKey("gate", "image", false);
  mBlinkImage = ImageKey("gate", "blink", true);
  mPupil[0] = mEye[0];
  mPupil[1] = mEye[1];
  mGateState = kStateIdle;
  Image* face = mProto != nullptr ? mProto->mImage : nullptr;
  // The mask and the pieces must be built with the same grid size, because ReleasePiece uses one
  // row and column for both.
  BuildAlphaMask(face, kGridSize, kGridSize);
  mPieces.Build(face, kGridSize, kGridSize, {mBoxW, mBoxH}, {mX + mBoxX, mY + mBoxY});
  mOwnParticles = std::make_unique<cParticleSystem>();
  mOwnParticles->Init(kOwnEmitters, kOwnParticles);
  mBlinkTime = 0;
  mBlinking = false;
  mBlinkPause = 0;
  mOpenTime = 0;
}

// Everything is cleared first, so a bad size or a failed allocation leaves an empty mask with 0
// columns. CellAlpha and ColumnCount then return 0, and ReleasePiece does nothing.
void cEntrance::BuildAlphaMask(Image* face, int columns, int rows) {
  mColumns = 0;
  mRows = 0;
  mNonEmptyColumns = 0;
  mCellAlpha.reset();
  mColumnCounts.reset();
  if (columns < 1 || rows < 1) return;
  mCellAlpha.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(columns) * rows]());
  mColumnCounts.reset(new (std::nothrow) std::int16_t[static_cast<std::size_t>(columns)]());
  // The two arrays are used together, so if one is missing the other is dropped too. The grid size
  // is stored after this check, which keeps it from describing arrays that do not exist.
  if (!mCellAlpha || !mColumnCounts) {
    mCellAlpha.reset();
    mColumnCounts.reset();
    return;
  }
  mColumns = columns;
  mRows = rows;
  // A face that is missing, not a memory image or without pixels leaves every cell transparent.
  auto* memory = dynamic_cast<MemoryImage*>(face);
  const int width = face != nullptr ? face->GetWidth() : 0;
  const int height = face != nullptr ? face->GetHeight() : 0;
  const std::uint32_t* pixels = nullptr;
  if (memory != nullptr && width > 0 && height > 0) {
    memory->ScanAlphaUsage();
    pixels = memory->GetPixels();
  }
  if (pixels == nullptr) return;
  for (int i = 0; i < rows; ++i) {
    // Each cell ends where the next one begins, so no pixel is skipped or counted twice even when
    // the size does not divide evenly. A height of 100 over 32 rows gives 0 to 3, 3 to 6, 6 to 9
    // and so on. The product is taken in 64 bits so that it cannot overflow.
    const int y0 = static_cast<int>(static_cast<std::int64_t>(i) * height / rows);
    const int y1 = static_cast<int>(static_cast<std::int64_t>(i + 1) * height / rows);
    for (int j = 0; j < columns; ++j) {
      const int x0 = static_cast<int>(static_cast<std::int64_t>(j) * width / columns);
      const int x1 = static_cast<int>(static_cast<std::int64_t>(j + 1) * width / columns);
      std::uint64_t sum = 0;
      for (int y = y0; y < y1; ++y) {
        const std::uint32_t* row = pixels + static_cast<std::size_t>(y) * width;
        // The top byte of a pixel is its alpha.
        for (int x = x0; x < x1; ++x) sum += row[x] >> 24;
      }
      const std::uint64_t covered = static_cast<std::uint64_t>(y1 - y0) * static_cast<std::uint64_t>(x1 - x0);
      // A cell over no pixel (a face smaller than the grid) is transparent.
      const auto alpha = static_cast<std::uint8_t>(covered != 0 ? sum / covered : 0);
      mCellAlpha[static_cast<std::size_t>(i) * columns + j] = alpha;
      // The mean is rounded down, so a very faint cell counts as empty: nine pixels with a total
      // alpha of 8 give 0, and that cell is never released.
      if (alpha != 0) ++mColumnCounts[j];
    }
  }
  for (int j = 0; j < columns; ++j) {
    if (mColumnCounts[j] > 0) ++mNonEmptyColumns;
  }
}

// A place outside the grid reads as transparent, as does a cell that has already been released.
std::uint8_t cEntrance::CellAlpha(int row, int column) const {
  if (!mCellAlpha || row < 0 || row >= mRows || column < 0 || column >= mColumns) return 0;
  return mCellAlpha[static_cast<std::size_t>(row) * mColumns + column];
}

std::int16_t cEntrance::ColumnCount(int column) const {
  if (!mColumnCounts || column < 0 || column >= mColumns) return 0;
  return mColumnCounts[column];
}

void cEntrance::Update() {
  cContext* context = mLevel != nullptr ? mLevel->mOwner : nullptr;
  // While idle with a hero present, only the pupils move; the particles and the state steps below
  // are not reached.
  if (context != nullptr && context->mHero != nullptr && mGateState == kStateIdle) {
    FollowHero();
    return;
  }
  if (mOwnParticles) {
    if (mLevel != nullptr) {
      // Particles live in world coordinates, and the negated corner of the view shifts them to the
      // screen.
      mOwnParticles->mDrawOffsetX = -mLevel->mViewMin.mX;
      mOwnParticles->mDrawOffsetY = -mLevel->mViewMin.mY;
    }
    mOwnParticles->Update();
  }
  switch (mGateState) {
    case kStateFlagRaising:
      // The flag's own timer is polled here, so the break waits until the flag has counted far
      // enough.
      if (mFlag != nullptr && mFlag->mTimer >= kFlagUpTime) StartBreak();
      break;
    case kStateBreaking:
      // Releasing comes before the count below; in the other order the first tick would find
      // nothing falling and open the gate at once. At five a tick, a full grid of 1024 cells is
      // used up in 205 ticks.
      for (int k = 0; k < kReleasesPerTick; ++k) ReleasePiece();
      mPieces.Update();
      if (mPieces.LiveFallingCount() == 0) {
        mGateState = kStateOpen;
        PlaySoundAt("WIN_FINISH_DESTRUCTION", 1.0f);
      }
      break;
    case kStateOpen:
      // Drives the crystal's pulse in Draw.
      mOpenTime += kTickMs;
      UpdateGlint();
      break;
    default:
      break;
  }
}

// Needs the level, its owner and the hero, which Update checks before the call. The pupils aim at
// the middle of the top edge of the hero's box, measured from the point midway between the eyes.
void cEntrance::FollowHero() {
  const cHero* hero = mLevel->mOwner->mHero;
  FPoint offset;
  FPoint size;
  hero->GetBox(offset, size);
  const FPoint position = hero->GetPosition();
  const FPoint target{position.mX + offset.mX + size.mX / 2, position.mY + offset.mY};
  const FPoint middle{mX + mBoxX + (mEye[0].mX + mEye[1].mX) / 2, mY + mBoxY + (mEye[0].mY + mEye[1].mY) / 2};
  FPoint v{target.mX - middle.mX, target.mY - middle.mY};
  const float length = std::sqrt(v.mX * v.mX + v.mY * v.mY);
  // The direction is kept and the length cut to the eye radius: with a radius of 5, an offset of
  // (30, 40) has length 50 and becomes (3, 4). A closer target is used unscaled.
  if (length > mEyeRadius) {
    const float scale = mEyeRadius / length;
    v = {v.mX * scale, v.mY * scale};
  }
  // Both pupils get the same shift, so they look in parallel.
  mPupil[0] = {mEye[0].mX + v.mX, mEye[0].mY + v.mY};
  mPupil[1] = {mEye[1].mX + v.mX, mEye[1].mY + v.mY};
}

void cEntrance::OnTouch(cInstance* other) {
  // Since the state leaves idle below, later touches have no effect.
  if (mGateState != kStateIdle || other == nullptr || other->TypeId() != kTypeHero) return;
  // This is the fallback for a gate with no folder or no flag in it: it begins to break without
  // waiting, and skips the sound, dust and shake of StartBreak. When a flag is found, the state is
  // replaced below.
  mGateState = kStateBreaking;
  cFolder* folder = mParent != nullptr ? mParent->AsFolder() : nullptr;
  if (folder == nullptr) return;
  cEntranceFlag* flag = nullptr;
  for (cInstance* member : folder->mChildren) {
    if (member == nullptr || member->TypeId() != cEntranceFlag::kTypeId) continue;
    // The factory makes every 1106 a flag; the check keeps a hostile map harmless.
    flag = dynamic_cast<cEntranceFlag*>(member);
    break;
  }
  if (flag == nullptr) return;
  mFlag = flag;
  // A flag that has already left state 0 is not started again.
  if (flag->mFlagState == 0) flag->mFlagState = 1;
  mGateState = kStateFlagRaising;
  if (mOwnParticles) {
    const float left = mX + mBoxX + static_cast<float>(mCrystalX);
    const float top = mY + mBoxY + static_cast<float>(mCrystalY);
    // Without a crystal image the rectangle shrinks to a point and the sparks start from there.
    const float w = mCrystalImage != nullptr ? static_cast<float>(mCrystalImage->GetWidth()) : 0.0f;
    const float h = mCrystalImage != nullptr ? static_cast<float>(mCrystalImage->GetHeight()) : 0.0f;
    EmitterArea crystal;
    crystal.SetRect(left, top, left + w, top + h);
    EmitterArea still;
    still.SetPoint(0, 0);
    for (int slot : {FireworkSparkTemplate, RocketSparkTemplate}) {
      // A system with no free emitter gives null, and that burst is then skipped.
      if (ParticleEmitter* emitter = mOwnParticles->FindFreeEmitter()) {
        emitter->Start(-1, crystal, still, 50, Template(slot), 500, 250, 0);
      }
    }
  }
  PlaySoundAt("WIN_FLAG", 1.0f);
}

void cEntrance::StartBreak() {
  PlaySoundAt("WIN_START_DESTRUCTION", 1.0f);
  mGateState = kStateBreaking;
  cContext* context = mLevel != nullptr ? mLevel->mOwner : nullptr;
  cParticleSystem* particles = mLevel != nullptr ? mLevel->mParticles.get() : nullptr;
  const std::uint8_t profileByte = context != nullptr ? context->mProfileByte : 0;
  // The state has already changed by now, so a missing particle system or context costs the dust
  // or the shake but does not hold up the break.
  if (particles != nullptr) {
    const float left = mX + mBoxX;
    const float bottom = mY + mBoxY + mBoxH;
    // The dust rises along the middle half of the gate's foot. For a box 200 wide at x = 100, the
    // first segment covers 150 to 200 and drifts left, and the second covers 200 to 250 and drifts
    // right.
    const float quarter = mBoxW / 4;
    const EmitterTemplate* dust = Template(BreakDustTemplate(profileByte));
    EmitterArea velocity;
    if (ParticleEmitter* first = particles->FindFreeEmitter()) {
      first->Start(2000, Segment(left + quarter, bottom, quarter, 0), velocity.SetRect(-2, -1, 0, 0), 100, dust,
                   1000, 500, 500);
    }
    if (ParticleEmitter* second = particles->FindFreeEmitter()) {
      second->Start(2000, Segment(left + 2 * quarter, bottom, quarter, 0), velocity.SetRect(0, -1, 2, 0), 100, dust,
                    1000, 500, 500);
    }
  }
  if (context != nullptr) {
    ViewFollower& follower = context->mFollower;
    ++follower.mShakeCount;
    follower.mShakeTicksLeft = 200;
    follower.mShakeDuration = 200;
    follower.mShakeOffset = {0, 0};
    follower.mShakeAmplitude = {2.0f, 2.0f};
  }
}

// Choosing among the columns and not among the cells gives each column that still has cells the
// same chance, however few are left in it. Taking the topmost cell wears the face down from above.
void cEntrance::ReleasePiece() {
  if (mNonEmptyColumns == 0 || !mColumnCounts) return;
  int n = NextRandomInt(gGameRandom, mNonEmptyColumns);
  int column = 0;
  // The draw counts non-empty columns only, because n drops just for those. With counts 0, 3, 0, 2
  // and n = 1, column 1 lowers n to 0 and column 3 is chosen.
  for (; column < mColumns; ++column) {
    if (mColumnCounts[column] > 0 && n-- == 0) break;
  }
  if (column >= mColumns) return;
  int row = 0;
  while (row < mRows && mCellAlpha[static_cast<std::size_t>(row) * mColumns + column] == 0) ++row;
  if (row >= mRows) return;
  // Clearing the alpha marks the cell as gone, so the next search in this column stops at a lower
  // one.
  mCellAlpha[static_cast<std::size_t>(row) * mColumns + column] = 0;
  if (Piece* piece = mPieces.At(row, column)) piece->mFalling = true;
  // The counts must follow the mask: a column left counted after its last cell would still be
  // drawn, and the search would run off its bottom.
  if (--mColumnCounts[column] == 0) --mNonEmptyColumns;
  // Debris flies away from the middle: of 32 columns, 0 to 15 go left and 16 to 31 go right.
  const float side = column < mColumns / 2 ? -2.0f : 2.0f;
  // The cell's top left corner in the world. For a box 320 wide, column 8 of 32 lies 80 from the
  // left edge.
  const FPoint p{mX + mBoxX + static_cast<float>(column) * mBoxW / static_cast<float>(mColumns),
                 mY + mBoxY + static_cast<float>(row) * mBoxH / static_cast<float>(mRows)};
  EmitterArea at;
  at.SetPoint(p.mX, p.mY);
  EmitterArea around;
  around.SetRing(p.mX, p.mY, 0, 16, 1, 1);
  EmitterArea rockVelocity;
  rockVelocity.SetRing(side, -7, 0, 0.5f, 1, 1);
  EmitterArea debrisVelocity;
  debrisVelocity.SetRing(side, 0, 0, 0.5f, 1, 1);
  EmitterArea still;
  still.SetPoint(0, 0);
  if (cParticleSystem* level = mLevel != nullptr ? mLevel->mParticles.get() : nullptr) {
    // These emitters belong to the gate and come from no system's pool, so they are told here
    // which system receives their particles.
    mDebris[0].mOwnerSystem = level;
    mDebris[0].Start(0, at, rockVelocity, 1, Template(RockTemplates[0]), 700, 500, 0);
    for (int k = 1; k < 5; ++k) mDebris[0].AddTemplate(Template(RockTemplates[k]));
    mDebris[1].mOwnerSystem = level;
    mDebris[1].Start(0, around, debrisVelocity, 1, Template(DebrisDustTemplate), 250, 500, 0);
    mDebris[2].mOwnerSystem = level;
    mDebris[2].Start(0, around, debrisVelocity, 1, Template(DarkSparkTemplate), 250, 500, 0);
    // Emitting must happen now, because the next release, often in the same tick, starts these
    // same emitters again at another cell.
    for (ParticleEmitter& emitter : mDebris) emitter.Update();
  }
  // The rays go to the gate's own system, which Draw paints before the pieces while the face
  // breaks, so they shine from behind it.
  if (mOwnParticles) {
    mRayEmitter.mOwnerSystem = mOwnParticles.get();
    mRayEmitter.Start(0, around, still, 1, Template(RayTemplate), 250, 250, 0);
    mRayEmitter.Update();
  }
}

void cEntrance::UpdateGlint() {
  if (mBlinking) {
    mBlinkTime += kTickMs;
    if (mBlinkTime > kBlinkLength) {
      mBlinking = false;
      // The pause is drawn in milliseconds and stored in ticks of 10: a draw of 1500 gives 2000
      // ms, or 200 ticks.
      mBlinkPause = static_cast<std::uint32_t>((500 + NextRandomInt(gGameRandom, 4000)) * 100 / 1000);
    }
  } else if (mBlinkPause > 0) {
    --mBlinkPause;
  } else {
    mBlinking = true;
    // The time is set back here and not when a blink ends, so it keeps its last value through the
    // pause.
    mBlinkTime = 0;
  }
}

// The image must not be null; callers check that. The corners run clockwise from the top left, and
// the colours are taken in the same order.
void cEntrance::GateCorners(Image* image, FPoint at, const std::uint32_t* additive, QuadCorner (&corners)[4]) const {
  const float left = mX + mBoxX + at.mX;
  const float top = mY + mBoxY + at.mY;
  const float w = static_cast<float>(image->GetWidth());
  const float h = static_cast<float>(image->GetHeight());
  const FPoint world[4] = {{left, top}, {left + w, top}, {left + w, top + h}, {left, top + h}};
  const FPoint parallax = Parallax();
  for (int k = 0; k < 4; ++k) {
    const FPoint screen = gLevelDrawTransform.ToScreen(world[k], parallax);
    corners[k] = {screen.mX, screen.mY, mCornerColor[k], additive != nullptr ? additive[k] : mAdditiveColor[k]};
  }
}

void cEntrance::DrawImageAt(Image* image, FPoint at, const std::uint32_t* additive) const {
  if (image == nullptr) return;
  const std::uint16_t flags = ProtoFlags();
  if ((flags & kProtoTiled) != 0) {
    DrawTiled(image, {mX + mBoxX + at.mX, mY + mBoxY + at.mY},
              {static_cast<float>(image->GetWidth()), static_cast<float>(image->GetHeight())}, additive);
    return;
  }
  QuadCorner corners[4];
  GateCorners(image, at, additive, corners);
  DrawFrameQuad(image, (flags & kProtoFlipX) != 0, (flags & kProtoFlipY) != 0, (flags & kProtoAdditive) != 0, 0,
                corners);
}

void cEntrance::Draw() {
  if (mGateState == kStateIdle || mGateState == kStateFlagRaising) {
    if (mProto != nullptr && mProto->mImage != nullptr) DrawImage(mProto->mImage, 0, false);
    if (mEyeImage != nullptr) {
      // Only the halves are whole pixels; the pupil point keeps its fraction.
      const auto halfW = static_cast<float>(mEyeImage->GetWidth() / 2);
      const auto halfH = static_cast<float>(mEyeImage->GetHeight() / 2);
      for (const FPoint& pupil : mPupil) DrawImageAt(mEyeImage, {pupil.mX - halfW, pupil.mY - halfH}, nullptr);
    }
    // The plate is drawn after the pupils and so lies over them.
    DrawImageAt(mEyePlateImage, Offset(mEyePlateX, mEyePlateY), nullptr);
    return;
  }
  Graphics* g = gLevelGraphics;
  if (mGateState == kStateBreaking) {
    DrawImageAt(mCrystalImage, Offset(mCrystalX, mCrystalY), nullptr);
    DrawImageAt(mGateImage, Offset(mGateX, mGateY), nullptr);
    if (mOwnParticles) mOwnParticles->Draw(g);
    // The pieces are drawn last, so each one that falls uncovers more of the crystal and gate
    // behind.
    mPieces.Draw();
    return;
  }
  // The pulse runs between 0 and 1 and is scaled to a grey of at most 32. At 0 ms it is 0.5 and
  // the grey 16, at 500 ms the grey is 32, and at 1500 ms it is 0.
  const double pulse = 0.5 + 0.5 * std::sin(3.14159265358979 * mOpenTime / kPulsePeriodHalf);
  const auto c = static_cast<std::uint32_t>(static_cast<int>(pulse * kPulseRange));
  const std::uint32_t grey = (c << 16) | (c << 8) | c;
  const std::uint32_t additive[4] = {grey, grey, grey, grey};
  DrawImageAt(mCrystalImage, Offset(mCrystalX, mCrystalY), additive);
  if (mBlinkTime != 0 && mGateImage != nullptr && mBlinkImage != nullptr) {
    QuadCorner corners[4];
    GateCorners(mGateImage, Offset(mGateX, mGateY), nullptr, corners);
    // Falls from 1 towards 0 during a blink, and the blink image's window from s to s + 0.5 slides
    // with it on both axes. At 500 of 2000 ms it spans 0.75 to 1.25.
    const float s = 1.0f - mBlinkTime / kBlinkLength;
    const std::uint16_t flags = ProtoFlags();
    // Combine mode 1 adds the blink image, so only its bright parts show.
    DrawFrameQuad2(mGateImage, (flags & kProtoFlipX) != 0, (flags & kProtoFlipY) != 0, (flags & kProtoAdditive) != 0,
                   mBlinkImage, s, s, s + 0.5f, s + 0.5f, 1, corners);
  } else {
    // Used before the first blink has advanced and when either image is missing; DrawImageAt
    // accepts a null gate image.
    DrawImageAt(mGateImage, Offset(mGateX, mGateY), nullptr);
  }
  if (mOwnParticles) mOwnParticles->Draw(g);
}

}  // namespace Wexo
