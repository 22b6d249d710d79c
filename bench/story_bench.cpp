// One frame of a story scene (12 actor tracks turning, zooming, flipping and jittering, a camera
// track and 6 texts) into an 800 x 600 memory image through the story player
// (BM_StoryFrame), beside the same 12 matrix draws from precomputed matrices and the same 6
// flowed texts from precomputed rectangles (BM_StoryPaintsDirect): the difference is the cost
// of evaluating the tracks and the bookkeeping. Target: within 1.1x. The same pair on the
// software 3D device, 800 x 600, with the picture as a texture (BM_StoryFrame3D,
// BM_StoryPaintsDirect3D), same target.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/Device3D.h"
#include "game/core/GameRandom.h"
#include "game/screens/story/StoryPlayer.h"
#include "graphics/Color.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/ImageHost.h"
#include "graphics/Matrix3x3.h"
#include "graphics/MemoryImage.h"
#include "graphics/Rect.h"
#include "graphics/SysFont.h"

namespace {

constexpr int kActors = 12;
constexpr int kTexts = 6;

struct StoryFixture {
  // The actors show `texture` when given (a picture prepared on a device), else a picture of
  // their own.
  explicit StoryFixture(Wexo::Image* texture = nullptr)
      : picture(&host), dest(&host), font("Arial", 14, false, false, false) {
    picture.Create(64, 256);  // four frames of 64 x 64
    dest.Create(800, 600);
    // No files: a scene without sections, filled in code.
    story = std::make_unique<Wexo::StoryPlayer>("no-such-story");
    story->scenes.push_back(std::make_unique<Wexo::StoryScene>("no-such-scene.ini"));
    Wexo::StoryScene& scene = *story->scenes[0];
    scene.active = true;
    story->finished = false;
    auto camera = std::make_unique<Wexo::StoryTrack>("none", "camera", true);
    camera->finish_time = 100000;
    camera->key1.x = 50;
    camera->key1.scale = 1.2f;
    scene.cameras.push_back(std::move(camera));
    for (int i = 0; i < kActors; ++i) {
      auto track = std::make_unique<Wexo::StoryTrack>("none", "a", false);
      track->finish_time = 100000;
      track->image = texture != nullptr ? texture : &picture;
      track->max_frame = 4;
      track->frame_width = 64;
      track->frame_height = 64;
      track->flip_x = (i & 1) != 0;
      track->c_x = 5;
      track->key0.x = 60.0f * i;
      track->key1.x = 60.0f * i + 200;
      track->key0.y = 150 + 20.0f * i;
      track->key1.y = 200;
      track->key1.angle = 3;
      track->key0.scale = 0.8f;
      track->key1.scale = 1.6f;
      track->key1.frame = 40;
      track->key0.noise_x = track->key0.noise_y = 3;
      track->key0.type = 1 + i % 4;
      if (i < kTexts) {
        track->font = &font;
        track->text = "A story line that wraps over a few lines of its rectangle, number " +
                      std::to_string(i);
        track->text_sx = 260;
        track->text_sy = 80;
      }
      scene.actors.push_back(std::move(track));
    }
    scene.duration = 100000;
    scene.elapsed = 40000;
  }
  Wexo::DetachedImageHost host;
  Wexo::MemoryImage picture;
  Wexo::MemoryImage dest;
  Wexo::SysFont font;
  std::unique_ptr<Wexo::StoryPlayer> story;
};

void BM_StoryFrame(benchmark::State& state) {
  StoryFixture f;
  Wexo::Graphics g(&f.dest);
  for (auto _ : state) f.story->DrawStory(&g);
}
BENCHMARK(BM_StoryFrame)->Unit(benchmark::kMillisecond);

// Keeps the matrix draws a frame hands to its image, to replay them without the story.
class PaintCapture : public Wexo::Image {
 public:
  PaintCapture() {
    mWidth = 800;
    mHeight = 600;
  }
  struct Paint {
    Wexo::Image* src;
    float x, y;
    Wexo::Matrix3x3 matrix;
    Wexo::Rect source;
    Wexo::Color colour;
  };
  void PaintWithMatrix(Wexo::Image* src, float x, float y, const Wexo::Matrix3x3& matrix,
                       const Wexo::Rect&, const Wexo::Color& color, int, const Wexo::Rect& srcRect,
                       bool) override {
    paints.push_back({src, x, y, matrix, srcRect, color});
  }
  std::vector<Paint> paints;
};

// The frame's paints and text rectangles, taken once, replayed on any Graphics.
class DirectFrame {
 public:
  explicit DirectFrame(StoryFixture& f) : f_(f) {
    Wexo::Graphics captureGraphics(&capture_);
    f.story->DrawStory(&captureGraphics);
    // The text rectangles at the frame's time, placed as the story places them.
    const Wexo::StoryScene& scene = *f.story->scenes[0];
    Wexo::GameRandom scratch;
    for (int i = 0; i < kTexts; ++i) {
      const Wexo::StoryTrack& track = *scene.actors[static_cast<std::size_t>(i)];
      const Wexo::StoryKeyframe s = Wexo::InterpolateStoryKeyframe(track, scene.elapsed, scratch);
      texts_.emplace_back(static_cast<int>(s.x - track.text_x / 2), static_cast<int>(s.y - track.text_y / 2),
                          static_cast<int>(track.text_sx), static_cast<int>(track.text_sy));
    }
  }
  void Draw(Wexo::Graphics& g) const {
    const Wexo::StoryScene& scene = *f_.story->scenes[0];
    g.SetDrawMode(Wexo::DRAWMODE_NORMAL);
    g.SetTintImages(true);
    for (const PaintCapture::Paint& p : capture_.paints) {
      g.SetColor(p.colour);
      g.DrawWithMatrix(p.src, p.matrix, p.source, p.x, p.y);
    }
    g.SetColor(Wexo::Color(0, 0, 0, 255));
    g.FillRect(0, 0, 800, 150);
    g.FillRect(0, 450, 800, 150);
    g.SetFont(&f_.font);
    g.SetColor(Wexo::Color(255, 255, 255, 255));
    for (int i = 0; i < kTexts; ++i) {
      g.DrawFlowedText(scene.actors[static_cast<std::size_t>(i)]->text, texts_[static_cast<std::size_t>(i)], -1, 0);
    }
    g.SetTintImages(false);
  }

