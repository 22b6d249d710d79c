#pragma once
// The game's named fonts and sounds: each of the 143 names has a fixed resource id (0-7 the
// fonts, 8-142 the sounds) and a global holding the bound resource, filled from the resource
// manager once the manifest's groups have loaded.

#include <string>

namespace Wexo {

class Font;
class ResourceManager;

// The names in id order.
#define WEXO_BOUND_FONTS(X) \
  X(FONT_GENERAL) \
  X(FONT_STAGE) \
  X(FONT_STAGE_NAME) \
  X(FONT_STAT_DARK) \
  X(FONT_STAT_LIGHT) \
  X(FONT_MESSAGE) \
  X(FONT_TUTORIAL) \
  X(FONT_STORY)

#define WEXO_BOUND_SOUNDS(X) \
  X(SOUND_BUTTON) \
  X(SOUND_SPLASH) \
  X(SOUND_HERO_RUN0) \
  X(SOUND_HERO_RUN1) \
  X(SOUND_HERO_RUN2) \
  X(SOUND_HERO_ROPE0) \
  X(SOUND_HERO_ROPE1) \
  X(SOUND_HERO_ROPE2) \
  X(SOUND_HERO_STAIR0) \
  X(SOUND_HERO_STAIR1) \
  X(SOUND_HERO_STAIR2) \
  X(SOUND_HERO_SWIM0) \
  X(SOUND_HERO_SWIM1) \
  X(SOUND_HERO_SWIM2) \
  X(SOUND_HERO_CLIME0) \
  X(SOUND_HERO_CLIME1) \
  X(SOUND_HERO_CLIME2) \
  X(SOUND_HERO_LAND) \
  X(SOUND_HERO_JUMP0) \
  X(SOUND_HERO_JUMP1) \
  X(SOUND_HERO_JUMP2) \
  X(SOUND_HERO_DOUBLE_JUMP) \
  X(SOUND_HERO_DAMAGE0) \
  X(SOUND_HERO_DAMAGE1) \
  X(SOUND_HERO_MONSTER) \
  X(SOUND_HERO_DEATH) \
  X(SOUND_HERO_KICK) \
  X(SOUND_ELEVATOR_FINISH) \
  X(SOUND_ELEVATOR_START) \
  X(SOUND_PLATE_FINISH) \
  X(SOUND_PLATE_START) \
  X(SOUND_CHECKPOINT) \
  X(SOUND_EXPLOSION0) \
  X(SOUND_EXPLOSION1) \
  X(SOUND_EXPLOSION2) \
  X(SOUND_BONUS_COIN_SMALL) \
  X(SOUND_BONUS_COIN_BIG) \
  X(SOUND_BONUS_DIAMOND) \
  X(SOUND_BONUS_STUFF) \
  X(SOUND_BONUS_STAR) \
  X(SOUND_BONUS_LAVA_BOOTS) \
  X(SOUND_BONUS_ICE_BOOTS) \
  X(SOUND_BONUS_LIFE) \
  X(SOUND_BONUS_ARMOR) \
  X(SOUND_BONUS_FREEZE) \
  X(SOUND_BONUS_SLEEP) \
  X(SOUND_BOX) \
  X(SOUND_JUMPAD_1) \
  X(SOUND_JUMPAD_2) \
  X(SOUND_JUMPAD_3_GROUND) \
  X(SOUND_JUMPAD_3_AIR) \
  X(SOUND_JUMPAD_4) \
  X(SOUND_JUMPAD_4_SPHERE) \
  X(SOUND_JUMPAD_5_GROUND) \
  X(SOUND_JUMPAD_5_ROTATE) \
  X(SOUND_JUMPAD_5_SPHERE) \
  X(SOUND_JUMPAD_EXPLODE) \
  X(SOUND_WIN_FLAG) \
  X(SOUND_WIN_START_DESTRUCTION) \
  X(SOUND_WIN_FINISH_DESTRUCTION) \
  X(SOUND_HERO_WIN) \
  X(SOUND_LETTER) \
  X(SOUND_HERO_WATER_ATTACK) \
  X(SOUND_HERO_WATER_DROP) \
  X(SOUND_HERO_AIR_WARNING) \
  X(SOUND_HERO_AIR_CHARGE) \
  X(SOUND_HERO_WATER_IDLE) \
  X(SOUND_FOUND_SECRET) \
  X(SOUND_BREAK_SURFACE) \
  X(SOUND_DESTROY_SURFACE) \
  X(SOUND_SHAKE_PLATE) \
  X(SOUND_FALL_PLATE) \
  X(SOUND_PRESS_BACK) \
  X(SOUND_PRESS_START) \
  X(SOUND_PRESS_STOP) \
  X(SOUND_STONE_MOVE) \
  X(SOUND_STONE_DESTROY) \
  X(SOUND_BAREL_MOVE) \
  X(SOUND_BAREL_DESTROY) \
  X(SOUND_MINE_EXPLOSION) \
  X(SOUND_TRAP_FALL) \
  X(SOUND_TRAP_SHAKE) \
  X(SOUND_CONE_LAND) \
  X(SOUND_STALACTIT_LAND) \
  X(SOUND_VOLCANO_START) \
  X(SOUND_VOLCANO_LAND) \
  X(SOUND_ICECLE_CHARGE) \
  X(SOUND_ICECLE_LAND) \
  X(SOUND_KAKTUS_START) \
  X(SOUND_KAKTUS_LAND) \
  X(SOUND_ACID_CHARGE) \
  X(SOUND_ACID_LAND) \
  X(SOUND_BULLET_START) \
  X(SOUND_BULLET_FLY) \
  X(SOUND_SMALL_MONSTER_STEP) \
  X(SOUND_MEDIUM_MONSTER_STEP) \
  X(SOUND_LARGE_MONSTER_STEP) \
  X(SOUND_TURTLE_STUN) \
  X(SOUND_PANDA_ATTACK) \
  X(SOUND_PANDA_STUN) \
  X(SOUND_FISH_MOVE) \
  X(SOUND_FISH_ATTACK) \
  X(SOUND_FISH_STUN) \
  X(SOUND_FISH_JUMP) \
  X(SOUND_SHARK_MOVE) \
  X(SOUND_SHARK_ATTACK) \
  X(SOUND_SHARK_STUN) \
  X(SOUND_DOG_SLEEP) \
  X(SOUND_DOG_ATTACK) \
  X(SOUND_DOG_STUN) \
  X(SOUND_BEAVER_ATTACK) \
  X(SOUND_BEAVER_STUN) \
  X(SOUND_ARCHER_FIRE) \
  X(SOUND_ARCHER_STUN) \
  X(SOUND_HIPPO_ATTACK) \
  X(SOUND_HIPPO_FIRE) \
  X(SOUND_HIPPO_STUN) \
  X(SOUND_BOMBER_FLY) \
  X(SOUND_BOMBER_ATTACK) \
  X(SOUND_BOMBER_STUN) \
  X(SOUND_HEDGEHOG_ATTACK) \
  X(SOUND_HEDGEHOG_STUN) \
  X(SOUND_BIRD_FLY) \
  X(SOUND_BIRD_STUN) \
  X(SOUND_HIENNA_ATTACK) \
  X(SOUND_HIENNA_STUN) \
  X(SOUND_KAMIKADZE_FLY) \
  X(SOUND_KAMIKADZE_ATTACK) \
  X(SOUND_BARS_ATTACK) \
  X(SOUND_BARS_STUN) \
  X(SOUND_BOMB_FALL) \
  X(SOUND_TUTORIAL_SPEECH1) \
  X(SOUND_TUTORIAL_SPEECH2) \
  X(SOUND_TUTORIAL_SPEECH3) \
  X(SOUND_TUTORIAL_SPEECH4)

constexpr int kResourceFontCount = 8;
constexpr int kResourceIdCount = 143;
// What a name that is not one of the 143 looks up to.
constexpr int kUnknownResourceId = kResourceIdCount;

#define WEXO_DECLARE_BOUND_FONT(name) extern Font* name;
#define WEXO_DECLARE_BOUND_SOUND(name) extern int name;
WEXO_BOUND_FONTS(WEXO_DECLARE_BOUND_FONT)
WEXO_BOUND_SOUNDS(WEXO_DECLARE_BOUND_SOUND)
#undef WEXO_DECLARE_BOUND_FONT
#undef WEXO_DECLARE_BOUND_SOUND

// The global of each id: a Font* for 0-7, an int sound id for 8-142.
extern void* const ResourceBindingTable[kResourceIdCount];

// The name of an id; an empty text for an id outside 0-142.
const char* ResourceIdName(int id);
// The id of a name (exact letter case); kUnknownResourceId for any other text. Safe to call
// from several threads at once.
int GetResourceIdByName(const std::string& name);

// Bind the eight fonts (after the "Loading" group) or the 135 sounds (after the "Game" group)
// through the manager's required look-ups, in byte order of the names. The first missing
// resource ends the binding with false; the globals bound before it keep their new values.
bool BindLoadingResources(ResourceManager& manager);
bool BindGameResources(ResourceManager& manager);

}  // namespace Wexo
