// What the generated sample data puts on the screen: every line of its conversations stays
// inside the view beside its speaker, and the world map's presented frame shows its points, their
// star rows, the flag and the token over the landscape, on the way back from a level and on the
// way in from the main menu, and answers the mouse on a point.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "display/DDInterface.h"
#include "game/core/GameRandom.h"
#include "game/core/TextureCache.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/particles/cParticleSystem.h"
#include "game/screens/layout/sObject.h"
#include "game/screens/level/CLevelUp.h"
#include "game/screens/map/CMapMenu.h"
#include "game/screens/map/cMapHero.h"
#include "game/screens/map/cMapPoint.h"
#include "game/screens/menus/LevelRequest.h"
#include "game/screens/sprites/cMapArrow.h"
#include "game/screens/story/DialogueSet.h"
#include "game/screens/story/StoryPlayer.h"
#include "game/world/cFolder.h"
#include "game/world/cLevel.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/w32/user.h"
#include "resources/ResourceBinding.h"
#include "tests/game/screens/SampleRunKit.h"
#include "tests/support/graphics/FixedFont.h"
#include "tests/support/graphics/RecordingImage.h"

namespace {

using Wexo::cMapPointPreset;
using wexo_sample_run::SampleRun;
using Frame = w32::testing::NullHostSession::Frame;
namespace fs = std::filesystem;

constexpr int kNameDialogId = 103;
constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
// The letterbox bars of a conversation cover this much at the top and at the bottom.
constexpr int kBarHeight = 150;

// Every line of every conversation of the data, standing beside its speaker, is drawn whole
// between the letterbox bars. A fixed-advance font stands in for the story font: right-justified
// text ends at its box's right edge, left-justified text starts at its left edge.
TEST(SampleDisplay, EveryConversationLineStaysBetweenTheBarsInsideTheView) {
  SampleRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  Wexo::DialogueSet& set = Wexo::TheDialogueSet;
  ASSERT_FALSE(set.characters.empty());
  Wexo::testing::FixedFont font;
  Wexo::Font* const storyFont = set.font;
  ASSERT_NE(storyFont, nullptr);
  set.font = &font;
  int scripts = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("data/story")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("story", 0) != 0 && name.rfind("epilog", 0) != 0) continue;
    SCOPED_TRACE(name);
    ++scripts;
    set.LoadDialogueScript("DATA\\STORY\\" + name);
    EXPECT_GT(set.DialogueLineCount(), 0);
    // In the story font each line fits its speaker's box on one line: a wrapped line leaves its
    // last word alone below it.
    for (const Wexo::DialogueLine& line : set.lines) {
      for (const Wexo::DialogueCharacter& speaker : set.characters) {
        if (speaker.name != line.speaker) continue;
        EXPECT_LE(storyFont->StringWidth(line.text), static_cast<int>(speaker.text_sx))
            << "\"" << line.text << "\" wraps in the box of " << speaker.name;
      }
    }
    set.StartDialogue(true, true);
    Wexo::testing::RecordingImage image(kViewWidth, kViewHeight);
    Wexo::Graphics g(&image);
    font.mDrawn.clear();
    std::uint32_t drawnLine = set.lines.size();
    for (int tick = 0; tick < 10000 && !set.UpdateDialogue(); ++tick) {
      if (set.state != Wexo::kDialogueLine || set.current == drawnLine) continue;
      drawnLine = set.current;
      const std::size_t before = font.mDrawn.size();
      set.DrawDialogue(&g);
      EXPECT_GT(font.mDrawn.size(), before) << "line " << set.current << " draws no text";
    }
    EXPECT_EQ(drawnLine + 1, set.lines.size()) << "not every line stood";
    for (const Wexo::testing::DrawnString& text : font.mDrawn) {
      const int right = text.mX + font.StringWidth(text.mText);
      EXPECT_TRUE(text.mX >= 0 && right <= kViewWidth) << text.mText << " spans " << text.mX << ".." << right;
      EXPECT_TRUE(text.mY > kBarHeight && text.mY < kViewHeight - kBarHeight) << text.mText << " at " << text.mY;
    }
  }
  set.font = storyFont;
  set.ClearDialogueLines();
  EXPECT_GE(scripts, 4);
}

