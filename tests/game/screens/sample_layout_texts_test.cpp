// The texts of the generated sample layout as a player reads them: every text of every node of
// every screen and dialog fits its node's box inside the view and, in a dialog, inside its
// panel; every dialog button says what it does, with a text key of its own where the meaning
// differs. And how its screens look: buttons that light up under the pointer, dialogs that cover
// what lies below them whole or not at all, the display's level over any sky.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/layout/sEditBox.h"
#include "game/screens/layout/sListBox.h"
#include "game/screens/layout/sObjCheckbox.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sObjectBar.h"
#include "game/screens/layout/sSprite.h"
#include "game/screens/layout/sText.h"
#include "game/screens/level/Caption.h"
#include "game/screens/level/TutorialPlate.h"
#include "game/screens/level/cGame.h"
#include "game/screens/map/CMapMenu.h"
#include "game/screens/menus/CBaseMenu.h"
#include "game/screens/menus/CShopMenu.h"
#include "game/screens/sprites/cMapArrow.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceBinding.h"
#include "tests/game/screens/SampleRunKit.h"
#include "tests/support/graphics/RecordingImage.h"
#include "tools/samplegen/SampleData.h"

namespace {

using wexo_sample_run::SampleRun;

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;

const char* const kSections[] = {
    "mnLoading",  "mnSplash",         "mnMainMenu",   "mnSlide",         "mnFinal",
    "mnGameOver", "mnWin",            "mnShop",       "mnMapMenu",       "mnLoadLevel",
    "mnGame",     "dlgGame",          "dlgBuyLevel",  "dlgLevelUp",      "dlgBonusComplete",
    "dlgExit",    "dlgName",          "dlgDublicate", "dlgDelete",       "dlgPlayer",
    "dlgOptions", "dlgControls",      "dlgKeyChange", "dlgCredits",      "dlgShopTutorial",
    "dlgScore",   "dlgNotStar",       "dlgClearScore"};

struct Extent {
  int left, top, right, bottom;
};

// Where the text lands: word-wrapped into the box with the node's justification (-1 left,
// 0 centred, 1 and above right), from the box's top.
Extent TextExtent(Wexo::Graphics& g, Wexo::Font& font, const std::string& text, const Wexo::sObject& box, int align,
                  int lineSpacing) {
  g.SetFont(&font);
  const int height = g.MeasureFlowedText(text, box.mWidth, lineSpacing);
  const int width = std::min(font.StringWidth(text), box.mWidth);
  int left = box.mX + (box.mWidth - width) / 2;
  if (align < 0) left = box.mX;
  if (align > 0) left = box.mX + box.mWidth - width;
  return {left, box.mY, left + width, box.mY + height};
}

class SampleLayoutTexts : public ::testing::Test {
 protected:
  // The tests only read what the started program loaded (the layout sections, texts, fonts and
  // pictures), so one started run serves them all.
  static void SetUpTestSuite() {
    run = new SampleRun;
    started = run->Start() && run->RunUntilHandOver();
    if (!started) startFailure = run->failure + "; slots " + run->Slots();
  }
  static void TearDownTestSuite() {
    delete run;
    run = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(started) << "the program did not start: " << startFailure; }
  // The section's objects with their fonts and pictures bound.
  Wexo::LayoutObjectList Load(const std::string& section) {
    Wexo::LayoutObjectList objects;
    EXPECT_TRUE(Wexo::LoadLayoutSection(section, objects)) << section;
    for (Wexo::sObject* object : objects) object->LoadProperties();
    return objects;
  }
  // Each text of the node fits its box, the box lies in the view, and in a dialog the text
  // lies on the panel.
  void ExpectFits(const std::string& section, const Wexo::LayoutObjectList& objects, Wexo::sObject& node,
                  const std::string& text) {
    SCOPED_TRACE(section + "/" + node.mName + " \"" + text + "\"");
    EXPECT_TRUE(node.mX >= 0 && node.mY >= 0 && node.mX + node.mWidth <= kViewWidth &&
                node.mY + node.mHeight <= kViewHeight)
        << "box " << node.mX << "," << node.mY << " " << node.mWidth << "x" << node.mHeight;
    Extent extent{};
    if (auto* label = dynamic_cast<Wexo::sText*>(&node)) {
      ASSERT_NE(label->mFont, nullptr);
      extent = TextExtent(graphics, *label->mFont, text, node, label->mAlign, label->mLineSpacing);
      EXPECT_LE(extent.bottom, node.mY + node.mHeight) << "wraps below its box";
      EXPECT_LE(label->mFont->StringWidth(text), node.mWidth)
          << "wraps: " << label->mFont->StringWidth(text) << " > " << node.mWidth;
    } else if (auto* button = dynamic_cast<Wexo::sObjButton*>(&node)) {
      ASSERT_NE(button->mFont, nullptr);
      // Without a colour of its own a caption is drawn fully transparent.
      EXPECT_GT(button->mCaptionColor.mAlpha, 0) << "caption not drawn";
      const int width = button->mFont->StringWidth(text);
      EXPECT_LE(width, node.mWidth);
      EXPECT_LE(button->mFont->GetHeight(), node.mHeight);
      extent = {node.mX + (node.mWidth - width) / 2, node.mY, node.mX + (node.mWidth + width) / 2,
                node.mY + node.mHeight};
    } else {
      return;
    }
    Wexo::sObject* panel = Wexo::FindObject("sprPanel", objects);
    if (panel == nullptr || section.rfind("dlg", 0) != 0) return;
    EXPECT_TRUE(extent.left >= panel->mX && extent.right <= panel->mX + panel->mWidth &&
                extent.top >= panel->mY && extent.bottom <= panel->mY + panel->mHeight)
        << "drawn over " << extent.left << ".." << extent.right << " x " << extent.top << ".." << extent.bottom
        << ", off its panel";
  }

  static inline SampleRun* run = nullptr;
  static inline bool started = false;
  static inline std::string startFailure;
  Wexo::testing::RecordingImage canvas{kViewWidth, kViewHeight};
  Wexo::Graphics graphics{&canvas};
};

TEST_F(SampleLayoutTexts, EveryTextOfEveryNodeFitsItsBox) {
  for (const char* section : kSections) {
    Wexo::LayoutObjectList objects = Load(section);
    for (Wexo::sObject* node : objects) {
      if (auto* label = dynamic_cast<Wexo::sText*>(node); label != nullptr && !label->mText.empty()) {
        ExpectFits(section, objects, *node, label->mText);
      } else if (auto* button = dynamic_cast<Wexo::sObjButton*>(node); button != nullptr && !button->mCaption.empty()) {
        ExpectFits(section, objects, *node, button->mCaption);
      }
    }
    Wexo::FreeObjectList(objects);
  }
}

// Texts the screens write into their nodes while they run, at their longest.
TEST_F(SampleLayoutTexts, TextsSetWhileRunningFitTheirBoxes) {
  const std::string longName = "Maximilian Whiskers";
  struct Case {
    const char* section;
    const char* node;
    std::string text;
  };
  const Case cases[] = {
      {"dlgKeyChange", "txtKey", Wexo::GetLayoutText("txtCurrKey") + " < CONTROL > "},
      {"dlgKeyChange", "txtTitle", Wexo::GetLayoutText("dlgKeyChange") + " " + Wexo::GetLayoutText("key_up")},
      {"dlgDelete", "txtTitle", Wexo::GetLayoutText("dlgDelete") + " \"" + longName + "\"?"},
      {"mnMainMenu", "welcome_txt", longName + Wexo::GetLayoutText("menu_welcome")},
      {"dlgScore", "txtName", longName},
      {"dlgScore", "txtScore", "9,999,999"},
      {"mnShop", "txt_refused", Wexo::GetLayoutText("shop_short") + " 99999999"},
  };
  for (const Case& c : cases) {
    Wexo::LayoutObjectList objects = Load(c.section);
    Wexo::sObject* node = Wexo::FindObject(c.node, objects);
    ASSERT_NE(node, nullptr) << c.node;
    ExpectFits(c.section, objects, *node, c.text);
    Wexo::FreeObjectList(objects);
  }
}

// Where a text stands against what it labels: a name, a price or a button's word centred over
// its picture, a list's name on the line of its key.
TEST_F(SampleLayoutTexts, TextsStandWhereTheirThingIs) {
  enum Relation { kCentredOver, kCentredOn, kOnTheLineOf };
  struct Case {
    std::string section;
    std::string text;
    std::string thing;
    Relation relation;
  };
  std::vector<Case> cases;
  for (const char* good : {"home", "land", "ship", "veran"}) {
    const std::string name(good);
    for (const std::string& text : {"txt_" + name + "_label", "txt_" + name + "_icon"}) {
      cases.push_back({"mnShop", text, "spr_icon_" + name, kCentredOver});
    }
    cases.push_back({"mnShop", "txt_" + name + "_buy", "spr_btn_" + name, kCentredOn});
  }
  for (const char* action : {"Left", "Right", "Up", "Down", "Jump", "Slink", "Walk"}) {
    cases.push_back({"dlgControls", std::string("txt") + action, std::string("btn") + action,
                     kOnTheLineOf});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section + "/" + c.text + " by " + c.thing);
    Wexo::LayoutObjectList objects = Load(c.section);
    auto* label = dynamic_cast<Wexo::sText*>(Wexo::FindObject(c.text, objects));
    Wexo::sObject* thing = Wexo::FindObject(c.thing, objects);
    ASSERT_TRUE(label != nullptr && label->mFont != nullptr && thing != nullptr);
    Wexo::Font& font = *label->mFont;
    const Extent extent = TextExtent(graphics, font, label->mText, *label, label->mAlign, label->mLineSpacing);
    const int ascent = font.GetAscent();
    const int baseline = label->mY + ascent - font.GetTopPadding();
    // The middle of a line as a button centres its caption: the ascent less its sixth.
    const int middle = baseline - (ascent - ascent / 6) / 2;
    const int centre = (extent.left + extent.right) / 2;
    if (c.relation == kOnTheLineOf) {
      auto* button = dynamic_cast<Wexo::sObjButton*>(thing);
      ASSERT_TRUE(button != nullptr && button->mFont != nullptr);
      const int keyAscent = button->mFont->GetAscent();
      // The button's caption rule over its box (its hit box, once a listener is set).
      const int keyBaseline =
          button->mY + ((keyAscent + std::abs(button->mHeight) - keyAscent / 6 - 1) >> 1) + button->mDeltaY;
      EXPECT_NEAR(baseline, keyBaseline, 1);
      Wexo::FreeObjectList(objects);
      continue;
    }
    EXPECT_NEAR(centre, thing->mX + thing->mWidth / 2, 2) << "drawn over " << extent.left << ".." << extent.right;
    if (c.relation == kCentredOn) {
      EXPECT_NEAR(middle, thing->mY + thing->mHeight / 2, 2);
    }
    Wexo::FreeObjectList(objects);
  }
}

