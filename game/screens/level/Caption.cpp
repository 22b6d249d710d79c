/*
 * Turns a text into single letters, runs each through its own small state machine and draws those
 * in view. CaptionSetText lays the letters out hidden around an anchor point, and CaptionStartIn
 * then gives each a negative time to wait out. CaptionUpdate, run once per 10 ms, advances the
 * caption's clock and the letters; CaptionLetterAnimate rebuilds a letter's transform and alpha
 * from its time alone. The fly-out runs the same animation code with time reversed. DrawCaption
 * only reads what the last update left.
 */
#include "game/screens/level/Caption.h"

#include <cmath>
#include <cstring>

#include "app/WexoAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kCaptionStep = 10;

void ResetLetter(CaptionLetter& letter, int time, int state, int alpha) {
  letter.time = time;
  letter.state = state;
  letter.colour.mAlpha = alpha;
  letter.transform.Reset();
}

}  // namespace

// Shrinking asks for the memory back as well, which clear() alone would keep. Pointers to letters
// are invalid afterwards; the caption's clock is untouched.
void CaptionFreeLetters(Caption& caption) {
  caption.letters.clear();
  caption.letters.shrink_to_fit();
}

void CaptionSetText(const char* text, Caption& caption, Font* font, int x, int y, int outTime,
                    const CaptionAnim& inAnim, const CaptionAnim& outAnim) {
  CaptionFreeLetters(caption);
  const std::size_t length = text != nullptr ? std::strlen(text) : 0;
  if (length == 0) return;
  caption.letters.resize(length);

  const ActiveFontLayer* layer = nullptr;
  if (auto* imageFont = dynamic_cast<ImageFont*>(font)) {
    imageFont->Prepare();
    layer = imageFont->GetFirstActiveLayer();
    // Without a usable layer the letters still exist and keep time, but have no image, so
    // DrawCaption skips them.
    if (layer != nullptr && layer->layer == nullptr) layer = nullptr;
  }
  // 64-bit pen so that a long text of wide glyphs cannot overflow.
  long long pen = 0;
  for (std::size_t i = 0; i < length; ++i) {
    CaptionLetter& letter = caption.letters[i];
    // Unsigned, so that characters above 127 do not become negative where char is signed.
    const auto c = static_cast<std::uint8_t>(text[i]);
    letter.ch = c;
    letter.index = static_cast<int>(i);
    letter.inAnim = inAnim;
    letter.outAnim = outAnim;
    letter.colour = Color(255, 255, 255, 255);
    ResetLetter(letter, 0, kLetterHidden, 255);
    letter.penY = 0;
    long long penX = pen;
    if (layer != nullptr) {
      penX += layer->GetCharOffsetX(c) + layer->GetLayerOffsetX();
      pen += layer->GetCharWidth(c);
      // Kerning and spacing belong to a pair, so the last letter adds neither and the total ends
      // with its width.
      if (i + 1 < length) {
        pen += layer->GetKerning(c, static_cast<std::uint8_t>(text[i + 1])) +
               layer->GetLayerSpacing();
      }
      letter.image = layer->GetImage();
      letter.glyph = layer->GetSourceRect(c);
    }
    letter.penX = static_cast<int>(penX);
  }
  const long long total = pen;
  const int h = caption.letters[0].glyph.mHeight;
  for (CaptionLetter& letter : caption.letters) {
    // Centres the line on the anchor: two letters 20 wide with no kerning or spacing give a total
    // of 40 and offsets of -20 and 0. The first glyph's height serves the whole line.
    letter.offsetX = static_cast<float>(letter.penX - total / 2);
    letter.offsetY = static_cast<float>(letter.penY - h / 2);
    letter.anchorX = static_cast<float>(x);
    letter.anchorY = static_cast<float>(y);
  }
  caption.elapsed = 0;
  caption.outTime = outTime;
}

// Each letter starts below zero by its wait: with a stagger of 40 and no delay, index 2 starts at
// -80 and reaches 0 on its eighth step. The caption's clock is not restarted, so outTime still
// counts from CaptionSetText.
void CaptionStartIn(Caption& caption) {
  for (CaptionLetter& letter : caption.letters) {
    ResetLetter(letter, -(letter.inAnim.stagger * letter.index) - letter.inAnim.delay, kLetterIn, 0);
  }
}