// ---- The world map --------------------------------------------------------------------------

// The centre pixel of a picture as loaded (frame 0 of a one-frame picture).
std::uint32_t CentreColour(Wexo::Image* image) {
  auto* pixels = dynamic_cast<Wexo::MemoryImage*>(image);
  if (pixels == nullptr || pixels->GetWidth() <= 0 || pixels->GetHeight() <= 0) return 0;
  return pixels->GetPixels()[pixels->GetHeight() / 2 * pixels->GetWidth() + pixels->GetWidth() / 2];
}

// Colours as presented: the display may round each channel a little.
bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8) return false;
  }
  return true;
}

std::uint32_t At(const Frame& frame, float x, float y) {
  const int px = static_cast<int>(x);
  const int py = static_cast<int>(y);
  if (px < 0 || py < 0 || px >= frame.width || py >= frame.height) return 0;
  return frame.pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(frame.width) + static_cast<std::size_t>(px)];
}

std::string Hex(std::uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", colour);
  return text;
}

bool InView(Wexo::FPoint p, float margin) {
  return p.mX >= margin && p.mX < kViewWidth - margin && p.mY >= margin && p.mY < kViewHeight - margin;
}

class MapView {
 public:
  explicit MapView(SampleRun& run) : run_(run) {}

  Wexo::CMapMenu* Map() const { return dynamic_cast<Wexo::CMapMenu*>(run_.app->GetScene(Wexo::SCREEN_MAP)); }

  std::vector<Wexo::cMapPoint*> Points() const {
    std::vector<Wexo::cMapPoint*> points;
    for (Wexo::cInstance* child : Map()->mPoints->mChildren) {
      if (auto* point = dynamic_cast<Wexo::cMapPoint*>(child)) points.push_back(point);
    }
    return points;
  }

  // The map with its token arrived and the view at rest.
  bool Settle() {
    Wexo::CMapMenu* map = Map();
    if (map == nullptr || map->mPoints == nullptr || map->mMapHero == nullptr) return false;
    return run_.RunUntil([&] {
      return map->mMapHero->mMapState == Wexo::cMapHero::WALKING && map->mMapHero->mArrived && map->mSettled;
    });
  }
  // A frame drawn wholly after the present state: a busy machine runs several updates between
  // two frames, so the last one presented may still show an earlier state.
  Frame Fresh() {
    const int seen = run_.sandbox.host.FrameCount();
    EXPECT_TRUE(run_.RunUntil([&] { return run_.sandbox.host.FrameCount() >= seen + 2; }));
    const std::vector<Frame> frames = run_.sandbox.host.Frames();
    return frames.empty() ? Frame{} : frames.back();
  }

  Wexo::FPoint PointCentre(const Wexo::cMapPoint& point) const {
    const Wexo::FPoint screen = Map()->PointScreenPosition(point);
    return {screen.mX + point.mBoxX + point.mBoxW / 2, screen.mY + point.mBoxY + point.mBoxH / 2};
  }
  // The token's box on the screen.
  void TokenBox(Wexo::FPoint& min, Wexo::FPoint& max) const {
    Map()->mMapHero->GetRect(min, max);
    const Wexo::FPoint camera = Map()->mLevel->mCameraCenter;
    const Wexo::FPoint shift{kViewWidth / 2.0f - camera.mX, kViewHeight / 2.0f - camera.mY};
    min = {min.mX + shift.mX, min.mY + shift.mY};
    max = {max.mX + shift.mX, max.mY + shift.mY};
  }
  bool UnderToken(Wexo::FPoint p, float margin) const {
    Wexo::FPoint min;
    Wexo::FPoint max;
    TokenBox(min, max);
    return p.mX > min.mX - margin && p.mX < max.mX + margin && p.mY > min.mY - margin && p.mY < max.mY + margin;
  }

