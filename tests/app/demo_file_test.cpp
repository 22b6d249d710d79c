// Demo files: the bytes written, every record kind recorded and played back, hostile files,
// bounded replays, numbered files and the playback keys.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/DemoRecorder.h"
#include "platform/w32/user.h"
#include "tests/support/DemoFixtures.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using Wexo::DemoRecorder;
using wexo_test::AppSandbox;
using wexo_test::DemoFileLayout;
using wexo_test::DemoStreamBuilder;
using wexo_test::TestApp;

// Checks demo recordings at three levels: the exact bits written, the calls a loaded stream gives
// the widgets, and jumps and pauses driven through AppStep. A DemoApp joins an application with
// its recorder. Tests set updateCount by hand before recording, then pass the built image, or one
// laid out by hand, to another DemoApp through Load. There it is played by raising updateCount,
// and the results are read from the widgets' call log and the application's fields. The length
// below, 29 bytes, holds only for a three-character version text.
constexpr std::size_t kHeaderBytes = 4 + 4 + 4 + 2 + 3 + 4 + 4 + 4;  // version text "1.0"

// The widgets of a recorded run see positions at half the window's scale.
class HalvingWidgetManager : public wexo_test::RecordingWidgetManager {
 public:
  // Integer division drops the fraction toward zero: x = -10 becomes -5 and x = 142 becomes 71.
  // The expected calls of the round trip are written in these halved positions.
  void MapMouseCoordinates(int& x, int& y) override {
    x /= 2;
    y /= 2;
  }
};

// Owns one application and keeps a plain pointer to the recorder inside it. The member
// initialisers run before the constructor body, so app exists when the body uses it. The
// destructor body runs while app is still alive, which lets it clear the recording flag before the
// application is destroyed.
struct DemoApp {
  explicit DemoApp(bool halving = false) {
    if (halving) {
      auto widgets = std::make_unique<HalvingWidgetManager>();
      // Two different things are called recorder here: app->recorder is the widget manager that
      // logs calls, while the member recorder is the DemoRecorder. Both pointers are taken before
      // the unique_ptr is moved away, because get() gives null afterwards.
      app->recorder = widgets.get();
      app->SetWidgetManager(std::move(widgets));
    }
    auto link = std::make_unique<DemoRecorder>(*app);
    recorder = link.get();
    app->SetDemoLink(std::move(link));
    app->versionText = "1.0";
  }
  // The application writes a recording when it ends; these runs keep theirs in memory.
  ~DemoApp() { app->recording = false; }
  DemoApp(const DemoApp&) = delete;
  DemoApp& operator=(const DemoApp&) = delete;
  std::unique_ptr<TestApp> app = std::make_unique<TestApp>();
  // Not owned: the application received the object through SetDemoLink, so this pointer must not
  // be deleted or used after app is gone.
  DemoRecorder* recorder = nullptr;
};

w32::MSG Message(w32::UINT message, w32::WPARAM wParam = 0, w32::LPARAM lParam = 0) {
  w32::MSG msg = {};
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  return msg;
}

// Packs a position as mouse messages carry it, y in the high 16 bits and x in the low 16. The
// masks keep the sign bits of a negative x out of y: Point(-10, 4) gives 0x0004FFF6.
w32::LPARAM Point(int x, int y) {
  return static_cast<w32::LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                                  static_cast<std::uint32_t>(x & 0xFFFF));
}

// Cuts off the header to leave the packed records. It needs a file built with the version text
// "1.0" and without markers, since a longer text or stored markers would move the start of the
// stream.
std::vector<std::uint8_t> StreamOf(const std::vector<std::uint8_t>& file) {
  return std::vector<std::uint8_t>(file.begin() + kHeaderBytes, file.end());
}

class DemoFiles : public ::testing::Test {
 protected:
  // Loads a file image into a playing application; the error text when refused.
  std::string Load(DemoApp& player, const std::vector<std::uint8_t>& bytes) {
    player.app->playingDemo = true;
    std::string error;
    // Acceptance is reported as the empty string, so a test compares with "" to expect success and
    // with the message to expect a refusal.
    if (!player.recorder->ParseDemoFile(bytes.data(), bytes.size(), error)) return error;
    return "";
  }
  // Plays every update up to `last`, as the loop feeds them.
  void PlayThrough(DemoApp& player, int last) {
    // Counting begins at 0 on every call, so a test that plays in two stages feeds the early
    // updates twice. That works because the stream only moves forward: a record already played is
    // not met again.
    for (int update = 0; update <= last; ++update) {
      player.app->updateCount = update;
      player.recorder->PlayDemoInput(*player.app);
    }
  }

  // A fixture member is built before the test body and destroyed after it, so the scratch folder
  // and the clock outlive the DemoApp objects local to a test.
  AppSandbox sandbox;
};