void CaptionStartOut(Caption& caption) {
  for (CaptionLetter& letter : caption.letters) {
    ResetLetter(letter, -(letter.outAnim.stagger * letter.index) - letter.outAnim.delay, kLetterOut,
                255);
    // A letter waiting for its turn is not animated, so it needs its resting place here, or it
    // would sit at the anchor until its time came.
    letter.transform.Translate(letter.offsetX, letter.offsetY);
  }
}

void CaptionReset(Caption& caption) {
  for (CaptionLetter& letter : caption.letters) ResetLetter(letter, 0, kLetterHidden, 0);
}

void CaptionLetterUpdate(CaptionLetter& letter) {
  const int old = letter.time;
  letter.time += kCaptionStep;
  if (letter.time < 0 || letter.state == kLetterHidden || letter.state == kLetterDone) return;
  // Every step builds the transform from nothing; otherwise scales and moves would pile up from
  // step to step.
  letter.transform.Reset();
  if (letter.state == kLetterIn) {
    // The sound goes with the letter's first step at a time of 0 or more: the step in which the
    // waiting time runs out, or the very first step of a letter that never waited.
    const int step = letter.inAnim.soundStep < 1 ? 1 : letter.inAnim.soundStep;
    const int start = -(letter.inAnim.stagger * letter.index) - letter.inAnim.delay;
    const bool arrives = old < 0 || (old == start && start >= 0);
    if (letter.inAnim.sound != 0 && letter.index % step == 0 && arrives && gWexoApp != nullptr) {
      gWexoApp->PlaySoundEffect(letter.inAnim.sound);
    }
    if (letter.time < letter.inAnim.duration) {
      CaptionLetterAnimate(letter.inAnim, letter, letter.time);
      return;
    }
    // Falls through to the hold block, so the letter is at rest and opaque in this same step.
    letter.state = kLetterHold;
  }
  if (letter.state == kLetterHold) {
    letter.transform.Translate(letter.offsetX, letter.offsetY);
    letter.colour.mAlpha = 255;
    return;
  }
  if (letter.state == kLetterOut) {
    if (letter.time < letter.outAnim.duration) {
      // Runs the animation backwards: with a duration of 500, time 100 asks for the look at 400,
      // an alpha of 204.
      CaptionLetterAnimate(letter.outAnim, letter, letter.outAnim.duration - letter.time);
    } else {
      letter.state = kLetterDone;
      letter.colour.mAlpha = 0;
    }
  }
}

// At t equal to the duration the letter is at rest; smaller values lead back to the start of its
// flight. The fly-in counts t up, the fly-out counts it down.
void CaptionLetterAnimate(const CaptionAnim& anim, CaptionLetter& letter, int t) {
  const float d = static_cast<float>(anim.duration);
  const float tf = static_cast<float>(t);
  // A zero duration is never animated (the caller only asks while t < d), but guard the
  // divisions anyway so that any block gives finite values.
  const float ratio = d != 0.0f ? tf / d : 1.0f;
  if ((anim.flags & kCaptionScale) != 0 && (anim.flags & kCaptionPulse) != 0) {
    const float p = static_cast<float>(anim.pulsePeriod);
    float s;
    // The scale first shrinks to 1, then swells once during the last pulsePeriod. With duration
    // 400, period 150 and amplitudes 15 and 0.25, it is 16 at t = 0, 1 at 250, 1.25 at 325 and 1
    // again at 400.
    if (tf < d - p) {
      const float k = 1.0f - tf / (d - p);
      s = k * k * anim.scaleAmplitude;
    } else {
      s = p != 0.0f ? std::sin((p + tf - d) * kPi / p) * anim.pulseAmplitude : 0.0f;
    }
    letter.transform.Scale(s + 1.0f, s + 1.0f);
  } else if ((anim.flags & kCaptionScale) != 0) {
    const float k = 1.0f - ratio;
    const float s = k * k * anim.scaleAmplitude + 1.0f;
    letter.transform.Scale(s, s);
  }
  if ((anim.flags & kCaptionRotate) != 0) {
    const float k = d != 0.0f ? (d - tf) / d : 0.0f;
    letter.transform.Rotate(k * k * anim.rotationAmplitude);
  }
  if ((anim.flags & kCaptionAlpha) != 0) {
    const long alpha = RoundHalfEven(static_cast<double>(ratio * 255.0f));
    letter.colour.mAlpha = alpha < 0 ? 0 : (alpha > 255 ? 255 : static_cast<int>(alpha));
  } else {
    // CaptionStartIn left the alpha at 0, so a block without the alpha flag must set it to opaque
    // here.
    letter.colour.mAlpha = 255;
  }
  if ((anim.flags & kCaptionOffset) != 0) {
    const float k = (1.0f - ratio) * (1.0f - ratio);
    letter.transform.Translate(k * anim.offsetX, k * anim.offsetY);
  }
  if ((anim.flags & kCaptionGlide) != 0) {
    // Gliding letters spread from the common anchor to their places; the others are at their
    // places from the start.
    letter.transform.Translate(letter.offsetX * ratio, letter.offsetY * ratio);
  } else {
    letter.transform.Translate(letter.offsetX, letter.offsetY);
  }
}