  // The token, every point in view with the picture of its state, the star row of every open
  // ordinary point and the flag of the selected one, each found in the presented frame.
  void ExpectEverythingShown() {
    ASSERT_TRUE(Settle()) << "the token never arrived";
    const Frame frame = Fresh();
    ASSERT_EQ(frame.width, kViewWidth);
    ASSERT_EQ(frame.height, kViewHeight);
    Wexo::CMapMenu* map = Map();

    Wexo::FPoint min;
    Wexo::FPoint max;
    TokenBox(min, max);
    const Wexo::FPoint token{(min.mX + max.mX) / 2, (min.mY + max.mY) / 2};
    ASSERT_TRUE(InView(token, 16));
    ASSERT_NE(map->mMapHero->mPlayer.mDesc, nullptr);
    const std::uint32_t cat = CentreColour(map->mMapHero->mPlayer.mDesc->mImage);
    EXPECT_TRUE(Near(At(frame, token.mX, token.mY), cat))
        << "token at " << token.mX << "," << token.mY << ": " << Hex(At(frame, token.mX, token.mY)) << " for " << Hex(cat);

    int shown = 0;
    for (Wexo::cMapPoint* point : Points()) {
      const Wexo::FPoint centre = PointCentre(*point);
      if (!InView(centre, 20) || UnderToken(centre, 0)) continue;
      SCOPED_TRACE("point " + std::to_string(point->mTrack + 1) + "-" + std::to_string(point->mLevelNo + 1));
      ++shown;
      ASSERT_NE(point->mMain.mDesc, nullptr);
      const std::uint32_t disc = CentreColour(point->mMain.mDesc->mImage);
      EXPECT_TRUE(Near(At(frame, centre.mX, centre.mY), disc))
          << Hex(At(frame, centre.mX, centre.mY)) << " for " << Hex(disc);
      if (!point->mLocked && point->mBonus == 0) {
        const std::uint32_t star = CentreColour(point->mPreset->mAnims[cMapPointPreset::EMPTY_STAR].mImage);
        const std::uint32_t full = CentreColour(point->mPreset->mAnims[cMapPointPreset::FULL_STAR].mImage);
        bool found = false;
        for (int y = 16; y < 48 && !found; ++y) {
          for (int x = -30; x <= 30 && !found; ++x) {
            const std::uint32_t pixel = At(frame, centre.mX + static_cast<float>(x), centre.mY + static_cast<float>(y));
            found = Near(pixel, star) || Near(pixel, full);
          }
        }
        EXPECT_TRUE(found) << "no star row below the open point";
        // The scrolling arrows at the view's edges leave the row whole.
        for (Wexo::sObject* node : map->mObjects) {
          auto* arrow = dynamic_cast<Wexo::cMapArrow*>(node);
          if (arrow == nullptr || !arrow->mVisible) continue;
          // A negative width mirrors the arrow in place.
          const float left = static_cast<float>(arrow->mX);
          const float right = left + static_cast<float>(std::abs(arrow->mWidth));
          const float top = static_cast<float>(arrow->mY);
          const float bottom = top + static_cast<float>(arrow->mHeight);
          const bool apart = right <= centre.mX - 30 || left >= centre.mX + 30 || bottom <= centre.mY + 16 ||
                             top >= centre.mY + 48;
          EXPECT_TRUE(apart) << arrow->mName << " over " << left << ".." << right << " x " << top << ".." << bottom
                             << " covers the star row below " << centre.mX << "," << centre.mY;
        }
      }
    }
    EXPECT_GE(shown, 3);

    Wexo::cMapPoint* selected = map->mSelected;
    ASSERT_NE(selected, nullptr);
    ASSERT_NE(selected->mFlag.mDesc, nullptr);
    const Wexo::FPoint at = map->PointScreenPosition(*selected);
    const Wexo::FPoint flag{at.mX + selected->mFlagOffset.mX + selected->mFlagSize.mX / 2,
                            at.mY + selected->mFlagOffset.mY + selected->mFlagSize.mY / 2};
    ASSERT_FALSE(UnderToken(flag, 0)) << "the token hides the flag";
    const std::uint32_t cloth = CentreColour(selected->mFlag.mDesc->mImage);
    EXPECT_TRUE(Near(At(frame, flag.mX, flag.mY), cloth)) << "flag: " << Hex(At(frame, flag.mX, flag.mY)) << " for " << Hex(cloth);
  }