// The name field is drawn as a box, and the longest name with the caret after it stays inside.
TEST_F(SampleLayoutTexts, TheNameFieldHasABoxAroundItsLongestName) {
  Wexo::LayoutObjectList objects = Load("dlgName");
  auto* field = dynamic_cast<Wexo::sEditBox*>(Wexo::FindObject("editName", objects));
  auto* box = dynamic_cast<Wexo::sSprite*>(Wexo::FindObject("sprField", objects));
  ASSERT_TRUE(field != nullptr && field->mFont != nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->mImage, nullptr);
  const auto at = [&](Wexo::sObject* object) {
    return std::find(objects.begin(), objects.end(), object) - objects.begin();
  };
  EXPECT_LT(at(box), at(field)) << "the box is drawn over the field";
  constexpr int kCaretWidth = 3;
  const int right = field->mX + field->mFont->StringWidth("Maximilian Whiskers") + kCaretWidth;
  EXPECT_TRUE(field->mX > box->mX && right < box->mX + box->mWidth && field->mY > box->mY &&
              field->mY + field->mHeight < box->mY + box->mHeight)
      << "field " << field->mX << ".." << right << " in box " << box->mX << ".." << box->mX + box->mWidth;
  Wexo::FreeObjectList(objects);
}

// The players dialog's Up and Down stand together right beside its list, inside the list's box:
// a player finds them next to the names they move through.
TEST_F(SampleLayoutTexts, ThePlayersListHasUpAndDownAtItsSide) {
  Wexo::LayoutObjectList objects = Load("dlgPlayer");
  Wexo::sObject* list = Wexo::FindObject("listPlayers", objects);
  Wexo::sObject* box = Wexo::FindObject("sprListBox", objects);
  Wexo::sObject* up = Wexo::FindObject("btnUp", objects);
  Wexo::sObject* down = Wexo::FindObject("btnDown", objects);
  ASSERT_TRUE(list != nullptr && box != nullptr && up != nullptr && down != nullptr);
  EXPECT_TRUE(box->mX <= list->mX && box->mY <= list->mY && box->mX + box->mWidth >= list->mX + list->mWidth &&
              box->mY + box->mHeight >= list->mY + list->mHeight)
      << "the box does not hold the list";
  const int side = box->mX + box->mWidth;
  for (const Wexo::sObject* button : {up, down}) {
    SCOPED_TRACE(button->mName);
    EXPECT_GE(button->mX, side);
    EXPECT_LE(button->mX - side, 12) << "stands away from the list";
    EXPECT_TRUE(button->mY >= box->mY && button->mY + button->mHeight <= box->mY + box->mHeight);
  }
  EXPECT_GE(down->mY, up->mY + up->mHeight);
  EXPECT_LE(down->mY - (up->mY + up->mHeight), 8) << "Up and Down stand apart";
  Wexo::FreeObjectList(objects);
}

