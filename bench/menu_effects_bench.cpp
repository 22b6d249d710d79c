// The effect sprites of a menu-like 800 x 600 screen: a full-screen caustic sprite, an 800 x 40
// wave band, a school of 3 squads of 20 fish with gloss, a fish area of 8, two skew plants and a
// particle host fed by an emitter to about 300 live particles.
//
// BM_MenuEffectsFrame_Soft3d runs one update and one frame of them through the display's
// software 3D device; BM_MenuEffectsFrame_SdlSoftware draws the same triangles and quads,
// captured from one of our frames, with SDL's software renderer (additive and blended as
// ours). BM_MakeMaskedImage512 builds a water sprite's masked picture beside a plain copy of
// the pixels with the mask's red written into alpha. BM_FishAreaUpdate64 updates a fish area of
// 64 beside the same wobble, dash and band arithmetic over a plain array.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchApp.h"
#include "display/D3DInterface.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "game/core/GameRandom.h"
#include "game/effects/EffectClasses.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/sprites/SpriteClasses.h"
#include "game/screens/sprites/cFishArea.h"
#include "game/screens/sprites/cParticleInterface.h"
#include "game/screens/sprites/sSpriteHorde.h"
#include "game/screens/sprites/sSpriteWater.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/dx/ddraw.h"
#include "platform/testing/faults.h"
#include "platform/w32/user.h"

namespace {

using namespace w32;

// Times a frame of menu sprites on two renderers, then two single effects beside plain loops. Both
// frame benchmarks build the same MenuScene from generated pictures. One updates and draws it
// through the 3D device in each iteration. The other draws it once into a CaptureImage, whose
// Shape list becomes SDL textures and index lists before timing starts, so its loop holds no
// update. The mask and fish benchmarks each have a plain counterpart of matching size, so the two
// rows can be read against each other.
constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A picture of its own pattern, with soft alpha unless opaque.
void Fill(Wexo::MemoryImage& image, int width, int height, std::uint32_t seed, bool opaque = false) {
  std::vector<std::uint32_t> texels(static_cast<std::size_t>(width) * height);
  std::uint32_t state = seed;
  for (std::uint32_t& t : texels) {
    // The product wraps modulo 2^32, so the same seed gives the same picture in every run.
    state = state * 1664525u + 1013904223u;
    // Shifting by 8 leaves the top byte clear, so the OR sets alpha to exactly 0xFF or 0x80. With
    // seed 1 the first state is 1015568748, whose upper bits are 0x3C8859, giving a soft texel of
    // 0x803C8859.
    t = (opaque ? 0xFF000000u : 0x80000000u) | (state >> 8);
  }
  image.SetPixels(texels.data(), width, height);
}

// The menu's objects, made by the layout factory and parsed as a loaded section would be; the
// pictures are set directly, so no layout file is involved.
struct MenuScene {
  // Sprites hold plain pointers to these pictures. The destructor body deletes the sprites before
  // the members go, so no sprite outlives its picture.
  Wexo::MemoryImage light, band, fish, gloss, shadow, plant, bubble;
  // Owns the sprites through raw pointers; update and draw both follow the order in which they
  // were added.
  Wexo::LayoutObjectList list;
  // The particle host, or null when the factory did not make one.
  Wexo::cParticleInterface* particleHost = nullptr;