 private:
  SampleRun& run_;
};

TEST(SampleDisplay, TheWorldMapShowsItsPointsTokenAndFlagAndAnswersTheMouse) {
  SampleRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAIN_MENU));
  ASSERT_NE(run.WaitForDialog(kNameDialogId), nullptr);
  run.Type("Tom");
  run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart"));
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_STORY_INTRO, "btnSkip"));
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOAD_LEVEL, "btnClickHere"));
  // The level's frames are not drawn: the pictures looked at here are the map's.
  run.app->drawing = false;
  const bool won = run.PlayLevel(0, 0);
  run.app->drawing = true;
  ASSERT_TRUE(won);
  ASSERT_NE(run.WaitForDialog(Wexo::kLevelUpDialogId, 4000), nullptr);
  ASSERT_TRUE(run.ClickDialog(Wexo::kLevelUpDialogId, "btnNextLevel"));

  MapView view(run);
  {
    SCOPED_TRACE("back from level 1-1");
    ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAP));
    view.ExpectEverythingShown();
  }
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAP, "btnMenu"));
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart"));
  {
    SCOPED_TRACE("in from the main menu");
    ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAP));
    view.ExpectEverythingShown();
  }

  // Hovering over the open point 1-1 grows it past its own disc; a click on the selected point
  // 1-2 opens that level.
  const std::vector<Wexo::cMapPoint*> points = view.Points();
  ASSERT_GE(points.size(), 2u);
  Wexo::cMapPoint* first = points[0];
  ASSERT_FALSE(first->mLocked);
  const Wexo::FPoint centre = view.PointCentre(*first);
  ASSERT_FALSE(view.UnderToken(centre, first->mBoxW));
  const float rim = first->mBoxW / 2 + 1;
  const std::uint32_t disc = CentreColour(first->mMain.mDesc->mImage);
  EXPECT_FALSE(Near(At(view.Fresh(), centre.mX + rim, centre.mY), disc)) << "grown before the hover";
  run.Inject(wexo_test::MotionEvent(static_cast<int>(centre.mX), static_cast<int>(centre.mY)));
  ASSERT_TRUE(run.RunUntil([&] { return view.Map()->mHovered == first; }, 10));
  EXPECT_TRUE(Near(At(view.Fresh(), centre.mX + rim, centre.mY), disc)) << "not grown under the pointer";

  ASSERT_EQ(view.Map()->mSelected, points[1]);
  const Wexo::FPoint play = view.PointCentre(*points[1]);
  const int x = static_cast<int>(play.mX);
  const int y = static_cast<int>(play.mY);
  run.Inject(wexo_test::MotionEvent(x, y));
  run.Step();
  run.Inject(wexo_test::ButtonEvent(true, SDL_BUTTON_LEFT, x, y));
  run.RunUpdates(2);
  run.Inject(wexo_test::ButtonEvent(false, SDL_BUTTON_LEFT, x, y));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_LOAD_LEVEL));
  EXPECT_EQ(Wexo::gLevelRequest.mapPath, "DATA\\MAPS\\map1-2.map");
  for (const std::string& box : run.BoxTexts()) ADD_FAILURE() << box;
}