// The heads-up display's counters stand beside their icons: the longest score, the most lives
// and the last level's number never cover the picture they belong to.
TEST_F(SampleLayoutTexts, HudCountersStandClearOfTheirIcons) {
  Wexo::HudLayout hud;
  Wexo::ReadHudLayout(hud, Wexo::kHudIniPath);
  struct Case {
    const char* name;
    const Wexo::HudLayout::Item& item;
    std::string text;
    bool rightAligned;
  };
  const Case cases[] = {{"scores", hud.scores, "0000000", false},
                        {"life", hud.life, "x 99", false},
                        {"level", hud.level, "5-7", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(c.item.icon != nullptr && c.item.font != nullptr);
    const int width = c.item.font->StringWidth(c.text);
    // A right-aligned counter ends one pixel left of its x.
    const int left = c.rightAligned ? c.item.textX - 1 - width : c.item.textX;
    const int top = c.item.textY - c.item.font->GetAscent();
    const int bottom = c.item.textY + c.item.font->GetDescent();
    const int iconRight = c.item.iconX + c.item.icon->GetWidth();
    const int iconBottom = c.item.iconY + c.item.icon->GetHeight();
    const bool apart = left >= iconRight || left + width <= c.item.iconX || top >= iconBottom || bottom <= c.item.iconY;
    EXPECT_TRUE(apart) << "text " << left << ".." << left + width << " x " << top << ".." << bottom << " over icon "
                       << c.item.iconX << ".." << iconRight << " x " << c.item.iconY << ".." << iconBottom;
    EXPECT_LE(left + width, kViewWidth);
  }
}

// The air meter, shown while the hero swims, leaves a level's tip readable beside it: it lies
// clear of the tip's text box and its picture.
TEST_F(SampleLayoutTexts, TheAirMeterLeavesTheTipClear) {
  Wexo::HudLayout hud;
  Wexo::ReadHudLayout(hud, Wexo::kHudIniPath);
  ASSERT_TRUE(hud.backImage != nullptr && hud.barImage != nullptr);
  Wexo::TutorialPlate plate;
  Wexo::LoadTutorialPlate(plate, "main");
  struct Box {
    const char* name;
    int left, top, right, bottom;
  };
  // Every page picture of the sample data is 160 x 120.
  const Box tip[] = {
      {"text", plate.textX, plate.textY, plate.textX + plate.textWidth, plate.textY + plate.textHeight},
      {"picture", plate.plateX + plate.imageX - 80, plate.plateY + plate.imageY - 60, plate.plateX + plate.imageX + 80,
       plate.plateY + plate.imageY + 60},
  };
  const Box meter[] = {
      {"back", hud.backX, hud.backY, hud.backX + hud.backImage->GetWidth(), hud.backY + hud.backImage->GetHeight()},
      {"bar", hud.barX, hud.barY, hud.barX + hud.barImage->GetWidth(), hud.barY + hud.barImage->GetHeight()},
  };
  for (const Box& a : meter) {
    for (const Box& b : tip) {
      const bool apart = a.right <= b.left || a.left >= b.right || a.bottom <= b.top || a.top >= b.bottom;
      EXPECT_TRUE(apart) << "the meter's " << a.name << " " << a.left << ".." << a.right << " x " << a.top << ".."
                         << a.bottom << " covers the tip's " << b.name << " " << b.left << ".." << b.right << " x "
                         << b.top << ".." << b.bottom;
    }
  }
}

// Every tip, in a level and on the level-loading screen, flows within its text box, the text box
// lies on its plate, and the page's picture sits in the plate's corner beside the text as in a
// frame: as far from the plate's top, bottom and side edges, and clear of the text.
TEST_F(SampleLayoutTexts, EveryTipFitsItsPlate) {
  std::vector<std::string> tips = {"tu_jump"};
  for (const samplegen::TutorialPageText& page : samplegen::kTutorialPages) tips.push_back(page.name);
  for (const char* section : {"main", "tips"}) {
    SCOPED_TRACE(section);
    Wexo::TutorialPlate plate;
    Wexo::LoadTutorialPlate(plate, section);
    ASSERT_TRUE(plate.font != nullptr && plate.plateImage != nullptr);
    const int plateRight = plate.plateX + plate.plateImage->GetWidth();
    const int plateBottom = plate.plateY + plate.plateImage->GetHeight();
    EXPECT_TRUE(plate.textX >= plate.plateX && plate.textY >= plate.plateY &&
                plate.textX + plate.textWidth <= plateRight && plate.textY + plate.textHeight <= plateBottom)
        << "the text box leaves its plate";
    graphics.SetFont(plate.font);
    for (const std::string& tip : tips) {
      const std::string text = Wexo::GetLayoutText(tip);
      EXPECT_LE(graphics.MeasureFlowedText(text, plate.textWidth, Wexo::kTutorialLineSpacing), plate.textHeight)
          << tip << " flows below its box: " << text;
      Wexo::AddTutorialPage(plate, tip.c_str());
    }
    for (const Wexo::TutorialPage& page : plate.pages) {
      ASSERT_NE(page.image, nullptr) << page.name;
      const int left = plate.plateX + plate.imageX - page.image->GetWidth() / 2;
      const int top = plate.plateY + plate.imageY - page.image->GetHeight() / 2;
      const int above = top - plate.plateY;
      const int below = plateBottom - (top + page.image->GetHeight());
      const int aside = plateRight - (left + page.image->GetWidth());
      EXPECT_TRUE(above > 0 && std::abs(above - below) <= 1 && std::abs(above - aside) <= 1)
          << page.name << ": the picture stands " << above << " px below the plate's top, " << below
          << " above its bottom and " << aside << " from its side";
      EXPECT_GE(left, plate.textX + plate.textWidth) << page.name << ": the picture covers the text";
    }
    Wexo::FreeTutorial(plate);
  }
}

// Relative luminance of an 0xAARRGGBB colour, 0 for black to 1 for white.
double Luminance(std::uint32_t argb) {
  const auto channel = [argb](int shift) {
    const double c = static_cast<double>((argb >> shift) & 0xFF) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(16) + 0.7152 * channel(8) + 0.0722 * channel(0);
}

double Contrast(std::uint32_t a, std::uint32_t b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How a text drawn into `with` reads against `without`, the same picture without it: the
// contrast of its letters' cores (past their blended edges) where the two drawings differ. A
// font with a dark edge reads by its light fill on a dark ground and by its edge on a light one,
// so the pixels the text lightens and those it darkens are measured apart and the better side
// counts, but only a side that holds a fair share of the text's pixels: a few pixels of a rim
// do not make a fill that does not read pass. 0 when the drawings do not differ.
struct Reading {
  double contrast = 0;
  std::size_t lighter = 0;
  std::size_t darker = 0;
};

Reading TextReading(const std::vector<std::uint32_t>& with, const std::vector<std::uint32_t>& without) {
  constexpr double kLeastShare = 0.25;
  std::vector<double> lighter, darker;
  for (std::size_t i = 0; i < with.size(); ++i) {
    if (with[i] == without[i]) continue;
    (Luminance(with[i]) >= Luminance(without[i]) ? lighter : darker).push_back(Contrast(with[i], without[i]));
  }
  Reading reading{0, lighter.size(), darker.size()};
  const double changed = static_cast<double>(lighter.size() + darker.size());
  if (changed == 0) return reading;
  reading.contrast = 1.0;
  for (std::vector<double>* side : {&lighter, &darker}) {
    if (side->empty() || static_cast<double>(side->size()) < kLeastShare * changed) continue;
    std::sort(side->begin(), side->end());
    reading.contrast = std::max(reading.contrast, (*side)[side->size() * 3 / 4]);
  }
  return reading;
}

void PrintTo(const Reading& r, std::ostream* os) {
  *os << "contrast " << r.contrast << " (" << r.lighter << " pixels lightened, " << r.darker << " darkened)";
}

// Every tip a level shows reads over any sky behind it: over white, the pale sun's disc and a
// midday blue, the strokes of its text stand out from what lies right behind them as much as
// body text needs (a contrast of 4.5). Drawn once with and once without its text, the pixels
// that differ are the text's.
TEST_F(SampleLayoutTexts, EveryTipReadsOverAnySky) {
  Wexo::TutorialPlate plate;
  Wexo::LoadTutorialPlate(plate, "main");
  ASSERT_NE(plate.font, nullptr);
  std::vector<std::string> tips = {"tu_jump"};
  for (const samplegen::TutorialPageText& page : samplegen::kTutorialPages) tips.push_back(page.name);
  for (const std::string& tip : tips) Wexo::AddTutorialPage(plate, tip.c_str());
  ASSERT_EQ(plate.pages.size(), tips.size());
  const std::uint32_t skies[] = {0xFFFFFFFFu, 0xFFFFF4C8u, 0xFF78B4F0u};
  const auto draw = [&plate](std::uint32_t sky, Wexo::MemoryImage& image) {
    image.Create(kViewWidth, kViewHeight);
    Wexo::Graphics g(&image);
    g.SetColor(Wexo::Color(static_cast<int>(sky >> 16 & 0xFF), static_cast<int>(sky >> 8 & 0xFF),
                           static_cast<int>(sky & 0xFF), 255));
    g.FillRect(0, 0, kViewWidth, kViewHeight);
    Wexo::DrawTutorial(plate, &g);
  };
  for (std::size_t i = 0; i < plate.pages.size(); ++i) {
    Wexo::TutorialPage& page = plate.pages[i];
    ASSERT_FALSE(page.text.empty()) << page.name;
    plate.current = static_cast<int>(i);
    plate.fade = Wexo::kTutorialFadeMax;
    for (const std::uint32_t sky : skies) {
      char colour[16];
      std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(sky & 0xFFFFFFu));
      SCOPED_TRACE(page.name + " over " + colour);
      Wexo::MemoryImage with;
      draw(sky, with);
      const std::string text = page.text;
      page.text.clear();
      Wexo::MemoryImage without;
      draw(sky, without);
      page.text = text;
      int strokes = 0;
      double best = 1.0;
      for (int p = 0; p < kViewWidth * kViewHeight; ++p) {
        const std::uint32_t a = with.GetPixels()[p] | 0xFF000000u;
        const std::uint32_t b = without.GetPixels()[p] | 0xFF000000u;
        if (a == b) continue;
        ++strokes;
        best = std::max(best, Contrast(a, b));
      }
      EXPECT_GT(strokes, 50) << "the text hardly shows";
      EXPECT_GE(best, 4.5) << "its strokes stand out by " << best << " only";
    }
  }
  plate.current = -1;
  Wexo::FreeTutorial(plate);
}

// Each message a level shows in a caption of its own is a whole phrase: two captions that split
// one sentence read as a line broken in the middle.
TEST_F(SampleLayoutTexts, EveryLevelMessageIsAWholePhrase) {
  for (const char* key : {"lost_life", "try_again", "game_timeout", "game_item_gather0", "game_item_gather1",
                          "game_over", "game_win", "level_up", "secret1", "secret2"}) {
    const std::string text = Wexo::GetLayoutText(key);
    ASSERT_FALSE(text.empty()) << key;
    EXPECT_FALSE(text[0] >= 'a' && text[0] <= 'z') << key << " \"" << text << "\" goes on from the line above";
  }
}

// Both loading screens show their bar: a trough and a fill as large as the bar.
TEST_F(SampleLayoutTexts, LoadingBarsHaveTheirPictures) {
  for (const auto& [section, name] : {std::pair{"mnLoading", "loadingBar"}, std::pair{"mnLoadLevel", "sprBar"}}) {
    SCOPED_TRACE(std::string(section) + "/" + name);
    Wexo::LayoutObjectList objects = Load(section);
    auto* bar = dynamic_cast<Wexo::sObjectBar*>(Wexo::FindObject(name, objects));
    ASSERT_NE(bar, nullptr);
    for (Wexo::Image* picture : {bar->mImage, bar->mBackImage}) {
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->GetWidth(), bar->mWidth);
      EXPECT_EQ(picture->GetHeight(), bar->mHeight);
    }
    Wexo::FreeObjectList(objects);
  }
}

// The world map's arrows are no second pointer: their picture is not the cursor's, and each
// stands inside a band at the view's edge where the pointer scrolls the map that way.
TEST_F(SampleLayoutTexts, MapArrowsMarkTheScrollingEdges) {
  auto* cursor = dynamic_cast<Wexo::MemoryImage*>(Wexo::GetLayoutImage("cursor"));
  ASSERT_NE(cursor, nullptr);
  Wexo::LayoutObjectList objects = Load("mnMapMenu");
  int arrows = 0;
  for (Wexo::sObject* node : objects) {
    auto* arrow = dynamic_cast<Wexo::cMapArrow*>(node);
    if (arrow == nullptr) continue;
    ++arrows;
    SCOPED_TRACE(arrow->mName);
    auto* picture = dynamic_cast<Wexo::MemoryImage*>(arrow->mImage);
    ASSERT_NE(picture, nullptr);
    const bool sameSize = picture->GetWidth() == cursor->GetWidth() && picture->GetHeight() == cursor->GetHeight();
    EXPECT_FALSE(sameSize && std::equal(picture->GetPixels(),
                                        picture->GetPixels() + picture->GetWidth() * picture->GetHeight(),
                                        cursor->GetPixels()))
        << "the pointer's picture";
    // A negative width mirrors the arrow in place: it spans x + |width| back to x.
    const int leftX = arrow->mX;
    const int rightX = arrow->mX + std::abs(arrow->mWidth);
    // The map scrolls while the pointer is left of 50 or right of 750.
    EXPECT_TRUE((leftX >= 0 && rightX <= 50 && arrow->mWidth < 0) || (leftX > 750 && rightX <= kViewWidth && arrow->mWidth > 0))
        << "spans " << leftX << ".." << rightX << ", pointing " << (arrow->mWidth < 0 ? "left" : "right");
  }
  EXPECT_EQ(arrows, 2);
  Wexo::FreeObjectList(objects);
}

// Every dialog shows its own question or heading: a text block of the layout that holds two
// keys leaves the first one without a text, and its dialog shows only its buttons.
TEST_F(SampleLayoutTexts, EveryDialogShowsItsOwnText) {
  struct Case {
    const char* section;
    const char* node;
    const char* words;
  };
  const Case cases[] = {
      {"dlgGame", "txtTitle", "Paused"},
      {"dlgBuyLevel", "txtDlg", "Open this level for"},
      {"dlgLevelUp", "txtTitle", "Level complete"},
      {"dlgBonusComplete", "txtTitle", "Bonus level complete"},
      {"dlgExit", "txtTitle", "Quit the game?"},
      {"dlgName", "txtTitle", "Your name:"},
      {"dlgDublicate", "txtTitle", "That name is taken."},
      {"dlgDelete", "txtTitle", "Delete the player"},
      {"dlgPlayer", "txtTitle", "Players"},
      {"dlgOptions", "txtTitle", "Options"},
      {"dlgControls", "txtTitle", "Controls"},
      {"dlgKeyChange", "txtTitle", "Press a new key for"},
      {"dlgCredits", "txtTitle", "Made by the Whisker Run team"},
      {"dlgShopTutorial", "txtTitle", "Click a good to buy its next level."},
      {"dlgScore", "txtTitle", "High scores"},
      {"dlgNotStar", "txtDlg", "Not enough stars"},
      {"dlgClearScore", "txtTitle", "Clear the high scores?"},
  };
  for (const char* section : kSections) {
    if (std::string(section).rfind("dlg", 0) != 0) continue;
    const bool listed = std::any_of(std::begin(cases), std::end(cases),
                                    [&](const Case& c) { return std::string(c.section) == section; });
    EXPECT_TRUE(listed) << section << " has no text in this table";
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.node);
    Wexo::LayoutObjectList objects = Load(c.section);
    auto* label = dynamic_cast<Wexo::sText*>(Wexo::FindObject(c.node, objects));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->mText, c.words);
    Wexo::FreeObjectList(objects);
  }
}

