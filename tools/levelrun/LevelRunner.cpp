/*
 * Plays a level without the game's screens, in ticks of 10 ms, and describes its state as a line
 * of JSON with a hash. RecordingContext stands in for the level screen: it notes the game's
 * callbacks as events before passing them to cContext, and keeps the power-up timers and the
 * tutorial pages. LevelRunner points the program's globals at that context while it lives and puts
 * them back when it goes. Load seeds the random numbers and builds the level, after which each
 * Tick applies the input that is due, moves the clock, updates the level and checks the hero's
 * place. Report reads the result and empties the list of events.
 */
#include "tools/levelrun/LevelRunner.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "base/FileUtils.h"
#include "formats/ImageLib.h"
#include "game/core/GameRandom.h"
#include "game/core/TextureCache.h"
#include "game/world/cHero.h"
#include "game/world/LevelViews.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/Trig.h"

namespace Wexo {

namespace {

constexpr std::uint32_t kTickMs = 10;
// The power-up coin kinds in the order of RecordingContext::mPowerUpLeft.
constexpr int kFirstPowerUpKind = 14;
// Each index is a coin's kind number less kFirstPowerUpKind: kind 14 is freeze at 0 and kind 17
// the ice boots at 3.
constexpr int kPowerUpFreeze = 0;
constexpr int kPowerUpSleep = 1;
constexpr int kPowerUpLavaBoots = 2;
constexpr int kPowerUpIceBoots = 3;
constexpr int kPowerUps = 4;
// Eight characters with no closing zero, so it has to be compared by its size and not as a C
// string.
constexpr char kMapMagic[8] = {'M', 'A', 'P', '_', 'V', '3', '.', '0'};

// The 64-bit FNV-1a hash: each byte is mixed in by xor before the multiplication. Since every step
// builds on the last, the same values in another order give another hash.
class Fnv {
 public:
  void Bytes(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) {
      mHash ^= bytes[i];
      mHash *= 1099511628211ull;
    }
  }
  // The bytes are taken by shifts, lowest first, so the hash does not depend on the machine's byte
  // order: 258 goes in as 2, 1, 0, 0.
  void Word(std::uint32_t value) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    Bytes(bytes, 4);
  }
  // Hashes the bits and not the printed value, so the smallest difference between two runs shows,
  // even 0 against -0.
  void Float(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    Word(bits);
  }
  std::uint64_t mHash = 14695981039346656037ull;
};

// Floats as "%.9g", which reads back to the same bits; JSON has no NaN, so those print as null.
std::string Real(float value) {
  // Only a NaN differs from itself.
  if (value != value) return "null";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
  return buffer;
}

std::string Pair(FPoint p) { return "[" + Real(p.mX) + "," + Real(p.mY) + "]"; }

// The level's pictures read from their files as the program reads them. The objects need them to
// play: a figure's frames give its box (the creeping hero's lower one), and a warrior or fish
// does only what its preset has frames for.
Image* ReadImageFile(const char* name) {
  // Gives null for a file that cannot be loaded; otherwise the new picture is handed over as a
  // bare pointer and is not freed here.
  std::unique_ptr<ImageLib::Image> loaded(ImageLib::LoadAnyImage(name, true));
  if (loaded == nullptr) return nullptr;
  auto* image = new MemoryImage();
  image->mFilePath = name;
  image->SetPixels(loaded->mBits, loaded->mWidth, loaded->mHeight, true);
  return image;
}

}  // namespace

