// The high-score dialog on any table and row layout. The input splits into a 240-byte table
// (read through the loader as "highscore.dat"), the "_iNumScores" and "_iGapY" texts (each up to
// a zero byte) and a rank (the last four bytes, the highest bit asking for the highlight). The
// dialog is built, drawn during and after its fade, cleared (a second fill of its rows) and
// deleted; a row outside the table or a name without its terminator must stay harmless.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/WexoAppBase.h"
#include "fuzz/FuzzFiles.h"
#include "game/player/HighScores.h"
#include "game/screens/layout/LayoutFile.h"
#include "game/screens/menus/CDialogHighscore.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/testing/faults_host.h"
#include "tools/makelayout/LayoutWriter.h"

namespace {

using namespace Wexo;

struct Harness {
  Harness() { target.Create(64, 64); }
  w32::testing::NullHostSession host;
  WexoAppBase app;
  MemoryImage target;
};

// The text from `at` up to a zero byte or the end; `at` moves past it.
std::string TakeText(const std::vector<std::uint8_t>& input, std::size_t& at) {
  std::string text;
  while (at < input.size() && input[at] != 0) text.push_back(static_cast<char>(input[at++]));
  if (at < input.size()) ++at;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* harness = new Harness();
  std::vector<std::uint8_t> input(data, data + size);
  if (input.size() < kHighScoreFileSize) input.resize(kHighScoreFileSize, 0);
  wexo_fuzz::WriteInput(input.data(), kHighScoreFileSize, kHighScoreFileName);
  wexo_fuzz::InFuzzFolder([] { LoadHighScores(); });

  std::size_t at = kHighScoreFileSize;
  const std::string rows = TakeText(input, at);
  const std::string gap = TakeText(input, at);
  std::uint32_t word = 0;
  for (int i = 0; i < 4 && at < input.size(); ++i) word |= static_cast<std::uint32_t>(input[at++]) << (8 * i);

  LayoutWriter writer;
  auto& root = writer.AddSection("dlgScore").Node("dlgScore", 2, 0);
  root.Prop("_iNumScores", rows).Prop("_iGapY", gap);
  root.Child("txtNum", 4, 0).Prop("_intY", "10").Prop("_intHeight", "12");
  root.Child("txtName", 4, 0).Prop("_intY", "10");
  root.Child("txtScore", 4, 0).Prop("_intY", "10");
  const std::string path = wexo_fuzz::FuzzFolder() + "/score.dtm";
  if (!writer.WriteFile(path) || !LoadLayoutFileFrom(path)) std::abort();

  auto* dialog = new CDialogHighscore("dlgScore", 102, static_cast<int>(word & 0x7FFFFFFF) % 12 - 1);
  dialog->highlightRank = (word & 0x80000000u) != 0;
  if (dialog->numberRows.size() < 1 || dialog->numberRows.size() > kHighScoreCount) std::abort();
  Graphics graphics(&harness->target);
  dialog->mFade.mMode = DialogFade::OPENING;
  for (int i = 0; i < 52; ++i) {
    dialog->mFade.Step("");
    dialog->Draw(&graphics);
  }
  ClearHighScores();
  dialog->FillRows();
  dialog->Draw(&graphics);
  delete dialog;
  FreeLayoutFile();
  return 0;
}