// Every dialog stands in the middle of the view: its panel, and the nodes on it taken together.
TEST_F(SampleLayoutTexts, EveryDialogIsCentredInTheView) {
  for (const char* section : kSections) {
    if (std::string(section).rfind("dlg", 0) != 0) continue;
    SCOPED_TRACE(section);
    Wexo::LayoutObjectList objects = Load(section);
    Wexo::sObject* panel = Wexo::FindObject("sprPanel", objects);
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(panel->mX + panel->mWidth / 2, kViewWidth / 2, 1) << "panel " << panel->mX << " + " << panel->mWidth;
    // The nodes narrower than the panel: texts across the whole view centre themselves.
    int left = kViewWidth, right = 0;
    for (Wexo::sObject* node : objects) {
      if (node == panel || node->mWidth <= 0 || node->mWidth >= panel->mWidth || node == objects.front()) continue;
      left = std::min(left, node->mX);
      right = std::max(right, node->mX + node->mWidth);
    }
    if (right > left) {
      EXPECT_NEAR((left + right) / 2, kViewWidth / 2, 2) << "nodes over " << left << ".." << right;
    }
    Wexo::FreeObjectList(objects);
  }
}

// The measure the texts are held to: a fill that does not read is not passed by a dark rim of a
// few pixels, and a fill or a rim that makes up a fair share of the text reads by itself.
TEST(TextReading, AFewPixelsOfARimDoNotPassAFillThatDoesNotRead) {
  constexpr std::uint32_t kGround = 0xFF808080u;
  constexpr std::uint32_t kPaleFill = 0xFF8C8C8Cu;  // barely off the ground
  struct Case {
    const char* name;
    int fill;
    int rim;
    bool reads;
  } cases[] = {
      {"a pale fill with a few black rim pixels", 90, 10, false},
      {"a pale fill with a black rim of its own size", 50, 50, true},
      {"a black rim alone", 0, 40, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> without(200, kGround);
    std::vector<std::uint32_t> with = without;
    std::fill_n(with.begin(), c.fill, kPaleFill);
    std::fill_n(with.begin() + c.fill, c.rim, 0xFF000000u);
    EXPECT_EQ(TextReading(with, without).contrast >= 3.0, c.reads) << ::testing::PrintToString(TextReading(with, without));
  }
}

// Every text reads against what lies behind it on its screen: each screen is drawn on black
// with and without one text, and where the text's letters land their colour stands off the
// picture below them by a luminance contrast ratio of at least 3 (the level-loading screen once
// for each track's picture, with its tip).
TEST_F(SampleLayoutTexts, EveryTextStandsOffWhatIsBehindIt) {
  constexpr double kLeastContrast = 3.0;
  // The loading screen's tip as the screen draws it over its layout.
  Wexo::TutorialPlate tips;
  Wexo::LoadTutorialPlate(tips, "tips");
  Wexo::TutorialPage tip;
  tip.text = Wexo::GetLayoutText("tu_jump");
  ASSERT_FALSE(tip.text.empty());
  const auto draw = [&](const Wexo::LayoutObjectList& objects, const Wexo::TutorialPage* page) {
    Wexo::MemoryImage image;
    image.Create(kViewWidth, kViewHeight);
    {
      Wexo::Graphics g(&image);
      g.SetColor(Wexo::Color(0, 0, 0, 255));
      g.FillRect(0, 0, kViewWidth, kViewHeight);
      Wexo::DrawLayoutObjects(objects, &g);
      if (page != nullptr) {
        g.SetColor(Wexo::Color(255, 255, 255, 255));
        g.SetTintImages(true);
        Wexo::DrawTutorialPlate(tips, &g, *page);
        g.SetTintImages(false);
      }
    }
    const std::uint32_t* pixels = image.GetPixels();
    return std::vector<std::uint32_t>(pixels, pixels + kViewWidth * kViewHeight);
  };
  int measured = 0;
  const auto expectReadable = [&](const std::vector<std::uint32_t>& with, const std::vector<std::uint32_t>& without) {
    const Reading reading = TextReading(with, without);
    if (reading.contrast == 0) return;  // drawn outside the view: the fitting test's matter
    ++measured;
    EXPECT_GE(reading.contrast, kLeastContrast) << ::testing::PrintToString(reading);
  };
  // As their screen sets it: a button lays its caption out over its hit box.
  Wexo::sListener listener;
  for (const char* section : kSections) {
    Wexo::LayoutObjectList objects = Load(section);
    for (Wexo::sObject* node : objects) node->SetListener(&listener);
    // The level-loading screen shows the picture of the player's track.
    std::vector<std::string> pictures;
    for (Wexo::sObject* node : objects) {
      if (node->mName.rfind("sprLoading", 0) == 0) pictures.push_back(node->mName);
    }
    if (pictures.empty()) pictures.push_back("");
    for (const std::string& picture : pictures) {
      for (Wexo::sObject* node : objects) {
        if (node->mName.rfind("sprLoading", 0) == 0) node->SetVisible(node->mName == picture);
      }
      const std::vector<std::uint32_t> with = draw(objects, nullptr);
      for (Wexo::sObject* node : objects) {
        std::string* text = nullptr;
        if (auto* label = dynamic_cast<Wexo::sText*>(node)) text = &label->mText;
        if (auto* button = dynamic_cast<Wexo::sObjButton*>(node)) text = &button->mCaption;
        if (text == nullptr || text->empty() || !node->mVisible) continue;
        SCOPED_TRACE(std::string(section) + " " + picture + "/" + node->mName + " \"" + *text + "\"");
        const std::string kept = *text;
        text->clear();
        const std::vector<std::uint32_t> without = draw(objects, nullptr);
        *text = kept;
        expectReadable(with, without);
      }
      if (!picture.empty()) {
        SCOPED_TRACE(std::string(section) + " " + picture + "/tip \"" + tip.text + "\"");
        const Wexo::TutorialPage blank;
        expectReadable(draw(objects, &tip), draw(objects, &blank));
      }
    }
    Wexo::FreeObjectList(objects);
  }
  EXPECT_GT(measured, 100);
}

// The result dialog's "Menu" opens the in-game menu over it, and the result stays shown: the
// menu's panel leaves the result's heading, its rows and a bonus level's star row clear.
TEST_F(SampleLayoutTexts, TheInGameMenuLeavesTheResultShown) {
  Wexo::LayoutObjectList menu = Load("dlgGame");
  Wexo::sObject* panel = Wexo::FindObject("sprPanel", menu);
  ASSERT_NE(panel, nullptr);
  const auto covers = [&](int left, int top, int right, int bottom) {
    return left < panel->mX + panel->mWidth && right > panel->mX && top < panel->mY + panel->mHeight &&
           bottom > panel->mY;
  };
  for (const char* section : {"dlgLevelUp", "dlgBonusComplete"}) {
    SCOPED_TRACE(section);
    Wexo::LayoutObjectList result = Load(section);
    int texts = 0;
    for (Wexo::sObject* node : result) {
      auto* text = dynamic_cast<Wexo::sText*>(node);
      if (text == nullptr) continue;
      ++texts;
      EXPECT_FALSE(covers(node->mX, node->mY, node->mX + node->mWidth, node->mY + node->mHeight))
          << node->mName << " lies under the menu";
    }
    EXPECT_GE(texts, 11);
    Wexo::FreeObjectList(result);
  }
  // The bonus result's stars, centred on y 370 from x 270 on, ten pixels apart.
  Wexo::Image* star = Wexo::GetLayoutImage("stats-star");
  ASSERT_NE(star, nullptr);
  EXPECT_FALSE(covers(270 - star->GetWidth() / 2, 370 - star->GetHeight() / 2, 560 + star->GetWidth() / 2,
                      370 + star->GetHeight() / 2))
      << "the star row lies under the menu";
  Wexo::FreeObjectList(menu);
}

// The tips name the keys the player bound, never a key of their own, and call an action by the
// controls list's word for it.
TEST_F(SampleLayoutTexts, TipsNameTheBoundKeysAndTheControlsListsWords) {
  const auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
  };
  Wexo::PlayerProfile& profile = Wexo::GameProfile();
  const Wexo::PlayerProfile kept = profile;
  // Every action on a letter: a tip naming a bound key shows a letter, never a key word.
  const std::int32_t letters[] = {'A', 'D', 'W', 'S', 'J', 'K', 'L'};
  std::copy(std::begin(letters), std::end(letters), profile.keys);
  const std::string sneak = lower(Wexo::GetLayoutText("key_slink"));
  const std::pair<const char*, std::string> cases[] = {
      {"tu_jump", "Press J or W to jump"},
      {"tu_run", "Hold D "},
      {"tu_slink", "Hold K to " + sneak + " "},
  };
  for (const auto& [key, says] : cases) {
    const std::string text = Wexo::GetLayoutText(key);
    EXPECT_EQ(text.rfind(says, 0), 0u) << key << ": \"" << text << "\"";
  }
  // A tip on holding on also says how to move there and how to let go: a player who knows only
  // the jump leaps off a rope straight up.
  const std::pair<const char*, const char*> named[] = {{"tu_climb", "WSADJ"}, {"tu_cannon", "SADKJ"}};
  for (const auto& [key, letters] : named) {
    const std::string text = Wexo::GetLayoutText(key);
    for (const char* letter = letters; *letter != 0; ++letter) {
      EXPECT_NE(text.find(std::string(" ") + *letter), std::string::npos)
          << key << " names no " << *letter << ": \"" << text << "\"";
    }
  }
  std::vector<std::string> tips = {"tu_jump"};
  for (const samplegen::TutorialPageText& page : samplegen::kTutorialPages) tips.push_back(page.name);
  for (const std::string& key : tips) {
    const std::string text = lower(Wexo::GetLayoutText(key));
    // Key words as a tip would name a key of its own; "{" or "}" left over names no action.
    for (const char* word : {"space", "ctrl", "control", "shift", "arrow key", "with the arrows", "slink", "{", "}"}) {
      EXPECT_EQ(text.find(word), std::string::npos) << key << " says \"" << word << "\": " << text;
    }
  }
  profile = kept;
}

