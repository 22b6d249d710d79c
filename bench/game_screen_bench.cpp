// One update of the level play screen on the map writer's generated level (2000 objects, 30
// scripted enemies, the scripted hero) with a busy display (bench/GameScreenFixture.h); beside
// it the same level through the context's UpdateLevel alone. The screen's own part of an update
// is the difference; the target is within 1.05x.
// The HUD with every element (scores, level, lives, oxygen, four power-ups, hearts, the star
// plate, a tutorial page, three captions, 20 flying icons) over an empty level on the software
// 3D screen, 800 x 600 (BM_GameDrawHud), beside the same frame's paints handed to the screen
// image straight with the arguments they had, the texts as the pictures the system font made
// for them (BM_HudCallsDirect). Target: within 1.15x.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "bench/Device3D.h"
#include "bench/GameScreenFixture.h"
#include "bench/PaintCapture.h"
#include "graphics/SysFont.h"
#include "tools/mapwriter/MapBuilder.h"

namespace {

using wexo_bench::GameScreenFixture;

void BM_GameUpdate(benchmark::State& state) {
  GameScreenFixture f;
  for (int i = 0; i < GameScreenFixture::kWarmUpTicks; ++i) f.Update();
  for (auto _ : state) f.Update();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameUpdate);

void BM_UpdateLevelOnly(benchmark::State& state) {
  GameScreenFixture f;
  for (int i = 0; i < GameScreenFixture::kWarmUpTicks; ++i) f.UpdateLevelOnly();
  for (auto _ : state) f.UpdateLevelOnly();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UpdateLevelOnly);

// The play screen on an empty level, every HUD element given one texture of four 32 x 32
// frames and one system font, and brought to a frame where all of them show.
struct HudScene {
  HudScene() : device(800, 600), font("Arial", 14, false, false, false) {
    std::string pattern = (std::filesystem::temp_directory_path() / "wexo-hud-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    root = pattern;
    Wexo::MapBuilder map;
    map.Size(800, 600);
    map.Layer("main");
    if (!map.Write(root + "/empty.map") || !device.Ok()) return;
    texture = device.Texture(std::vector<std::uint32_t>(32 * 128, 0xFF80C0E0u), 32, 128, 4);
    if (texture == nullptr) return;
    game = std::make_unique<Wexo::cGame>("mnGame", false, false, root + "/empty.map", false);
    Place();
    ok = true;
  }
  ~HudScene() {
    game.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  HudScene(const HudScene&) = delete;
  HudScene& operator=(const HudScene&) = delete;

  void Place() {
    using namespace Wexo;
    Image* image = texture.get();
    HudLayout& hud = game->mHud;
    int y = 10;
    for (HudLayout::Item* item : {&hud.scores, &hud.level, &hud.life}) {
      *item = {10, y, image, 50, y + 8, &font};
      y += 40;
    }
    hud.backImage = hud.barImage = hud.hitImage = hud.starPlate = image;
    hud.backX = hud.barX = 300;
    hud.backY = hud.barY = 10;
    hud.hitX = 500;
    hud.hitY = 10;
    hud.hitSpace = 4;
    hud.starPlateX = 700;
    hud.starPlateY = 10;
    hud.starFont = &font;
    hud.starTextX = 740;
    hud.starTextY = 18;
    hud.bonusX = 10;
    hud.bonusY = 200;
    hud.bonusStep = 50;
    sAnimDesc& anim = animation;
    anim.mFrames = 4;
    anim.mTime = 40;
    anim.mImage = image;
    anim.mBbxs = anim.mBbys = 32;
    for (PowerUpSlot& slot : game->mPowerUps) {
      slot.Init(&anim, 32, 32, 40, 8, 0, 0, 0, 0, image, &font);
      slot.duration = slot.timeLeft = 1000000;
      game->mActivePowerUps.push_back(&slot);
    }
    game->mOxygenFade = 20;
    game->mOxygen = 20000;
    game->mArmor = 3.5f;
    game->mArmorMax = 5;
    TutorialPlate& tutorial = game->mTutorial;
    tutorial.plateImage = image;
    tutorial.plateX = 250;
    tutorial.plateY = 420;
    tutorial.font = &font;
    tutorial.textX = 300;
    tutorial.textY = 430;
    tutorial.textWidth = 300;
    tutorial.textHeight = 120;
    tutorial.pages.push_back({"tu_bench", "Jump over the gap and hold the key to go higher.", image});
    RequestTutorialPage(tutorial, "tu_bench");
    CaptionAnim in;
    CaptionAnim out;
    StandardCaptionAnims(in, out, 0);
    int captionY = 200;
    for (Caption& caption : game->mCaptions) {
      CaptionSetText("LEVEL UP", caption, nullptr, 400, captionY, -1, in, out);
      for (CaptionLetter& letter : caption.letters) {
        letter.image = image;
        letter.glyph = Rect(0, 0, 32, 32);
      }
      CaptionStartIn(caption);
      captionY += 60;
    }
    game->mBonusKinds[0].mAnimation = anim;
    for (int i = 0; i < 20; ++i) {
      HomingItem item;
      item.Init(20, 20, anim, 0, 0xFFFFFFFFu, 0, 700.0f - static_cast<float>(i) * 25, 500, 1);
      game->mFlyingIcons->Add(item);
    }
    // The captions' letters and the tutorial plate fly in; the icons are on their way.
    for (int i = 0; i < 60; ++i) {
      game->mFlyingIcons->Update();
      UpdateTutorial(tutorial);
      for (Caption& caption : game->mCaptions) CaptionUpdate(caption);
    }
  }

  wexo_bench::Device3D device;
  Wexo::SysFont font;
  std::string root;
  std::unique_ptr<Wexo::MemoryImage> texture;
  // The power-up slots keep a pointer to it.
  Wexo::sAnimDesc animation;
  std::unique_ptr<Wexo::cGame> game;
  bool ok = false;
};

void BM_GameDrawHud(benchmark::State& state) {
  HudScene scene;
  if (!scene.ok) {
    state.SkipWithError("the HUD could not be set up on the software 3D device");
    return;
  }
  for (auto _ : state) scene.device.Frame([&] { scene.game->DrawHud(&scene.device.ScreenGraphics()); });
}
BENCHMARK(BM_GameDrawHud)->Unit(benchmark::kMicrosecond);

void BM_HudCallsDirect(benchmark::State& state) {
  HudScene scene;
  if (!scene.ok) {
    state.SkipWithError("the HUD could not be set up on the software 3D device");
    return;
  }
  wexo_bench::PaintCapture capture(800, 600);
  // The texts' pictures are made for each draw; the replay paints copies of them.
  capture.KeepCopiesOf([&](const Wexo::Image* image) { return image != scene.texture.get(); }, &scene.device.app);
  Wexo::Graphics captureGraphics(&capture);
  scene.game->DrawHud(&captureGraphics);
  Wexo::Image& screen = *scene.device.ScreenGraphics().mDestImage;
  for (auto _ : state) scene.device.Frame([&] { capture.Replay(screen); });
  state.counters["paints"] = static_cast<double>(capture.Count());
}
BENCHMARK(BM_HudCallsDirect)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
