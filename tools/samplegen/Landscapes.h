#pragma once
// Each world track's own landscape behind its levels: a sky, far and near scenery on layers
// that scroll slower than the play, drawn once into "data/maps/pictures/".

#include <string>

#include "tools/samplegen/Painter.h"
#include "tools/samplegen/SampleData.h"

namespace Wexo {
class MapBuilder;
}

namespace samplegen {

// How far a press's head travels down, and how long the press picture's shaft is above its
// 96 x 64 head: long enough to reach up into its housing when the head is down (24 px more).
// Up high, the whole press (288 px over the ground) stands within what a view shows over a
// standing hero's feet (320 px and more), so that it is seen whole before it comes down.
inline constexpr int kPressTravel = 100;
inline constexpr int kPressShaft = kPressTravel + 24;
// A trap hangs this far under the rock it grows from, on a stalk that reaches up into the rock
// and down behind the top of its pod by the overlaps.
inline constexpr int kTrapStalkGap = 24;
inline constexpr int kTrapStalkIntoRock = 4;
inline constexpr int kTrapStalkIntoPod = 6;
inline constexpr int kTrapStalkHeight = kTrapStalkIntoRock + kTrapStalkGap + kTrapStalkIntoPod;

// The landscape pictures of every track, and the hazards' pictures (spikes, press, the trap's
// thorn pod hanging and the stalk it hangs on, and its thorn bush on the ground).
bool WriteLandscapePictures(const std::string& folder, const Writer& write);
bool WriteHazardPictures(const std::string& folder, const Writer& write);
// The pictures of the effects along the way: waterfall, reeds, a string of lamps, a fire basket.
bool WriteEffectPictures(const std::string& folder, const Writer& write);

// A still view of the track's landscape, `width` x `height` pixels: the story scenes' backdrops.
Picture LandscapeView(int track, int width, int height);

// Adds the landscape layers of `track` (0-based) to a level whose play spans `left` to `right`
// with its floor at `floorY`; call it before the play layer is made, so they draw behind it.
void AddLandscape(Wexo::MapBuilder& map, int track, float left, float right, float floorY);

}  // namespace samplegen
