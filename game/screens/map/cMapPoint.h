#pragma once
// A point on the world map standing for one playable level, and the images all points share.

#include <cstdint>

#include "game/world/cDynamic.h"
#include "game/world/cPreset.h"
#include "game/world/sAnimDesc.h"
#include "game/world/sAnimState.h"

namespace Wexo {

constexpr int kMapPointNameSize = 129;  // 128 characters and the terminator

class cMapPointPreset : public cPreset {
 public:
  enum Anim { ENABLE, STAR_ENABLE, DISABLE, STAR_DISABLE, EMPTY_STAR, FULL_STAR, FLAG_STOCK, FLAG, COUNT };
  static constexpr const char* kName = "o_mappoint";
  static constexpr const char* kIniPath = "DATA\\OBJECTS\\MAP_POINT\\map_point.ini";
  static const char* const kSections[COUNT];

  void Read(const char* name, const char* iniPath) override;

  sAnimDesc mAnims[COUNT];
};

// The preset "o_mappoint" of the list, read and appended on first use; the list owns it.
cMapPointPreset* GetMapPointPreset(PtrArray<cPreset>& presets);

class cMapPoint : public cDynamic {
 public:
  cMapPoint();

  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override;
  void Init() override;
  void Draw() override;
  void Update() override;
  std::uint32_t GetLinkId() const override;

  void SetLocked(bool locked);
  // A bonus point that must still be bought.
  bool IsForSale() const { return mBonus != 0 && mBought == 0 && mStarCost > 0; }
  // Ordinary or bought: the map may stand on it without a purchase.
  bool IsFree() const { return mStarCost == 0 || mBought != 0; }

  std::uint8_t mTrack = 0;
  std::uint8_t mLevelNo = 0;
  std::uint8_t mStarCost = 0;
  bool mSelected = false;
  bool mPressed = false;
  bool mHovered = false;
  bool mLocked = false;
  std::uint8_t mBought = 0;
  std::uint8_t mBonus = 0;
  char mTutorial[kMapPointNameSize] = {};
  std::uint8_t mFoundCount = 0;
  sAnimState mMain;
  sAnimState mFlag;
  FPoint mFlagOffset;
  FPoint mFlagSize;
  cMapPointPreset* mPreset = nullptr;

 private:
  void PlayMain(const sAnimDesc* desc);
  void DrawStarRow(FPoint screen) const;
};

void RegisterMapObjectClasses();

}  // namespace Wexo