// The hero starts with the armour and the air the level screen gives it: without air a hero
// that touches water drowns at once.
void RecordingContext::Restart() {
  mEvents.push_back("Restart");
  // The new try is open again, until one of the ending callbacks below sets the flag once more.
  mLevelOver = false;
  // A new try takes the boots off; freeze and sleep run on.
  mPowerUpLeft[kPowerUpLavaBoots] = 0;
  mPowerUpLeft[kPowerUpIceBoots] = 0;
  // Written straight to the fields and not through SetArmor and SetOxygen, so these starting
  // values leave no events in the report. The base class restarts last, with the values already in
  // place.
  mArmor = kStartArmor;
  mArmorMax = kArmorMax;
  mOxygen = 0.0f;
  mOxygenMax = kOxygenMax;
  cContext::Restart();
}
// As in the callbacks below, the event is noted before the base class acts, so any further
// callback made from there follows it in the report.
void RecordingContext::SetScore(std::int32_t value, std::int32_t ignored) {
  mEvents.push_back("SetScore " + std::to_string(value));
  cContext::SetScore(value, ignored);
}
void RecordingContext::SetLives(std::int32_t value, std::int32_t ignored) {
  mEvents.push_back("SetLives " + std::to_string(value));
  cContext::SetLives(value, ignored);
}
void RecordingContext::SetArmor(float value, std::int32_t ignored) {
  mEvents.push_back("SetArmor " + Real(value));
  cContext::SetArmor(value, ignored);
}
void RecordingContext::SetOxygen(float value, std::int32_t ignored) {
  mEvents.push_back("SetOxygen " + Real(value));
  cContext::SetOxygen(value, ignored);
}
// Touching the gate does not end the level by itself; the flag waits for OnWin or another ending.
void RecordingContext::OnExitTouched(cInstance* gate) {
  mEvents.push_back("OnExitTouched");
  cContext::OnExitTouched(gate);
}
void RecordingContext::OnLostLife() {
  mEvents.push_back("OnLostLife");
  // Raised before the base call, so a Restart made from inside that call would clear it and not be
  // overruled afterwards.
  mLevelOver = true;
  cContext::OnLostLife();
}
void RecordingContext::OnWin() {
  mEvents.push_back("OnWin");
  mLevelOver = true;
  cContext::OnWin();
}
void RecordingContext::OnGameOver() {
  mEvents.push_back("OnGameOver");
  mLevelOver = true;
  cContext::OnGameOver();
}
void RecordingContext::OnTimeout() {
  mEvents.push_back("OnTimeout");
  mLevelOver = true;
  cContext::OnTimeout();
}
void RecordingContext::OnGatherEnd() {
  mEvents.push_back("OnGatherEnd");
  mLevelOver = true;
  cContext::OnGatherEnd();
}
void RecordingContext::OnSecret() {
  mEvents.push_back("OnSecret");
  cContext::OnSecret();
}
// May be asked for the same page tick after tick, and notes an event only when the page changes. A
// null message counts as the empty page. The request is marked for Tick, which forgets the page
// once nobody asks for it; while a story plays, the page is not passed on to the tutorial.
void RecordingContext::ShowTutorial(const char* message) {
  const std::string page = message != nullptr ? message : "";
  if (page != mShowing) mEvents.push_back("ShowTutorial");
  mShowing = page;
  mAskedThisTick = true;
  cContext::ShowTutorial(message);
  if (!IsStoryPlaying()) RequestTutorialPage(mTutorial, message);
}
void RecordingContext::OnBonus(cInstance* coin) {
  mEvents.push_back("OnBonus");
  cContext::OnBonus(coin);
  // The base class has dealt with the bonus by now; what follows only starts timers, and only for
  // the two types of coin.
  if (coin == nullptr || (coin->TypeId() != kTypeStaticCoin && coin->TypeId() != kTypeDynamicCoin)) return;
  const auto* view = dynamic_cast<const BonusView*>(coin);
  // Kind 15 gives index 1, sleep. An object without the view, or a kind outside 14 to 17, falls
  // out of the range and starts nothing.
  const int powerUp = view != nullptr ? view->BonusKindNumber() - kFirstPowerUpKind : -1;
  if (powerUp < 0 || powerUp >= kPowerUps) return;
  // Set and not added: a second coin of the same kind starts the time afresh.
  mPowerUpLeft[powerUp] = powerUp == kPowerUpFreeze || powerUp == kPowerUpSleep ? kFreezeMs : kBootsMs;
}
bool RecordingContext::IsBootsActive() {
  return mPowerUpLeft[kPowerUpLavaBoots] != 0 || mPowerUpLeft[kPowerUpIceBoots] != 0;
}
bool RecordingContext::IsFreezeActive() { return mPowerUpLeft[kPowerUpFreeze] != 0; }
bool RecordingContext::IsSleepActive() { return mPowerUpLeft[kPowerUpSleep] != 0; }
std::int32_t RecordingContext::GetFreezeTimeLeft() { return static_cast<std::int32_t>(mPowerUpLeft[kPowerUpFreeze]); }
std::int32_t RecordingContext::GetSleepTimeLeft() { return static_cast<std::int32_t>(mPowerUpLeft[kPowerUpSleep]); }
void RecordingContext::StepPowerUps(std::uint32_t ms) {
  // The times are unsigned, so 5 ms left less a step of 10 must stop at 0; a plain subtraction
  // would wrap round to more than four billion.
  for (std::uint32_t& left : mPowerUpLeft) left = left > ms ? left - ms : 0;
}

