#pragma once
// A message line whose letters fly in one after another, hold, and fly out again, each with its
// own transform and alpha, with an optional sound as letters arrive. The level play screen owns
// three of them and draws them itself.

#include <cstdint>
#include <vector>

#include "graphics/Color.h"
#include "graphics/ImageTransform.h"
#include "graphics/Rect.h"

namespace Wexo {

class Font;
class Image;

enum CaptionAnimFlags : std::uint8_t {
  kCaptionRotate = 0x01,
  kCaptionScale = 0x02,
  kCaptionPulse = 0x04,  // only together with kCaptionScale
  kCaptionAlpha = 0x08,
  kCaptionOffset = 0x10,
  kCaptionGlide = 0x20,
};

struct CaptionAnim {
  std::uint8_t flags = 0;
  int stagger = 0;   // ms per letter index
  int duration = 0;  // ms
  float offsetX = 0;
  float offsetY = 0;
  int delay = 0;  // ms before the first letter
  float pulseAmplitude = 0.25f;
  int pulsePeriod = 150;
  float scaleAmplitude = 15.0f;
  float rotationAmplitude = 6.2831855f;
  int sound = 0;  // sound id played as a letter arrives; 0 none
  int soundStep = 1;  // below 1 counts as 1
};

enum CaptionLetterState { kLetterHidden = 0, kLetterIn = 1, kLetterHold = 2, kLetterOut = 3, kLetterDone = 4 };

struct CaptionLetter {
  Image* image = nullptr;  // the font layer's, not owned
  int ch = 0;
  int penX = 0;
  int penY = 0;
  int index = 0;
  Color colour;
  ImageTransform transform;
  float offsetX = 0;
  float offsetY = 0;
  float anchorX = 0;
  float anchorY = 0;
  Rect glyph;
  CaptionAnim inAnim;
  CaptionAnim outAnim;
  int time = 0;  // negative while the letter waits for its turn
  int state = kLetterHidden;
};

struct Caption {
  std::vector<CaptionLetter> letters;
  int outTime = 0;  // elapsed ms at which the fly-out starts by itself; -1 never
  int elapsed = 0;

  int Count() const { return static_cast<int>(letters.size()); }
};

void CaptionFreeLetters(Caption& caption);
// An empty or null text leaves no letters and keeps outTime and elapsed.
void CaptionSetText(const char* text, Caption& caption, Font* font, int x, int y, int outTime,
                    const CaptionAnim& inAnim, const CaptionAnim& outAnim);
void CaptionStartIn(Caption& caption);
void CaptionStartOut(Caption& caption);
void CaptionReset(Caption& caption);
// One 10 ms step of a letter.
void CaptionLetterUpdate(CaptionLetter& letter);
void CaptionLetterAnimate(const CaptionAnim& anim, CaptionLetter& letter, int t);
// One 10 ms step of the caption: its clock, the fly-out when its time comes, every letter.
void CaptionUpdate(Caption& caption);
// Every letter of every non-empty caption is in `state`; true when there are no letters.
bool AllLettersIn(const Caption* captions, int count, int state);
void InitCaptionParams(CaptionAnim& anim, std::uint8_t flags, int duration, int stagger,
                       float offsetX, float offsetY);
// The two presets of the level play screen; the standard in-block plays `letterSound`.
void StandardCaptionAnims(CaptionAnim& in, CaptionAnim& out, int letterSound);
void SecretCaptionAnims(CaptionAnim& in, CaptionAnim& out);
// Every letter of the caption in states 1-3 through its transform.
void DrawCaption(const Caption& caption, class Graphics* g);

}  // namespace Wexo
