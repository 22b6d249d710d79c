#pragma once
// The application as the resource manager sees it, for tests: a shared-image pool of memory
// images loaded from files, single image loads, a recording sound manager, and settable 3D and
// display-surface answers.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/PooledImage.h"
#include "resources/ResourceManager.h"
#include "sound/SoundManager.h"

namespace Wexo::testing {

// Sound slots that load any file not named missing. Records "load <id> <path>",
// "volume <id> <value>", "pan <id> <value>" and "free <id>".
class FakeSoundManager : public SoundManager {
 public:
  int mSlotCount = 256;
  std::set<std::string> mMissing;
  std::map<int, std::string> mLoaded;
  std::vector<std::string> mCalls;

  bool HasDevice() override { return true; }
  int FindOrLoadSound(const std::string&) override { return -1; }
  bool LoadSoundFile(int id, const std::string& fileName) override;
  void FreeSound(int id) override;
  void SetMasterVolume(double) override {}
  bool SetSlotVolume(int id, double volume) override;
  bool SetSlotPan(int id, int pan) override;
  SoundInstance* NewPlayback(int) override { return nullptr; }
  void FreeAllSounds() override { mLoaded.clear(); }
  void FreeAllPlaybacks() override {}
  double GetMixerVolume() override { return 1.0; }
  void SetMixerVolume(double) override {}
  void ReservedHook() override {}
  void SetFocusWindow(w32::HWND, bool) override {}
  void StopAll() override {}
  int FirstFreeSlot() override;
  int CountSounds() override { return static_cast<int>(mLoaded.size()); }
};

class FakeResourceApp : public ResourceAppLink {
 public:
  bool mHardwareDrawing = false;
  FakeSoundManager mSounds;
  // Images that answer as already living on a display surface, and those asked to.
  std::set<MemoryImage*> mOnSurface;
  std::set<MemoryImage*> mWantSurface;
  // Every file the fake loaded, in order.
  std::vector<std::string> mFilesLoaded;
  std::map<std::pair<std::string, std::string>, PooledImage*> mPool;

  FakeResourceApp() = default;
  FakeResourceApp(const FakeResourceApp&) = delete;
  FakeResourceApp& operator=(const FakeResourceApp&) = delete;
  ~FakeResourceApp() override;

  PooledImageHandle AcquirePooledImage(const std::string& path, const std::string& variant,
                                       bool& isNew) override;
  Image* GetImage(const std::string& path, bool commit) override;
  SoundManager* GetSoundManager() override { return &mSounds; }
  bool IsHardwareDrawing() override { return mHardwareDrawing; }
  bool HasDisplaySurface(MemoryImage* image) override { return mOnSurface.count(image) != 0; }
  void SetWantsDisplaySurface(MemoryImage* image) override { mWantSurface.insert(image); }

  // The pool entry of (path, variant), or null.
  PooledImage* PoolEntry(const std::string& path, const std::string& variant = "");
};

}  // namespace Wexo::testing