 private:
  StoryFixture& f_;
  PaintCapture capture_;
  std::vector<Wexo::Rect> texts_;
};

void BM_StoryPaintsDirect(benchmark::State& state) {
  StoryFixture f;
  const DirectFrame direct(f);
  Wexo::Graphics g(&f.dest);
  for (auto _ : state) direct.Draw(g);
}
BENCHMARK(BM_StoryPaintsDirect)->Unit(benchmark::kMillisecond);

// The story on an 800 x 600 device, its actors showing a picture of four 64 x 64 frames
// prepared there; no fixture when the device or the picture could not be had.
struct DeviceStory {
  DeviceStory() {
    if (device.Ok()) texture = device.Texture(std::vector<std::uint32_t>(64 * 256, 0xFFC08040u), 64, 256, 4);
    if (texture != nullptr) fixture = std::make_unique<StoryFixture>(texture.get());
  }
  wexo_bench::Device3D device{800, 600};
  std::unique_ptr<Wexo::MemoryImage> texture;
  std::unique_ptr<StoryFixture> fixture;
};

void BM_StoryFrame3D(benchmark::State& state) {
  DeviceStory d;
  if (d.fixture == nullptr) {
    state.SkipWithError("no software 3D device");
    return;
  }
  for (auto _ : state) d.device.Frame([&] { d.fixture->story->DrawStory(&d.device.ScreenGraphics()); });
}
BENCHMARK(BM_StoryFrame3D)->Unit(benchmark::kMillisecond);

void BM_StoryPaintsDirect3D(benchmark::State& state) {
  DeviceStory d;
  if (d.fixture == nullptr) {
    state.SkipWithError("no software 3D device");
    return;
  }
  const DirectFrame direct(*d.fixture);
  for (auto _ : state) d.device.Frame([&] { direct.Draw(d.device.ScreenGraphics()); });
}
BENCHMARK(BM_StoryPaintsDirect3D)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
