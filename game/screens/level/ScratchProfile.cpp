#include "game/screens/level/ScratchProfile.h"

#include "game/player/PlayerProfile.h"

namespace Wexo {
namespace {

PlayerProfile gScratchProfile;
int gHolders = 0;
// What the level screens used before the first hold.
PlayerProfile* gBefore = nullptr;

}  // namespace

void HoldScratchProfile() {
  if (gHolders++ > 0) return;
  gScratchProfile = PlayerProfile();
  gBefore = SetStandInProfile(&gScratchProfile);
}

void ReleaseScratchProfile() {
  if (gHolders == 0 || --gHolders > 0) return;
  SetStandInProfile(gBefore);
  gBefore = nullptr;
}

}  // namespace Wexo