// The map's three landscape pictures stand side by side and join without a seam: the view
// rests wherever a pan leaves it, and a pan to either end stops a few pixels short of it, so a
// seam would show as a strip of the next picture at the view's edge.
TEST(SampleDisplay, TheWorldMapsLandscapePicturesJoinWithoutASeam) {
  SampleRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  ASSERT_NE(Wexo::gTextureCache, nullptr);
  std::vector<Wexo::MemoryImage*> parts;
  for (const char* name : {"DATA\\DESIGN0\\MAP00.TGA", "DATA\\DESIGN0\\MAP01.TGA", "DATA\\DESIGN0\\MAP02.TGA"}) {
    Wexo::TextureCacheEntry* entry = Wexo::gTextureCache->GetImage(name, false);
    ASSERT_NE(entry, nullptr) << name;
    parts.push_back(dynamic_cast<Wexo::MemoryImage*>(entry->mImage));
    ASSERT_NE(parts.back(), nullptr) << name;
  }
  for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
    SCOPED_TRACE("seam " + std::to_string(k));
    Wexo::MemoryImage& left = *parts[k];
    Wexo::MemoryImage& right = *parts[k + 1];
    ASSERT_EQ(left.GetHeight(), right.GetHeight());
    // Rows on which two columns differ, the seam's pair against the pairs on either side of it:
    // a curve crossing the seam differs on a few rows, as it does between any two columns.
    const auto rowsApart = [](Wexo::MemoryImage& a, int ax, Wexo::MemoryImage& b, int bx) {
      int rows = 0;
      for (int y = 0; y < a.GetHeight(); ++y) {
        if (!Near(a.GetPixels()[y * a.GetWidth() + ax], b.GetPixels()[y * b.GetWidth() + bx])) ++rows;
      }
      return rows;
    };
    const int seam = rowsApart(left, left.GetWidth() - 1, right, 0);
    const int before = rowsApart(left, left.GetWidth() - 2, left, left.GetWidth() - 1);
    const int after = rowsApart(right, 0, right, 1);
    EXPECT_LE(seam, std::max(before, after) + 2) << seam << " rows differ across the seam, " << before << " and "
                                                 << after << " beside it";
  }
}

constexpr int kScrollBand = 50;

// Every point in view, hovered, shows its text on a dark plate that lies wholly inside the view
// and leaves the point itself (drawn larger while hovered) uncovered; points near either edge of
// the view included.
TEST(SampleDisplay, EveryHoverTextReadsOnAPlateInsideTheView) {
  SampleRun run([] {
    Wexo::ClearProfiles();
    ASSERT_TRUE(Wexo::CreateProfile("Tom", false, true));
    Wexo::PlayerProfile& player = *Wexo::CurrentProfile();
    player.track = player.openTrack = 1;
    player.level = player.openLevel = 3;
    player.newGame = 0;
    Wexo::SaveProfiles();
    Wexo::ClearProfiles();
  });
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"));
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart"));
  ASSERT_TRUE(run.WaitForScreen(Wexo::SCREEN_MAP));
  MapView view(run);
  ASSERT_TRUE(view.Settle());
  Wexo::CMapMenu* map = view.Map();
  ASSERT_NE(Wexo::FONT_STAT_LIGHT, nullptr);
  Wexo::testing::RecordingImage canvas(kViewWidth, kViewHeight);
  Wexo::Graphics g(&canvas);
  g.SetFont(Wexo::FONT_STAT_LIGHT);
  int hovered = 0;
  bool nearAnEdge = false;
  for (Wexo::cMapPoint* point : view.Points()) {
    const Wexo::FPoint centre = view.PointCentre(*point);
    if (!InView(centre, 2)) continue;
    SCOPED_TRACE("point " + std::to_string(point->mTrack + 1) + "-" + std::to_string(point->mLevelNo + 1));
    run.Inject(wexo_test::MotionEvent(static_cast<int>(centre.mX), static_cast<int>(centre.mY)));
    ASSERT_TRUE(run.RunUntil([&] { return map->mHovered == point; }, 10));
    ++hovered;
    int height = 0;
    const Wexo::CMapMenu::HoverBox box = map->HoverTextBox(*point, map->HoverText(*point, height), g);
    const Wexo::Rect& plate = box.plate;
    // Inside the view, and clear of the bands at its edges where the pointer scrolls the map
    // and the arrows show the way.
    EXPECT_TRUE(plate.mX >= kScrollBand && plate.mY >= 0 && plate.mX + plate.mWidth <= kViewWidth - kScrollBand &&
                plate.mY + plate.mHeight <= kViewHeight)
        << "plate " << plate.mX << "," << plate.mY << " " << plate.mWidth << "x" << plate.mHeight;
    EXPECT_TRUE(box.text.mY >= plate.mY && box.text.mY + box.text.mHeight <= plate.mY + plate.mHeight);
    // The point as drawn while hovered: 1.2 times its box about its position.
    const Wexo::FPoint at = map->PointScreenPosition(*point);
    const float left = at.mX + point->mBoxX * 1.2f;
    const float top = at.mY + point->mBoxY * 1.2f;
    const float right = left + point->mBoxW * 1.2f;
    const float bottom = top + point->mBoxH * 1.2f;
    EXPECT_TRUE(plate.mX >= right || plate.mX + plate.mWidth <= left || plate.mY >= bottom ||
                plate.mY + plate.mHeight <= top)
        << "plate " << plate.mX << "," << plate.mY << " over the point " << left << "," << top;
    nearAnEdge = nearAnEdge || centre.mX < kScrollBand + plate.mWidth / 2 ||
                 centre.mX > kViewWidth - kScrollBand - plate.mWidth / 2;
    // The plate is drawn: dark inside its rim, over the bright landscape. Near an edge the view
    // scrolls while the pointer rests there, so the plate is placed again for the frame.
    const Frame frame = view.Fresh();
    const Wexo::Rect drawn = map->HoverTextBox(*point, map->HoverText(*point, height), g).plate;
    const std::uint32_t pixel = At(frame, static_cast<float>(drawn.mX + 4), static_cast<float>(drawn.mY + 4));
    for (int shift = 0; shift < 24; shift += 8) {
      EXPECT_LT(static_cast<int>((pixel >> shift) & 0xFF), 90) << "no plate under the text: " << Hex(pixel);
    }
  }
  EXPECT_GE(hovered, 5);
  EXPECT_TRUE(nearAnEdge) << "no point near an edge of the view was hovered";
}

}  // namespace