TEST_F(DemoFiles, AWrittenFileStartsWithItsHeaderAndPacksRecordsBitByBit) {
  DemoApp writer;
  writer.app->recording = true;
  writer.app->randomSeed = 0x01020304;
  writer.app->updateCount = 3;
  writer.recorder->RecordMessage(Message(w32::WM_KEYDOWN, 0x41));
  const std::vector<std::uint8_t> file = writer.recorder->BuildDemoFile();
  const std::vector<std::uint8_t> start(file.begin(), file.begin() + 8);
  EXPECT_EQ(start, (std::vector<std::uint8_t>{0x78, 0xEF, 0xBE, 0x42, 0x02, 0, 0, 0}));
  // The record is 4 bits of update delta (3), 1 bit for the short form (0), 5 bits of kind (3) and
  // 8 bits of key (0x41), lowest bits first. 3 + (3 << 5) + (0x41 << 10) = 0x10463, stored from
  // its low byte as 63 04 01. It takes 18 bits, so the last 6 are padding.
  EXPECT_EQ(StreamOf(file), (std::vector<std::uint8_t>{0x63, 0x04, 0x01}));

  // Written to disk whole, and read back the same.
  const std::string path = sandbox.scratch.path() + "/one.dmo";
  ASSERT_TRUE(writer.recorder->WriteDemoFile(path));
  Wexo::Buffer read;
  ASSERT_TRUE(DemoRecorder::ReadFileToBuffer(path, read));
  // This has to stop the test when it fails, because the comparison below reads file.size() bytes
  // from the buffer and would run past the end of a shorter one.
  ASSERT_EQ(read.ByteSize(), static_cast<int>(file.size()));
  EXPECT_TRUE(std::equal(file.begin(), file.end(), read.Data()));
  EXPECT_FALSE(DemoRecorder::ReadFileToBuffer(path + ".missing", read));
}

