// Developer tools of playback: the jump text and its target, the demo time text, and the two
// playback dialogs on queued input.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/DemoRecorder.h"
#include "app/DevTools.h"
#include "platform/services/dev_dialogs.h"
#include "platform/testing/faults_ui.h"
#include "platform/w32/registry.h"
#include "tests/support/app/AppTestKit.h"
#include "tests/support/platform/host_events.h"

namespace {

using wexo_test::KeyEvent;
using wexo_test::TextEvent;

// The expected seconds follow total * 60 + part from left to right: "1:30" is 1 * 60 + 30 = 90 and
// "1:0:0" is 3600. Text that is not a number never fails the parse; it counts as zero or is passed
// over.
TEST(JumpText, ColonSeparatedNumbersCountSecondsAndSaturate) {
  struct Case {
    const char* text;
    std::int64_t seconds;
  };
  // A part is read up to its first non-digit, so " 7x:3" is 7 * 60 + 3 = 423. A minus sign belongs
  // to its own part only: "-1:30" is -60 + 30 = -30. In the last case each part fits in 64 bits,
  // but the multiplication by 60 does not, so the step between parts has to saturate as well.
  const std::vector<Case> cases = {
      {"1:30", 90},
      {"2", 2},
      {"1:0:0", 3600},
      {"", 0},
      {"0:05", 5},
      {" 7x:3", 423},
      {"-1:30", -30},
      {"::", 0},
      {"99999999999:99", 99999999999LL * 60 + 99},
      {"99999999999999999999999:1", INT64_MAX},
      {"-99999999999999999999999", INT64_MIN},
      {"999999999999999999:59", INT64_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(Wexo::ParseJumpSeconds(c.text), c.seconds) << c.text;

  struct Target {
    std::int64_t seconds;
    int expected;
  };
  // With 10 ms per update, 90 seconds are 9000 updates. The target lies a further 100 updates back
  // from the end, which gives 10000 - 9100 = 900. Minus two seconds gives 10000 + 200 - 100 =
  // 10100, past the end. Targets that do not fit an int stop at its limits, with the sign turned
  // round because the time is subtracted.
  for (const Target& t : {Target{90, 10000 - 9100}, Target{5, 10000 - 600}, Target{0, 10000 - 100},
                          Target{99999999999LL * 60 + 99, INT_MIN}, Target{INT64_MAX, INT_MIN},
                          Target{INT64_MIN, INT_MAX}, Target{-2, 10100}}) {
    EXPECT_EQ(Wexo::JumpTargetForSeconds(10000, t.seconds, 10), t.expected) << t.seconds;
  }
}

// The argument is in milliseconds: 10000 updates of 10 ms are 100 seconds, shown as 00:01:40. The
// 999 left over in the second case are dropped, not rounded up, and negative time shows as zero.
TEST(DemoTimeText, HoursMinutesSecondsAndNothingPastTheEnd) {
  EXPECT_EQ(Wexo::FormatDemoTime(10000 * 10), "00:01:40");
  EXPECT_EQ(Wexo::FormatDemoTime(3600 * 1000 + 61 * 1000 + 999), "01:01:01");
  EXPECT_EQ(Wexo::FormatDemoTime(-10), "00:00:00");
  EXPECT_EQ(Wexo::FormatDemoTime(0), "00:00:00");
}

// Input has to be queued before the call that opens a dialog, because the call returns only once
// the dialog has been answered.
class PlaybackDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    wexo_test::AttachMainWindow(*app);
    w32::ShowWindow(app->mainWindow, w32::SW_SHOW);
    // The application takes ownership of the recorder through SetDemoLink. The raw pointer kept
    // here is valid only while the application lives.
    auto link = std::make_unique<Wexo::DemoRecorder>(*app);
    recorder = link.get();
    app->SetDemoLink(std::move(link));
    app->registryKey = "Vendor\\Product";
    // Together with the 10000 total updates below, 10 ms per update makes the demo 100 seconds
    // long. The expected targets and times rest on these two numbers.
    app->frameTime = 10;
    app->playingDemo = true;
    recorder->demoTotalUpdates = 10000;
  }
  void TearDown() override { app->loaderFinished = true; }

  void Type(const std::string& text) { sandbox.host.Inject(app->mainWindow, TextEvent(text)); }
  void Press(SDL_Keycode key, SDL_Scancode scancode) {
    sandbox.host.Inject(app->mainWindow, KeyEvent(true, key, scancode));
    sandbox.host.Inject(app->mainWindow, KeyEvent(false, key, scancode));
  }
  std::string StoredJumpText() {
    w32::HKEY key = nullptr;
    if (w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, "SOFTWARE\\Vendor\\Product", 0, w32::KEY_READ,
                           &key) != 0) {
      return "<none>";
    }
    // The zeroed buffer ends the string even if the stored value has no terminator, and it has
    // room for the longest stored text, 500 characters.
    char bytes[1024] = {};
    w32::DWORD size = sizeof bytes;
    w32::DWORD type = 0;
    const bool found = w32::RegQueryValueExA(key, "DemoJumpTime", nullptr, &type,
                                             reinterpret_cast<std::uint8_t*>(bytes), &size) == 0;
    w32::RegCloseKey(key);
    return found ? std::string(bytes) : "<none>";
  }

  wexo_test::AppSandbox sandbox;
  std::unique_ptr<wexo_test::TestApp> app = std::make_unique<wexo_test::TestApp>();
  Wexo::DemoRecorder* recorder = nullptr;
};

