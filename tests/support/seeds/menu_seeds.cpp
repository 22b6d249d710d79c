// Seeds of shop_fuzz and score_dialog_fuzz: the profiles and tables of the shop and high-score
// tests, built field by field, with the prices and scripts of those tests.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/game/PlayerFileFixtures.h"
#include "tests/support/seeds/Seeds.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void AppendWord(Bytes& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A record, the twenty prices (good by good) and the script.
Bytes ShopInput(const Wexo::testing::ProfileFields& profile, std::uint32_t price, const Bytes& script) {
  Bytes out = Wexo::testing::ProfileRecordBytes(profile);
  for (int i = 0; i < 20; ++i) AppendWord(out, price * static_cast<std::uint32_t>(i % 5 + 1));
  out.insert(out.end(), script.begin(), script.end());
  return out;
}

// Script steps: the top three bits choose (0 move, 1 press, 2 release, 3-4 updates, 5 drag,
// 6 a layout button, 7 leave); the low bits the good's column and the row (a picture, the
// icon, the button, none), or the update count.
constexpr std::uint8_t kPressHomeButton = (1 << 5) | (2 << 2);
constexpr std::uint8_t kReleaseHomeButton = (2 << 5) | (2 << 2);
constexpr std::uint8_t kUpdates = 3 << 5;
constexpr std::uint8_t kLeave = 7 << 5;

}  // namespace

WEXO_SEEDS(shop) {
  Wexo::testing::ProfileFields rich;
  rich.name = "Tom";
  rich.money = 10000;
  const Bytes buyAndStay = {kPressHomeButton, kReleaseHomeButton, kUpdates | 31, kUpdates | 31};
  sink.Add("buy_and_finish", ShopInput(rich, 3000, buyAndStay));
  sink.Add("leave_while_paying", ShopInput(rich, 3000, {kPressHomeButton, kReleaseHomeButton, kUpdates | 5, kLeave}));
  Wexo::testing::ProfileFields hostile = rich;
  hostile.money = 0xFFFFFFFFu;
  hostile.shopLevels = {7, -9, 4, 3};
  sink.Add("hostile_levels", ShopInput(hostile, 1, {kPressHomeButton, kReleaseHomeButton, 1 << 2, kLeave}));
  sink.Add("negative_prices", ShopInput(rich, 0x80000000u, buyAndStay));
  sink.Add("empty", std::string());
}

WEXO_SEEDS(score_dialog) {
  const Bytes table = Wexo::testing::HighScoreFileBytes(
      {{"Tom", 1234567}, {"ABCDEFGHIJKLMNOPQRST", 999}, {"Ann", 1000}});
  auto input = [&](const std::string& rows, const std::string& gap, std::uint32_t rank) {
    Bytes out = table;
    out.insert(out.end(), rows.begin(), rows.end());
    out.push_back(0);
    out.insert(out.end(), gap.begin(), gap.end());
    out.push_back(0);
    AppendWord(out, rank);
    return out;
  };
  sink.Add("highlight_rank_3", input("10", "4", 0x80000004u));
  sink.Add("five_rows", input("5", "", 1));
  sink.Add("wild_rows", input("-3", "-2147483648", 0x8000000Bu));
  sink.Add("many_rows", input("99999999999", "2147483647", 0));
  sink.Add("empty", std::string());
}