  explicit MenuScene(Wexo::ImageHost* host)
      : light(host), band(host), fish(host), gloss(host), shadow(host), plant(host), bubble(host) {
    Fill(light, 256, 256, 1);
    Fill(band, 256, 32, 2);
    Fill(fish, 48, 24, 3);
    Fill(gloss, 48, 24, 4);
    Fill(shadow, 48, 12, 5);
    Fill(plant, 64, 128, 6);
    Fill(bubble, 8, 8, 7);
    Wexo::RegisterEffectClasses();
    // The menu's sprite kinds; unregistered, the factory makes inert sprites of them.
    Wexo::RegisterLayoutSpriteClasses();
    // The benchmark library may call a benchmark function several times with different iteration
    // counts. Restarting the shared generator gives each scene the same starting state.
    Wexo::gGameRandom.mState = Wexo::GameRandom::kInitialState;
    // The host has to be added first: the pointer below is taken from the front of the list, and
    // the emitter refers to it by the name "host". Its cap of 400 leaves room above the roughly
    // 300 live particles the emitter sustains.
    Add(6, "host", nullptr, 0, 0, 0, 0, {{"_intMaxParticles", "400"}, {"_intMaxEmitters", "1"}});
    Add(8, "caustic", &light, 0, 0, kWidth, kHeight, {{"_colorItemSpr", "16777215"}, {"_intAlphaSpr", "96"}});
    Add(9, "wave", &band, 0, 300, kWidth, 40, {});
    Add(7, "school", &fish, 0, 100, kWidth, 400,
        {{"_intNumSquad", "3"}, {"_intNumFish0", "20"}, {"_intNumFish1", "20"}}, &gloss);
    Add(12, "fishes", &fish, 0, 200, kWidth, 300, {{"_intNumFish", "8"}}, &shadow);
    Add(10, "plant1", &plant, 20, 440, 64, 128, {{"_intSide", "2"}, {"_floatNoiseX", "6"}, {"_intNoisePeriodX", "2000"}});
    Add(10, "plant2", &plant, 700, 440, 64, 128, {{"_intSide", "2"}, {"_floatNoiseY", "4"}, {"_intNoisePeriodY", "1500"}});
    Add(5, "bubbles", &bubble, 100, 500, 600, 60,
        {{"_strOwnerName", "host"}, {"_floatRate", "300"}, {"_intMinTime", "1000"}, {"_intPosType", "2"},
         {"_floatVelY", "-1"}, {"_floatVelRadius1", "0.3"}, {"_intAdd", "1"}, {"_floatFinishScale", "0.5"}});
    // If the factory made no host, the front is another sprite and the cast gives null; an empty
    // list leaves the pointer null as well.
    if (!list.empty()) particleHost = dynamic_cast<Wexo::cParticleInterface*>(list.front());
    // Warm up to the steady count of live particles.
    for (int i = 0; i < 150; ++i) Update();
  }
  ~MenuScene() {
    for (Wexo::sObject* object : list) delete object;
  }

  // Makes one sprite and appends it to the list. The properties are in place before
  // ParseObjectProperties, and the picture and box are assigned after it, so the values passed
  // here stand whatever the parse wrote. LoadProperties comes last because by then the sprite has
  // its picture, box and extra picture.
  void Add(int subtype, const char* name, Wexo::MemoryImage* image, int x, int y, int w, int h,
           const std::vector<Wexo::LayoutProperty>& props, Wexo::MemoryImage* extra = nullptr) {
    Wexo::LayoutNodeHeader node;
    node.type = 3;
    node.subtype = static_cast<std::uint32_t>(subtype);
    auto* sprite = dynamic_cast<Wexo::sSprite*>(Wexo::CreateLayoutObject(node));
    // The cast gives null both when the factory returns nothing and when the object is no sprite;
    // the scene then simply lacks that entry, and callers get no signal.
    if (sprite == nullptr) return;
    sprite->mName = name;
    sprite->mType = 3;
    sprite->mSubtype = subtype;
    sprite->mOwnerList = &list;
    sprite->mProperties = props;
    Wexo::ParseObjectProperties(sprite);
    sprite->mImage = image;
    sprite->mX = x;
    sprite->mY = y;
    sprite->mWidth = w;
    sprite->mHeight = h;
    // The extra picture a key would name.
    if (auto* horde = dynamic_cast<Wexo::sSpriteHorde*>(sprite)) horde->mGlossImage = extra;
    if (auto* area = dynamic_cast<Wexo::cFishArea*>(sprite)) area->mShadowImage = extra;
    sprite->LoadProperties();
    list.push_back(sprite);
  }
  void Update() {
    // The host stands before the emitter in the list, so in each pass it is updated before the new
    // particles of that pass are asked for.
    for (Wexo::sObject* object : list) object->Update(0);
  }
  void Draw(Wexo::Graphics& g) {
    for (Wexo::sObject* object : list) object->Draw(&g);
  }
};

// One textured shape of a frame: 3 or 4 corners, its picture, colour and blend mode.
struct Shape {
  Wexo::Image* image;
  // The corner count tells the kinds apart: exactly 4 is a quad, anything else is a plain triangle
  // list. A list has 3 corners per triangle, so its size can never be 4.
  std::vector<SDL_Vertex> corners;
  bool additive;
};

// Catches what the objects hand to their destination: triangles as they are, transformed and
// plain paints as the quad they cover.
class CaptureImage : public Wexo::Image {
 public:
  // No pixels back this image, so the screen size is set by hand.
  CaptureImage() {
    mWidth = kWidth;
    mHeight = kHeight;
  }
  std::vector<Shape> shapes;

