/*
 * Lists the pad kinds and loads the tuning of one kind from its ini file. cJumpad uses its kind
 * byte as the index into the table, then works from the loaded values on every update.
 */
#include "game/objects/cJumpadPreset.h"

#include "game/world/cPreset.h"

namespace Wexo {

// Pads store their kind as an index, so moving a row changes the existing pads. Four kinds share
// explode.ini under different preset names.
const JumpadKind kJumpadKindTable[kJumpadKinds] = {
    {"j_ground", "DATA\\OBJECTS\\JUMPAD\\island_ground.ini"},
    {"j_lava_ground", "DATA\\OBJECTS\\JUMPAD\\lava_ground.ini"},
    {"j_lava_air", "DATA\\OBJECTS\\JUMPAD\\lava_air.ini"},
    {"j_explode", "DATA\\OBJECTS\\JUMPAD\\explode.ini"},
    {"j_forest_ground", "DATA\\OBJECTS\\JUMPAD\\forest_ground.ini"},
    {"j_forest_air", "DATA\\OBJECTS\\JUMPAD\\forest_air.ini"},
    {"j_forest_explode", "DATA\\OBJECTS\\JUMPAD\\explode.ini"},
    {"j_ice_explode", "DATA\\OBJECTS\\JUMPAD\\explode.ini"},
    {"j_ice_ground", "DATA\\OBJECTS\\JUMPAD\\ice_ground.ini"},
    {"j_ice_air", "DATA\\OBJECTS\\JUMPAD\\ice_air.ini"},
    {"j_ice_sphere", "DATA\\OBJECTS\\JUMPAD\\ice_sphere.ini"},
    {"j_desert_explode", "DATA\\OBJECTS\\JUMPAD\\explode.ini"},
    {"j_desert_ground", "DATA\\OBJECTS\\JUMPAD\\desert_ground.ini"},
    {"j_desert_sphere", "DATA\\OBJECTS\\JUMPAD\\desert_sphere.ini"},
    {"j_desert_rotate", "DATA\\OBJECTS\\JUMPAD\\desert_rotate.ini"},
};

void cJumpadPreset::Read(const char* name, const char* iniPath) {
  cPreset::Read(name, iniPath);
  ReadAnimDesc(iniPath, "idle", mIdle);
  ReadAnimDesc(iniPath, "active", mActive);
  mSkew = ReadPresetByte(iniPath, "offset", "skew");
  // A period of 0 turns its motion off. The offset and deform periods span half a wave, the breath
  // period a whole one: a deform period of 100 runs the sine from zero to zero in 100 ms.
  mOffsetPeriod = ReadPresetInt(iniPath, "offset", "period");
  mOffsetDelta = ReadPresetFloat(iniPath, "offset", "delta");
  mDeformPeriod = ReadPresetInt(iniPath, "deform", "period");
  mDeformDelta = ReadPresetFloat(iniPath, "deform", "delta");
  mBreathPeriod = ReadPresetInt(iniPath, "breath", "period");
  mBreathDelta = ReadPresetFloat(iniPath, "breath", "delta");
  mDestroy = ReadPresetByte(iniPath, "options", "destroy");
  mAnimate = ReadPresetByte(iniPath, "options", "animate");
  mSphere = ReadPresetByte(iniPath, "options", "sphere");
  // The squash's length in milliseconds, which also sets its fade: 200 left of 400 gives half
  // strength.
  mTime = ReadPresetInt(iniPath, "options", "time");
  ReadPresetText(iniPath, "options", "sound", mSound, sizeof mSound);
}

}  // namespace Wexo
