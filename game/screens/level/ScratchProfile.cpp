/*
 * Counts holders of one static profile: the first hold resets and installs it, the last release
 * withdraws it, extra releases do nothing.
 */
#include "game/screens/level/ScratchProfile.h"

#include "game/player/PlayerProfile.h"

namespace Wexo {
namespace {

PlayerProfile gScratchProfile;
int gHolders = 0;

}  // namespace

void HoldScratchProfile() {
  if (gHolders++ > 0) return;
  gScratchProfile = PlayerProfile();
  SetStandInProfile(&gScratchProfile);
}

void ReleaseScratchProfile() {
  if (gHolders == 0 || --gHolders > 0) return;
  SetStandInProfile(nullptr);
}

}  // namespace Wexo