// The texture cache and the image reader are set up only where the program has none yet, and the
// flags remember which of them the destructor has to undo. The running level is replaced in any
// case, with the previous one kept, so runners that overlap must end in the reverse order of their
// making.
LevelRunner::LevelRunner(const LevelRunOptions& options) : mOptions(options) {
  InitTrigTables();
  if (gTextureCache == nullptr) {
    CreateTextureCache();
    gTextureCache->Init();
    mOwnsTextureCache = true;
  }
  if (gImageFileReader == nullptr) {
    gImageFileReader = &ReadImageFile;
    mOwnsImageReader = true;
  }
  mPreviousRunning = gRunningLevel;
  gRunningLevel = &mContext;
}

LevelRunner::~LevelRunner() {
  gRunningLevel = mPreviousRunning;
  FreeTutorial(mContext.mTutorial);
  // The level's images belong to the cache: the level goes first. Nothing is read here, so a
  // runner may also end with the program's statics.
  mContext.ClearPresets();
  delete mContext.mLevel;
  // mContext is a member and is destroyed only after this body, so it must not keep pointers to
  // what was just deleted.
  mContext.mLevel = nullptr;
  mContext.mHero = nullptr;
  mContext.mExitGate = nullptr;
  if (mOwnsTextureCache) FreeTextureCache();
  if (mOwnsImageReader) gImageFileReader = nullptr;
}

// Returns whether the map was loaded, but goes through the remaining steps either way. The random
// state and the context's seed are set ahead of the load, so whatever it draws comes out the same
// for the same options.
bool LevelRunner::Load(const std::string& mapPath, std::string* refused) {
  // The pointer rests where the options put it from the start, through the hero's reset.
  gStoredPointerPosition = mOptions.pointer;
  gGameRandom.mState = mOptions.seed;
  mContext.mRandomSeed = mOptions.contextSeed;
  mContext.NewLevel();
  mContext.mNoDrop = mOptions.noDrop ? 1 : 0;
  mContext.mProfileByte = mOptions.profileByte;
  // The cache carries the new generation number only while the level loads. The purge has to wait
  // until the load is done.
  ++gLevelGeneration;
  gTextureCache->mGeneration = gLevelGeneration;
  const bool loaded = mContext.LoadLevel(mapPath.c_str(), refused, cLevel::LoadFor::kPlay);
  gTextureCache->mGeneration = 0;
  gTextureCache->PurgeOtherGenerations();
  // Set after the load, so the number from the options stands whatever the load left there.
  mContext.mLives = mOptions.lives;
  // Pages of a map loaded earlier go first; then each tutorial sign of the new level adds its own.
  FreeTutorial(mContext.mTutorial);
  mContext.mTutorial.fade = 0;
  mContext.mShowing.clear();
  for (const cInstance* object : mContext.mLevel->mObjects) {
    if (object == nullptr || object->TypeId() != kTypeTutorialSign) continue;
    if (const auto* sign = dynamic_cast<const TutorialSignView*>(object)) {
      AddTutorialPage(mContext.mTutorial, sign->TutorialMessageName());
    }
  }
  // The level screen updates a loaded level once before its first tick, the clock still.
  // As there, the hero's steering is anchored where the pointer rests: a pointer at rest never steers.
  if (mContext.mHero != nullptr) {
    mContext.mHero->AnchorPointer(static_cast<std::int16_t>(mOptions.pointer.mX),
                                  static_cast<std::int16_t>(mOptions.pointer.mY));
    mContext.HeroMouse(0, static_cast<std::int16_t>(mOptions.pointer.mX),
                       static_cast<std::int16_t>(mOptions.pointer.mY));
    mContext.UpdateLevel();
  }
  mTicks = 0;
  // The timeline starts from its first event again.
  mNext = 0;
  return loaded;
}

