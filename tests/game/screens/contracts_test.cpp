// What the game's screens, effects and rasterizer use of the shell, the drawing core, the
// resources and the level world's helpers: every operation is named here, so a missing one
// fails the build, and each is called with the result its callers rely on.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "base/KeyNames.h"
#include "base/MersenneTwister.h"
#include "game/app/GameApp.h"
#include "game/screens/menus/GameGlobals.h"
#include "game/core/GameRandom.h"
#include "game/core/IniReader.h"
#include "game/screens/menus/CBaseMenu.h"
#include "game/screens/menus/CFade.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/ImageFont.h"
#include "graphics/ImageTransform.h"
#include "graphics/Matrix3x3.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "graphics/TriangleVertex.h"
#include "resources/ResourceBinding.h"
#include "tests/game/GameTestKit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/game/GameTestApp.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

namespace {

using Wexo::Color;
using Wexo::GameApp;
using Wexo::Rect;

// Drives one application object through scene start, fade, scene switch, focus loss and return,
// music, volumes and a dialog, in an order where later checks depend on state left by earlier
// calls. The sandbox, the folder and the globals guard are declared before the application, so
// they are destroyed after it.
TEST(Contracts, ApplicationShell) {
  wexo_test::AppSandbox sandbox;
  wexo_game_test::GameFolder folder;
  wexo_game_test::GameGlobalsReset globals;
  // Operations that need the whole start-up are run by the application's own tests.
  [[maybe_unused]] void (GameApp::*init)() = &GameApp::Init;
  // Each typed member pointer pins the parameter list and return type and picks one overload,
  // without running the function.
  [[maybe_unused]] void (GameApp::*loader)() = &GameApp::LoadResourcesInBackground;
  [[maybe_unused]] void (GameApp::*handOver)() = &GameApp::OnLoaderFinished;
  [[maybe_unused]] void (GameApp::*present)(const Rect*) = &GameApp::PresentScreen;
  [[maybe_unused]] void (GameApp::*mode)(bool, bool, bool) = &GameApp::ChangeDisplayMode;
  [[maybe_unused]] Wexo::Image* (GameApp::*image)(const std::string&, bool) = &GameApp::GetImage;

  auto app = std::make_unique<GameApp>(std::make_unique<wexo_game_test::RecordingServices>());
  auto* music = new wexo_game_test::RecordingMusic();
  app->music = music;
  EXPECT_EQ(app->width, 800);
  EXPECT_EQ(app->height, 600);
  EXPECT_TRUE(Wexo::gTestMapPath.empty());
  EXPECT_TRUE(app->fullScreenSetting && app->customCursorSetting && app->hardware3DSetting);
  // The scene numbers index the scenes array below, so a renumbering stops the build here instead
  // of reaching the wrong slot at run time.
  static_assert(Wexo::SCREEN_LOADING == 0 && Wexo::SCREEN_GAME == 15 && Wexo::SCREEN_QUIT == 16);

  Wexo::WidgetManager* manager = app->GetToolkitWidgetManager();
  app->StartScenes(Wexo::SCREEN_LOADING);
  // Slot 17: the first loading screen.
  EXPECT_EQ(app->loadingScreen, app->scenes[Wexo::SCREEN_LOADING]);
  // This only starts the fade. The test then calls SwitchScene itself instead of running updates
  // until the fade ends.
  app->FadeToScene(Wexo::SCREEN_LOADING, Wexo::SCREEN_MAIN_MENU);
  EXPECT_TRUE(app->fade->IsFadingOut());
  app->SwitchScene(Wexo::SCREEN_LOADING, Wexo::SCREEN_MAIN_MENU);
  EXPECT_EQ(app->loadingScreen, nullptr);
  // The game slot gets a plain menu, so that losing the focus has a screen to put into mode 1.
  app->scenes[Wexo::SCREEN_GAME] = new Wexo::CBaseMenu("mnGame");
  app->AppLostFocus();
  EXPECT_EQ(Wexo::gGamePaused, 1);
  EXPECT_EQ(app->scenes[Wexo::SCREEN_GAME]->mMode, 1);
  app->AppGotFocus();
  EXPECT_EQ(Wexo::gGamePaused, 0);
  EXPECT_EQ(Wexo::gLoadingDone, 0);

  // Track 3 has to be current before the random theme starts, because the check below expects it
  // as the previous track. The new track is random, so only its lower bound is checked.
  app->SwitchMusicTrack(3);
  app->PlayRandomTheme();
  EXPECT_EQ(Wexo::gPreviousTrack, 3);
  EXPECT_GE(Wexo::gCurrentTrack, 1);
  app->music->FadeAllSongsOut(true, 0.005);

  app->SetMusicVolume(0.25);
  // The two volumes differ on purpose: if setting the effects volume also changed the music
  // volume, the next check would read 0.5 instead of 0.25.
  app->SetSfxVolume(0.5);
  EXPECT_DOUBLE_EQ(app->GetMusicVolume(), 0.25);
  app->SetCursor(0);
  app->SetOwnCursorsEnabled(false);
  app->PlaySoundEffect(0);

  // Widgets and the framework dialog.
  auto* dialog = new Wexo::Dialog(100, true, "", "", "", Wexo::Dialog::BUTTONS_OK_CANCEL);
  EXPECT_TRUE(dialog->IsModal());
  // The id matches the one given to the constructor, and the removal and lookup below use it
  // again.
  app->AddDialog(100, dialog);
  dialog->Resize(0, 0, 10, 10);
  dialog->Invalidate();
  manager->BringToFront(dialog);
  manager->SendToBack(dialog);
  manager->SetFocus(dialog);
  EXPECT_GE(manager->mLastMouseX, 0);
  app->RemoveDialog(100);
  EXPECT_EQ(app->GetDialog(100), nullptr);
  // The dialog pointer must not be used from here on.
  app->DeleteQueuedWidgets();
}

// Draws a 4x4 source into a 16x16 target through the drawing calls the game uses. Apart from one
// filled pixel the results are not compared, so most calls only have to compile and return.
TEST(Contracts, DrawingImagesAndFonts) {
  // The colours differ in alpha alone, so the comparison must include it.
  EXPECT_TRUE(Color(1, 2, 3, 4) != Color(1, 2, 3, 5));
  EXPECT_EQ(Color::White.mAlpha, 255);
  Wexo::Matrix3x3 matrix;
  matrix.Translate(1, 2);
  matrix.Rotate(0.5f);
  matrix.Scale(2, 2);
  Wexo::ImageTransform transform;
  transform.Translate(1, 1);
  transform.Rotate(0.25f);
  transform.Scale(-1, 1);
  // The draws below use the transform after this reset, without the shift, turn and mirroring
  // above, while the matrix keeps its three steps.
  transform.Reset();

  Wexo::MemoryImage source;
  source.Create(4, 4);
  // A new image is a single cell, which makes 0 the only valid tile index in the tile calls below.
  EXPECT_EQ(source.GetRows(), 1);
  EXPECT_EQ(source.GetColumns(), 1);
  // The pixel is written before the alpha scan and the palette conversion so that both see it:
  // alpha 0x80 is 128 of 255, with full red.
  source.GetPixels()[0] = 0x80FF0000u;
  source.ScanAlphaUsage();
  source.ConvertToPalette();
  Wexo::MemoryImage target;
  target.Create(16, 16);
  Wexo::Graphics g(&target);
  g.SetColor(Color(0, 0, 255, 255));
  g.SetTintImages(true);
  g.SetDrawMode(0);
  // No font is set for the rest of the test, so the text calls further down must cope with a null
  // font.
  g.SetFont(nullptr);
  g.IntersectClip(0, 0, 8, 8);
  g.ResetClip();
  g.FillRect(0, 0, 2, 2);
  // Opaque blue (0, 0, 255, 255) is stored as 0xFF0000FF, with alpha in the top byte and blue in
  // the lowest. The check comes before the image draws, which also cover this pixel.
  EXPECT_EQ(target.GetPixels()[0], 0xFF0000FFu);
  g.DrawRect(Rect(0, 0, 3, 3));
  g.DrawImage(&source, 0, 0);
  g.DrawImage(&source, 0, 0, Rect(0, 0, 2, 2));
  g.DrawImage(&source, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4));
  g.DrawImageSubpixel(&source, 0.5f, 0.5f);
  g.DrawTile(&source, Rect(0, 0, 4, 4), 0);
  g.DrawTileSubpixel(&source, 0, 1.0f, 1.0f);
  g.DrawTileRotated(&source, 0, 1.0f, 1.0f, 0.5, 2, 2);
  g.DrawTileWithTransform(&source, 0, transform, 4.0f, 4.0f);
  g.DrawWithTransform(&source, transform, 4, 4);
  g.DrawWithTransformSubpixel(&source, transform, 4.0f, 4.0f);
  g.DrawWithTransformSubpixel(&source, transform, Rect(0, 0, 2, 2), 4.0f, 4.0f);
  g.DrawWithMatrix(&source, matrix, 4.0f, 4.0f);
  g.DrawWithMatrix(&source, matrix, Rect(0, 0, 2, 2), 4.0f, 4.0f);
  // The corners (0,0), (8,0) and (0,8) take texture positions (0,0), (1,0) and (0,1), so the
  // triangle covers half of an 8x8 square.
  const Wexo::TriangleVertex triangle[3] = {{0, 0, 0, 0, 0}, {8, 0, 1, 0, 0}, {0, 8, 0, 1, 0}};
  g.DrawTexturedTriangles(&source, triangle, 1);
  g.DrawImageRectTex(&source, 0, 0, 4, 4, 0, 0, 1, 1);
  g.DrawImageMasked(&source, 0, 0, &source, 0, 0, 1, 1);
  g.DrawString("x", 0, 0);
  g.DrawColorMarkupText("x", 0, 0, 10, -1, true, 0, 1, -1);
  g.DrawFlowedText("x y", Rect(0, 0, 10, 10), -1, -1);
  g.MeasureFlowedText("x y", 10, -1);
  [[maybe_unused]] int (Wexo::Font::*ascent)() = &Wexo::Font::GetAscent;
  [[maybe_unused]] int (Wexo::Font::*height)() = &Wexo::Font::GetHeight;
  [[maybe_unused]] int (Wexo::Font::*width)(const std::string&) = &Wexo::Font::StringWidth;
  [[maybe_unused]] int (Wexo::Font::*charWidth)(char) = &Wexo::Font::CharWidth;
  [[maybe_unused]] void (Wexo::ImageFont::*prepare)() = &Wexo::ImageFont::Prepare;
  // Unlike the typed pointers above, auto* accepts only a static member function that is not
  // overloaded, and it leaves the signature open.
  [[maybe_unused]] auto* matrixPaint = &Wexo::MemoryImage::PaintWithMatrixImpl;
  [[maybe_unused]] auto* trianglePaint = &Wexo::MemoryImage::PaintTrianglesImpl;
}