void CaptionUpdate(Caption& caption) {
  const int old = caption.elapsed;
  // Saturates: a caption left on screen for ever must not wrap into a second fly-out.
  caption.elapsed = old > 2147483647 - kCaptionStep ? old : old + kCaptionStep;
  // True in the one step whose 10 ms hold outTime: 1005 fires when the clock stands at 1000. It
  // comes before the letter loop, so the fly-out takes its first step at once.
  if (caption.outTime >= 0 && caption.outTime >= old && caption.outTime - old < kCaptionStep) {
    CaptionStartOut(caption);
  }
  for (CaptionLetter& letter : caption.letters) CaptionLetterUpdate(letter);
}

bool AllLettersIn(const Caption* captions, int count, int state) {
  for (int i = 0; i < count; ++i) {
    for (const CaptionLetter& letter : captions[i].letters) {
      // Compares for equality, so a letter already past the state fails the test too.
      if (letter.state != state) return false;
    }
  }
  return true;
}

// Resets the whole block to its defaults first, so sound, delay and amplitudes must be set after
// this call.
void InitCaptionParams(CaptionAnim& anim, std::uint8_t flags, int duration, int stagger,
                       float offsetX, float offsetY) {
  anim = CaptionAnim();
  anim.flags = flags;
  anim.duration = duration;
  anim.stagger = stagger;
  anim.offsetX = offsetX;
  anim.offsetY = offsetY;
}

// Letters overlap: index 4 starts at 160 ms and settles at 560. With a soundStep of 2 only the
// even indices play the sound. The fly-out has no stagger, so the whole line fades together.
void StandardCaptionAnims(CaptionAnim& in, CaptionAnim& out, int letterSound) {
  InitCaptionParams(in, kCaptionScale | kCaptionPulse | kCaptionAlpha, 400, 40, 0, 0);
  in.sound = letterSound;
  in.soundStep = 2;
  InitCaptionParams(out, kCaptionAlpha, 500, 0, 0, 0);
}

void SecretCaptionAnims(CaptionAnim& in, CaptionAnim& out) {
  for (CaptionAnim* anim : {&in, &out}) {
    InitCaptionParams(*anim, kCaptionScale | kCaptionAlpha, 300, 40, 0, 0);
    anim->pulseAmplitude = 0;
    anim->pulsePeriod = 0;
    // An amplitude of -1 makes the scale 1 - k * k, so letters grow from nothing and, on the way
    // out, shrink back to it.
    anim->scaleAmplitude = -1.0f;
  }
  in.rotationAmplitude = -6.2831855f;
}

void DrawCaption(const Caption& caption, Graphics* g) {
  if (g == nullptr) return;
  g->SetTintImages(true);
  for (const CaptionLetter& letter : caption.letters) {
    if (letter.state < kLetterIn || letter.state > kLetterOut || letter.image == nullptr) continue;
    g->SetColor(letter.colour);
    // The offsets give a glyph's top left corner; adding half its size moves the point to its
    // centre.
    g->DrawWithTransformSubpixel(letter.image, letter.transform, letter.glyph,
                                 letter.anchorX + 0.5f * static_cast<float>(letter.glyph.mWidth),
                                 letter.anchorY + 0.5f * static_cast<float>(letter.glyph.mHeight));
  }
  g->SetTintImages(false);
}

}  // namespace Wexo
