/*
 * Fills the tuning record of a warrior kind from its INI file. Read lets the base class take its
 * part first, then loads the animation table, and after that the scalar values and the sounds, all
 * from the same path. GetWarriorPreset passes the list, the name and the path to the template that
 * finds or appends the record, so callers work with a pointer to a shared entry and not with a
 * copy of their own.
 */
#include "game/enemies/cWarriorPreset.h"

namespace Wexo {

namespace {

// The order is that of WarriorAnimation, because Read uses one index for both the section name and
// the slot: "move" at position 4 fills mAnims[kWarriorMove]. A name inserted or moved here needs
// the same change in the enum, or later animations land in the wrong slots.
constexpr const char* kAnimationSections[kWarriorAnimationCount] = {
    "idle0",      "idle1",      "idle2",       "idle3",        "move",     "run",
    "attack_intro", "hit_prefix", "hit_start", "hit_process", "hit_postfix", "hit_delay",
    "attack_outro", "throw_in", "throw_out",  "throw_delay",  "sleep",    "sleep_out",
};

}  // namespace

void cWarriorPreset::Read(const char* name, const char* iniPath) {
  cEnemyPreset::Read(name, iniPath);
  for (int i = 0; i < kWarriorAnimationCount; ++i) ReadAnimDesc(iniPath, kAnimationSections[i], mAnims[i]);
  const char* param = "param";
  mAccel = ReadPresetFloat(iniPath, param, "accel");
  mMaxVelocity = ReadPresetFloat(iniPath, param, "max_velocity");
  mDamp = ReadPresetFloat(iniPath, param, "damp");
  mRunDist = ReadPresetFloat(iniPath, param, "run_dist");
  mRunAccel = ReadPresetFloat(iniPath, param, "run_accel");
  mMaxRunVelocity = ReadPresetFloat(iniPath, param, "max_run_velocity");
  mRunDamp = ReadPresetFloat(iniPath, param, "run_damp");
  mAttackDist = ReadPresetFloat(iniPath, param, "attack_dist");
  mAttackDelta = ReadPresetFloat(iniPath, param, "attack_delta");
  mAttackAccel = ReadPresetFloat(iniPath, param, "attack_accel");
  mMaxAttackVelocity = ReadPresetFloat(iniPath, param, "max_attack_velocity");
  mAttackDamp = ReadPresetFloat(iniPath, param, "attack_damp");
  mAttackRotate = ReadPresetFloat(iniPath, param, "attack_rotate");
  mAttackImpX = ReadPresetFloat(iniPath, param, "attack_imp_x");
  mAttackImpY = ReadPresetFloat(iniPath, param, "attack_imp_y");
  mAttackImpTime = ReadPresetInt(iniPath, param, "attack_imp_time");
  mThrowId = ReadPresetInt(iniPath, param, "throw_id");
  mThrowDist = ReadPresetFloat(iniPath, param, "throw_dist");
  mGravity = ReadPresetFloat(iniPath, param, "gravity");
  mWatchDist = ReadPresetFloat(iniPath, param, "watch_dist");
  mDamagePower = ReadPresetFloat(iniPath, param, "damage_power");
  mHitDist = ReadPresetFloat(iniPath, param, "hit_dist");
  mIdleDamp = ReadPresetFloat(iniPath, param, "idle_damp");
  mDamageOnContact = ReadPresetByte(iniPath, param, "damage_on_contact");
  mThrowRapid = ReadPresetByte(iniPath, param, "throw_rapid");
  mThrowDelay = ReadPresetInt(iniPath, param, "throw_delay");
  mHitDelay = ReadPresetInt(iniPath, param, "hit_delay");
  mDamageOnAttack = ReadPresetByte(iniPath, param, "damage_on_attack");
  // The four names go into 32-byte arrays, which leaves room for 31 characters and the terminator.
  ReadPresetName(iniPath, "sound", "stun", mStunSound);
  ReadPresetName(iniPath, "sound", "fire", mFireSound);
  ReadPresetName(iniPath, "sound", "attack", mAttackSound);
  ReadPresetName(iniPath, "sound", "sleep", mSleepSound);
  ReadPeriodicSound(mStepSound, "snd_step", iniPath);
  ReadPeriodicSound(mRunSound, "snd_run", iniPath);
}

cWarriorPreset* GetWarriorPreset(const char* name, PtrArray<cPreset>& presets, const char* iniPath) {
  return FindOrAppendPreset<cWarriorPreset>(presets, name, iniPath);
}

}  // namespace Wexo
