#pragma once
// The slots of EmitterTemplateTable that the level's objects, the hero and the effects start
// emitters with. Runs of templates are arrays of slots in their order.

namespace Wexo {

// The hero's bubbles in water with a surface (they vanish above the water line y 0), and
// without one.
inline constexpr int HeroBubbleTemplates[] = {0, 1};
inline constexpr int HeroDeepBubbleTemplates[] = {25, 26};
// The hero's water-entry splash: dust, then spark.
inline constexpr int HeroSplashDustTemplate = 2;
inline constexpr int HeroSplashSparkTemplate = 3;
// The sparks of the hero's water attack: only the surface variant carries the water line.
inline constexpr int HeroAttackSparkSurfaceTemplate = 39;
inline constexpr int HeroAttackSparkTemplate = 38;
// The hero's sparkles when it appears and when it wins.
inline constexpr int HeroSparkleTemplates[] = {55, 56};

// The exit gate.
inline constexpr int RockTemplates[] = {4, 5, 6, 7, 8};
inline constexpr int DarkSparkTemplate = 9;
inline constexpr int DebrisDustTemplate = 10;
inline constexpr int RayTemplate = 11;
inline constexpr int FireworkSparkTemplate = 12;
inline constexpr int RocketSparkTemplate = 13;

// Bubble sources.
inline constexpr int BubbleBigTemplate = 29;
inline constexpr int BubbleSmallTemplate = 30;

// Three groups of three (walking, landing and breaking, running dust): sand for a profile byte
// of 0 or above 3, earth for 1 and 2, white for 3.
inline constexpr int GroundDustTemplates[] = {40, 41, 42, 43, 44, 45, 46, 47, 48};

// Hazards.
inline constexpr int SpikeTemplates[] = {60, 61, 62, 63, 64};
inline constexpr int TrapLavaTemplate = 67;
inline constexpr int TrapAcidTemplate = 78;
inline constexpr int TrapKaktusTemplate = 79;

// Homing items' arrival: the glow and the two sparks.
inline constexpr int HomingGlowTemplate = 35;
inline constexpr int HomingSparkTemplates[] = {36, 37};

// The level context's bonus sparkle.
inline constexpr int BonusSparkleTemplates[] = {81, 82, 83};

// The shop's purchase: rockets, then fireworks.
inline constexpr int ShopRocketSparkTemplate = 53;
inline constexpr int ShopFireworkSparkTemplate = 54;

}  // namespace Wexo
