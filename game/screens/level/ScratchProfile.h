#pragma once
// Test mode plays its level on a scratch profile: the values of a new profile, never saved, so
// that no result reaches the player's own.

namespace Wexo {

// Every test-mode level holds the scratch profile while it exists. The first hold starts it
// afresh and makes it the profile the level screens use; the last release gives them the
// player's back.
void HoldScratchProfile();
void ReleaseScratchProfile();

}  // namespace Wexo
