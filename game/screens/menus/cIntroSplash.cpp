/*
 * Plays a run of pictures one at a time, then asks the screen host to change to the loading
 * screen. Update takes each picture through fade in (phase 0), hold (1) and fade out (2) on a
 * timer that grows by 10 per call, and Draw shows it with the alpha that CurrentAlpha derives from
 * the same phase and timer. The following picture is loaded as a fade in ends, and a null current
 * picture marks the end of the run.
 */
#include "game/screens/menus/cIntroSplash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "game/screens/menus/ScreenHost.h"
#include "game/core/IniReader.h"
#include "game/core/TextureCache.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/w32/crt.h"

namespace Wexo {

namespace {

constexpr char kParamPath[] = "DATA\\SPLASH\\param.ini";
constexpr const char* kNamedPictures[cIntroSplash::kFirstNumbered] = {"distr", "pub", "dev"};

int ReadParam(const char* section, const char* key) {
  std::int32_t value = 0;
  IniGetInt(section, key, kParamPath, value);
  return value;
}

int ClampChannel(int value) { return std::clamp(value, 0, 255); }

// Only a file that opens counts as present; its picture is then loaded through the cache's
// loader, which may still fail on its content.
bool FileOpens(const char* path) {
  std::FILE* probe = plat::fopen(path, "rb");
  if (probe == nullptr) return false;
  std::fclose(probe);
  return true;
}

}  // namespace

cIntroSplash::cIntroSplash(const std::string& sectionName) : CBaseMenu(sectionName) {
  mShowTime = ReadParam("main", "show_time");
  mFadeTime = ReadParam("main", "fade_time");
  mBackground = Color(ClampChannel(ReadParam("back_color", "red")),
                      ClampChannel(ReadParam("back_color", "green")),
                      ClampChannel(ReadParam("back_color", "blue")), 255);
  mCurrent = LoadNextImage();
}

cIntroSplash::~cIntroSplash() {
  // The screen owns both pictures; either may be null here, which delete accepts.
  delete mCurrent;
  delete mNext;
}

Image* cIntroSplash::LoadNextImage() {
  char path[64];
  // A named picture that does not open is skipped, whereas the first missing numbered one ends the
  // run.
  while (mCounter < kFirstNumbered) {
    std::snprintf(path, sizeof(path), "DATA\\SPLASH\\%s.jpg", kNamedPictures[mCounter]);
    ++mCounter;
    if (FileOpens(path)) return LoadCachedImage(path);
  }
  // Counter 3 gives splash00.jpg, counter 4 gives splash01.jpg.
  std::snprintf(path, sizeof(path), "DATA\\SPLASH\\%s%02d.jpg", "splash", mCounter - kFirstNumbered);
  ++mCounter;
  if (!FileOpens(path)) {
    // Stays past the end: every later try names a file after the missing one and ends too.
    return nullptr;
  }
  return LoadCachedImage(path);
}

void cIntroSplash::Update() {
  CBaseMenu::Update();
  if (mCurrent != nullptr) {
    switch (mPhase) {
      case 0:
        if (mTimer > mFadeTime) {
          mPhase = 1;
          mTimer = 0;
          mNext = LoadNextImage();
        }
        break;
      case 1:
        if (mTimer > mShowTime) {
          mPhase = 2;
          mTimer = 0;
        }
        break;
      default:
        if (mTimer > mFadeTime) {
          mPhase = 0;
          mTimer = 0;
          delete mCurrent;
          // With no next picture this leaves mCurrent null, so the following update takes the path
          // to the loading screen.
          mCurrent = mNext;
          mNext = nullptr;
        }
        break;
    }
    // Also runs right after a phase change, so a new phase is first drawn at timer 10, not 0.
    mTimer += 10;
    Invalidate();
    return;
  }
  if (mDone == 0) {
    mDone = 1;
    if (gScreenHost != nullptr) gScreenHost->FadeToScene(SCREEN_SPLASH, SCREEN_LOADING);
  }
}

int cIntroSplash::CurrentAlpha() const {
  // Each division is reached only with timer < fade_time and timer >= 0, so fade_time > 0.
  switch (mPhase) {
    case 0:
      // Widened to 64 bits because the timer times 255 can exceed an int. With a fade time of 500,
      // timer 250 gives 127.
      return mTimer < mFadeTime ? static_cast<int>(std::int64_t{mTimer} * 255 / mFadeTime) : 255;
    case 1:
      return 255;
    default:
      return mTimer < mFadeTime ? static_cast<int>((std::int64_t{mFadeTime} - mTimer) * 255 / mFadeTime) : 0;
  }
}

void cIntroSplash::Draw(Graphics* g) {
  CBaseMenu::Draw(g);
  g->SetDrawMode(0);
  g->SetTintImages(true);
  g->SetColor(mBackground);
  g->FillRect(0, 0, 800, 600);
  if (mCurrent != nullptr) {
    g->SetColor(Color(255, 255, 255, CurrentAlpha()));
    g->DrawImage(mCurrent, (800 - mCurrent->GetWidth()) / 2, (600 - mCurrent->GetHeight()) / 2);
  }
  g->SetTintImages(false);
}

}  // namespace Wexo