// What each dialog's buttons say. A text key serves only buttons that mean the same.
TEST_F(SampleLayoutTexts, EveryDialogButtonSaysWhatItDoes) {
  struct Case {
    const char* section;
    const char* button;
    const char* words;
  };
  const Case cases[] = {
      {"dlgExit", "btnYes", "Quit"},
      {"dlgExit", "btnNo", "Stay"},
      {"dlgDelete", "btnYes", "Delete"},
      {"dlgDelete", "btnNo", "Keep"},
      {"dlgBuyLevel", "btnYes", "Open"},
      {"dlgBuyLevel", "btnNo", "Not now"},
      {"dlgClearScore", "btnYes", "Clear"},
      {"dlgClearScore", "btnNo", "Keep"},
      {"dlgKeyChange", "btnYes", "OK"},
      {"dlgKeyChange", "btnNo", "Back"},
      {"dlgGame", "btnOk", "Play on"},
      {"dlgGame", "btnMenu", "Main menu"},
      {"dlgLevelUp", "btnReplay", "Replay"},
      {"dlgLevelUp", "btnNextLevel", "Next"},
      {"dlgName", "btnYes", "OK"},
      {"dlgPlayer", "btnCreate", "New"},
      {"dlgPlayer", "btnDelete", "Delete"},
      {"dlgScore", "btnClear", "Clear"},
      {"dlgNotStar", "btnOk", "OK"},
      {"mnWin", "btnContinue", "Continue"},
  };
  std::map<std::string, std::string> wordsOfKey;
  // Words that would be wrong on a screen in some of its states: the loading screen's heading
  // stays when loading has ended (at the start and before a level), and a new player is
  // greeted too.
  for (const char* heading : {"mnLoading", "mnLoadLevel"}) {
    std::string words = Wexo::GetLayoutText(heading);
    std::transform(words.begin(), words.end(), words.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(words.find("loading"), std::string::npos) << heading << ": " << Wexo::GetLayoutText(heading);
  }
  EXPECT_EQ(Wexo::GetLayoutText("menu_welcome").find("back"), std::string::npos);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.button);
    Wexo::LayoutObjectList objects = Load(c.section);
    auto* button = dynamic_cast<Wexo::sObjButton*>(Wexo::FindObject(c.button, objects));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->mCaption, c.words);
    std::string key;
    for (const Wexo::LayoutProperty& property : button->mProperties) {
      if (property.key == "_keyText") key = property.value;
    }
    ASSERT_FALSE(key.empty());
    const auto [entry, added] = wordsOfKey.emplace(key, c.words);
    EXPECT_TRUE(added || entry->second == c.words) << "key " << key << " says \"" << entry->second
                                                   << "\" elsewhere";
    Wexo::FreeObjectList(objects);
  }
}