  // Narrowing to Uint8 keeps the low 8 bits, so channels are expected in 0 to 255; 256 would turn
  // into 0.
  static SDL_Color Tint(const Wexo::Color& c) {
    return SDL_Color{static_cast<Uint8>(c.mRed), static_cast<Uint8>(c.mGreen), static_cast<Uint8>(c.mBlue),
                     static_cast<Uint8>(c.mAlpha)};
  }
  // Corners must come in the order top left, top right, bottom right, bottom left, since the
  // texture coordinates are paired with them by index. The whole picture is stretched over the
  // quad.
  void Quad(Wexo::Image* src, const float (&x)[4], const float (&y)[4], const Wexo::Color& c, int mode) {
    Shape s{src, {}, mode != 0};
    const float u[4] = {0, 1, 1, 0};
    const float v[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) s.corners.push_back(SDL_Vertex{{x[i], y[i]}, Tint(c), {u[i], v[i]}});
    shapes.push_back(std::move(s));
  }
  // The count is in triangles, hence three vertices for each. The offset is added here because a
  // Shape keeps final screen positions.
  void PaintTriangles(Wexo::Image* src, const Wexo::TriangleVertex* v, int count, const Wexo::Rect&,
                      const Wexo::Color& c, int mode, float tx, float ty, bool) override {
    Shape s{src, {}, mode != 0};
    for (int i = 0; i < 3 * count; ++i) {
      s.corners.push_back(SDL_Vertex{{v[i].mX + tx, v[i].mY + ty}, Tint(c), {v[i].mU, v[i].mV}});
    }
    shapes.push_back(std::move(s));
  }
  // The corners are laid out around the centre of the source rectangle, so the matrix turns and
  // scales about the middle, and x, y then place that middle. With an identity matrix, a 64 x 128
  // source at (52, 504) covers 20 to 84 across and 440 to 568 down. Only the top two matrix rows
  // are read, so the mapping is affine.
  void PaintWithMatrix(Wexo::Image* src, float x, float y, const Wexo::Matrix3x3& m, const Wexo::Rect&,
                       const Wexo::Color& c, int mode, const Wexo::Rect& r, bool) override {
    const float hw = r.mWidth / 2.0f;
    const float hh = r.mHeight / 2.0f;
    const float cx[4] = {-hw, hw, hw, -hw};
    const float cy[4] = {-hh, -hh, hh, hh};
    float px[4];
    float py[4];
    for (int i = 0; i < 4; ++i) {
      px[i] = m.m[0][0] * cx[i] + m.m[0][1] * cy[i] + m.m[0][2] + x;
      py[i] = m.m[1][0] * cx[i] + m.m[1][1] * cy[i] + m.m[1][2] + y;
    }
    Quad(src, px, py, c, mode);
  }
  void Rectangle(Wexo::Image* src, float x, float y, float w, float h, const Wexo::Color& c, int mode) {
    const float px[4] = {x, x + w, x + w, x};
    const float py[4] = {y, y, y + h, y + h};
    Quad(src, px, py, c, mode);
  }
  void PaintSubpixel(Wexo::Image* src, float x, float y, const Wexo::Rect& r, const Wexo::Rect&,
                     const Wexo::Color& c, int mode) override {
    Rectangle(src, x, y, static_cast<float>(r.mWidth), static_cast<float>(r.mHeight), c, mode);
  }
  void PaintFlipped(Wexo::Image* src, int x, int y, const Wexo::Rect& r, const Wexo::Color& c, int mode) override {
    Rectangle(src, static_cast<float>(x), static_cast<float>(y), static_cast<float>(r.mWidth),
              static_cast<float>(r.mHeight), c, mode);
  }
  // The destination rectangle alone gives the quad its place and size; the source and clip
  // rectangles are not used.
  void PaintScaled(Wexo::Image* src, const Wexo::Rect& d, const Wexo::Rect&, const Wexo::Rect&, const Wexo::Color& c,
                   int mode, bool) override {
    Rectangle(src, static_cast<float>(d.mX), static_cast<float>(d.mY), static_cast<float>(d.mWidth),
              static_cast<float>(d.mHeight), c, mode);
  }
  void PaintScaledFlipped(Wexo::Image* src, const Wexo::Rect& d, const Wexo::Rect& s, const Wexo::Rect& clip,
                          const Wexo::Color& c, int mode, bool fast) override {
    PaintScaled(src, d, s, clip, c, mode, fast);
  }
};

// The class name must be the same in both calls, as CreateWindowExA finds the class by it. A popup
// has no frame, so the client area is the full 800 x 600.
struct Window {
  HWND handle = nullptr;
  Window() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &DefWindowProcA;
    windowClass.lpszClassName = "MenuEffectsBench";
    RegisterClassA(&windowClass);
    handle = CreateWindowExA(0, "MenuEffectsBench", "bench", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                             nullptr, nullptr, nullptr, nullptr);
  }
  ~Window() { DestroyWindow(handle); }
};

