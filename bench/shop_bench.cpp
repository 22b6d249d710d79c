// The shop during the purchase of a good's fifth level (250 updates): BM_ShopPurchaseUpdate runs
// one update and one frame drawn through the software 3D device, in the middle of the purchase
// (six emitters, the coin stream, the cross-fade); BM_ShopLayoutOnly draws the same screen
// without a purchase, so the difference is what the effects cost. The purchase is started anew,
// outside the timing, before it would end.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/Device3D.h"
#include "bench/ShopFixture.h"
#include "game/particles/EmitterTemplateTable.h"
#include "game/player/PlayerProfile.h"

namespace {

constexpr int kMiddle = 125;

// The program-wide templates drawing with one small spark texture on the device.
struct Sparks {
  explicit Sparks(wexo_bench::Device3D& device) {
    texture = device.Texture(std::vector<std::uint32_t>(16 * 16, 0xFFFFC080u), 16, 16, 1);
    Wexo::CreateEmitterTemplates([this](const std::string&) { return texture.get(); });
  }
  ~Sparks() { Wexo::DeleteEmitterTemplates(); }
  std::unique_ptr<Wexo::MemoryImage> texture;
};

void BM_ShopPurchaseUpdate(benchmark::State& state) {
  wexo_bench::Device3D device;
  if (!device.Ok()) {
    state.SkipWithError("no software 3D device");
    return;
  }
  Sparks sparks(device);
  std::unique_ptr<Wexo::CShopMenu> shop = wexo_bench::ShopInPurchase(kMiddle);
  if (shop == nullptr) {
    state.SkipWithError("no shop layout");
    return;
  }
  for (auto _ : state) {
    if (shop->buyTicks >= kMiddle + 60) {
      state.PauseTiming();
      shop.reset();
      shop = wexo_bench::ShopInPurchase(kMiddle);
      state.ResumeTiming();
    }
    shop->Update();
    device.Frame([&] { shop->Draw(&device.ScreenGraphics()); });
  }
  shop.reset();
  Wexo::ClearProfiles();
  Wexo::FreeLayoutFile();
}
BENCHMARK(BM_ShopPurchaseUpdate);

void BM_ShopLayoutOnly(benchmark::State& state) {
  wexo_bench::Device3D device;
  if (!device.Ok()) {
    state.SkipWithError("no software 3D device");
    return;
  }
  Sparks sparks(device);
  std::unique_ptr<Wexo::CShopMenu> shop = wexo_bench::ShopInPurchase(0);
  if (shop == nullptr) {
    state.SkipWithError("no shop layout");
    return;
  }
  // The purchase ends at once: a shop at rest with the same goods.
  shop.reset();
  shop = std::make_unique<Wexo::CShopMenu>("mnShop", false);
  for (auto _ : state) {
    device.Frame([&] { shop->Draw(&device.ScreenGraphics()); });
  }
  shop.reset();
  Wexo::ClearProfiles();
  Wexo::FreeLayoutFile();
}
BENCHMARK(BM_ShopLayoutOnly);

}  // namespace

BENCHMARK_MAIN();