void LevelRunner::Tick() {
  // Events must be sorted by time, since one that is not yet due holds back all behind it. The
  // clock is compared before this tick moves it: at 10 ms an event stamped 10 is applied, and one
  // stamped 11 waits until the clock shows 20. While the clock stands still, no later event comes
  // due.
  while (mNext < mTimeline.size() && mTimeline[mNext].time <= mContext.mGameTime) {
    const TimelineEvent& event = mTimeline[mNext++];
    switch (event.kind) {
      case TimelineEvent::kKey:
        // Passes the event's own time and not the clock's, so a press between two ticks keeps its
        // stamp.
        mContext.SetHeroKey(event.a, event.down, event.time);
        break;
      case TimelineEvent::kPointer:
        // Only stored here; the hero gets it from the HeroMouse call further down, in the same
        // tick. A mouse event goes to the hero at once.
        gStoredPointerPosition = {event.x, event.y};
        break;
      case TimelineEvent::kMouse:
        mContext.HeroMouse(event.a, static_cast<std::int16_t>(event.x), static_cast<std::int16_t>(event.y));
        break;
    }
  }
  // The level play screen's order: the story lock, the clock (stopped while the hero dies or
  // wins), the pointer, the level.
  if (cHero* hero = mContext.mHero) {
    hero->mStoryLock = mContext.IsStoryPlaying() ? 1 : 0;
    if (hero->mDeathState == 0 && hero->mWinState == 0) mContext.mGameTime += kTickMs;
  } else {
    mContext.mGameTime += kTickMs;
  }
  // Once the level is over the pointer no longer steers.
  mContext.HeroMouse(mContext.IsLevelOver() ? -1 : 0, static_cast<std::int16_t>(gStoredPointerPosition.mX),
                     static_cast<std::int16_t>(gStoredPointerPosition.mY));
  mContext.UpdateLevel();
  UpdateTutorial(mContext.mTutorial);
  // Once no sign has asked during this tick and no page is open, the page is forgotten, so coming
  // back to the same sign is noted as a new event. The request mark may be cleared only after this
  // test.
  if (!mContext.mAskedThisTick && mContext.mTutorial.current < 0) mContext.mShowing.clear();
  mContext.mAskedThisTick = false;
  // Runs after the level's update, so a power-up picked up in this tick has already lost 10 ms at
  // its end. It also runs while the game clock is stopped.
  mContext.StepPowerUps(kTickMs);
  // Uses the count before it goes up, so the first tick is drawn: with drawEvery 3, those at
  // counts 0, 3 and 6. The lower bound of 1 keeps a setting of 0 from dividing by zero.
  if (mOptions.graphics != nullptr && mContext.mLevel != nullptr &&
      mTicks % std::max(mOptions.drawEvery, 1) == 0) {
    Graphics* previous = gLevelGraphics;
    gLevelGraphics = mOptions.graphics;
    mContext.mLevel->Draw(0, 0);
    gLevelGraphics = previous;
  }
  // Counts on while the clock stands for a dying or winning hero, so the tick in a report can run
  // ahead of its time. It goes up before the check, which makes the first tick 1 in a breach.
  ++mTicks;
  mGround.Check(mContext, mTicks);
}

// Two runs that played alike give the same number. Objects go in by their order in the level's
// list, with empty slots skipped, followed by the camera, the counters, the armour and the air.
// The clock, the events and the power-up timers are not part of it.
std::uint64_t LevelRunner::Digest() const {
  Fnv fnv;
  const cLevel* level = mContext.mLevel;
  if (level != nullptr) {
    for (const cInstance* object : level->mObjects) {
      if (object == nullptr) continue;
      fnv.Word(static_cast<std::uint32_t>(object->mId));
      const FPoint position = object->GetPosition();
      const FPoint velocity = object->GetVelocity();
      fnv.Float(position.mX);
      fnv.Float(position.mY);
      fnv.Float(velocity.mX);
      fnv.Float(velocity.mY);
      fnv.Word(object->mState);
    }
    fnv.Float(level->mCameraCenter.mX);
    fnv.Float(level->mCameraCenter.mY);
  }
  const cContext& c = mContext;
  for (std::int32_t value : {c.mScore, c.mLives, c.mCoinsCollected, c.mStaticCoinTotal, c.mSecretsFound,
                             c.mSecretTotal, c.mMonstersKnockedOut, c.mMonsterTotal, c.mMovingCoinsAlive}) {
    fnv.Word(static_cast<std::uint32_t>(value));
  }
  fnv.Float(c.mArmor);
  fnv.Float(c.mOxygen);
  return fnv.mHash;
}

