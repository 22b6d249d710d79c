// Level data: property blocks read through the stream, the primitives and an owner's virtual
// Transfer, beside a hand-written loop over the same bytes (plain loads, a switch, stores into a
// struct, no bounds check, no virtual call). The gap is what the checks and the layering cost.
// Then the level objects' textured quads on the software 3D device, beside the same vertices
// handed over directly.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/Device3D.h"
#include "game/core/Properties.h"
#include "game/core/QuadDrawing.h"
#include "game/core/cStream.h"
#include "graphics/DrawMode.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

namespace {

using namespace Wexo;

constexpr std::size_t kBlockBytes = 1 << 20;

// The fields of a map object that its records fill.
struct ObjectFields {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  float angle = 0;
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 0;
  std::uint16_t flags = 0;
  std::int16_t period = 0;
  std::uint16_t frames = 0;
  std::int32_t link = 0;
  std::uint32_t delay = 0;
  float speed = 0;
  char image[kPropertyStringSize] = {};
};

enum Tag : std::int16_t {
  kX = 1, kY, kWidth, kHeight, kAngle, kRed, kGreen, kBlue, kAlpha, kVisible, kSolid,
  kPeriod, kFrames, kLink, kDelay, kImage, kSpeed,
};

class Object : public cTransfer {
 public:
  bool Transfer(std::int16_t tag, bool read, bool text, cStream& stream, std::uint8_t type) override {
    switch (tag) {
      case kX: TransferCoord(read, text, stream, f.x); return true;
      case kY: TransferCoord(read, text, stream, f.y); return true;
      case kWidth: TransferCoord(read, text, stream, f.width); return true;
      case kHeight: TransferCoord(read, text, stream, f.height); return true;
      case kAngle: TransferCoord(read, text, stream, f.angle); return true;
      case kRed: TransferU8(read, text, stream, f.red); return true;
      case kGreen: TransferU8(read, text, stream, f.green); return true;
      case kBlue: TransferU8(read, text, stream, f.blue); return true;
      case kAlpha: TransferU8(read, text, stream, f.alpha); return true;
      case kVisible: TransferFlagBit(read, text, stream, 0x1, f.flags); return true;
      case kSolid: TransferFlagBit(read, text, stream, 0x4, f.flags); return true;
      case kPeriod: TransferS16(read, text, stream, f.period); return true;
      case kFrames: TransferU16(read, text, stream, f.frames); return true;
      case kLink: TransferS32(read, text, stream, f.link); return true;
      case kDelay: TransferU32(read, text, stream, f.delay); return true;
      case kImage: TransferString(read, text, stream, f.image); return true;
      case kSpeed: TransferFloat(read, text, stream, f.speed); return true;
      default: SkipPropertyValue(type, stream); return false;
    }
  }
  int BindResources() override { return 0; }

