#pragma once
// Runs a level without a screen: loads a map as the level play screen does, steps it one tick
// at a time on a scripted input timeline, and reports the state as JSON lines with a digest,
// so that two runs of one map, timeline and seeds can be compared line by line.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/screens/level/TutorialPlate.h"
#include "game/world/cContext.h"
#include "tools/levelrun/GroundCheck.h"
#include "tools/levelrun/Timeline.h"

namespace Wexo {

class Graphics;

struct LevelRunOptions {
  std::uint32_t seed = 125423;
  std::int32_t contextSeed = cContext::kInitialSeed;
  bool noDrop = false;
  std::uint8_t profileByte = 0;
  // The lives the level screen starts a new game with.
  std::int32_t lives = 3;
  // Where the pointer rests when the level starts (on screen), until a timeline moves it.
  Point pointer;
  // Drawn into after every `drawEvery`-th tick when set; not owned.
  Graphics* graphics = nullptr;
  int drawEvery = 1;
};

// The context of a run: each event is logged, then the base body runs.
class RecordingContext : public cContext {
 public:
  void Restart() override;
  void SetScore(std::int32_t value, std::int32_t ignored) override;
  void SetLives(std::int32_t value, std::int32_t ignored) override;
  void SetArmor(float value, std::int32_t ignored) override;
  void SetOxygen(float value, std::int32_t ignored) override;
  void OnExitTouched(cInstance* gate) override;
  void OnLostLife() override;
  void OnWin() override;
  void OnGameOver() override;
  void OnTimeout() override;
  void OnGatherEnd() override;
  void OnSecret() override;
  void ShowTutorial(const char* message) override;
  bool IsTutorialShown() override { return mTutorial.current >= 0; }
  void OnBonus(cInstance* coin) override;
  bool IsLevelOver() override { return mLevelOver; }
  bool IsBootsActive() override;
  bool IsFreezeActive() override;
  bool IsSleepActive() override;
  std::int32_t GetFreezeTimeLeft() override;
  std::int32_t GetSleepTimeLeft() override;
  // The power-ups' clocks after an update, as the level screen runs them down.
  void StepPowerUps(std::uint32_t ms);

  std::vector<std::string> mEvents;
  // What is left of each power-up the coins of kinds 14 to 17 start (freeze, sleep, lava boots,
  // ice boots), in ms.
  std::uint32_t mPowerUpLeft[4] = {};
  // The tutorial pages of the level's signs, by name only: which one shows and for how long, as
  // the level screen decides it (a sign talks on while its page shows).
  TutorialPlate mTutorial;
  // A life was lost, the level won, lost or out of time, until the next try.
  bool mLevelOver = false;
  // The page a sign asked for since its showing began (logged once a showing), and whether one
  // asked in this tick: a showing ends once no sign asks and the plate is hidden.
  std::string mShowing;
  bool mAskedThisTick = false;
};

class LevelRunner {
 public:
  explicit LevelRunner(const LevelRunOptions& options = {});
  ~LevelRunner();
  LevelRunner(const LevelRunner&) = delete;
  LevelRunner& operator=(const LevelRunner&) = delete;

  // Sets both seeds, then loads the map as the level play screen does. False when the map was
  // refused (the level is then empty); `refused`, when given, names the file at fault.
  bool Load(const std::string& mapPath, std::string* refused = nullptr);
  void SetTimeline(std::vector<TimelineEvent> events) { mTimeline = std::move(events); mNext = 0; }
  // Due input events, game time + 10 ms, the pointer steering, the level's tick, the drawing.
  void Tick();
  // One JSON line of the state, with the events since the last line.
  std::string Report();
  // FNV-1a over the objects in order, the camera and the counters.
  std::uint64_t Digest() const;

  RecordingContext& context() { return mContext; }
  int ticks() const { return mTicks; }
  // The first tick the hero's body was inside the ground, checked after every tick.
  const std::optional<GroundBreach>& groundBreach() const { return mGround.breach(); }

 private:
  LevelRunOptions mOptions;
  RecordingContext mContext;
  cContext* mPreviousRunning = nullptr;
  std::vector<TimelineEvent> mTimeline;
  std::size_t mNext = 0;
  int mTicks = 0;
  GroundWatch mGround;
  bool mOwnsTextureCache = false;
  bool mOwnsImageReader = false;
};

// Whether the file exists and starts with a map file's magic; nothing past the magic is read.
bool IsMapFile(const std::string& path);

}  // namespace Wexo