// Not const, because it empties the events: each line carries only those since the line before.
std::string LevelRunner::Report() {
  const cContext& c = mContext;
  const cLevel* level = c.mLevel;
  std::string line = "{\"tick\":" + std::to_string(mTicks) + ",\"time\":" + std::to_string(c.mGameTime);
  line += ",\"camera\":" + (level != nullptr ? Pair(level->mCameraCenter) : std::string("null"));
  if (c.mHero != nullptr) {
    line += ",\"hero\":{\"position\":" + Pair(c.mHero->GetPosition()) + ",\"velocity\":" + Pair(c.mHero->mVelocity) +
            ",\"state\":" + std::to_string(c.mHero->mState) + "}";
  } else {
    line += ",\"hero\":null";
  }
  int objects = 0;
  int updates = 0;
  int awake = 0;
  int drawn = 0;
  if (level != nullptr) {
    objects = level->mObjects.Count();
    updates = level->mUpdateList.Count();
    // Awake objects are counted among those on the update list, drawn ones among all objects of
    // the level.
    for (const cInstance* object : level->mUpdateList) {
      if (object != nullptr && object->IsAwake()) ++awake;
    }
    for (const cInstance* object : level->mObjects) {
      if (object != nullptr && (object->mState & kStateDrawn) != 0) ++drawn;
    }
  }
  line += ",\"objects\":" + std::to_string(objects) + ",\"updates\":" + std::to_string(updates) +
          ",\"awake\":" + std::to_string(awake) + ",\"drawn\":" + std::to_string(drawn);
  line += ",\"score\":" + std::to_string(c.mScore) + ",\"lives\":" + std::to_string(c.mLives) +
          ",\"armor\":" + Real(c.mArmor) + ",\"oxygen\":" + Real(c.mOxygen);
  line += ",\"coins\":[" + std::to_string(c.mCoinsCollected) + "," + std::to_string(c.mStaticCoinTotal) + "]";
  line += ",\"secrets\":[" + std::to_string(c.mSecretsFound) + "," + std::to_string(c.mSecretTotal) + "]";
  line += ",\"monsters\":[" + std::to_string(c.mMonstersKnockedOut) + "," + std::to_string(c.mMonsterTotal) + "]";
  line += ",\"events\":[";
  for (std::size_t i = 0; i < mContext.mEvents.size(); ++i) {
    if (i > 0) line += ",";
    // The texts noted above are plain names, some with a number, and need no JSON escaping; the
    // tutorial's event leaves its message out.
    line += "\"" + mContext.mEvents[i] + "\"";
  }
  mContext.mEvents.clear();
  char digest[40];
  // Padded to 16 digits and written as a string, since many JSON readers keep numbers as doubles
  // and would round a 64-bit value.
  std::snprintf(digest, sizeof digest, "%016" PRIx64, Digest());
  line += "],\"digest\":\"" + std::string(digest) + "\"}";
  return line;
}

bool IsMapFile(const std::string& path) {
  // The magic alone is read: the game's own read of the map is bounded, and a file grown past
  // any map is refused there without being read.
  std::unique_ptr<std::uint8_t[]> data;
  std::int32_t length = 0;
  bool longer = false;
  if (!ReadFileHeadBytes(path.c_str(), sizeof kMapMagic, data, length, longer)) return false;
  // The length is tested first, so the comparison never reads past the end of a file shorter than
  // the magic.
  return length >= static_cast<std::int32_t>(sizeof kMapMagic) && std::memcmp(data.get(), kMapMagic, sizeof kMapMagic) == 0;
}

}  // namespace Wexo