// Every clickable thing looks like one and shows the pointer over it and a press on it: it has
// a picture, drawn under the pointer it is lighter than at rest over most of its box, and
// pressed it differs from at rest. Layout buttons show it by their state (check boxes show their
// state instead); the shop's "Buy" buttons and the world map's edge arrows are lit and pressed by
// their screens, so those are driven through the screens with the pointer.
TEST_F(SampleLayoutTexts, EveryClickableThingLightsUpUnderThePointerAndPresses) {
  // The pixels of `box` as `draw` leaves them on an opaque black view of the display's kind,
  // which draws mirrored pictures as the program does.
  const auto pixels = [](const std::function<void(Wexo::Graphics&)>& draw, const Wexo::Rect& box) {
    Wexo::DDImage image(run->app->display);
    image.Create(kViewWidth, kViewHeight);
    {
      Wexo::Graphics g(&image);
      g.SetColor(Wexo::Color(0, 0, 0, 255));
      g.FillRect(0, 0, kViewWidth, kViewHeight);
      draw(g);
    }
    std::vector<std::uint32_t> out;
    for (int y = std::max(box.mY, 0); y < std::min(box.mY + box.mHeight, kViewHeight); ++y) {
      for (int x = std::max(box.mX, 0); x < std::min(box.mX + box.mWidth, kViewWidth); ++x) {
        out.push_back(image.GetPixels()[y * kViewWidth + x]);
      }
    }
    return out;
  };
  const auto brightness = [](const std::vector<std::uint32_t>& box) {
    double sum = 0;
    for (const std::uint32_t p : box) sum += Luminance(p);
    return box.empty() ? 0 : sum / static_cast<double>(box.size());
  };
  const auto expectLightsAndPresses = [&](const std::vector<std::uint32_t>& rest,
                                          const std::vector<std::uint32_t>& hover,
                                          const std::vector<std::uint32_t>& pressed) {
    ASSERT_FALSE(rest.empty());
    // Of the pixels its picture covers: a shaped one leaves the rest of its box black.
    std::size_t covered = 0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if ((rest[i] & 0xFFFFFFu) == 0 && (hover[i] & 0xFFFFFFu) == 0) continue;
      ++covered;
      differ += rest[i] != hover[i] ? 1 : 0;
    }
    ASSERT_GT(covered, 0u) << "nothing drawn";
    EXPECT_GT(differ, covered / 2) << "hovered, " << differ << " of " << covered << " pixels change";
    EXPECT_GT(brightness(hover), brightness(rest)) << "darkens under the pointer";
    EXPECT_NE(pressed, rest) << "pressed looks as at rest";
    // Pressed, it sinks: darker than lit over most of it, not the lit picture moved a pixel.
    std::size_t sunk = 0;
    for (std::size_t i = 0; i < rest.size(); ++i) {
      if ((rest[i] & 0xFFFFFFu) == 0 && (hover[i] & 0xFFFFFFu) == 0) continue;
      sunk += pressed[i] != hover[i] ? 1 : 0;
    }
    EXPECT_GT(sunk, covered / 2) << "pressed, " << sunk << " of " << covered << " pixels differ from lit";
    EXPECT_LT(brightness(pressed), brightness(hover)) << "pressed looks as bright as lit";
  };

  Wexo::sListener listener;
  int buttons = 0;
  for (const char* section : kSections) {
    Wexo::LayoutObjectList objects = Load(section);
    for (Wexo::sObject* node : objects) {
      auto* button = dynamic_cast<Wexo::sObjButton*>(node);
      if (button == nullptr || dynamic_cast<Wexo::sObjCheckbox*>(node) != nullptr) continue;
      SCOPED_TRACE(std::string(section) + "/" + node->mName);
      ++buttons;
      ASSERT_NE(button->mImage, nullptr) << "bare text";
      button->SetListener(&listener);
      const auto in = [&](int state) {
        button->mState = state;
        return pixels([&](Wexo::Graphics& g) { button->Draw(&g); }, button->mHit);
      };
      expectLightsAndPresses(in(Wexo::sObjButton::kNormal), in(Wexo::sObjButton::kHover),
                             in(Wexo::sObjButton::kPressed));
      button->mState = Wexo::sObjButton::kNormal;
    }
    Wexo::FreeObjectList(objects);
  }
  EXPECT_GT(buttons, 40);

  // The shop's buttons, green where the money reaches the price and red where it does not: both
  // answer the pointer (a red one with the refusal of its purchase).
  for (const std::uint32_t money : {0u, 1000000u}) {
    Wexo::PlayerProfile& profile = Wexo::GameProfile();
    const std::uint32_t kept = profile.money;
    profile.money = money;
    Wexo::CShopMenu shop("mnShop", false);
    for (const char* good : {"home", "land", "ship", "veran"}) {
      SCOPED_TRACE(std::string("mnShop/spr_btn_") + good + (money == 0 ? ", red" : ", green"));
      auto* button = dynamic_cast<Wexo::sSprite*>(Wexo::FindObject(std::string("spr_btn_") + good, shop.mObjects));
      ASSERT_TRUE(button != nullptr && button->mImage != nullptr);
      const Wexo::Rect box(button->mX, button->mY, button->mWidth + 2, button->mHeight + 2);
      const int x = button->mX + button->mWidth / 2;
      const int y = button->mY + button->mHeight / 2;
      const auto draw = [&] { return pixels([&](Wexo::Graphics& g) { button->Draw(&g); }, box); };
      shop.MouseMove(kViewWidth - 1, kViewHeight - 1);
      const std::vector<std::uint32_t> rest = draw();
      shop.MouseMove(x, y);
      const std::vector<std::uint32_t> hover = draw();
      shop.MouseDownCode(x, y, 1);
      const std::vector<std::uint32_t> pressed = draw();
      expectLightsAndPresses(rest, hover, pressed);
      // Let go beside it: nothing bought, nothing refused.
      shop.MouseUpCode(kViewWidth - 1, kViewHeight - 1, 1);
      shop.MouseMove(kViewWidth - 1, kViewHeight - 1);
    }
    profile.money = kept;
  }

  // The map's edge arrows light while the pointer scrolls the map their way, and press under a
  // held button.
  Wexo::CMapMenu map("mnMapMenu");
  map.Resize(0, 0, kViewWidth, kViewHeight);
  int arrows = 0;
  for (Wexo::sObject* node : map.mObjects) {
    auto* arrow = dynamic_cast<Wexo::cMapArrow*>(node);
    if (arrow == nullptr) continue;
    SCOPED_TRACE("mnMapMenu/" + node->mName);
    ++arrows;
    ASSERT_NE(arrow->mImage, nullptr);
    // A negative width mirrors the arrow in place.
    const Wexo::Rect box(arrow->mX, arrow->mY, std::abs(arrow->mWidth) + 2, arrow->mHeight + 2);
    const int x = box.mX + box.mWidth / 2;
    const int y = box.mY + box.mHeight / 2;
    const auto draw = [&] { return pixels([&](Wexo::Graphics& g) { arrow->Draw(&g); }, box); };
    map.MouseMove(kViewWidth / 2, kViewHeight / 2);
    const std::vector<std::uint32_t> rest = draw();
    map.MouseMove(x, y);
    const std::vector<std::uint32_t> hover = draw();
    map.MouseDownCode(x, y, 1);
    const std::vector<std::uint32_t> pressed = draw();
    map.MouseUpCode(x, y, 1);
    expectLightsAndPresses(rest, hover, pressed);
  }
  EXPECT_EQ(arrows, 2);
}