TEST_F(PlaybackDialogs, JumpToTimeStoresTheTextAndJumpsBackFromTheEnd) {
  Type("1:30");
  Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  recorder->PlaybackChar('J');
  EXPECT_EQ(StoredJumpText(), "1:30");
  // 90 seconds are 9000 updates, plus 100, so the target is update 900. The same sum for five
  // seconds gives 9400 below.
  EXPECT_EQ(app->jumpTargetUpdate, 10000 - 9100);

  // The stored text comes back selected: typing replaces it.
  Type("0:05");
  Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  recorder->PlaybackChar('j');
  EXPECT_EQ(StoredJumpText(), "0:05");
  EXPECT_EQ(app->jumpTargetUpdate, 10000 - 600);

  // Cancel stores and jumps nothing.
  app->jumpTargetUpdate = 0;
  // The 3 is typed before Escape so that there is an edited text to discard; the stored "0:05" has
  // to survive it.
  Type("3");
  Press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(Wexo::ShowDemoJumpDialog(*app, *recorder), plat::DevDialogs::kClosed);
  EXPECT_EQ(StoredJumpText(), "0:05");
  EXPECT_EQ(app->jumpTargetUpdate, 0);

  // From here to the end of the test the dialog cannot open. The caller has to get a result
  // different from that of a cancelled dialog.
  w32::testing::FailDevDialogs fail;
  EXPECT_EQ(Wexo::ShowDemoJumpDialog(*app, *recorder), plat::DevDialogs::kNotShown);
}

TEST_F(PlaybackDialogs, JumpTextsOfAnySizeStoreAndTargetWithinInt) {
  // The cases run in this order on one application and one registry, so each dialog opens with the
  // text stored by the case before it.
  struct Case {
    const char* name;
    std::string typed;  // empty: Backspace clears the stored text shown selected
    std::string stored;
    int target;
  };
  // 600 digits exceed the 500 that are kept. The 500 that remain still overflow, so the target is
  // INT_MIN.
  const std::string longText(600, '1');
  const std::vector<Case> cases = {
      {"overflowing minutes", "99999999999:99", "99999999999:99", INT_MIN},
      {"nothing", "", "", 10000 - 100},
      {"600 digits, cut to 500", longText, longText.substr(0, 500), INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before left "99999999999:99" stored and selected. Return alone would accept that
    // text again, so Backspace has to clear it first.
    if (c.typed.empty()) {
      Press(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    }
    // Text events carry a few bytes each, as typing delivers them.
    for (std::size_t at = 0; at < c.typed.size(); at += 20) Type(c.typed.substr(at, 20));
    Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
    // No case expects 12345, so a dialog that left the target alone could not pass with the value
    // of the case before.
    app->jumpTargetUpdate = 12345;
    EXPECT_EQ(Wexo::ShowDemoJumpDialog(*app, *recorder), plat::DevDialogs::kChosen);
    EXPECT_EQ(StoredJumpText(), c.stored);
    EXPECT_EQ(app->jumpTargetUpdate, c.target);
  }
}

TEST_F(PlaybackDialogs, MarkerListOffersTheMarkersAheadAndJumpsToTheChosenOne) {
  recorder->demoMarkers = {{"start", 50}, {"boss", 500}, {"end", 9000}};
  // At update 100 the marker at 50 is behind, which leaves "boss" and "end" in the list.
  app->updateCount = 100;
  // One Down selects the first entry, not the second, so Return jumps to "boss" at 500.
  Press(SDLK_DOWN, SDL_SCANCODE_DOWN);
  Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  recorder->PlaybackChar('L');
  // The first entry offered is the first marker ahead.
  EXPECT_EQ(app->jumpTargetUpdate, 500);

  // End goes to the last entry, the marker at 9000, however many are listed.
  Press(SDLK_END, SDL_SCANCODE_END);
  Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  EXPECT_EQ(Wexo::ShowDemoMarkerList(*app, *recorder), plat::DevDialogs::kChosen);
  EXPECT_EQ(app->jumpTargetUpdate, 9000);
}

TEST_F(PlaybackDialogs, MarkerListEntriesShowTheTimeFromEachMarkerToTheEnd) {
  recorder->demoMarkers = {{"start", 50}, {"now", 100}, {"boss", 500}, {"end", 9000}, {"late", 12000}};
  app->updateCount = 100;
  struct Entry {
    std::string text;
    int value;
    // The defaulted comparison lets whole vectors be compared, so order, text, value and number of
    // entries are checked at once.
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> shown;
  // The time shown is the total less the marker, times the update length: (10000 - 500) * 10 ms is
  // 95 seconds, 00:01:35. For "late" the difference is negative and shows as zero, yet its value
  // stays 12000.
  for (const plat::DevListEntry& entry : Wexo::DemoMarkerEntries(*app, *recorder)) {
    shown.push_back({entry.text, entry.value});
  }
  // A marker at the current update is behind; one past the recorded total shows no time left.
  EXPECT_EQ(shown, (std::vector<Entry>{{"boss (00:01:35)", 500},
                                       {"end (00:00:10)", 9000},
                                       {"late (00:00:00)", 12000}}));

  // No marker sits at update 7, so a jump made in spite of the failed dialog would show.
  app->jumpTargetUpdate = 7;
  Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
  {
    w32::testing::FailDevDialogs fail;
    EXPECT_EQ(Wexo::ShowDemoMarkerList(*app, *recorder), plat::DevDialogs::kNotShown);
  }
  EXPECT_EQ(app->jumpTargetUpdate, 7);
}

}  // namespace
