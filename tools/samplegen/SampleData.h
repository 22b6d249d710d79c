#pragma once
// The parts of the sample data, each writing its files under `folder` through `write` (whole
// files, only when changed); false when a file could not be made.

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace Wexo {
class LayoutWriter;
}

namespace samplegen {

using Writer = std::function<bool(const std::string&, const std::vector<std::uint8_t>&)>;

// The world map's tracks: 7, 8, 9, 8 and 7 points, the last of each where its story slide stands.
inline constexpr int kTrackCount = 5;
inline constexpr int kTrackLengths[kTrackCount] = {7, 8, 9, 8, 7};
// The height of the exit gate's flag pole, its picture's and its box's.
inline constexpr int kGatePoleHeight = 140;
// The turning pad's back reaches this far beyond its face (the way it throws) and below it.
inline constexpr int kTurnBackAbove = 170;
inline constexpr int kTurnBackBelow = 30;

// The tutorial signs' pages beyond the jump tip (whose text the layout description holds): the
// name a sign gives, which is the text key and, under "data/tutorial/", the picture's name with
// ".jpg"; and the page's text, which names a key by its action between braces ("{jump}") and
// an action by the controls list's word for it.
struct TutorialPageText {
  const char* name;
  const char* text;
};
inline constexpr TutorialPageText kTutorialPages[] = {
    {"tu_run", "Hold {right} to run to the gate"},
    {"tu_climb", "Jump at a rope or a ladder to hold on. {up} and {down} climb, {left} and {right} swing a rope "
                 "or step off a ladder, {jump} leaps up and off"},
    {"tu_pad", "Step on a spring pad to fly high"},
    {"tu_lift", "Stand still on a lift while it carries you over. Once it stops at the far side, hold {right} to "
                "step off before it goes back"},
    {"tu_swim", "Swim with {up} and {down}, and mind your air. Press {jump} at the surface to climb out"},
    {"tu_slink", "Hold {slink} to sneak through a low tunnel"},
    {"tu_press", "Wait until a press rises, then run under it"},
    {"tu_roll", "Kick a barrel into a warrior; jump a boulder rolling at you"},
    {"tu_turn", "Jump into a turning pad to be caught. Press {jump} again only when its dotted line points "
                "where you want to fly"},
    {"tu_air", "No air under a cliff: swim through the bubbles to breathe"},
    {"tu_fish", "Fish and sharks bite: dive under them"},
    {"tu_mine", "A mine blows up when touched: swim through the free lane"},
    {"tu_bird", "Birds drop bombs: wait under a roof while they fly over"},
    {"tu_warrior", "Land on a warrior from behind to knock it out. Keep clear of its strike"},
    {"tu_double", "Press {jump} again quickly, while still rising, to jump higher and farther"},
    {"tu_sleeper", "A sleeping warrior wakes when you come near: press {jump} to jump and land on it first"},
    {"tu_spikes", "Spikes hurt: press {jump} to jump over them"},
    {"tu_trap", "A trap snaps up when you come near: press {jump} to jump over it"},
    {"tu_plates", "Cracked red plates shake and fall soon after you land on them: press {jump} to leap on at once"},
    {"tu_bridge", "A bridge breaks under you: hold {right} and run across without stopping"},
    {"tu_cannon", "A cannon fires stones: {down} climbs in, {left} and {right} aim, {slink} fires. Hold {right} and "
                  "press {jump} to leap out onto the ledge"},
    {"tu_thrower", "Archers shoot once you rise to their ledge: press {jump} right below them to land on them"},
};
inline constexpr int kTutorialPageCount = static_cast<int>(std::size(kTutorialPages));

// What every enemy kind does to a hero: a touch costs a star and knocks the hero back, and a
// hero that lands on it bounces up, pushed at 6 px a tick for 0.15 s. The push outweighs the
// hero's fastest fall (6 px a tick), so a hero that drops onto an enemy from a height goes
// straight back up, and it throws the hero some 300-350 px, under the view's top edge from any
// ground of the levels; pushed for 0.25 s the hero flew 600 px, out of sight for half a second.
inline constexpr const char* kEnemyDamageSection =
    "[damage]\ncoll_damage=1\nimpulse_vel=6\nimpulse_time=150\ndamage_vel_x=6\ndamage_vel_y=5\n";

// These two write through WriteIfChanged themselves.
// The hero's files: "data\objects\hero\cat.ini" with its 24 animations and 8 periodic sounds,
// one picture strip per animation (frames stacked top to bottom), the drop shadow and the
// water attack's wave.
bool WriteHeroData(const std::string& folder);
// The walking warriors' data: each kind's preset file with its pictures, and the arrow.
bool WriteEnemyData(const std::string& folder);

}  // namespace samplegen

bool WriteBonusData(const std::string& folder, const samplegen::Writer& write);
bool WriteWorldMapData(const std::string& folder, const samplegen::Writer& write);
bool WriteStoryData(const std::string& folder, const samplegen::Writer& write);
bool WriteLevelPlayData(const std::string& folder, const samplegen::Writer& write);
bool WriteSurfacesData(const std::string& folder, const samplegen::Writer& write);
// Jump pads, checkpoint, cannon, thrown stone, barrels, boulders, ropes and ladders.
bool WriteHoldablesData(const std::string& folder, const samplegen::Writer& write);
// The levels of every world-map point, their ".wrf" files and their pictures.
bool WriteLevelData(const std::string& folder, const samplegen::Writer& write);
// The image entries the code looks up by key, with their pictures, and the level names, added
// to the layout file's tables.
bool AddSampleTables(Wexo::LayoutWriter& writer, const std::string& folder, const samplegen::Writer& write);
