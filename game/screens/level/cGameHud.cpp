// The heads-up display of the level play screen: its layout file, the power-up slots, the draw
// of the level with the display over it, and the bonus icons that fly to their counters.

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/core/IniReader.h"
#include "game/core/QuadDrawing.h"
#include "game/effects/HomingItems.h"
#include "game/objects/cDynamicCoin.h"
#include "game/objects/cStaticCoin.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/FormatBuffer.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/level/cGame.h"
#include "game/screens/story/DialogueSet.h"
#include "game/world/cLayer.h"
#include "game/world/cLevel.h"
#include "graphics/DrawMode.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/IntConvert.h"

namespace Wexo {

namespace {

// The plate's float coordinate as an int, saturated at the ends of the range; not a number is 0.
int PlateCoordinate(float value) {
  // NaN is the one value that is unequal to itself. It would fail both range tests below and reach
  // the cast, which is undefined for it.
  if (!(value == value)) return 0;
  // The bound is 2^31 exactly, because INT_MAX itself has no exact float. The largest float below
  // it, 2147483520, still casts without loss.
  if (value >= 2147483648.0f) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

constexpr int kHudNameSize = 512;
// The value of mOxygenFade at which the oxygen bar is fully opaque; 10 gives an alpha of 10 * 255
// / 20 = 127.
constexpr int kOxygenFadeMax = 20;
// Between the level icon and a level name that starts beside it.
constexpr int kLevelLabelGap = 8;
// Far more hearts than any screen holds; keeps a wild armor value from looping for long.
constexpr int kMaxHearts = 256;

// Reads keys of one section. It only borrows both strings, so they must outlive the reader; here
// it is always a local or a temporary built on the caller's path.
struct HudReader {
  const char* file;
  const char* section;

  // The result of the read is not checked: a key that leaves the value untouched counts as 0.
  int Int(const char* key) const {
    std::int32_t value = 0;
    IniGetInt(section, key, file, value);
    return value;
  }
  // An empty name gives a null image, which DrawHudImage skips, so a layout can leave out a
  // picture.
  Image* LayoutImage(const char* key) const {
    char name[kHudNameSize];
    IniGetString(file, section, key, name, kHudNameSize);
    return name[0] != 0 ? GetLayoutImage(name) : nullptr;
  }
  // The font stays null unless BindLayoutFont sets it, and DrawHudText then draws nothing.
  Font* BoundFont(const char* key) const {
    char name[kHudNameSize];
    IniGetString(file, section, key, name, kHudNameSize);
    Font* font = nullptr;
    BindLayoutFont(name, font);
    return font;
  }
};

void ReadHudItem(const HudReader& reader, HudLayout::Item& item) {
  item.iconX = reader.Int("icon_x");
  item.iconY = reader.Int("icon_y");
  item.icon = reader.LayoutImage("icon_image");
  item.textX = reader.Int("text_x");
  item.textY = reader.Int("text_y");
  item.font = reader.BoundFont("text_font");
}

// Text in a font; nothing without one.
void DrawHudText(Graphics* g, Font* font, const std::string& text, int x, int y, int width,
                 int justification) {
  if (font == nullptr) return;
  g->SetFont(font);
  g->DrawColorMarkupText(text, x, y, width, justification, true, 0, -1, -1);
}

void DrawHudImage(Graphics* g, Image* image, int x, int y) {
  if (image != nullptr) g->DrawImage(image, x, y);
}

// Sums that may leave the int range (positions from any file) are clamped.
int Sum(long long a, long long b) {
  // The operands are widened before they are added, so two ints can't overflow on the way: INT_MAX
  // plus a gap of 8 stays INT_MAX instead of wrapping to a negative position.
  return static_cast<int>(std::clamp<long long>(a + b, -2147483647LL - 1, 2147483647LL));
}

// Built afresh from the level's camera and screen size at each call, so don't keep one across a
// camera move. ShowTextAt and FlyBonusToHud share it and so agree on where a level point lies on
// the screen.
LevelDrawTransform LevelTransform(const cLevel& level) {
  const FPoint size{static_cast<float>(level.mScreenWidth), static_cast<float>(level.mScreenHeight)};
  return {{0, 0}, level.mCameraCenter, size, {size.mX / 2, size.mY / 2}};
}

}  // namespace

void ReadHudLayout(HudLayout& hud, const char* iniPath) {
  // Starts from defaults so that nothing of a layout read earlier survives. A fault in the file is
  // reported but does not stop the reading below.
  hud = HudLayout();
  if (const std::string fault = IniFileFault(iniPath); !fault.empty()) {
    TellOfDamagedDataFile(iniPath, fault, "The level's display is drawn where it would be without it.");
  }
  // The plate_x/plate_y and text_x/text_y pairs serve a level that shows only one plate, time or
  // items. The time_ and item_ positions are used when both are shown together.
  HudReader condition{iniPath, "condition"};
  hud.textX = condition.Int("text_x");
  hud.textY = condition.Int("text_y");
  hud.timeX = condition.Int("time_x");
  hud.timeY = condition.Int("time_y");
  hud.itemX = condition.Int("item_x");
  hud.itemY = condition.Int("item_y");
  hud.conditionFont = condition.BoundFont("text_font");
  hud.timePlateX = condition.Int("time_plate_x");
  hud.timePlateY = condition.Int("time_plate_y");
  hud.itemPlateX = condition.Int("item_plate_x");
  hud.itemPlateY = condition.Int("item_plate_y");
  // A float holds every int only up to 2^24, so 16777217 would come back as 16777216. DrawHud
  // turns both back into ints through PlateCoordinate.
  hud.plateX = static_cast<float>(condition.Int("plate_x"));
  hud.plateY = static_cast<float>(condition.Int("plate_y"));
  hud.timePlate = condition.LayoutImage("time_plate");
  hud.itemPlate = condition.LayoutImage("item_plate");

  HudReader star{iniPath, "star"};
  hud.starPlateX = star.Int("plate_x");
  hud.starPlateY = star.Int("plate_y");
  hud.starPlate = star.LayoutImage("plate");
  hud.starFont = star.BoundFont("font");
  hud.starTextX = star.Int("text_x");
  hud.starTextY = star.Int("text_y");

  ReadHudItem({iniPath, "life"}, hud.life);
  ReadHudItem({iniPath, "scores"}, hud.scores);

  HudReader hit{iniPath, "hit"};
  hud.hitX = hit.Int("x");
  hud.hitY = hit.Int("y");
  hud.hitSpace = hit.Int("space");
  hud.hitImage = hit.LayoutImage("image");

  ReadHudItem({iniPath, "level"}, hud.level);

  HudReader oxygen{iniPath, "oxygen"};
  hud.barX = oxygen.Int("bar_x");
  hud.barY = oxygen.Int("bar_y");
  hud.barImage = oxygen.LayoutImage("bar_image");
  hud.backX = oxygen.Int("back_x");
  hud.backY = oxygen.Int("back_y");
  hud.backImage = oxygen.LayoutImage("back_image");

  HudReader bonus{iniPath, "bonus"};
  hud.bonusX = bonus.Int("x");
  hud.bonusY = bonus.Int("y");
  hud.bonusStep = bonus.Int("step");
  hud.bonusPlateX = bonus.Int("plate_x");
  hud.bonusPlateY = bonus.Int("plate_y");
  hud.bonusPlate = bonus.LayoutImage("plate_image");
  hud.bonusFontX = bonus.Int("font_x");
  hud.bonusFontY = bonus.Int("font_y");
  hud.bonusFont = bonus.BoundFont("font");
  hud.bonusIconX = bonus.Int("icon_x");
  hud.bonusIconY = bonus.Int("icon_y");
  hud.bonusIconW = bonus.Int("icon_sx");
  hud.bonusIconH = bonus.Int("icon_sy");
}

void PowerUpSlot::Init(const sAnimDesc* animDesc, int iconWidth, int iconHeight, int fontOffsetX,
                       int fontOffsetY, int iconOffsetX, int iconOffsetY, int plateOffsetX,
                       int plateOffsetY, Image* plateImage, Font* slotFont) {
  iconX = iconOffsetX;
  iconY = iconOffsetY;
  iconW = iconWidth;
  iconH = iconHeight;
  fontX = fontOffsetX;
  fontY = fontOffsetY;
  plateX = plateOffsetX;
  plateY = plateOffsetY;
  plate = plateImage;
  font = slotFont;
  // The state is replaced before the description is set, so no frame or timing of an earlier
  // effect carries over.
  anim = sAnimState();
  anim.SetDesc(animDesc, true);
  anim.UpdateTiming();
  anim.Play(0, true, false);
  // A zero duration marks the slot as idle: DrawPowerUpSlot returns early until one is set.
  timeLeft = 0;
  duration = 0;
}

// Opacity from 0 to 255 with times in milliseconds: a fade-in over the first 200, then solid, then
// blinking through the last 1000.
int PowerUpSlot::Alpha() const {
  // The times are unsigned, so a timeLeft above the duration would wrap to a huge elapsed time; it
  // counts as just started instead.
  const std::uint32_t elapsed = duration > timeLeft ? duration - timeLeft : 0;
  // Tested before the blinking, so even an effect shorter than a second fades in first. At 100
  // elapsed the alpha is 100 * 255 / 200 = 127.
  if (elapsed < 200) return static_cast<int>(elapsed * 255 / 200);
  // Flips every 80 ms: with 500 left, 500 / 80 = 6 is even and shows; with 450 left, 5 is odd and
  // hides. The last 80 ms are visible.
  if (timeLeft < 1000) return (timeLeft / 80) % 2 == 0 ? 255 : 0;
  return 255;
}

void cGame::Draw(Graphics* g) {
  if (g == nullptr || HiddenBehindLoading()) return;
  g->SetColor(Color(0, 0, 0, 255));
  g->FillRect(0, 0, mWidth, mHeight);
  // Level objects and ShowTextAt draw into the program's current graphics; it is only valid
  // during this draw.
  gLevelGraphics = g;
  // The level goes first so that the display is painted over it.
  if (mLevel != nullptr) mLevel->Draw(0, 0);
  DrawHud(g);
  gLevelGraphics = nullptr;
}

// The order of the calls is the paint order: later items cover earlier ones, and the flying icons
// end up on top of everything, the menu widgets included. The state set first keeps the result
// independent of what the level's draw left behind.
void cGame::DrawHud(Graphics* g) {
  const PlayerProfile& profile = GameProfile();
  g->SetTintImages(false);
  g->SetDrawMode(DRAWMODE_NORMAL);
  g->SetColor(Color(255, 255, 255, 255));

  DrawHudImage(g, mHud.scores.icon, mHud.scores.iconX, mHud.scores.iconY);
  DrawHudText(g, mHud.scores.font,
              FormatToBuffer("%07lld", static_cast<long long>(mScore) + profile.money), mHud.scores.textX,
              mHud.scores.textY, 0, -1);

  // Every level that ends when its time runs out shows the time left from its first frame (an
  // ordinary one beside its stars), or "Out of time" comes with no warning; the items are a
  // bonus level's.
  const bool timed = mLevel != nullptr && mLevel->mSettings.TimeLimit() != 0;
  // Both can hold at once: a bonus level with a time limit shows two plates.
  const bool items = mBonusLevel != 0 && mLevel != nullptr &&
                     (mLevel->mSettings.AllCoins() || mLevel->mSettings.MovingCoinCount() != 0);
  // Read as whole numbers and kept as floats: INT_MAX comes back as 2^31, one past the range.
  const int plateX = PlateCoordinate(mHud.plateX);
  const int plateY = PlateCoordinate(mHud.plateY);

  DrawHudImage(g, mHud.level.icon, mHud.level.iconX, mHud.level.iconY);
  // A name too long for the room between the icon and the text's right end (a test map's own
  // name) starts beside the icon instead of running over it; one that would run on under the
  // plate of the time or the items goes on a line of its own under the icon.
  const int iconRight = Sum(mHud.level.iconX, mHud.level.icon != nullptr ? mHud.level.icon->GetWidth() : 0);
  // Tests where a right-aligned name would begin. With textX 200 and a name 150 wide that is 200 -
  // 1 - 150 = 49; if the icon ends at 60 they would overlap, so the name starts at 60 + 8 = 68
  // instead.
  if (mHud.level.font != nullptr &&
      Sum(mHud.level.textX, -1LL - mHud.level.font->StringWidth(mLevelLabel)) < iconRight) {
    // With two plates the leftmost one is the limit. With none, INT_MAX stands for no limit.
    const int plateLeft = timed && items ? std::min(mHud.timePlateX, mHud.itemPlateX)
                          : timed || items ? plateX
                                           : std::numeric_limits<int>::max();
    const int x = Sum(iconRight, kLevelLabelGap);
    // Added as long long because x may already be clamped to INT_MAX. In the example above the
    // name needs 68 + 150 + 8 = 226, so a plate at 220 sends it to the line below.
    if (static_cast<long long>(x) + mHud.level.font->StringWidth(mLevelLabel) + kLevelLabelGap > plateLeft) {
      DrawHudText(g, mHud.level.font, mLevelLabel, mHud.level.iconX,
                  Sum(mHud.level.textY, mHud.level.font->GetLineSpacing()), 0, -1);
    } else {
      DrawHudText(g, mHud.level.font, mLevelLabel, x, mHud.level.textY, 0, -1);
    }
  } else {
    DrawHudText(g, mHud.level.font, mLevelLabel, mHud.level.textX, mHud.level.textY, -1, 1);
  }

  DrawHudImage(g, mHud.life.icon, mHud.life.iconX, mHud.life.iconY);
  DrawHudText(g, mHud.life.font, FormatToBuffer("x %d", mLives), mHud.life.textX, mHud.life.textY, 0, -1);

  if (mOxygenFade > 0) {
    // Tinting is on only for the oxygen images, so that the alpha of the colour applies to them;
    // both settings are put back below for the items that follow.
    g->SetTintImages(true);
    g->SetColor(Color(255, 255, 255, mOxygenFade * 255 / kOxygenFadeMax));
    DrawHudImage(g, mHud.backImage, mHud.backX, mHud.backY);
    if (mOxygen > 0.001f && mHud.barImage != nullptr) {
      // The bar is cut from its left edge in proportion to the oxygen: an image 120 wide with 25
      // of 100 left shows 30 pixels.
      const float share = static_cast<float>(mHud.barImage->GetWidth()) * mOxygen / mOxygenMax;
      int width = 0;
      // A zero mOxygenMax makes the share infinite, so it must be ruled out before the conversion
      // to int.
      if (std::isfinite(share) && TruncToInt(static_cast<double>(RoundHalfEven(share)), width) && width > 0) {
        // Oxygen above its maximum must not ask for a source rectangle wider than the image.
        width = std::min(width, mHud.barImage->GetWidth());
        g->DrawImage(mHud.barImage, mHud.barX, mHud.barY, Rect(0, 0, width, mHud.barImage->GetHeight()));
      }
    }
    g->SetColor(Color(255, 255, 255, 255));
    g->SetTintImages(false);
  }

  Point position{mHud.bonusX, mHud.bonusY};
  // Each listed slot takes up a step, even an idle one that draws nothing.
  for (const PowerUpSlot* slot : mActivePowerUps) {
    DrawPowerUpSlot(*slot, g, position);
    position.mY = Sum(position.mY, mHud.bonusStep);
  }

  if (mHud.hitImage != nullptr && std::isfinite(mArmor) && std::isfinite(mArmorMax)) {
    const int imageWidth = mHud.hitImage->GetWidth();
    const float maxHearts = std::floor(std::max(mArmorMax, 0.0f));
    // The number of full hearts. The maximum was raised to at least 0 above, since clamp needs its
    // lower bound not to exceed the upper. Armor 3.5 of 5 gives 3.
    const float whole = std::clamp(std::floor(mArmor), 0.0f, std::min(maxHearts, static_cast<float>(kMaxHearts)));
    const int hearts = static_cast<int>(whole);
    // Kept wide because the image width and spacing add up over as many as 256 hearts; Sum clamps
    // it only for drawing.
    long long x = mHud.hitX;
    for (int i = 0; i < hearts; ++i) {
      g->DrawImage(mHud.hitImage, Sum(x, 0), mHud.hitY);
      x += static_cast<long long>(imageWidth) + mHud.hitSpace;
    }
    // Equal only if the clamp changed nothing. Armor 3.5 with an image 20 wide adds a piece 10
    // pixels wide, while 6.5 of 5 or -0.5 adds none.
    if (whole == std::floor(mArmor)) {
      const long part = RoundHalfEven(static_cast<double>((mArmor - whole) * static_cast<float>(imageWidth)));
      if (part > 0) {
        g->DrawImage(mHud.hitImage, Sum(x, 0), mHud.hitY,
                     Rect(0, 0, static_cast<int>(std::min<long>(part, imageWidth)), mHud.hitImage->GetHeight()));
      }
    }
  }

  // A lone plate uses the shared plate and text position; two plates use their own, so they don't
  // cover each other.
  if (timed && !items) {
    DrawHudImage(g, mHud.timePlate, plateX, plateY);
    DrawTimePlate(g, {mHud.textX, mHud.textY});
  } else if (timed) {
    DrawHudImage(g, mHud.timePlate, mHud.timePlateX, mHud.timePlateY);
    DrawHudImage(g, mHud.itemPlate, mHud.itemPlateX, mHud.itemPlateY);
    DrawTimePlate(g, {mHud.timeX, mHud.timeY});
    DrawItemPlate(g, {mHud.itemX, mHud.itemY});
  } else if (items) {
    DrawHudImage(g, mHud.itemPlate, plateX, plateY);
    DrawItemPlate(g, {mHud.textX, mHud.textY});
  }
  if (mBonusLevel == 0) {
    DrawHudImage(g, mHud.starPlate, mHud.starPlateX, mHud.starPlateY);
    DrawHudText(g, mHud.starFont,
                FormatToBuffer("%lld", static_cast<long long>(mStarsFoundBefore) + mLuckyStarsCollected),
                mHud.starTextX, mHud.starTextY, 0, 1);
  }

  DrawTutorial(mTutorial, g);
  for (const Caption& caption : mCaptions) DrawCaption(caption, g);
  TheDialogueSet.DrawDialogue(g);
  CBaseMenu::Draw(g);
  if (mFlyingIcons != nullptr) mFlyingIcons->Draw(g);
}

void cGame::DrawTimePlate(Graphics* g, Point point) {
  // The limit is in seconds and mGameTime in milliseconds. Widening before the multiplication
  // keeps a large limit from overflowing.
  const std::uint64_t limit = mLevel != nullptr ? static_cast<std::uint64_t>(mLevel->mSettings.TimeLimit()) * 1000 : 0;
  // Past the limit the clock stays at 0, where an unsigned subtraction would wrap.
  const std::uint64_t left = mGameTime < limit ? limit - mGameTime : 0;
  // Rounded down: a limit of 90 at game time 30500 leaves 59500, shown as 59 seconds.
  const std::uint64_t seconds = left / 1000;
  DrawHudText(g, mHud.conditionFont, ClockText(seconds), point.mX, point.mY, 0, -1);
}

void cGame::DrawItemPlate(Graphics* g, Point point) {
  // The total is shown only when the level asks for all coins, as in 07/20; otherwise the count
  // stands alone.
  const bool all = mLevel != nullptr && mLevel->mSettings.AllCoins();
  const std::string text = all ? FormatToBuffer("%02d/%02d", mCoinsCollected, mStaticCoinTotal)
                               : FormatToBuffer("%02d", mCoinsCollected);
  DrawHudText(g, mHud.conditionFont, text, point.mX, point.mY, 0, -1);
}

void cGame::DrawPowerUpSlot(const PowerUpSlot& slot, Graphics* g, Point position) {
  if (slot.duration == 0) return;
  const int alpha = slot.Alpha();
  g->SetTintImages(true);
  g->SetColor(Color(255, 255, 255, alpha));
  DrawHudImage(g, slot.plate, Sum(position.mX, slot.plateX), Sum(position.mY, slot.plateY));
  // Whole seconds, rounded down: 75900 left reads 1:15, and the final second reads 0:00.
  const std::uint32_t seconds = slot.timeLeft / 1000;
  DrawHudText(g, slot.font, FormatToBuffer("%u:%02u", seconds / 60, seconds % 60), Sum(position.mX, slot.fontX),
              Sum(position.mY, slot.fontY), -1, 0);
  const sAnimDesc* desc = slot.anim.mDesc;
  if (desc != nullptr && desc->mImage != nullptr) {
    const float left = static_cast<float>(Sum(position.mX, slot.iconX));
    const float top = static_cast<float>(Sum(position.mY, slot.iconY));
    const float right = left + static_cast<float>(slot.iconW);
    const float bottom = top + static_cast<float>(slot.iconH);
    // Puts the alpha in the top byte over white, so the icon fades and blinks with its plate: 127
    // gives 0x7FFFFFFF.
    const std::uint32_t colour = (static_cast<std::uint32_t>(alpha) << 24) | 0x00FFFFFFu;
    const QuadCorner corners[4] = {{left, top, colour, 0}, {right, top, colour, 0}, {right, bottom, colour, 0},
                                   {left, bottom, colour, 0}};
    // DrawFrameQuad is given no Graphics, so the target is set through the global. The old value
    // is put back because ShowTextAt relies on it for the rest of the draw.
    Graphics* saved = gLevelGraphics;
    gLevelGraphics = g;
    DrawFrameQuad(desc->mImage, false, false, false, slot.anim.Frame(), corners);
    gLevelGraphics = saved;
  }
  g->SetTintImages(false);
}

// Sends a copy of a coin's picture from its place in the level to a target in screen coordinates.
// Only static and dynamic coins have a record to fly; a null or any other instance leaves it null
// and nothing is added.
void cGame::FlyBonusToHud(cInstance* coin, FPoint target) {
  if (mFlyingIcons == nullptr || mLevel == nullptr) return;
  const BonusKind* record = nullptr;
  FPoint position;
  cLayer* layer = nullptr;
  int frame = 0;
  std::uint32_t colorA = 0xFFFFFFFFu;
  std::uint32_t colorB = 0;
  int kind = 0;
  if (const auto* placed = dynamic_cast<const cStaticCoin*>(coin)) {
    record = placed->KindRecord();
    position = placed->Position();
    layer = placed->Layer();
    frame = placed->CurrentFrame();
    colorA = placed->ProtoColorA();
    colorB = placed->ProtoColorB();
    kind = placed->BonusKindNumber();
  } else if (const auto* flying = dynamic_cast<const cDynamicCoin*>(coin)) {
    record = flying->KindRecord();
    position = flying->Position();
    layer = flying->Layer();
    frame = flying->CurrentFrame();
    colorA = flying->ProtoColorA();
    colorB = flying->ProtoColorB();
    kind = flying->BonusKindNumber();
  }
  if (record == nullptr) return;
  // A coin without a layer is treated as moving one to one with the camera.
  const FPoint parallax = layer != nullptr ? layer->ParallaxPoint() : FPoint{1, 1};
  // The start point is fixed here, so later camera moves don't shift an icon already in flight.
  const FPoint screen = LevelTransform(*mLevel).ToScreen(position, parallax);
  HomingItem item;
  // The frame is clamped before it is narrowed to 16 bits; a bare cast would turn -1 into 65535.
  item.Init(target.mX, target.mY, record->mAnimation,
            static_cast<std::uint16_t>(std::clamp(frame, 0, 65535)), colorA, colorB, screen.mX, screen.mY,
            kind >= 2 ? 1 : 0);
  mFlyingIcons->Add(item);
}

// Works only while cGame::Draw is running, since gLevelGraphics is null before and after it; a
// call at any other time does nothing.
void cGame::ShowTextAt(FPoint point, const char* text, FPoint parallax) {
  Graphics* g = gLevelGraphics;
  Font* font = nullptr;
  if (g == nullptr || text == nullptr || mLevel == nullptr || !BindLayoutFont("FONT_GENERAL", font)) return;
  const FPoint screen = LevelTransform(*mLevel).ToScreen(point, parallax);
  int x = 0;
  int y = 0;
  // A point that can't be held in an int drops the text instead of drawing it at a meaningless
  // place.
  if (!TruncToInt(screen.mX, x) || !TruncToInt(screen.mY, y)) return;
  g->SetFont(font);
  g->SetColor(Color(255, 255, 255, 128));
  const std::string line = text;
  // This first call serves only to get the width. The second one centres the line on the point: at
  // x 400 a width of 90 starts it at 355.
  const int width = g->DrawColorMarkupText(line, 0, 0, 0, -1, false, 0, -1, -1);
  g->DrawColorMarkupText(line, x - width / 2, y, 0, -1, true, 0, -1, -1);
}

}  // namespace Wexo