TEST(Contracts, ResourcesRandomKeysAndWholeFiles) {
  int fontIds = 0;
  for (const char* name : {"FONT_GENERAL", "FONT_MESSAGE", "FONT_STAGE", "FONT_STAGE_NAME",
                           "FONT_STAT_DARK", "FONT_STAT_LIGHT", "FONT_STORY", "FONT_TUTORIAL"}) {
    const int id = Wexo::GetResourceIdByName(name);
    // The range is asserted before the shift, so a bad id ends the test instead of shifting by an
    // invalid amount.
    ASSERT_TRUE(id >= 0 && id < 8) << name;
    fontIds |= 1 << id;
  }
  // Eight names set one bit each, so 0xFF proves that the ids 0 to 7 are each used once. If two
  // names shared an id, a bit would stay clear.
  EXPECT_EQ(fontIds, 0xFF);
  EXPECT_GE(Wexo::GetResourceIdByName("SOUND_LETTER"), 8);
  EXPECT_GE(Wexo::GetResourceIdByName("SOUND_SPLASH"), 8);
  // An unknown name gives the positive number 143, so a test for a negative id would not catch it.
  EXPECT_EQ(Wexo::GetResourceIdByName("nothing"), 143);

  Wexo::InitGlobalRandom();
  const std::uint32_t first = Wexo::GlobalRandom();
  EXPECT_LE(first, 0x7FFFFFFFu);
  // Initialising again must restart the sequence, so the next draw equals the first one.
  Wexo::InitGlobalRandom();
  EXPECT_EQ(Wexo::GlobalRandom(), first);
  // The bound is exclusive: 7 itself must not come up.
  EXPECT_LT(Wexo::GlobalRandomBelow(7), 7);
  EXPECT_EQ(Wexo::VirtualKeyName(65), "A");

  // The shared linear generator starts from its fixed seed.
  wexo_game_test::GameGlobalsReset globals;
  EXPECT_EQ(Wexo::gGameRandom.mState, 125423u);
  Wexo::testing::ScratchFolder folder{"wexo-contract"};
  Wexo::testing::WriteFileBytes("whole.bin", std::string("abc"));
  Wexo::LoadedFile file;
  std::snprintf(file.name, sizeof(file.name), "whole.bin");
  // The structure carries the name in and the result out. A failed load stops the test before the
  // length is read, and the length counts the three bytes written, with no terminator.
  ASSERT_TRUE(Wexo::LoadWholeFile(file));
  EXPECT_EQ(file.length, 3);
}

}  // namespace