TEST_F(DemoFiles, LongGapsAreFilledAndMouseMovesTakeTheShortFormWithinRange) {
  DemoApp writer;
  writer.app->recording = true;
  // A delta has 4 bits and so ends at 15. A gap of 40 updates cannot fit in one record header and
  // has to be split over records of kind 31, which only carry time.
  writer.app->updateCount = 40;
  writer.recorder->RecordMouseInside(true);
  // 15 + 15 filler updates, then delta 10.
  EXPECT_EQ(StreamOf(writer.recorder->BuildDemoFile()),
            DemoStreamBuilder().Header(15, false, 31).Header(15, false, 31).Header(10, false, 7).Take());

  struct Case {
    const char* name;
    int x, y;
    std::vector<std::uint8_t> stream;
  };
  // The short form stores each distance in 6 bits as a signed number, so -31 is written as -31 &
  // 63 = 33. A distance of 32 would have the same bits as -32, which is why that case falls back
  // to the absolute form with two 12-bit coordinates.
  const std::vector<Case> cases = {
      {"(31, -31) is short", 31, -31,
       DemoStreamBuilder().Header(0, true, 0).Bits(31, 6).Bits(static_cast<std::uint32_t>(-31) & 63, 6).Take()},
      {"(32, 0) is absolute", 32, 0, DemoStreamBuilder().Header(0, false, 0).Bits(32, 12).Bits(0, 12).Take()},
      {"no movement writes nothing", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new application for each case puts the last recorded position back at (0, 0). With a
    // shared one the distances would be measured from the previous case's point.
    DemoApp mover;
    mover.app->recording = true;
    mover.recorder->RecordMessage(Message(w32::WM_MOUSEMOVE, 0, Point(c.x, c.y)));
    EXPECT_EQ(StreamOf(mover.recorder->BuildDemoFile()), c.stream);
  }

  DemoApp clicker;
  clicker.app->recording = true;
  // The pointer already stands at (0, 0), so no move is stored before the press. The right button
  // is -1, which in 3 bits is 7.
  clicker.recorder->RecordMessage(Message(w32::WM_RBUTTONDOWN, 0, Point(0, 0)));
  EXPECT_EQ(StreamOf(clicker.recorder->BuildDemoFile()),
            DemoStreamBuilder().Header(0, true, 1).Bits(1, 1).Bits(7, 3).Take());
}

// Every record kind, recorded from queued messages and outside reads, replays the same calls on
// the widget manager and the same values to the callers.
TEST_F(DemoFiles, EveryRecordKindRoundTrips) {
  DemoApp writer(true);
  writer.app->recording = true;
  writer.app->activeApp = true;
  writer.app->hasFocus = true;
  auto& rec = *writer.recorder;
  struct Step {
    int update;
    std::function<void(DemoApp&)> record;
  };
  // Window positions; the widgets get half of them.
  const std::vector<w32::MSG> mouse = {
      Message(w32::WM_MOUSEMOVE, 0, Point(100, 60)),   Message(w32::WM_MOUSEMOVE, 0, Point(140, 40)),
      Message(w32::WM_LBUTTONDOWN, 0, Point(140, 40)), Message(w32::WM_LBUTTONUP, 0, Point(140, 40)),
      Message(w32::WM_LBUTTONDBLCLK, 0, Point(142, 40)), Message(w32::WM_RBUTTONDOWN, 0, Point(900, 700)),
      Message(w32::WM_RBUTTONUP, 0, Point(900, 700)),  Message(w32::WM_RBUTTONDBLCLK, 0, Point(900, 700)),
      Message(w32::WM_MBUTTONDOWN, 0, Point(900, 700)), Message(w32::WM_MBUTTONUP, 0, Point(-10, 4)),
  };
  int update = 0;
  for (const w32::MSG& m : mouse) {
    writer.app->updateCount = update;
    rec.RecordMessage(m);
    // The ten messages fall on updates 0, 7, 14 and so on to 63, each gap small enough for one
    // delta. The counter ends at 70, where the wheel and key records go, and the following group
    // goes to 71.
    update += 7;
  }
  writer.app->updateCount = update;
  // The wheel distance sits in the high word. Converting -240 to unsigned before the shift gives
  // 0xFF100000 without shifting a negative number. One notch is 120, so this plays back as -2.
  rec.RecordMessage(Message(w32::WM_MOUSEWHEEL, static_cast<w32::WPARAM>(static_cast<std::uint32_t>(-240) << 16)));
  rec.RecordMessage(Message(w32::WM_MOUSEWHEEL, static_cast<w32::WPARAM>(120u << 16)));
  rec.RecordMessage(Message(w32::WM_KEYDOWN, w32::VK_LEFT));
  rec.RecordKeyStatesCleared();
  // Only the low 8 bits of a key code are stored: 0x141 comes back as 0x41, the KeyUp 65 in the
  // expected calls.
  rec.RecordMessage(Message(w32::WM_SYSKEYUP, 0x141));
  rec.RecordMessage(Message(w32::WM_CHAR, 0xE9));
  writer.app->updateCount = ++update;
  rec.RecordMouseInside(false);
  rec.RecordMouseInside(true);
  rec.WriteLoaderEnd();
  rec.RecordMessage(Message(w32::WM_ACTIVATEAPP, 0));
  rec.RecordMessage(Message(w32::WM_ACTIVATEAPP, 1));
  rec.RecordMessage(Message(w32::WM_SIZE, w32::SIZE_MINIMIZED));
  rec.RecordMessage(Message(w32::WM_SIZE, 0));
  // Outside reads inside update 80, in their call order.
  writer.app->updateCount = update = 80;
  const std::uint8_t value[4] = {7, 0, 0, 0};
  rec.RecordLoad(true, 4, value, 4);
  rec.RecordLoad(false, 0, nullptr, 0);
  rec.RecordStore(true);
  rec.RecordStore(false);
  std::string text = "reason";
  bool flag = true;
  rec.RecordOrReplayString(text);
  rec.RecordOrReplayBool(flag);
  rec.WriteDisplayRecord(false, 85);
  rec.WriteHTTPResult(9, 1, "body");
  writer.app->updateCount = update = 100;
  rec.RecordMessage(Message(w32::WM_CLOSE));

  DemoApp player;
  ASSERT_EQ(Load(player, rec.BuildDemoFile()), "");
  EXPECT_EQ(player.recorder->demoTotalUpdates, 100);
  auto& app = *player.app;
  // Stops short of update 80, whose records are answers to calls rather than input. The replay
  // calls below must take them in the order they were recorded, because each one reads the next
  // record in the stream; a swapped pair would meet a record of another kind.
  PlayThrough(player, 79);
  app.updateCount = 80;
  std::uint32_t type = 0, size = 0;
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(player.recorder->ReplayLoad(type, bytes, size, 4));
  EXPECT_EQ(type, 4u);
  EXPECT_EQ(bytes, (std::vector<std::uint8_t>{7, 0, 0, 0}));
  EXPECT_FALSE(player.recorder->ReplayLoad(type, bytes, size, 4));
  EXPECT_TRUE(player.recorder->ReplayStore());
  EXPECT_FALSE(player.recorder->ReplayStore());
  // The variables filled below start with values that differ from the recorded ones, so a replay
  // that left its argument untouched would fail the checks.
  std::string replayedText;
  bool replayedFlag = false;
  player.recorder->RecordOrReplayString(replayedText);
  player.recorder->RecordOrReplayBool(replayedFlag);
  EXPECT_EQ(replayedText, "reason");
  EXPECT_TRUE(replayedFlag);
  bool windowed = true;
  int refresh = 0;
  player.recorder->ReadDisplayRecord(windowed, refresh);
  EXPECT_FALSE(windowed);
  EXPECT_EQ(refresh, 85);
  int result = 0;
  std::string content;
  // Asking for transfer 8 must leave the record where it is, since the call for transfer 9 right
  // after still has to find it.
  EXPECT_FALSE(player.recorder->ReplayHTTPResult(8, result, content));  // another transfer
  EXPECT_TRUE(player.recorder->ReplayHTTPResult(9, result, content));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(content, "body");
  PlayThrough(player, 100);

  // A button message at a new point plays as a move followed by the button: the double click at
  // (142, 40) maps to (71, 20), one away from the last (70, 20), and gives both calls. At an
  // unchanged point the move is left out. The left button is 1 and 2 for a double click, the right
  // one -1 and -2, the middle one 3.
  const std::vector<std::string> expected = {
      "MouseMove 50,30", "MouseMove 70,20", "MouseDown 70,20 1", "MouseUp 70,20 1",
      "MouseMove 71,20", "MouseDown 71,20 2", "MouseMove 450,350", "MouseDown 450,350 -1",
      "MouseUp 450,350 -1", "MouseDown 450,350 -2", "MouseDown 450,350 3",
      // (-5, 2): 12 bits read back unsigned.
      "MouseMove 4091,2", "MouseUp 4091,2 3", "MouseWheel -2", "MouseWheel 1",
      "KeyDown 37", "ClearHeldKeys", "KeyUp 65", "KeyChar 233", "MouseExit",
  };
  std::vector<std::string> inputs;
  for (const std::string& call : app.widgets().calls) {
    // Searching backwards from position 0 can match only at the start, so rfind serves as a prefix
    // test. Calls that are not input are left out of the comparison.
    if (call.rfind("Mouse", 0) == 0 || call.rfind("Key", 0) == 0 || call == "ClearHeldKeys") {
      inputs.push_back(call);
    }
  }
  EXPECT_EQ(inputs, expected);
  EXPECT_TRUE(player.recorder->ReachedLoaderEnd());
  // The last mouse-inside, activate and size records each undo the one before them, so these flags
  // show that both records of a pair were applied in order.
  EXPECT_TRUE(app.mouseInWindow);
  EXPECT_FALSE(app.minimized);
  EXPECT_TRUE(app.activeApp);
  EXPECT_TRUE(app.shutDown);
  EXPECT_TRUE(player.recorder->StreamEnded());
}

TEST_F(DemoFiles, APlayedMinimizeMutesAndItsRestoreUnmutesWhateverTheSetting) {
  DemoApp writer;
  writer.app->recording = true;
  writer.app->updateCount = 1;
  writer.recorder->RecordMessage(Message(w32::WM_SIZE, w32::SIZE_MINIMIZED));
  writer.app->updateCount = 3;
  writer.recorder->RecordMessage(Message(w32::WM_SIZE, w32::SIZE_RESTORED));
  const std::vector<std::uint8_t> file = writer.recorder->BuildDemoFile();
  for (const bool unmuteOnRestore : {true, false}) {
    SCOPED_TRACE(unmuteOnRestore);
    DemoApp player;
    ASSERT_EQ(Load(player, file), "");
    auto& app = *player.app;
    app.unmuteOnRestore = unmuteOnRestore;
    // Without focus either way, so that only the size records change the muting.
    app.activeApp = false;
    app.hasFocus = false;
    PlayThrough(player, 1);
    EXPECT_TRUE(app.minimized);
    EXPECT_EQ(app.muteCount, 1);
    PlayThrough(player, 3);
    EXPECT_FALSE(app.minimized);
    EXPECT_EQ(app.muteCount, 0);
  }
}

TEST_F(DemoFiles, HandMadeRecordsAndVersionsReadAsStored) {
  DemoFileLayout layout;
  layout.productVersion = "1.0";
  // A wide character keeps its low 8 bits; types never written carry nothing.
  layout.stream = DemoStreamBuilder()
                    .Header(1, false, 5).Bits(1, 1).Bits(0x1241, 16)
                    .Header(0, false, 14)
                    .Header(0, false, 3).Bits(0x42, 8)
                    .Take();
  struct Case {
    const char* name;
    std::uint32_t version;
    std::vector<std::pair<std::string, std::uint32_t>> markers;
  };
  const std::vector<Case> cases = {
      {"version 1 has no marker block", 1, {}},
      {"version 2 with markers", 2, {{"start", 5}, {"boss", 900}}},
      {"version 7 reads like 2", 7, {{"x", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layout.version = c.version;
    layout.markers = c.markers;
    // The layout keeps the count apart from the list, so it has to be set together with the
    // markers or the file would announce a wrong number.
    layout.markerCount = static_cast<std::uint32_t>(c.markers.size());
    DemoApp player;
    ASSERT_EQ(Load(player, wexo_test::BuildDemoFileBytes(layout)), "");
    // This test sets no seed, so 1234 is the value the layout starts with.
    EXPECT_EQ(player.app->randomSeed, 1234u);
    ASSERT_EQ(player.recorder->demoMarkers.size(), c.markers.size());
    for (std::size_t i = 0; i < c.markers.size(); ++i) {
      EXPECT_EQ(player.recorder->demoMarkers[i].name, c.markers[i].first);
      EXPECT_EQ(player.recorder->demoMarkers[i].update, static_cast<std::int32_t>(c.markers[i].second));
    }
    PlayThrough(player, 5);
    // 0x1241 keeps its low byte 0x41, which is 65. The key-down 66 arrives only if the record of
    // type 14 takes no bits after its header: a single bit more would shift the next header and
    // turn it into another record.
    EXPECT_EQ(player.app->widgets().calls, (std::vector<std::string>{"KeyChar 65", "KeyDown 66"}));

    // Markers read from a file are written again.
    if (!c.markers.empty()) {
      // The player still holds the markers it parsed. Turning it into a recorder and building a
      // file from it sends them through the writer, and a third application reads them back.
      player.app->recording = true;
      DemoApp again;
      ASSERT_EQ(Load(again, player.recorder->BuildDemoFile()), "");
      ASSERT_EQ(again.recorder->demoMarkers.size(), c.markers.size());
      for (std::size_t i = 0; i < c.markers.size(); ++i) {
        EXPECT_EQ(again.recorder->demoMarkers[i].name, c.markers[i].first);
        EXPECT_EQ(again.recorder->demoMarkers[i].update, static_cast<std::int32_t>(c.markers[i].second));
      }
    }
  }
}

TEST_F(DemoFiles, HostileFilesAreRefusedWithTheirText) {
  // The files carry the same version text as the player, so a refusal comes from their damage and
  // not from the version check, which has a message of its own.
  for (const auto& [name, bytes] : wexo_test::InvalidDemoFiles("1.0")) {
    SCOPED_TRACE(name);
    DemoApp player;
    EXPECT_EQ(Load(player, bytes), "Invalid demo file.");
  }
  DemoFileLayout layout;
  layout.stream = DemoStreamBuilder().Header(0, false, 9).Take();
  layout.productVersion = "0.9";
  DemoApp player;
  EXPECT_EQ(Load(player, wexo_test::BuildDemoFileBytes(layout)),
            "This demo file appears to be for '0.9'");

  // A damaged version text shows only printable characters.
  layout.productVersion = std::string("\x01v\xFF" "2\n\x7F", 6);
  DemoApp damaged;
  // Each of the bytes 0x01, 0xFF, newline and 0x7F becomes one question mark. The backslash before
  // the last one keeps two question marks and the quote from forming a trigraph, which older
  // language modes turn into another character.
  EXPECT_EQ(Load(damaged, wexo_test::BuildDemoFileBytes(layout)),
            "This demo file appears to be for '?v?2?\?'");

  // 300 bytes of version: only 255 are taken, and the rest is read as the following fields.
  layout.productVersion = std::string(300, 'v');
  DemoApp longVersion;
  EXPECT_EQ(Load(longVersion, wexo_test::BuildDemoFileBytes(layout)),
            "This demo file appears to be for '" + std::string(255, 'v') + "'");
  // With equal version texts the version check no longer stops the load. The 300 - 255 = 45
  // characters left over then stand where the next fields are read, and the file is refused as
  // invalid instead.
  longVersion.app->versionText = std::string(255, 'v');
  EXPECT_EQ(Load(longVersion, wexo_test::BuildDemoFileBytes(layout)), "Invalid demo file.");

  std::string error;
  DemoApp missing;
  const std::string path = sandbox.scratch.path() + "/none.dmo";
  EXPECT_FALSE(missing.recorder->ReadDemoFile(path, error));
  EXPECT_EQ(error, "Demo file not found: " + path);
}

// A file whose last record runs past its end plays the records before it; when they are played,
// one line on stderr names the file and where it was cut.
TEST_F(DemoFiles, ACutFilePlaysItsWholeRecordsThenSaysWhereItWasCut) {
  for (const auto& [name, bytes] : wexo_test::CutDemoFiles("1.0")) {
    SCOPED_TRACE(name);
    DemoApp player;
    EXPECT_EQ(Load(player, bytes), "");
  }
  DemoFileLayout layout;
  layout.productVersion = "1.0";
  layout.stream = DemoStreamBuilder()
                      .Header(1, false, 3).Bits(0x41, 8)
                      .Header(2, false, 4).Bits(0x41, 8)
                      .Header(2, false, 0).Bits(7, 12).Bits(9, 12)
                      .Take();
  std::vector<std::uint8_t> bytes = wexo_test::BuildDemoFileBytes(layout);
  // The stream is the last part of the file, so its start is the total size less its own. This
  // must be worked out before the last byte is removed, or it would come out one too low.
  const std::size_t streamStart = bytes.size() - layout.stream.size();
  // The two key records fill 36 bits, so the move after them starts in the stream's fifth byte;
  // it loses its last bits with the file's last byte.
  bytes.pop_back();
  const std::string path = sandbox.scratch.path() + "/cut.dmo";
  {
    // The stream object lives in its own block so that the file is closed, with its bytes written
    // out, before the recorder opens it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  DemoApp player;
  player.app->playingDemo = true;
  std::string error;
  ASSERT_TRUE(player.recorder->ReadDemoFile(path, error)) << error;
  ::testing::internal::CaptureStderr();
  PlayThrough(player, 2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ::testing::internal::CaptureStderr();
  PlayThrough(player, 20);
  // The second pass goes over the same updates after the cut was reported, to show that the line
  // is printed once and not again.
  PlayThrough(player, 20);
  // The key records play at updates 1 and 1 + 2 = 3, and the cut move was due at 5, so 3 is the
  // last update played. Its 36 bits of predecessors fill 4 whole bytes, hence the offset of 4. The
  // total of 100 is the layout's own value.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "the demo file " + path + " is cut at byte " + std::to_string(streamStart + 4) +
                ": played up to update 3 of 100\n");
  EXPECT_EQ(player.app->widgets().calls, (std::vector<std::string>{"KeyDown 65", "KeyUp 65"}));
}

// A record of a type no recording writes (its kind field damaged) plays as one that does
// nothing, and the start says on stderr that the file is damaged and where; a file of known
// types says nothing.
TEST_F(DemoFiles, ARecordOfATypeNoRecordingWritesIsToldAsDamage) {
  DemoFileLayout layout;
  layout.productVersion = "1.0";
  for (const int kind : {14, 3}) {
    SCOPED_TRACE(kind);
    // The key record fills 18 bits: the second record starts in the stream's third byte.
    layout.stream = DemoStreamBuilder()
                        .Header(1, false, 3).Bits(0x41, 8)
                        .Header(2, false, kind).Bits(0x41, 8)
                        .Take();
    const std::vector<std::uint8_t> bytes = wexo_test::BuildDemoFileBytes(layout);
    const std::size_t streamStart = bytes.size() - layout.stream.size();
    const std::string path = sandbox.scratch.path() + "/strange.dmo";
    Wexo::testing::WriteFileBytes(path, bytes);
    DemoApp player;
    player.app->playingDemo = true;
    std::string error;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(player.recorder->ReadDemoFile(path, error)) << error;
    // The two files differ only in the kind of the second record, so the silent run with kind 3
    // shows that the message depends on the kind alone. That record starts at bit 18, which lies
    // in byte 18 / 8 = 2 of the stream.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              kind == 3 ? std::string()
                        : "the demo file " + path + " is damaged: a record of type 14 at byte " +
                              std::to_string(streamStart + 2) + " is of no kind a recording writes\n");
  }
}

TEST_F(DemoFiles, FilesAboveTheSizeLimitAreInvalid) {
  // One data block fills the file up to its size; only the size can refuse it.
  auto fileOf = [](std::uint32_t blockBytes) {
    DemoFileLayout layout;
    layout.productVersion = "1.0";
    layout.stream = DemoStreamBuilder().Header(0, false, 9).Header(0, false, 18).U32(blockBytes).Take();
    return wexo_test::BuildDemoFileBytes(layout);
  };
  // The records before the block take 52 bits: the block starts 7 bytes into the stream, and
  // the 4 bits left after it are padding.
  const std::size_t headerBytes = fileOf(0).size() - 7;
  for (const std::int64_t size : {DemoRecorder::kMaxFileSize, DemoRecorder::kMaxFileSize + 1}) {
    SCOPED_TRACE(size);
    const bool fits = size <= DemoRecorder::kMaxFileSize;
    // Only the head is built in memory. Its length field is chosen so that the block it announces
    // ends with the file, once the file has grown to its full size.
    const std::vector<std::uint8_t> head =
        fileOf(static_cast<std::uint32_t>(size - static_cast<std::int64_t>(headerBytes) - 7));
    const std::string path = sandbox.scratch.path() + "/large.dmo";
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    }
    // Extending the file fills it with zeros, which stand for the contents of the block without
    // having to be written from here.
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
    DemoApp player;
    player.app->playingDemo = true;
    std::string error;
    EXPECT_EQ(player.recorder->ReadDemoFile(path, error), fits);
    EXPECT_EQ(error, fits ? "" : "Invalid demo file.");
    std::filesystem::remove(path);
  }
}

TEST_F(DemoFiles, ReplaysNeverReadPastTheStreamAndThePaddingPlaysNothing) {
  // A registry value larger than the caller's buffer is stepped over; the next record still
  // replays.
  DemoFileLayout layout;
  layout.productVersion = "1.0";
  layout.stream = DemoStreamBuilder()
                    .Header(0, false, 11).Bits(1, 1).U32(3).U32(6).Bytes("abcdef")
                    .Header(0, false, 12).Bits(1, 1)
                    .Take();
  DemoApp player;
  ASSERT_EQ(Load(player, wexo_test::BuildDemoFileBytes(layout)), "");
  std::uint32_t type = 0, size = 0;
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(player.recorder->ReplayLoad(type, bytes, size, 4));
  // The value is found but its 6 bytes exceed the 4 the caller has room for. The caller learns the
  // size and gets no bytes.
  EXPECT_EQ(size, 6u);
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(player.recorder->ReplayStore());

  // A diverged run reads a key record as a data block: the length does not fit, the value
  // stays, and the stream ends.
  layout.stream = DemoStreamBuilder().Header(0, false, 3).Bits(0x41, 8).Header(0, false, 31).Take();
  DemoApp diverged;
  ASSERT_EQ(Load(diverged, wexo_test::BuildDemoFileBytes(layout)), "");
  std::string text = "kept";
  diverged.recorder->RecordOrReplayString(text);
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(diverged.recorder->StreamEnded());
  EXPECT_FALSE(diverged.recorder->ReplayStore());

  // A key-down leaves 6 padding bits: no move to (0, 0) follows.
  layout.stream = DemoStreamBuilder().Header(0, false, 3).Bits(0x41, 8).Take();
  // The 6 zero bits would otherwise look like the beginning of a record with delta 0 and kind 0. A
  // header needs 10 bits, so they cannot form one.
  DemoApp padded;
  ASSERT_EQ(Load(padded, wexo_test::BuildDemoFileBytes(layout)), "");
  PlayThrough(padded, 20);
  EXPECT_EQ(padded.app->widgets().calls, (std::vector<std::string>{"KeyDown 65"}));
  EXPECT_FALSE(padded.recorder->RecordDueAt(21));

  // After a real close, replays take nothing from the stream.
  layout.stream = DemoStreamBuilder().Header(0, false, 18).U32(1).Bits(1, 8).Take();
  DemoApp closed;
  ASSERT_EQ(Load(closed, wexo_test::BuildDemoFileBytes(layout)), "");
  // The stream holds a byte of 1 for this flag, so the flag can stay false only if nothing was
  // taken from it.
  closed.app->closedByUser = true;
  bool flag = false;
  closed.recorder->RecordOrReplayBool(flag);
  EXPECT_FALSE(flag);
}

TEST_F(DemoFiles, AFrozenRecordingWritesOnlyItsEndRecord) {
  DemoApp writer;
  writer.app->recording = true;
  writer.app->updateCount = 2;
  writer.recorder->FreezeRecording();
  EXPECT_FALSE(writer.recorder->Recording());
  writer.recorder->RecordMessage(Message(w32::WM_KEYDOWN, 0x41));
  writer.recorder->RecordStore(true);
  // The end record is written in spite of the freeze. It has kind 31, the same as the records that
  // fill long gaps, and carries the 2 updates passed since the start, while the key and store
  // before it leave no trace.
  writer.recorder->WriteEndRecord();
  EXPECT_EQ(StreamOf(writer.recorder->BuildDemoFile()),
            DemoStreamBuilder().Header(2, false, 31).Take());
}

TEST_F(DemoFiles, ARefusedWriteKeepsTheOldFile) {
  const std::string path = sandbox.scratch.path() + "/keep.dmo";
  { std::ofstream(path) << "old"; }
  DemoApp writer;
  EXPECT_FALSE(writer.recorder->WriteDemoFile(path));  // not recording
  writer.app->recording = true;
  const std::string blocked = sandbox.scratch.path() + "/missing/x.dmo";
  EXPECT_FALSE(writer.recorder->WriteDemoFile(blocked));
  EXPECT_FALSE(std::filesystem::exists(sandbox.scratch.path() + "/missing"));
  std::ifstream in(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.scratch.path())) {
    entries += entry.path().extension() == ".dmo" ? 1 : 0;
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(DemoFiles, PlaybackKeysSteerSpeedJumpsPauseAndSound) {
  DemoApp player;
  auto& app = *player.app;
  player.recorder->demoTotalUpdates = 10000;
  app.frameTime = 10;
  player.recorder->PlaybackChar('+');
  EXPECT_DOUBLE_EQ(app.speed, 1.5);
  player.recorder->PlaybackChar('-');
  player.recorder->PlaybackChar('-');
  // Plus multiplies the speed by 1.5 and minus divides by it: the first minus returns from 1.5 to
  // 1.0 and the second goes to 1.0 / 1.5.
  EXPECT_DOUBLE_EQ(app.speed, 1.0 / 1.5);
  player.recorder->PlaybackChar('=');
  EXPECT_DOUBLE_EQ(app.speed, 1.0);
  // The digits jump to a distance before the end. With updates of 10 ms, '9' stops 500 updates or
  // 5 s before it, and '4' 12000 updates or 120 s. The target is not held at zero: 10000 - 12000
  // gives -2000.
  const std::vector<std::pair<char, int>> jumps = {{'0', 10000}, {'9', 9500}, {'8', 9000},
                                                   {'7', 7000},  {'6', 4000}, {'5', 1000},
                                                   {'4', -2000}};
  for (const auto& [key, target] : jumps) {
    player.recorder->PlaybackChar(key);
    EXPECT_EQ(app.jumpTargetUpdate, target) << key;
  }
  app.updateCount = 41;
  player.recorder->PlaybackChar('n');
  EXPECT_EQ(app.jumpTargetUpdate, 42);
  EXPECT_TRUE(app.fastForwardRedraw);
  player.recorder->PlaybackChar('P');
  EXPECT_TRUE(app.paused);
  player.recorder->PlaybackChar('p');
  EXPECT_FALSE(app.paused);
  player.recorder->PlaybackChar('m');
  EXPECT_TRUE(app.fastForward);

  app.musicVolume = 0.5;
  app.sfxVolume = 0.25;
  // One key serves as a switch for both volumes, in either case of the letter. The second press
  // has to bring back the two different values from before the first.
  player.recorder->PlaybackChar('s');
  EXPECT_EQ(app.GetMusicVolume(), 0.0);
  EXPECT_EQ(app.GetSfxVolume(), 0.0);
  player.recorder->PlaybackChar('S');
  EXPECT_EQ(app.GetMusicVolume(), 0.5);
  EXPECT_EQ(app.GetSfxVolume(), 0.25);
  // Any other character changes nothing.
  for (int c = -5; c < 300; ++c) {
    if (std::string("+-=0456789MmNnPpSsJjLl").find(static_cast<char>(c)) == std::string::npos) {
      player.recorder->PlaybackChar(c);
    }
  }
  EXPECT_DOUBLE_EQ(app.speed, 1.0);
}

TEST_F(DemoFiles, AJumpToTheEndDrawsAboutOnceASecondAndStillHearsAClose) {
  DemoApp player;
  auto& app = *player.app;
  wexo_test::AttachMainWindow(app);
  app.loopRunning = true;
  app.loadCompleted = true;
  // Past its last record the stream has nothing due that would end a cycle.
  DemoStreamBuilder stream;
  stream.Header(0, false, 9);
  DemoFileLayout layout;
  layout.productVersion = "1.0";
  layout.totalUpdates = 3000;
  layout.stream = stream.Take();
  ASSERT_EQ(Load(player, wexo_test::BuildDemoFileBytes(layout)), "");
  // The sandbox clock moves 10 ms with each update, so the second after which a frame is drawn is
  // 100 updates long, whatever the speed of the machine running the test.
  app.widgets().onUpdate = [this] { sandbox.clock.Advance(10); };
  player.recorder->PlaybackChar('0');

  int steps = 0;
  // The step limit makes a jump that never draws fail at the check below instead of hanging the
  // test.
  for (; steps < 10000 && app.framesAfter.empty(); ++steps) {
    bool updated = false;
    app.AppStep(updated);
  }
  ASSERT_FALSE(app.framesAfter.empty());
  EXPECT_NEAR(app.framesAfter.front(), 100, 2);
  EXPECT_TRUE(app.mutedForJump);
  w32::PostMessageA(app.mainWindow, w32::WM_CLOSE, 0, 0);
  for (int i = 0; i < 10 && !app.shutDown; ++i) {
    bool updated = false;
    app.AppStep(updated);
  }
  EXPECT_TRUE(app.shutDown);
  EXPECT_TRUE(app.closedByUser);
  EXPECT_LT(app.updateCount, 3000);
  app.loaderFinished = true;
}


TEST_F(DemoFiles, AJumpPlaysEveryRecordDueOnTheWayMutedOnceAndDrawsAboutEachSecond) {
  DemoApp player;
  auto& app = *player.app;
  wexo_test::AttachMainWindow(app);
  app.loopRunning = true;
  app.loadCompleted = true;
  app.sfxVolume = 0.5;
  // A key-down every 250 updates up to the total: each one waits for the pump that feeds it.
  DemoStreamBuilder stream;
  stream.Header(0, false, 9);
  std::vector<std::string> keys;
  for (int at = 250; at <= 3000; at += 250) {
    // Builds a gap of 250 from 16 fillers of 15 updates, 240 in all, and the key's own delta of
    // 250 % 15 = 10. If the gap is changed to a multiple of 15 this pair no longer fits: the loop
    // would leave 15 while the remainder is 0.
    for (int gap = 250; gap > 15; gap -= 15) stream.Header(15, false, 31);
    stream.Header(250 % 15, false, 3).Bits(static_cast<std::uint32_t>('A' + at / 250), 8);
    keys.push_back("KeyDown " + std::to_string('A' + at / 250));
  }
  DemoFileLayout layout;
  layout.productVersion = "1.0";
  layout.totalUpdates = 3000;
  layout.stream = stream.Take();
  ASSERT_EQ(Load(player, wexo_test::BuildDemoFileBytes(layout)), "");
  app.widgets().onUpdate = [this] { sandbox.clock.Advance(10); };
  player.recorder->PlaybackChar('0');

  for (int steps = 0; steps < 20000 && app.updateCount < 3000; ++steps) {
    bool updated = false;
    app.AppStep(updated);
  }
  ASSERT_EQ(app.updateCount, 3000);
  // One frame for about every 1000 ms of clock, 100 updates of 10 ms.
  ASSERT_GE(app.framesAfter.size(), 25u);
  for (std::size_t i = 1; i < app.framesAfter.size(); ++i) {
    EXPECT_NEAR(app.framesAfter[i] - app.framesAfter[i - 1], 100, 2) << i;
  }
  // Leaving the jump unmutes and stops what was still sounding.
  for (int steps = 0; steps < 10 && app.mutedForJump; ++steps) {
    bool updated = false;
    app.AppStep(updated);
  }
  EXPECT_FALSE(app.mutedForJump);
  // Exactly two changes are expected: silence when the jump begins and the sound volume of 0.5
  // when it ends. A jump that unmuted at each frame it draws would add more entries.
  EXPECT_EQ(app.sound().masterVolumes, (std::vector<double>{0.0, 0.5}));
  EXPECT_EQ(app.sound().stopAlls, 1);
  std::vector<std::string> played;
  for (const std::string& call : app.widgets().calls) {
    if (call.rfind("KeyDown", 0) == 0) played.push_back(call);
  }
  EXPECT_EQ(played, keys);
  app.loaderFinished = true;
}

TEST_F(DemoFiles, WhilePausedEachStepKeyRunsOneUpdateAndOneFrame) {
  DemoApp player;
  auto& app = *player.app;
  wexo_test::AttachMainWindow(app);
  app.loopRunning = true;
  app.loadCompleted = true;
  DemoFileLayout layout;
  layout.productVersion = "1.0";
  layout.totalUpdates = 3000;
  layout.stream = DemoStreamBuilder().Header(0, false, 9).Take();
  ASSERT_EQ(Load(player, wexo_test::BuildDemoFileBytes(layout)), "");
  app.widgets().onUpdate = [this] { sandbox.clock.Advance(10); };
  // Runs the given number of steps and returns how many updates and frames they added. The clock
  // also advances here, outside the update hook, because a paused application makes no updates:
  // without this no time would pass and the pause would not be tested.
  auto run = [&](int steps) {
    const int updates = app.updateCount;
    const std::size_t frames = app.framesAfter.size();
    for (int i = 0; i < steps; ++i) {
      sandbox.clock.Advance(5);
      bool updated = false;
      app.AppStep(updated);
    }
    return std::make_pair(app.updateCount - updates, static_cast<int>(app.framesAfter.size() - frames));
  };
  EXPECT_GT(run(50).first, 5);
  player.recorder->PlaybackChar('P');
  EXPECT_EQ(run(100), std::make_pair(0, 0));
  for (int press = 0; press < 3; ++press) {
    player.recorder->PlaybackChar('N');
    EXPECT_EQ(run(100), std::make_pair(1, 1)) << press;
  }
  EXPECT_EQ(app.sound().stopAlls, 0) << "a single step is no muted jump";
  player.recorder->PlaybackChar('P');
  EXPECT_GT(run(50).first, 5);

  // 'M' runs free until the stream's total, drawing once a second of clock.
  player.recorder->PlaybackChar('M');
  const int before = app.updateCount;
  run(20);
  // More than 500 updates in 20 steps is over 25 a step, so a single step must run many updates
  // before it returns.
  EXPECT_GT(app.updateCount - before, 500);
  app.loaderFinished = true;
}

}  // namespace
