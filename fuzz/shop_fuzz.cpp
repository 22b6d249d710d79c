// The shop on a hand-edited profile, wild prices and any mouse. The input splits into a
// 1760-byte profile record, four lists of five "_iCost" values (int32 each, written as decimal
// text) and a script: each byte is one step (a move, a press, a release, updates, a layout
// button, or the leave). After the leave, the profile's money and levels must be exactly those
// of the purchases begun: each one paid and granted, however early the shop was left.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/WexoAppBase.h"
#include "fuzz/FuzzFiles.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/menus/CShopMenu.h"
#include "platform/testing/faults_host.h"
#include "tools/makelayout/LayoutWriter.h"

namespace {

using namespace Wexo;

constexpr const char* kGoods[4] = {"home", "land", "ship", "veran"};
constexpr std::size_t kCostBytes = 4 * kShopLevelCount * 4;

struct Harness {
  w32::testing::NullHostSession host;
  WexoAppBase app;
};

std::uint32_t Word(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// The shop's layout: good g in the column x = 200 g, as the tests lay it out.
bool WriteShopLayout(const std::vector<std::uint8_t>& costs) {
  LayoutWriter writer;
  auto& root = writer.AddSection("mnShop").Node("mnShop", 1, 0);
  root.Child("txt_scores", 4, 0);
  for (int g = 0; g < 4; ++g) {
    const std::string x = std::to_string(200 * g);
    for (int i = 0; i < kShopLevelCount; ++i) {
      const auto cost = static_cast<std::int32_t>(Word(costs, static_cast<std::size_t>((g * 5 + i) * 4)));
      char name[32];
      std::snprintf(name, sizeof name, "spr_%s%02d", kGoods[g], i + 1);
      root.Child(name, 3, 0)
          .Prop("_intX", x)
          .Prop("_intY", "100")
          .Prop("_intWidth", "150")
          .Prop("_intHeight", "120")
          .Prop("_iCost", std::to_string(cost));
    }
    root.Child(std::string("spr_icon_") + kGoods[g], 3, 0)
        .Prop("_intX", x).Prop("_intY", "300").Prop("_intWidth", "41").Prop("_intHeight", "31");
    root.Child(std::string("txt_") + kGoods[g] + "_icon", 4, 0);
    root.Child(std::string("spr_btn_") + kGoods[g], 3, 0)
        .Prop("_intX", x).Prop("_intY", "400").Prop("_intWidth", "100").Prop("_intHeight", "40");
  }
  // Written whole the first two times, then in place as the inputs are (FuzzFiles.h says why).
  const std::string path = wexo_fuzz::FuzzFolder() + "/shop.dtm";
  if (!wexo_fuzz::WrittenTwice(path)) return writer.WriteFile(path) && LoadLayoutFileFrom(path);
  LayoutBytes built;
  if (!writer.Build(built)) return false;
  wexo_fuzz::WriteFuzzFile(path, built.bytes.data(), built.bytes.size());
  return LoadLayoutFileFrom(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  (void)harness;
  std::vector<std::uint8_t> input(data, data + size);
  if (input.size() < kProfileRecordSize + kCostBytes) input.resize(kProfileRecordSize + kCostBytes, 0);

  // The record as "profile.dat" would hold it, read back through the loader and its repairs.
  std::vector<std::uint8_t> file(kProfileHeaderSize, 0);
  file[0] = 1;
  file[24] = kProfileRecordSize & 0xFF;
  file[25] = kProfileRecordSize >> 8;
  file.insert(file.end(), input.begin(), input.begin() + kProfileRecordSize);
  wexo_fuzz::WriteInput(file.data(), file.size(), kProfileFileName);
  wexo_fuzz::InFuzzFolder([] { LoadProfiles(); });
  PlayerProfile* profile = CurrentProfile();
  if (profile == nullptr) return 0;
  // The money exactly as written: the loader leaves it, and it is what the shop must hold to.
  profile->money = Word(input, 44);
  profile->shopTutorialShown = 1;

  const std::vector<std::uint8_t> costs(input.begin() + kProfileRecordSize,
                                        input.begin() + kProfileRecordSize + kCostBytes);
  if (!WriteShopLayout(costs)) std::abort();

  std::uint32_t expectedMoney = profile->money;
  int expectedLevels[4];
  for (int g = 0; g < 4; ++g) expectedLevels[g] = profile->shopLevels[g];
  // A purchase saves the profiles by their relative name: inside the fuzz folder, never into the
  // folder the fuzzer was started from.
  wexo_fuzz::InFuzzFolder([&] {
    auto* shop = new CShopMenu("mnShop", true);
    for (std::size_t at = kProfileRecordSize + kCostBytes; at < input.size(); ++at) {
      const std::uint8_t step = input[at];
      // Columns of the goods; rows: a picture, the icon, the button, above them all.
      static constexpr int kRows[4] = {120, 310, 420, 20};
      const int x = (step & 0x3) * 200 + 20;
      const int y = kRows[(step >> 2) & 0x3];
      const int before = shop->buyState;
      switch (step >> 5) {
        case 0:
          shop->MouseMove(x, y);
          break;
        case 1:
          shop->MouseDownCode(x, y, 1);
          break;
        case 2:
          shop->MouseUpCode(x, y, 1);
          break;
        case 3:
        case 4:
          for (int i = 0; i <= (step & 0x1F) * 4; ++i) shop->Update();
          break;
        case 5:
          shop->MouseDrag(x, y);
          break;
        case 6:
          shop->OnClick((step & 1) != 0 ? "button_next" : "button_menu");
          break;
        default:
          at = input.size();
          break;
      }
      if (before == 0 && shop->buyState != 0) {
        const ShopGood& good = shop->goods[shop->buyGood];
        expectedMoney -= static_cast<std::uint32_t>(good.costs[good.levelIndex + 1]);
        ++expectedLevels[shop->buyGood];
      }
    }
    delete shop;
  });
  if (profile->money != expectedMoney) std::abort();
  for (int g = 0; g < 4; ++g) {
    if (profile->shopLevels[g] != expectedLevels[g] || profile->shopLevels[g] > 4) std::abort();
  }
  ClearProfiles();
  FreeLayoutFile();
  return 0;
}