// The nesting of scopes sets the teardown order: the scene goes while the renderer is still
// reachable through the app, then the app's pointer is cleared, and only then does the display,
// which provides the renderer, go. Moving the scene out of its block would break that order.
void BM_MenuEffectsFrame_Soft3d(benchmark::State& state) {
  w32::testing::NullHostSession host;
  Window window;
  wexo_bench::RendererBenchApp app;
  {
    Wexo::DDInterface display(&app);
    display.mIs3D = true;
    // The 3D flag is tested again after Init, since asking for 3D beforehand does not prove that
    // it was granted.
    if (display.Init(window.handle, true) != Wexo::RESULT_OK || !display.mIs3D || display.mD3DInterface == nullptr) {
      state.SkipWithError("the display could not be set up with 3D");
      return;
    }
    Wexo::D3DInterface& renderer = *display.mD3DInterface;
    app.renderer = &renderer;
    {
      MenuScene scene(&app);
      // Skipped with an error, the loop below runs no iteration.
      if (scene.particleHost == nullptr) state.SkipWithError("the layout factory made no particle host");
      Wexo::Graphics g(display.GetBackBufferImage());
      IDirectDrawSurface* target = display.mDrawSurface;
      std::int64_t particles = 0;
      for (auto _ : state) {
        renderer.BeginScene();
        scene.Update();
        scene.Draw(g);
        renderer.EndScene();
        DDSURFACEDESC2 desc{};
        // DirectDraw requires the size field to be filled in before Lock.
        desc.dwSize = DDSURFACEDESC2_SIZE;
        // Locking the surface for reading ends each iteration with the frame's pixels in reach,
        // the counterpart of the flush in the SDL loop.
        target->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr);
        benchmark::DoNotOptimize(desc.lpSurface);
        target->Unlock(nullptr);
        // Overwritten in each iteration, so the counter reports the live count after the last
        // frame, not a mean.
        particles = scene.particleHost->mSystem.GetLiveCount();
      }
      state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
      state.counters["particles"] = static_cast<double>(particles);
      // The textures are released while both the pictures and the renderer still exist; after this
      // block the pictures are gone.
      for (Wexo::MemoryImage* image : {&scene.light, &scene.band, &scene.fish, &scene.gloss, &scene.shadow,
                                       &scene.plant, &scene.bubble}) {
        renderer.ReleaseImageTextures(image);
      }
    }
    app.renderer = nullptr;
  }
}