// A dialog opened over another covers each thing of the one below whole or leaves it whole in
// sight: no panel sticks out of the dialog above it on one side only, and no button, text or
// list is cut in half by its edge. Over a screen, its buttons are held to the same.
TEST_F(SampleLayoutTexts, StackedDialogsCoverWhatIsBelowWholeOrNotAtAll) {
  struct Box {
    int left, top, right, bottom;
  };
  const auto meets = [](const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  const auto holds = [](const Box& a, const Box& b) {
    return a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom;
  };
  const auto boxOf = [](const Wexo::sObject& node) {
    return Box{node.mX, node.mY, node.mX + node.mWidth, node.mY + node.mHeight};
  };
  // What opens over what while a player plays.
  const std::pair<const char*, const char*> stacks[] = {
      {"mnMainMenu", "dlgOptions"},  {"mnMainMenu", "dlgExit"},       {"mnMainMenu", "dlgPlayer"},
      {"mnMainMenu", "dlgScore"},    {"mnMainMenu", "dlgName"},       {"dlgPlayer", "dlgName"},
      {"dlgPlayer", "dlgDelete"},    {"dlgName", "dlgDublicate"},     {"dlgOptions", "dlgControls"},
      {"dlgOptions", "dlgCredits"},  {"dlgControls", "dlgKeyChange"}, {"dlgScore", "dlgClearScore"},
      {"mnWin", "dlgScore"},         {"mnGame", "dlgGame"},           {"mnGame", "dlgLevelUp"},
      {"mnGame", "dlgBonusComplete"}, {"dlgGame", "dlgOptions"},      {"dlgLevelUp", "dlgGame"},
      {"dlgBonusComplete", "dlgGame"}, {"dlgLevelUp", "dlgOptions"},  {"dlgBonusComplete", "dlgOptions"},
      {"mnShop", "dlgShopTutorial"}, {"mnShop", "dlgGame"},           {"mnShop", "dlgOptions"},
      {"mnSlide", "dlgGame"},        {"mnSlide", "dlgOptions"},       {"mnMapMenu", "dlgBuyLevel"},
      {"mnMapMenu", "dlgNotStar"},
  };
  for (const auto& [lowerName, upperName] : stacks) {
    SCOPED_TRACE(std::string(upperName) + " over " + lowerName);
    Wexo::LayoutObjectList upper = Load(upperName);
    Wexo::LayoutObjectList lower = Load(lowerName);
    Wexo::sObject* panelNode = Wexo::FindObject("sprPanel", upper);
    ASSERT_NE(panelNode, nullptr);
    const Box panel = boxOf(*panelNode);
    const bool overDialog = std::string(lowerName).rfind("dlg", 0) == 0;
    for (Wexo::sObject* node : lower) {
      if (!node->mVisible) continue;
      Box box = boxOf(*node);
      const bool isPanel = node->mName == "sprPanel";
      if (auto* label = dynamic_cast<Wexo::sText*>(node)) {
        if (!overDialog || label->mText.empty() || label->mFont == nullptr) continue;
        const Extent e = TextExtent(graphics, *label->mFont, label->mText, *node, label->mAlign, label->mLineSpacing);
        box = {e.left, e.top, e.right, e.bottom};
      } else if (dynamic_cast<Wexo::sObjButton*>(node) == nullptr &&
                 !(overDialog && (isPanel || dynamic_cast<Wexo::sListBox*>(node) != nullptr))) {
        continue;
      }
      if (!meets(panel, box)) continue;
      EXPECT_TRUE(holds(panel, box) || (isPanel && holds(box, panel)))
          << node->mName << " " << box.left << ".." << box.right << " x " << box.top << ".." << box.bottom
          << " is cut by the panel " << panel.left << ".." << panel.right << " x " << panel.top << ".." << panel.bottom;
    }
    Wexo::FreeObjectList(lower);
    Wexo::FreeObjectList(upper);
  }
}

// The in-game menu offers only what it does: no Replay (a "btnRestart" there has no action). Its
// band lies at the top, under the display's counters, so the level around the hero the player
// paused to look at stays in sight below it.
TEST_F(SampleLayoutTexts, TheInGameMenuIsABandAtTheTopWithoutReplay) {
  Wexo::LayoutObjectList menu = Load("dlgGame");
  EXPECT_EQ(Wexo::FindObject("btnRestart", menu), nullptr);
  Wexo::sObject* panel = Wexo::FindObject("sprPanel", menu);
  ASSERT_NE(panel, nullptr);
  EXPECT_LE(panel->mY + panel->mHeight, kViewHeight / 6) << "reaches down to " << panel->mY + panel->mHeight;
  Wexo::HudLayout hud;
  Wexo::ReadHudLayout(hud, Wexo::kHudIniPath);
  for (const Wexo::HudLayout::Item* item : {&hud.scores, &hud.level}) {
    ASSERT_NE(item->icon, nullptr);
    EXPECT_GE(panel->mY, item->iconY + item->icon->GetHeight()) << "covers a counter's icon";
    EXPECT_GE(panel->mY, item->textY + item->font->GetDescent()) << "covers a counter";
  }
  int buttons = 0;
  for (Wexo::sObject* node : menu) {
    if (dynamic_cast<Wexo::sObjButton*>(node) == nullptr) continue;
    ++buttons;
    EXPECT_TRUE(node->mY >= panel->mY && node->mY + node->mHeight <= panel->mY + panel->mHeight) << node->mName;
  }
  EXPECT_EQ(buttons, 3);
  Wexo::FreeObjectList(menu);
}

// The display's level number and its star read over any sky of the tracks, a pale one as well as
// a dark one: each stands out from the sky right behind it, the number by the contrast body text
// needs (4.5), the star by what a picture needs (3).
TEST_F(SampleLayoutTexts, TheDisplaysLevelReadsOverAnySky) {
  Wexo::HudLayout hud;
  Wexo::ReadHudLayout(hud, Wexo::kHudIniPath);
  ASSERT_TRUE(hud.level.icon != nullptr && hud.level.font != nullptr);
  const std::uint32_t skies[] = {0xFFFFFFFFu, 0xFFE0ECF8u, 0xFFA8D8F0u, 0xFF78B4F0u, 0xFF285A3Cu};
  for (const std::uint32_t sky : skies) {
    char colour[16];
    std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(sky & 0xFFFFFFu));
    const auto draw = [&](bool icon, bool text) {
      Wexo::MemoryImage image;
      image.Create(kViewWidth, 64);
      Wexo::Graphics g(&image);
      g.SetColor(Wexo::Color(static_cast<int>(sky >> 16 & 0xFF), static_cast<int>(sky >> 8 & 0xFF),
                             static_cast<int>(sky & 0xFF), 255));
      g.FillRect(0, 0, kViewWidth, 64);
      g.SetColor(Wexo::Color(255, 255, 255, 255));
      if (icon) g.DrawImage(hud.level.icon, hud.level.iconX, hud.level.iconY);
      if (text) {
        g.SetFont(hud.level.font);
        g.DrawColorMarkupText("5-7", hud.level.textX, hud.level.textY, -1, 1, true, 0, -1, -1);
      }
      const std::uint32_t* pixels = image.GetPixels();
      return std::vector<std::uint32_t>(pixels, pixels + kViewWidth * 64);
    };
    const std::vector<std::uint32_t> bare = draw(false, false);
    for (const bool icon : {true, false}) {
      SCOPED_TRACE(std::string(icon ? "star" : "number") + " over " + colour);
      const std::vector<std::uint32_t> shown = draw(icon, !icon);
      double best = 1.0;
      int changed = 0;
      for (std::size_t p = 0; p < bare.size(); ++p) {
        if (shown[p] == bare[p]) continue;
        ++changed;
        best = std::max(best, Contrast(shown[p] | 0xFF000000u, bare[p] | 0xFF000000u));
      }
      EXPECT_GT(changed, 30);
      EXPECT_GE(best, icon ? 3.0 : 4.5);
    }
  }
}

// A level's messages stand on no plate: "Level complete!" in the stage font and "Press a key"
// under it in the general font, drawn as the level draws its captions (a font's first layer
// only, each letter filtered through its transform, which softens a small letter's core), read
// over a pale sky, a meadow and the trees, by their light letters or by their dark edge, with a
// contrast of at least 3. White letters alone fall below that over the pale sky and the meadow.
TEST_F(SampleLayoutTexts, ALevelsMessagesReadOverSkyAndTrees) {
  struct Case {
    const char* key;
    Wexo::Font* font;
    double least;
  };
  const Case cases[] = {{"level_up", Wexo::FONT_STAGE, 3.0}, {"try_again", Wexo::FONT_GENERAL, 3.0}};
  const std::uint32_t grounds[] = {0xFFFFFFFFu, 0xFFE0ECF8u, 0xFF78B4F0u, 0xFF62B050u, 0xFF3C8A3Cu, 0xFF1E4628u};
  Wexo::CaptionAnim in, out;
  Wexo::StandardCaptionAnims(in, out, 0);
  for (const Case& c : cases) {
    ASSERT_NE(c.font, nullptr) << c.key;
    const std::string line = Wexo::GetLayoutText(c.key);
    ASSERT_FALSE(line.empty()) << c.key;
    Wexo::Caption caption;
    Wexo::CaptionSetText(line.c_str(), caption, c.font, 200, 30, -1, in, out);
    Wexo::CaptionStartIn(caption);
    for (int i = 0; i < 300; ++i) Wexo::CaptionUpdate(caption);
    ASSERT_TRUE(Wexo::AllLettersIn(&caption, 1, Wexo::kLetterHold)) << c.key;
    for (const std::uint32_t ground : grounds) {
      char colour[16];
      std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(ground & 0xFFFFFFu));
      SCOPED_TRACE(std::string(c.key) + " over " + colour);
      const auto draw = [&](bool text) {
        Wexo::MemoryImage image;
        image.Create(400, 60);
        Wexo::Graphics g(&image);
        g.SetColor(Wexo::Color(static_cast<int>(ground >> 16 & 0xFF), static_cast<int>(ground >> 8 & 0xFF),
                               static_cast<int>(ground & 0xFF), 255));
        g.FillRect(0, 0, 400, 60);
        if (text) {
          g.SetTintImages(true);
          Wexo::DrawCaption(caption, &g);
          g.SetTintImages(false);
        }
        const std::uint32_t* pixels = image.GetPixels();
        return std::vector<std::uint32_t>(pixels, pixels + 400 * 60);
      };
      const std::vector<std::uint32_t> with = draw(true);
      const std::vector<std::uint32_t> without = draw(false);
      const Reading reading = TextReading(with, without);
      EXPECT_GE(reading.contrast, c.least) << ::testing::PrintToString(reading);
    }
    Wexo::CaptionFreeLetters(caption);
  }
}

// The screen as the renderer left it (the scene ended), as 0xRRGGBB; empty when the draw
// surface cannot be read.
std::vector<std::uint32_t> DrawSurfacePixels(Wexo::DDInterface& display, int width, int height) {
  std::vector<std::uint32_t> out;
  if (display.mD3DInterface != nullptr) display.mD3DInterface->EndScene();
  w32::DDSURFACEDESC desc{};
  desc.dwSize = w32::DDSURFACEDESC_SIZE;
  if (display.mDrawSurface == nullptr ||
      display.mDrawSurface->Lock(nullptr, &desc, w32::DDLOCK_WAIT | w32::DDLOCK_READONLY, nullptr) != w32::DD_OK) {
    return out;
  }
  if (desc.ddpfPixelFormat.dwRGBBitCount == 32) {
    for (int y = 0; y < height; ++y) {
      const auto* row = static_cast<const std::uint8_t*>(desc.lpSurface) + static_cast<std::ptrdiff_t>(y) * desc.lPitch;
      for (int x = 0; x < width; ++x) out.push_back(reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu);
    }
  }
  display.mDrawSurface->Unlock(nullptr);
  return out;
}

bool DarkerThan(std::uint32_t a, std::uint32_t b) {
  for (const int shift : {16, 8, 0}) {
    if ((a >> shift & 0xFF) < (b >> shift & 0xFF)) return true;
  }
  return false;
}

