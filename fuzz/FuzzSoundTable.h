#pragma once
// The sound table part of the INI target: the input becomes "data\sound\sound.ini", the table is
// loaded from it, and its first 16 entries and its last are played in each style, once without
// a sound manager and once into a manager that records nothing but checks what it is given: a
// volume in 0..1 and a pan in the framework's -10000..10000 units.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/WexoAppBase.h"
#include "fuzz/FuzzFiles.h"
#include "game/core/IniReader.h"
#include "game/world/SoundTable.h"
#include "game/world/cContext.h"
#include "platform/testing/faults_host.h"
#include "platform/w32/crt.h"
#include "sound/SoundManager.h"

namespace wexo_fuzz {

class CheckingSoundInstance : public Wexo::SoundInstance {
 public:
  void Dispose() override {
    if (disposed) std::abort();
    disposed = true;
  }
  void SetSlotVolume(double) override {}
  void SetSlotPan(int) override {}
  void ShiftPitch(double) override {}
  void SetVolume(double volume) override {
    if (!(volume >= 0.0 && volume <= 1.0)) std::abort();
  }
  void SetPan(int pan) override {
    if (pan < -10000 || pan > 10000) std::abort();
  }
  bool Play(bool, bool) override { return true; }
  void Stop() override {}
  bool IsPlaying() override { return false; }
  bool IsDisposed() override { return disposed; }
  double GetVolume() override { return 0; }

  bool disposed = false;
};

// Hands out instances it keeps until the next input.
class CheckingSoundManager : public Wexo::SoundManager {
 public:
  bool HasDevice() override { return false; }
  int FindOrLoadSound(const std::string&) override { return -1; }
  bool LoadSoundFile(int, const std::string&) override { return false; }
  void FreeSound(int) override {}
  void SetMasterVolume(double) override {}
  bool SetSlotVolume(int, double) override { return false; }
  bool SetSlotPan(int, int) override { return false; }
  Wexo::SoundInstance* NewPlayback(int) override {
    instances.push_back(std::make_unique<CheckingSoundInstance>());
    return instances.back().get();
  }
  void FreeAllSounds() override {}
  void FreeAllPlaybacks() override { instances.clear(); }
  double GetMixerVolume() override { return 0; }
  void SetMixerVolume(double) override {}
  void ReservedHook() override {}
  void SetFocusWindow(w32::HWND, bool) override {}
  void StopAll() override {}
  int FirstFreeSlot() override { return 0; }
  int CountSounds() override { return 0; }

  std::vector<std::unique_ptr<CheckingSoundInstance>> instances;
};

inline void PlayEntry(Wexo::SoundEntry& entry) {
  static const Wexo::FPoint kOffsets[] = {{0, 0}, {200, -150}, {-600, 0}, {1e30f, -1e30f}};
  const char* name = entry.mName.c_str();
  Wexo::PlaySoundByName(name);
  for (const Wexo::FPoint& offset : kOffsets) Wexo::PlaySoundAtOffset(name, offset, 1.0f);
  Wexo::LoopedSound loop;
  loop.mEntry = &entry;
  Wexo::StartLoopedSound(loop);
  for (const Wexo::FPoint& offset : kOffsets) Wexo::UpdateLoopedSoundAt(loop, offset, 2.0f);
  Wexo::StopLoopedSound(loop);
  Wexo::UpdateLoopedSoundAt(loop, kOffsets[1], 0.5f);
  Wexo::StopLoopedSound(loop);
  // The section as a periodic sound of the same file, due at once.
  Wexo::PeriodicSound periodic;
  Wexo::ReadPeriodicSound(periodic, name, "data\\sound\\sound.ini");
  Wexo::UpdatePeriodicSound(periodic);
  Wexo::UpdatePeriodicSoundAt(periodic, kOffsets[1]);
}

inline constexpr std::size_t kPlayedEntries = 16;

inline void LoadAndPlaySoundTable(const std::uint8_t* data, std::size_t size) {
  struct Harness {
    w32::testing::NullHostSession host;
    Wexo::WexoAppBase app;
    CheckingSoundManager sounds;
    Wexo::cContext level;
  };
  static Harness* harness = [] {
    plat::mkdir((FuzzFolder() + "/data").c_str());
    plat::mkdir((FuzzFolder() + "/data/sound").c_str());
    return new Harness();
  }();
  WriteInput(data, size, "data/sound/sound.ini");
  // The table's file name is fixed and relative to the working folder.
  InFuzzFolder([] {
    Wexo::IniFreeCache();
    Wexo::LoadSoundTable();
  });
  harness->level.mGameTime = 0xFFFFFFFFu;
  Wexo::gRunningLevel = &harness->level;
  for (Wexo::SoundManager* manager : {static_cast<Wexo::SoundManager*>(nullptr),
                                      static_cast<Wexo::SoundManager*>(&harness->sounds)}) {
    harness->app.soundManager = manager;
    // Each play looks its name up through the table from the front: the first entries and the
    // last reach every path, and playing all of a long table would cost its square.
    auto& entries = Wexo::gSoundTable->mEntries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i < kPlayedEntries || i + 1 == entries.size()) PlayEntry(*entries[i]);
    }
  }
  harness->app.soundManager = nullptr;
  harness->sounds.instances.clear();
  Wexo::gRunningLevel = nullptr;
  Wexo::FreeSoundTable();
  Wexo::IniFreeCache();
}

}  // namespace wexo_fuzz
