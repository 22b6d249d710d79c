// A music library or one of its required exports missing: the box the player sees and the
// process ending through the exit hook with code 1.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <string>

#include "platform/testing/faults.h"
#include "platform/testing/faults_host.h"
#include "platform/w32/kernel.h"
#include "sound/BassMusicInterface.h"
#include "sound/DSoundManager.h"
#include "sound/FModMusicInterface.h"

using namespace Wexo;

namespace {

// Starts the music and sound back ends with a library or an export taken away, and checks the
// message box and the exit code. Each table row creates a fault, runs a constructor under it and
// compares the boxes that the host session recorded. ThrowOnExit turns the end of the process into
// a ProcessExit exception, so the test can go on and look. The fault must stay alive while the
// constructor runs, and boxes are counted across rows because one host serves the whole table.
w32::HWND Window() { return reinterpret_cast<w32::HWND>(std::uintptr_t{0x66}); }

class MissingLibraryTest : public ::testing::Test {
 protected:
  w32::testing::NullHostSession host;
  w32::testing::ThrowOnExit exitThrows;
};

TEST_F(MissingLibraryTest, BoxesAndExitCode) {
  using w32::testing::RemoveExport;
  using w32::testing::RemoveModule;
  // The constructor does all the work under test. The object dies when the lambda returns, so a
  // successful start has let go of its library before the reference counts are checked.
  auto bass = [] { BassMusicInterface music(Window()); };
  auto fmodMusic = [] { FModMusicInterface music; };
  auto fmodSounds = [] { DSoundManager sounds(Window(), true); };
  struct Row {
    const char* what;
    // shared_ptr<void> hides the type but remembers how to destroy the object, so a missing
    // module, a missing export and a pair of exports fit in one column.
    std::function<std::shared_ptr<void>()> fault;
    std::function<void()> start;
    // Null means that the start must succeed without a box: that export is optional.
    const char* text;
  };
  const Row rows[] = {
      {"no bass.dll", [] { return std::make_shared<RemoveModule>("bass.dll"); }, bass,
       "Can't find bass.dll."},
      {"no BASS_ChannelPlay",
       [] { return std::make_shared<RemoveExport>("bass.dll", "BASS_ChannelPlay"); }, bass,
       "BASS_ChannelPlay function not found in bass.dll"},
      {"no volume function",
       [] {
         // Builds both faults in place inside the pair, so neither has to be copied or moved. Both
         // exports must be missing at once, because the last row shows that losing BASS_SetVolume
         // alone does no harm.
         auto both = std::make_shared<std::pair<RemoveExport, RemoveExport>>(
             std::piecewise_construct, std::forward_as_tuple("bass.dll", "BASS_SetGlobalVolumes"),
             std::forward_as_tuple("bass.dll", "BASS_SetVolume"));
         return std::shared_ptr<void>(both);
       },
       bass, "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll"},
      {"no fmod.dll (music)", [] { return std::make_shared<RemoveModule>("fmod.dll"); },
       fmodMusic, "Can't find fmod.dll."},
      {"no fmod.dll (sounds)", [] { return std::make_shared<RemoveModule>("fmod.dll"); },
       fmodSounds, "Can't find fmod.dll."},
      {"no _FSOUND_Init@12",
       [] { return std::make_shared<RemoveExport>("fmod.dll", "_FSOUND_Init@12"); }, fmodMusic,
       "\"_FSOUND_Init@12\" function not found in fmod.dll"},
      {"no BASS_PluginLoad",
       [] { return std::make_shared<RemoveExport>("bass.dll", "BASS_PluginLoad"); }, bass,
       nullptr},
      {"no BASS_SetVolume alone",
       [] { return std::make_shared<RemoveExport>("bass.dll", "BASS_SetVolume"); }, bass,
       nullptr},
  };
  std::size_t boxes = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Holds the fault until the end of this loop pass; dropping the result would end it before
    // row.start().
    auto fault = row.fault();
    if (row.text) {
      try {
        row.start();
        // Reached only if the constructor returns, which means that the missing piece went
        // unnoticed.
        ADD_FAILURE() << "no exit";
      } catch (const w32::ProcessExit& exit) {
        EXPECT_EQ(exit.code, 1u);
      }
      const auto shown = host.Boxes();
      // Exactly one new box per failing row. The ASSERT also protects the calls to back() below
      // from an empty list.
      ASSERT_EQ(shown.size(), boxes + 1);
      EXPECT_EQ(shown.back().textUtf8, row.text);
      EXPECT_EQ(shown.back().captionUtf8, "Error");
      EXPECT_EQ(shown.back().type, w32::MB_ICONERROR);
      ++boxes;
    } else {
      EXPECT_NO_THROW(row.start());
      EXPECT_EQ(host.Boxes().size(), boxes);
    }
    // Nothing of the failed start stays loaded.
    EXPECT_EQ(w32::testing::ModuleReferenceCount("bass.dll"), 0);
    // Both libraries are checked in every row, whichever of them the row starts.
    EXPECT_EQ(w32::testing::ModuleReferenceCount("fmod.dll"), 0);
  }
}

}  // namespace