// Only one frame is captured, after the scene's warm-up and one more update, and it is drawn again
// in each iteration. The time is therefore pure drawing, whereas the 3D device's loop also
// includes the sprites' updates.
void BM_MenuEffectsFrame_SdlSoftware(benchmark::State& state) {
  wexo_bench::BenchApp app;
  MenuScene scene(&app);
  CaptureImage capture;
  {
    Wexo::Graphics g(&capture);
    scene.Update();
    scene.Draw(g);
  }
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = target != nullptr ? SDL_CreateSoftwareRenderer(target) : nullptr;
  // One test covers both failures, because a missing target leaves the renderer null too. The
  // error text is read before the target is freed.
  if (renderer == nullptr) {
    state.SkipWithError(SDL_GetError());
    if (target != nullptr) SDL_FreeSurface(target);
    return;
  }
  // One texture per picture and blend mode.
  struct Texture {
    Wexo::Image* image;
    bool additive;
    SDL_Texture* texture;
  };
  std::vector<Texture> textures;
  // Finds or makes the texture for a picture and blend mode. The mode is part of the key because
  // SDL keeps it on the texture, so a picture drawn both ways needs two. A picture that is no
  // MemoryImage gives null, and SDL then fills the shape with its vertex colours alone.
  auto textureOf = [&](Wexo::Image* image, bool additive) -> SDL_Texture* {
    for (const Texture& t : textures) {
      if (t.image == image && t.additive == additive) return t.texture;
    }
    auto* memory = dynamic_cast<Wexo::MemoryImage*>(image);
    if (memory == nullptr) return nullptr;
    // This surface only borrows the picture's pixels, with a pitch of 4 bytes per texel. The
    // texture made from it has its own copy, so the surface can be freed straight away.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(memory->GetPixels(), memory->GetWidth(),
                                                             memory->GetHeight(), 32, memory->GetWidth() * 4,
                                                             SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, source);
    SDL_FreeSurface(source);
    SDL_SetTextureBlendMode(texture, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    textures.push_back({image, additive, texture});
    return texture;
  };
  struct Draw {
    SDL_Texture* texture;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
  };
  // Texture lookups and index lists are finished here, which keeps them out of the timed loop.
  std::vector<Draw> draws;
  for (const Shape& s : capture.shapes) {
    Draw d{textureOf(s.image, s.additive), s.corners, {}};
    if (s.corners.size() == 4) {
      // A quad becomes two triangles sharing the diagonal from corner 0 to corner 2.
      d.indices = {0, 1, 2, 0, 2, 3};
    } else {
      for (std::size_t i = 0; i < s.corners.size(); ++i) d.indices.push_back(static_cast<int>(i));
    }
    draws.push_back(std::move(d));
  }
  for (auto _ : state) {
    for (const Draw& d : draws) {
      SDL_RenderGeometry(renderer, d.texture, d.vertices.data(), static_cast<int>(d.vertices.size()),
                         d.indices.data(), static_cast<int>(d.indices.size()));
    }
    // SDL may queue geometry instead of drawing it at once; without the flush the loop could time
    // little more than the queueing.
    SDL_RenderFlush(renderer);
    benchmark::DoNotOptimize(target->pixels);
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["shapes"] = static_cast<double>(draws.size());
  // Textures go before their renderer, since SDL destroys a renderer's remaining textures along
  // with it. The target goes last because the renderer draws into it.
  for (const Texture& t : textures) SDL_DestroyTexture(t.texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
}

void BM_MakeMaskedImage512(benchmark::State& state) {
  wexo_bench::BenchApp app;
  Wexo::MemoryImage picture(&app);
  Wexo::MemoryImage mask(&app);
  Fill(picture, 512, 512, 11, state.range(0) != 0);
  Fill(mask, 512, 512, 12);
  for (auto _ : state) {
    // The result is freed at the end of each iteration, so its allocation and release are timed,
    // as they are in the plain copy.
    std::unique_ptr<Wexo::Image> masked(Wexo::MakeMaskedImage(&picture, &mask));
    benchmark::DoNotOptimize(masked.get());
  }
}

void BM_PlainMaskCopy512(benchmark::State& state) {
  wexo_bench::BenchApp app;
  Wexo::MemoryImage picture(&app);
  Wexo::MemoryImage mask(&app);
  Fill(picture, 512, 512, 11, state.range(0) != 0);
  Fill(mask, 512, 512, 12);
  const std::uint32_t* from = picture.GetPixels();
  const std::uint32_t* alpha = mask.GetPixels();
  for (auto _ : state) {
    std::unique_ptr<std::uint32_t[]> copy(new std::uint32_t[512 * 512]);
    std::memcpy(copy.get(), from, 512 * 512 * sizeof(std::uint32_t));
    // The picture's own alpha is dropped and the mask's red moves from bits 16-23 to bits 24-31. A
    // picture texel 0xFF112233 with a mask texel 0x80A04050 gives 0xA0112233. Since the old alpha
    // is discarded, the opaque and soft arguments cost the same work here.
    for (int i = 0; i < 512 * 512; ++i) copy[i] = (copy[i] & 0x00FFFFFFu) | ((alpha[i] & 0x00FF0000u) << 8);
    benchmark::DoNotOptimize(copy.get());
  }
}

void BM_FishAreaUpdate64(benchmark::State& state) {
  wexo_bench::BenchApp app;
  Wexo::MemoryImage fish(&app);
  Fill(fish, 48, 24, 3);
  Wexo::gGameRandom.mState = Wexo::GameRandom::kInitialState;
  Wexo::cFishArea area;
  area.mImage = &fish;
  area.mHeight = kHeight;
  // The count is set before LoadProperties so that the area is set up with 64 fish.
  area.mProperties.push_back({"_intNumFish", "64"});
  area.LoadProperties();
  std::int64_t alive = 0;
  for (auto _ : state) {
    area.Update(0);
    benchmark::DoNotOptimize(area.mFish.get());
    // Summed over the iterations and divided at the end, this gives the mean number of live fish
    // per update. The plain loop counts in the same way, so the counting weighs on both.
    for (int i = 0; i < area.mFishCount; ++i) alive += area.mFish[i].mAlive ? 1 : 0;
  }
  state.counters["alive"] = static_cast<double>(alive) / static_cast<double>(state.iterations());
}

// The same per-fish arithmetic over a plain array: clock, dash, step, wobble, band and the
// edge test, with one generator draw per update and dead fish put back at the edge.
struct PlainFish {
  // The wobble swings around `line` by at most `amplitude`; `y` is recomputed from them in each
  // update, not accumulated.
  float x, y, line, speed, amplitude, width;
  // `direction` is used by sign only, and `timer` is what remains of a dash, with 0 meaning none.
  int direction, period, timer, top, bottom;
  std::int64_t clock;
  bool alive;
};

void BM_PlainFishLoop64(benchmark::State& state) {
  std::vector<PlainFish> fishes(64);
  Wexo::GameRandom random;
  std::int64_t alive = 0;
  for (std::size_t i = 0; i < fishes.size(); ++i) {
    const float scale = 0.5f + static_cast<float>(i % 8) / 16;
    fishes[i] = PlainFish{static_cast<float>(i * 12), 300, 300, 0.4f * scale, 30 * scale, 48 * scale,
                          i % 2 == 0 ? 1 : -1, 2000, static_cast<int>(i % 3) * 500, 150, 450,
                          static_cast<std::int64_t>(i * 31), true};
  }
  for (auto _ : state) {
    for (PlainFish& f : fishes) {
      if (!f.alive) continue;
      f.clock += 10;
      float step = f.speed;
      if (f.timer > 0) {
        // The dash boost fades in step with the timer. Fish 2 has scale 0.625, speed 0.25 and
        // timer 1000, so its first step is 0.25 + 0.75 * 1000 / 1500 = 0.75, three times its
        // normal speed. Timers are not set again, so the longest dash ends after 100 updates.
        step = f.speed + f.speed * 3 * static_cast<float>(f.timer) / 1500;
        f.timer -= 10;
      }
      f.x += f.direction > 0 ? step : -step;
      // With a period of 2000 and 10 added to the clock per update, one full swing takes 200
      // updates.
      const float y = std::sin(static_cast<float>(f.clock) * 6.2831855f / static_cast<float>(f.period)) * f.amplitude + f.line;
      f.y = std::fmin(std::fmax(y, static_cast<float>(f.top)), static_cast<float>(f.bottom));
      // A fish stays alive until it is a full width past the edge it swims towards; the opposite
      // edge is not tested.
      f.alive = f.direction > 0 ? f.x < f.width + 800 : f.x > -f.width;
    }
    // Multiplication binds before the shift, and the shift before the comparison. A draw below
    // 32768 is scaled to 0 to 99, so about 5 in 100 pass: 1638 gives 4 and passes, 1639 gives 5
    // and does not.
    if (random.Next() * 100 >> 15 < 5) {
      for (PlainFish& f : fishes) {
        if (f.alive) continue;
        // Turning round brings the fish back through the edge it left by: one that swam out on the
        // right restarts at width + 800, heading left.
        f.direction = -f.direction;
        f.x = f.direction > 0 ? -f.width : f.width + 800;
        f.alive = true;
        // Drawn after a fish is put back, so a passing update revives at least one if any is dead,
        // and goes on to the next about 70 times in 100.
        if (random.Next() * 100 >> 15 < 30) break;
      }
    }
    benchmark::DoNotOptimize(fishes.data());
    for (const PlainFish& f : fishes) alive += f.alive ? 1 : 0;
  }
  state.counters["alive"] = static_cast<double>(alive) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_MenuEffectsFrame_Soft3d)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuEffectsFrame_SdlSoftware)->Unit(benchmark::kMillisecond);
// Argument 1: an opaque picture, as water pictures are; 0: one with soft alpha throughout.
BENCHMARK(BM_MakeMaskedImage512)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
// Takes the same arguments in the same order as the masked picture benchmark, so the rows pair up.
BENCHMARK(BM_PlainMaskCopy512)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FishAreaUpdate64);
BENCHMARK(BM_PlainFishLoop64);

BENCHMARK_MAIN();
