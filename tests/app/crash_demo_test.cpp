// A crash while the application records a demo: the recorder ends its stream with the end
// record and writes the file, which the demo reader then accepts as it stands.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/CrashReporter.h"
#include "app/DemoRecorder.h"
#include "platform/testing/faults.h"
#include "platform/w32/crt.h"
#include "platform/w32/user.h"
#include "tests/support/DemoFixtures.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using Wexo::DemoRecorder;
using wexo_test::DemoStreamBuilder;

// A test application whose demo link is the real recorder.
using wexo_test::RecorderApp;

class CrashDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[4096];
    ASSERT_NE(plat::getcwd(here, sizeof here), nullptr);
    previous_ = here;
    ASSERT_EQ(plat::chdir(sandbox_.scratch.path().c_str()), 0);
  }
  void TearDown() override { plat::chdir(previous_.c_str()); }

  wexo_test::AppSandbox sandbox_;
  std::string previous_;
};

}  // namespace

TEST_F(CrashDemo, RecordingIsEndedWrittenAndReadBack) {
  struct Case {
    const char* name;
    bool keyFirst;  // a key record at update 5 before the crash
    std::vector<std::uint8_t> stream;
  } cases[] = {
      {"a key, then the crash", true,
       DemoStreamBuilder()
           .Header(5, false, Wexo::kDemoKeyDown)
           .Bits('A', 8)
           .Header(4, false, Wexo::kDemoFiller)
           .Take()},
      // Nothing recorded yet: the application's recorder still ends and writes the file.
      {"the crash alone", false, DemoStreamBuilder().Header(9, false, Wexo::kDemoFiller).Take()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::remove("crashed.dmo");
    {
      RecorderApp recording;
      recording.app->recording = true;
      recording.app->demoFileName = "crashed.dmo";
      if (c.keyFirst) {
        recording.app->updateCount = 5;
        w32::MSG key = {};
        key.message = w32::WM_KEYDOWN;
        key.wParam = 'A';
        recording.recorder->RecordMessage(key);
      }
      recording.app->updateCount = 9;
      w32::testing::ScriptCrashUI ui({"Close Now"});
      Wexo::CrashInput input;
      input.code = 0xC0000005;
      input.address = 0x401A2B;
      input.context.Rip = 0x401A2B;
      Wexo::HandleCrash(input, recording.app.get());
      EXPECT_FALSE(recording.app->recording);
      // The stream is frozen: later input writes nothing more.
      recording.app->recording = true;
      recording.app->updateCount = 12;
      const int bits = recording.recorder->demoStream.WriteBitPosition();
      w32::MSG late = {};
      late.message = w32::WM_KEYUP;
      late.wParam = 'A';
      recording.recorder->RecordMessage(late);
      EXPECT_EQ(recording.recorder->demoStream.WriteBitPosition(), bits);
    }

    RecorderApp player;
    player.app->playingDemo = true;
    std::string error;
    ASSERT_TRUE(player.recorder->ReadDemoFile("crashed.dmo", error)) << error;
    EXPECT_EQ(player.recorder->demoTotalUpdates, 9);
    const Wexo::Buffer& stream = player.recorder->demoStream;
    ASSERT_NE(stream.Data(), nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(stream.Data(), stream.Data() + stream.ByteSize()),
              c.stream);
  }
  plat::remove("crash.txt");
}