  ObjectFields f;
};

// Objects with every coordinate and colour, most with flags and numbers, one in four with an
// image name, written through the primitives' write direction.
std::vector<std::uint8_t> MapLikeBlock() {
  cStream out(static_cast<std::int32_t>(kBlockBytes));
  Object object;
  auto put = [&](std::int16_t tag, std::uint8_t code) {
    out.AppendShort(tag);
    out.AppendByte(code);
    object.Transfer(tag, false, false, out, code);
  };
  for (int i = 0; out.Position() < static_cast<std::int32_t>(kBlockBytes); ++i) {
    object.f.x = static_cast<float>(i % 4000) - 2000.5f;
    object.f.y = static_cast<float>(i % 700) * 1.25f;
    object.f.red = static_cast<std::uint8_t>(i);
    object.f.flags = static_cast<std::uint16_t>(i);
    object.f.link = i;
    std::snprintf(object.f.image, sizeof object.f.image, "DATA\\OBJECTS\\SET%d\\piece%d.tga", i % 9, i % 37);
    for (std::int16_t tag : {kX, kY, kWidth, kHeight, kAngle}) put(tag, 8);
    for (std::int16_t tag : {kRed, kGreen, kBlue, kAlpha}) put(tag, 3);
    if (i % 3 != 0) {
      put(kVisible, 6);
      put(kSolid, 6);
      put(kPeriod, 2);
      put(kFrames, 5);
      put(kLink, 1);
      put(kDelay, 4);
      put(kSpeed, 7);
    }
    if (i % 4 == 0) put(kImage, 9);
  }
  return std::vector<std::uint8_t>(out.Data(), out.Data() + out.Position());
}

const std::vector<std::uint8_t>& Block() {
  static const std::vector<std::uint8_t> block = MapLikeBlock();
  return block;
}

void BM_ReadProperties(benchmark::State& state) {
  const std::vector<std::uint8_t>& block = Block();
  Object object;
  for (auto _ : state) {
    cStream stream(block.data(), static_cast<std::int32_t>(block.size()));
    benchmark::DoNotOptimize(ReadProperties(stream.Capacity(), stream, object));
    benchmark::DoNotOptimize(object.f);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_ReadProperties);

template <typename T>
const std::uint8_t* Load(const std::uint8_t* p, T& value) {
  std::memcpy(&value, p, sizeof value);
  return p + sizeof value;
}

void BM_PlainPropertyLoop(benchmark::State& state) {
  const std::vector<std::uint8_t>& block = Block();
  ObjectFields f;
  for (auto _ : state) {
    const std::uint8_t* p = block.data();
    const std::uint8_t* const end = p + block.size();
    while (p < end) {
      std::int16_t tag;
      p = Load(p, tag) + 1;
      switch (tag) {
        case kX: p = Load(p, f.x); break;
        case kY: p = Load(p, f.y); break;
        case kWidth: p = Load(p, f.width); break;
        case kHeight: p = Load(p, f.height); break;
        case kAngle: p = Load(p, f.angle); break;
        case kRed: p = Load(p, f.red); break;
        case kGreen: p = Load(p, f.green); break;
        case kBlue: p = Load(p, f.blue); break;
        case kAlpha: p = Load(p, f.alpha); break;
        case kVisible: f.flags = static_cast<std::uint16_t>(*p++ != 0 ? f.flags | 0x1 : f.flags & ~0x1); break;
        case kSolid: f.flags = static_cast<std::uint16_t>(*p++ != 0 ? f.flags | 0x4 : f.flags & ~0x4); break;
        case kPeriod: p = Load(p, f.period); break;
        case kFrames: p = Load(p, f.frames); break;
        case kLink: p = Load(p, f.link); break;
        case kDelay: p = Load(p, f.delay); break;
        case kSpeed: p = Load(p, f.speed); break;
        case kImage: {
          const std::size_t length = std::strlen(reinterpret_cast<const char*>(p));
          const std::size_t kept = length < sizeof f.image - 1 ? length : sizeof f.image - 1;
          std::memcpy(f.image, p, kept);
          f.image[kept] = '\0';
          p += length + 1;
          break;
        }
        default: break;
      }
    }
    benchmark::DoNotOptimize(f);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * block.size()));
}
BENCHMARK(BM_PlainPropertyLoop);

// ---- Textured quads of level objects ----------------------------------------------------------
//
// 2,000 quads of 32 x 32 from one 256 x 256 image of eight frame rows, with flips and per-corner
// colours, onto a 640 x 480 screen with 3D on, through gLevelGraphics and the software device
// (set up as bench/soft3d_bench.cpp does), beside the same vertices, built once beforehand,
// handed straight to Graphics::DrawQuadTexColored. The gap is what building the corners costs.

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr int kQuadCount = 2000;

struct LevelQuad {
  bool flipX;
  bool flipY;
  int frame;
  QuadCorner corners[4];
};

std::vector<LevelQuad> MakeLevelQuads() {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<float> px(-16.0f, kScreenWidth - 16.0f);
  std::uniform_real_distribution<float> py(-16.0f, kScreenHeight - 16.0f);
  std::uniform_int_distribution<std::uint32_t> channel(96, 255);
  std::vector<LevelQuad> quads;
  for (int i = 0; i < kQuadCount; ++i) {
    LevelQuad q{(i & 1) != 0, (i & 2) != 0, i % 8, {}};
    const float x = px(rng);
    const float y = py(rng);
    const float xs[4] = {x, x + 32, x + 32, x};
    const float ys[4] = {y, y, y + 32, y + 32};
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t colour = (channel(rng) << 24) | (channel(rng) << 16) |
                                   (channel(rng) << 8) | channel(rng);
      q.corners[k] = {xs[k], ys[k], colour, (channel(rng) & 0x3F) * 0x010101u};
    }
    quads.push_back(q);
  }
  return quads;
}

// Runs `frame` once per iteration on the 3D device with `image` as a prepared texture;
// `prepare` runs once before the first.
template <typename Prepare, typename Frame>
void RunOnDevice(benchmark::State& state, Prepare prepare, Frame frame) {
  wexo_bench::Device3D device;
  if (!device.Ok()) {
    state.SkipWithError("the display could not be set up with 3D");
    return;
  }
  std::mt19937 rng(77);
  std::vector<std::uint32_t> texels(256 * 256);
  for (std::uint32_t& t : texels) t = 0xFF000000u | (rng() & 0xFFFFFFu);
  std::unique_ptr<MemoryImage> image = device.Texture(texels, 256, 256, 8);
  if (image == nullptr) {
    state.SkipWithError("the image could not be prepared");
    return;
  }
  gLevelGraphics = &device.ScreenGraphics();
  prepare(*image);
  gLevelGraphics = nullptr;
  for (auto _ : state) device.Frame([&] { frame(*image); });
  state.SetItemsProcessed(state.iterations() * kQuadCount);
}

void BM_DrawFrameQuad(benchmark::State& state) {
  const std::vector<LevelQuad> quads = MakeLevelQuads();
  RunOnDevice(state, [](MemoryImage&) {}, [&](MemoryImage& image) {
    for (const LevelQuad& q : quads) {
      DrawFrameQuad(&image, q.flipX, q.flipY, false, q.frame, q.corners);
    }
  });
}
BENCHMARK(BM_DrawFrameQuad)->Unit(benchmark::kMillisecond);

void BM_DrawQuadTexColoredDirect(benchmark::State& state) {
  const std::vector<LevelQuad> quads = MakeLevelQuads();
  std::vector<QuadVertex> vertices;
  // The very vertices the quad routine builds, gathered once, and the state it sets.
  auto prepare = [&](MemoryImage& image) {
    Graphics* screen = gLevelGraphics;
    wexo_bench::VertexCapture capture;
    Graphics captureGraphics(&capture);
    gLevelGraphics = &captureGraphics;
    for (const LevelQuad& q : quads) {
      DrawFrameQuad(&image, q.flipX, q.flipY, false, q.frame, q.corners);
    }
    vertices = std::move(capture.captured);
    gLevelGraphics = screen;
    screen->SetTintImages(false);
    screen->SetDrawMode(DRAWMODE_NORMAL);
  };
  RunOnDevice(state, prepare, [&](MemoryImage& image) {
    for (std::size_t i = 0; i + 6 <= vertices.size(); i += 6) {
      Graphics::DrawQuadTexColored(&image, &vertices[i]);
    }
  });
}
BENCHMARK(BM_DrawQuadTexColoredDirect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