namespace {

// The cursor picture's tip is where a click lands: in a window and in full screen, and at
// once after a switch between them, the frame shows the drawn cursor (the pixels that change
// when the picture gives way to the system's cursor) starting exactly at the pointer.
TEST(SampleDisplay, TheCursorsTipIsWhereThePointerIs) {
  SampleRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  ASSERT_TRUE(run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"));
  Wexo::CBaseDialog* nameDialog = run.WaitForDialog(kNameDialogId);
  ASSERT_NE(nameDialog, nullptr);
  Wexo::sObject* panel = Wexo::FindObject("sprPanel", nameDialog->mObjects);
  ASSERT_NE(panel, nullptr);
  // On the dialog's still panel, clear of its field and button; the pointer stays on that place
  // of the desktop while the mode switches under it.
  run.app->ChangeDisplayMode(true);
  run.Inject(wexo_test::MotionEvent(panel->mX + 30, panel->mY + 20));
  run.RunUpdates(2);
  w32::POINT pointer{};
  w32::GetCursorPos(&pointer);
  for (const bool windowed : {true, false, true}) {
    SCOPED_TRACE(windowed ? "in a window" : "in full screen");
    run.app->ChangeDisplayMode(windowed);
    ASSERT_EQ(run.app->windowedActual, windowed);
    w32::POINT at = pointer;
    w32::ScreenToClient(run.app->mainWindow, &at);
    const int x = at.x;
    const int y = at.y;
    ASSERT_TRUE(x >= 32 && y >= 32 && x < kViewWidth - 32 && y < kViewHeight - 32) << x << "," << y;
    // What the cursor thread does every 10 ms.
    run.app->RunCursorPass();
    run.app->SetOwnCursorsEnabled(true);
    const Frame drawn = run.FreshFrame();
    run.app->SetOwnCursorsEnabled(false);
    const Frame plain = run.FreshFrame();
    run.app->SetOwnCursorsEnabled(true);
    ASSERT_TRUE(drawn.width == plain.width && drawn.height == plain.height && drawn.width > 0);
    int left = drawn.width, top = drawn.height, right = -1, bottom = -1;
    // The display's cursor area: 64 x 64 pixels around the pointer.
    for (int py = y - 32; py < y + 32; ++py) {
      for (int px = x - 32; px < x + 32; ++px) {
        const std::size_t i = static_cast<std::size_t>(py) * static_cast<std::size_t>(drawn.width) + static_cast<std::size_t>(px);
        if (drawn.pixels[i] == plain.pixels[i]) continue;
        left = std::min(left, px);
        top = std::min(top, py);
        right = std::max(right, px);
        bottom = std::max(bottom, py);
      }
    }
    EXPECT_TRUE(left == x && top == y) << "pointer at " << x << "," << y << ", cursor drawn over " << left << "," << top
                                       << " .. " << right << "," << bottom;
  }
}

}  // namespace

namespace {

// The story slides' captions read white on the black letterbox: each is drawn nearly opaque
// from early in its scene on, not faded in over the whole scene.
TEST(SampleDisplay, StoryCaptionsReadWhiteOnTheLetterbox) {
  SampleRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  Wexo::testing::FixedFont font;
  constexpr int kReadableAlpha = 200;
  constexpr int kLongestFadeUpdates = 60;
  for (const char* story : {"scene", "diamond_red", "final"}) {
    SCOPED_TRACE(story);
    Wexo::StoryPlayer player(std::string("DATA\\STORY\\") + story);
    ASSERT_FALSE(player.scenes.empty());
    for (auto& scene : player.scenes) {
      for (auto& track : scene->actors) {
        if (!track->text.empty()) track->font = &font;
      }
    }
    std::map<std::string, int> dimUpdates;
    std::map<std::string, int> shownUpdates;
    Wexo::testing::RecordingImage image(kViewWidth, kViewHeight);
    Wexo::Graphics g(&image);
    for (int update = 0; update < 6000 && !player.finished; ++update) {
      player.UpdateStory();
      font.mDrawn.clear();
      player.DrawStory(&g);
      for (const Wexo::testing::DrawnString& drawn : font.mDrawn) {
        if (drawn.mText.empty()) continue;
        ++shownUpdates[drawn.mText];
        if (drawn.mColor.mAlpha < kReadableAlpha) ++dimUpdates[drawn.mText];
      }
    }
    EXPECT_FALSE(shownUpdates.empty());
    for (const auto& [text, updates] : shownUpdates) {
      EXPECT_LE(dimUpdates[text], kLongestFadeUpdates) << "\"" << text << "\" dim for " << dimUpdates[text] << " of "
                                                       << updates << " updates";
    }
  }
}

// The result dialog's sparks, burst at each value as it is revealed, never hide a text of the
// dialog: drawn while a value's sparks fly, the dialog's letters and the ground within 4 px of
// them show the same with the sparks as without them. White sparks and their glow over white
// letters wash them out.
TEST(SampleDisplay, TheResultDialogsSparksLeaveItsTextsReadable) {
  SampleRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  Wexo::CLevelUp dialog("dlgLevelUp", Wexo::kLevelUpDialogId, 3, 2, 5, 4, 2, 1, 75, false);
  ASSERT_NE(dialog.mSparks, nullptr);
  Wexo::MemoryImage image;
  image.Create(kViewWidth, kViewHeight);
  Wexo::Graphics g(&image);
  const auto draw = [&] {
    g.SetColor(Wexo::Color(0, 0, 0, 255));
    g.FillRect(0, 0, kViewWidth, kViewHeight);
    dialog.Draw(&g);
    const std::uint32_t* pixels = image.GetPixels();
    return std::vector<std::uint32_t>(pixels, pixels + kViewWidth * kViewHeight);
  };
  const auto apart = [](std::uint32_t a, std::uint32_t b) {
    int d = 0;
    for (int shift : {0, 8, 16}) {
      d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return d >= 48;
  };
  // The letters and the ground within 4 px of them: where a text drawn over the dialog without
  // sparks differs from the dialog drawn without its texts, and around.
  const auto letters = [&] {
    std::unique_ptr<Wexo::cParticleSystem> flying = std::move(dialog.mSparks);
    const std::vector<std::uint32_t> plain = draw();
    std::vector<Wexo::sObject*> shown;
    for (Wexo::sObject* object : dialog.mObjects) {
      if (object->mType == 4 && object->mVisible) {
        shown.push_back(object);
        object->SetVisible(false);
      }
    }
    const std::vector<std::uint32_t> bare = draw();
    for (Wexo::sObject* object : shown) object->SetVisible(true);
    dialog.mSparks = std::move(flying);
    constexpr int kAround = 4;
    std::vector<bool> near(plain.size(), false);
    for (int y = 0; y < kViewHeight; ++y) {
      for (int x = 0; x < kViewWidth; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * kViewWidth + x;
        if (!apart(plain[i], bare[i])) continue;
        for (int v = std::max(0, y - kAround); v <= std::min(kViewHeight - 1, y + kAround); ++v) {
          for (int u = std::max(0, x - kAround); u <= std::min(kViewWidth - 1, x + kAround); ++u) {
            near[static_cast<std::size_t>(v) * kViewWidth + u] = true;
          }
        }
      }
    }
    return std::make_pair(plain, near);
  };
  // Every 50 ms from the first reveal until a second after the last, while the sparks fly.
  int reveals = 0;
  int sinceReveal = 1 << 20;
  long worst = 0;
  long worstCovered = 1;
  int worstStage = 0;
  long covered = 0;
  for (int update = 0; update < 3000 && (reveals == 0 || sinceReveal < 100); ++update) {
    const int stage = dialog.mStage;
    dialog.Update();
    ++sinceReveal;
    if (dialog.mStage != stage) {
      ++reveals;
      sinceReveal = 0;
    }
    if (reveals == 0 || update % 5 != 0) continue;
    const std::vector<std::uint32_t> sparks = draw();
    const auto [plain, near] = letters();
    long washed = 0;
    covered = 0;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      if (!near[i]) continue;
      ++covered;
      if (apart(sparks[i], plain[i])) ++washed;
    }
    if (washed * worstCovered > worst * covered) {
      worst = washed;
      worstCovered = covered;
      worstStage = dialog.mStage;
    }
  }
  EXPECT_GE(reveals, 4);
  ASSERT_GT(covered, 0);
  EXPECT_LE(worst * 100, worstCovered) << "at stage " << worstStage << ", sparks change " << worst << " of "
                                       << worstCovered << " pixels of the dialog's letters and the ground around them";
}

// A story's first scene fades in from black quickly, except the final story's: the first
// epilogue is spoken over it while it stands at its start, so it shows whole from its start.
TEST(SampleDisplay, StoryFirstScenesFadeInQuicklyButTheFinalOneShowsAtOnce) {
  SampleRun run;
  ASSERT_TRUE(run.Start());
  ASSERT_TRUE(run.RunUntilHandOver()) << run.Slots();
  constexpr int kQuickFadeUpdates = 60;
  const struct {
    const char* story;
    bool fadesIn;
  } cases[] = {{"scene", true}, {"diamond_red", true}, {"final", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.story);
    Wexo::StoryPlayer player(std::string("DATA\\STORY\\") + c.story);
    ASSERT_FALSE(player.scenes.empty());
    const Wexo::StoryScene& scene = *player.scenes[0];
    if (c.fadesIn) {
      EXPECT_LT(scene.camera.alpha, 10.0f);
    } else {
      EXPECT_EQ(scene.camera.alpha, 255.0f);
      for (const auto& track : scene.actors) {
        if (track->image == nullptr || track->start_time != 0) continue;
        EXPECT_EQ(track->key0.alpha, 255.0f) << "a figure fades in from nothing";
      }
    }
    for (int update = 0; update < kQuickFadeUpdates && player.current == 0; ++update) player.UpdateStory();
    EXPECT_EQ(player.current, 0u);
    EXPECT_EQ(scene.camera.alpha, 255.0f) << "still fading after " << kQuickFadeUpdates << " updates";
  }
}

}  // namespace
