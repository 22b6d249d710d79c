#pragma once
// The level's exit gate. Its pupils follow the hero; the hero's touch raises the flag in the
// gate's folder and starts fireworks; once the flag has been up for 1000 ms the face breaks cell
// by cell, and when the last piece has faded the gate is open and the exit counts as reached.

#include <cstdint>
#include <memory>

#include "game/objects/PieceSet.h"
#include "game/particles/ParticleEmitter.h"
#include "game/world/LevelViews.h"
#include "game/world/cUnit.h"

namespace Wexo {

class cEntranceFlag;
class cParticleSystem;
class Image;
struct QuadCorner;

class cEntrance : public cUnit, public ExitGateView {
 public:
  static constexpr std::int16_t kTypeId = kTypeExitGate;
  static constexpr std::uint16_t kCategory = 0x8;
  static constexpr int kGridSize = 32;
  static constexpr int kReleasesPerTick = 5;
  static constexpr std::uint32_t kStateIdle = 0;
  static constexpr std::uint32_t kStateFlagRaising = 1;
  static constexpr std::uint32_t kStateBreaking = 2;
  static constexpr std::uint32_t kStateOpen = 3;

  cEntrance();
  ~cEntrance() override;

  void Init() override;
  void Draw() override;
  void Update() override;
  void OnTouch(cInstance* other) override;

  int GateState() const override { return static_cast<int>(mGateState); }

  // The mean alpha of every cell of the face, and per column the cells that are not transparent.
  void BuildAlphaMask(Image* face, int columns, int rows);
  // Releases the topmost remaining cell of a randomly chosen column, with its bursts.
  void ReleasePiece();

  std::uint8_t CellAlpha(int row, int column) const;
  std::int16_t ColumnCount(int column) const;
  int NonEmptyColumns() const { return mNonEmptyColumns; }
  const PieceSet& Pieces() const { return mPieces; }
  cParticleSystem* OwnParticles() const { return mOwnParticles.get(); }

  Image* mEyePlateImage = nullptr;
  std::int32_t mEyePlateX = 0;
  std::int32_t mEyePlateY = 0;
  Image* mEyeImage = nullptr;
  float mEyeRadius = 0;
  FPoint mEye[2];
  FPoint mPupil[2];
  Image* mCrystalImage = nullptr;
  std::int32_t mCrystalX = 0;
  std::int32_t mCrystalY = 0;
  Image* mGateImage = nullptr;
  std::int32_t mGateX = 0;
  std::int32_t mGateY = 0;
  cEntranceFlag* mFlag = nullptr;
  Image* mBlinkImage = nullptr;
  float mBlinkTime = 0;
  bool mBlinking = false;
  std::uint32_t mBlinkPause = 0;
  std::int32_t mOpenTime = 0;
  std::uint32_t mGateState = kStateIdle;

 private:
  void FollowHero();
  void StartBreak();
  void UpdateGlint();
  // Images of the gate are drawn at box-relative points, each over its own size (repeated when
  // the prototype is tiled); null additive colours take the object's own.
  void GateCorners(Image* image, FPoint at, const std::uint32_t* additive, QuadCorner (&corners)[4]) const;
  void DrawImageAt(Image* image, FPoint at, const std::uint32_t* additive) const;

  std::int32_t mColumns = 0;
  std::int32_t mRows = 0;
  std::unique_ptr<std::uint8_t[]> mCellAlpha;
  std::unique_ptr<std::int16_t[]> mColumnCounts;
  std::uint16_t mNonEmptyColumns = 0;
  PieceSet mPieces;
  std::unique_ptr<cParticleSystem> mOwnParticles;
  ParticleEmitter mRayEmitter;
  ParticleEmitter mDebris[3];
};

}  // namespace Wexo