// A level's messages fly in up to 16 times enlarged while they fade in, drawn as the game draws
// them: through the Direct3D renderer, which filters an enlarged glyph. Over a light ground only
// the letters show, each with its own dark edge: a pixel darker than the ground lies where the
// filter of a drawn letter takes a texel of its own that is not clear. Glyphs packed side by side
// in a font picture let an enlarged letter's filter take its neighbour's edge, a dark bar along
// the letter's side.
TEST_F(SampleLayoutTexts, ALevelsMessagesFlyInWithoutBarsAroundTheirLetters) {
  Wexo::DDInterface* display = run->app->display;
  ASSERT_TRUE(display != nullptr && display->mIs3D && display->mD3DInterface != nullptr) << "the game draws without 3D";
  Wexo::DDImage* screen = display->GetBackBufferImage();
  ASSERT_NE(screen, nullptr);
  const int width = screen->GetWidth();
  const int height = screen->GetHeight();
  const auto at = [](int x, int y, int rowLength) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(rowLength) + static_cast<std::size_t>(x);
  };
  struct Line {
    const char* key;
    Wexo::Font* font;
    int y;
  };
  const Line lines[] = {{"lost_life", Wexo::FONT_STAGE, 280}, {"try_again", Wexo::FONT_GENERAL, 320}};
  Wexo::CaptionAnim in, out;
  Wexo::StandardCaptionAnims(in, out, 0);
  Wexo::Caption captions[2];
  // Each letter's glyph texels, row by row: alpha above 0. Read before any drawing.
  std::vector<std::vector<bool>> inked[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(lines[i].font, nullptr) << lines[i].key;
    const std::string text = Wexo::GetLayoutText(lines[i].key);
    Wexo::CaptionSetText(text.c_str(), captions[i], lines[i].font, 400, lines[i].y, -1, in, out);
    ASSERT_GT(captions[i].Count(), 0) << lines[i].key;
    for (const Wexo::CaptionLetter& letter : captions[i].letters) {
      std::vector<bool> texels;
      auto* image = dynamic_cast<Wexo::MemoryImage*>(letter.image);
      const std::uint32_t* pixels = image != nullptr ? image->GetPixels() : nullptr;
      for (int y = 0; pixels != nullptr && y < letter.glyph.mHeight; ++y) {
        for (int x = 0; x < letter.glyph.mWidth; ++x) {
          texels.push_back((pixels[at(letter.glyph.mX + x, letter.glyph.mY + y, image->GetWidth())] >> 24) != 0);
        }
      }
      inked[i].push_back(std::move(texels));
    }
    Wexo::CaptionStartIn(captions[i]);
  }
  const std::uint32_t grounds[] = {0xFFFFFFu, 0xE0ECF8u};
  const auto draw = [&](std::uint32_t ground, bool letters) {
    Wexo::Graphics g(screen);
    g.SetColor(Wexo::Color(static_cast<int>(ground >> 16), static_cast<int>(ground >> 8 & 0xFF),
                           static_cast<int>(ground & 0xFF), 255));
    g.FillRect(0, 0, width, height);
    if (letters) {
      for (const Wexo::Caption& caption : captions) Wexo::DrawCaption(caption, &g);
    }
    return DrawSurfacePixels(*display, width, height);
  };
  std::vector<std::uint32_t> bare[2];
  for (int k = 0; k < 2; ++k) {
    bare[k] = draw(grounds[k], false);
    ASSERT_EQ(bare[k].size(), at(0, height, width));
  }
  int flying = 0;
  // From the first letters' arrival until the last ones are nearly down, every 50 ms.
  for (int step = 1; step <= 60; ++step) {
    for (Wexo::Caption& caption : captions) Wexo::CaptionUpdate(caption);
    if (step % 5 != 0) continue;
    // Where the filter of a drawn letter takes an inked texel of its own.
    std::vector<bool> own(at(0, height, width), false);
    for (int i = 0; i < 2; ++i) {
      for (std::size_t n = 0; n < captions[i].letters.size(); ++n) {
        const Wexo::CaptionLetter& letter = captions[i].letters[n];
        if (letter.image == nullptr || letter.colour.mAlpha == 0 || letter.state < Wexo::kLetterIn ||
            letter.state > Wexo::kLetterOut) {
          continue;
        }
        if (letter.state == Wexo::kLetterIn) ++flying;
        const int gw = letter.glyph.mWidth;
        const int gh = letter.glyph.mHeight;
        // The glyph's centre lands at the anchor plus half the glyph, through the transform.
        const float cx = letter.anchorX + 0.5f * static_cast<float>(gw);
        const float cy = letter.anchorY + 0.5f * static_cast<float>(gh);
        const Wexo::Matrix3x3& m = letter.transform.GetMatrix();
        const float det = m.m[0][0] * m.m[1][1] - m.m[0][1] * m.m[1][0];
        ASSERT_NE(det, 0.0f);
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (const float px : {-0.5f * static_cast<float>(gw), 0.5f * static_cast<float>(gw)}) {
          for (const float py : {-0.5f * static_cast<float>(gh), 0.5f * static_cast<float>(gh)}) {
            const Wexo::FPoint q = m.TransformPoint(Wexo::FPoint{px, py});
            left = std::min(left, q.mX + cx);
            right = std::max(right, q.mX + cx);
            top = std::min(top, q.mY + cy);
            bottom = std::max(bottom, q.mY + cy);
          }
        }
        const std::vector<bool>& texels = inked[i][n];
        // The texels a filter centred at texel coordinate t takes, a sixteenth of a texel more on
        // each side for the rasterizer's rounding.
        const auto first = [](float t) { return static_cast<int>(std::floor(t - 0.5f - 0.0625f)); };
        const auto last = [](float t) { return static_cast<int>(std::floor(t - 0.5f + 0.0625f)) + 1; };
        for (int y = std::max(0, static_cast<int>(std::floor(top)) - 1);
             y < std::min(height, static_cast<int>(std::ceil(bottom)) + 1); ++y) {
          for (int x = std::max(0, static_cast<int>(std::floor(left)) - 1);
               x < std::min(width, static_cast<int>(std::ceil(right)) + 1); ++x) {
            // The device's pixel centres lie on whole coordinates.
            const float dx = static_cast<float>(x) - cx - m.m[0][2];
            const float dy = static_cast<float>(y) - cy - m.m[1][2];
            const float u = (m.m[1][1] * dx - m.m[0][1] * dy) / det + 0.5f * static_cast<float>(gw);
            const float v = (m.m[0][0] * dy - m.m[1][0] * dx) / det + 0.5f * static_cast<float>(gh);
            bool reads = false;
            for (int ty = std::max(0, first(v)); ty <= std::min(gh - 1, last(v)); ++ty) {
              for (int tx = std::max(0, first(u)); tx <= std::min(gw - 1, last(u)); ++tx) {
                reads = reads || texels[at(tx, ty, gw)];
              }
            }
            if (reads) own[at(x, y, width)] = true;
          }
        }
      }
    }
    for (int k = 0; k < 2; ++k) {
      const std::vector<std::uint32_t> shown = draw(grounds[k], true);
      ASSERT_EQ(shown.size(), bare[k].size());
      int stray = 0;
      std::string firstStray;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const std::size_t p = at(x, y, width);
          if (own[p] || !DarkerThan(shown[p], bare[k][p])) continue;
          if (stray++ == 0) {
            char text[64];
            std::snprintf(text, sizeof text, "%06X at %d,%d", static_cast<unsigned>(shown[p]), x, y);
            firstStray = text;
          }
        }
      }
      EXPECT_EQ(stray, 0) << "after " << step * 10 << " ms over " << std::hex << grounds[k] << std::dec
                          << ": pixels darker than the ground beside the letters, first " << firstStray;
    }
  }
  EXPECT_GT(flying, 0) << "no letter was caught in flight";
  for (Wexo::Caption& caption : captions) Wexo::CaptionFreeLetters(caption);
}

// The world map says "Not open yet" in red after its own red code; the text's own colour code
// makes it a light red that reads on the label's dark plate, and leaves every letter shown.
TEST_F(SampleLayoutTexts, TheMapsNotOpenYetReadsOnItsDarkPlate) {
  const std::string text = Wexo::GetLayoutText("map_not_available");
  ASSERT_NE(Wexo::FONT_STAT_LIGHT, nullptr);
  graphics.SetFont(Wexo::FONT_STAT_LIGHT);
  EXPECT_EQ(graphics.DrawColorMarkupText(text, 0, 0, -1, -1, false, 0, -1, -1),
            Wexo::FONT_STAT_LIGHT->StringWidth("Not open yet"))
      << "\"" << text << "\" does not show \"Not open yet\" whole";
  ASSERT_EQ(text.rfind('^', 0), 0u);
  const std::uint32_t colour = 0xFF000000u | static_cast<std::uint32_t>(std::stoul(text.substr(1, 6), nullptr, 16));
  // The label's plate, dark blue nearly opaque.
  EXPECT_GE(Contrast(colour, 0xFF101624u), 4.5);
}

}  // namespace
