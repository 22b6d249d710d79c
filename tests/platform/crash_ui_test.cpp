// Crash boxes without a desktop: the report goes to stderr once, converted for the terminal, and
// every question is answered as closing would.

#include <gtest/gtest.h>

#include <string>

#include "platform/services/crash_ui.h"
#include "platform/testing/faults.h"

TEST(CrashUi, WithoutADesktopTheReportGoesToStderrOnce) {
  ::testing::internal::CaptureStderr();
  // Windows-1252 e-acute and "\r\n" line ends, as the report is written.
  const std::string report = "Exception: caf\xE9\r\nModule: x\r\n";
  EXPECT_FALSE(plat::crash_ui::ShowCrashBox("An unexpected error has occurred!", report, true));
  EXPECT_FALSE(plat::crash_ui::ShowCrashBox("again", report, true));
  std::string userText = "left over";
  EXPECT_FALSE(plat::crash_ui::ShowDetailsBox("Please help", userText));
  EXPECT_EQ(userText, "");
  EXPECT_FALSE(plat::crash_ui::ShowRetryBox());
  plat::crash_ui::ShowProgress("Please Wait .");
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "Fatal Error!\nAn unexpected error has occurred!\n\nException: caf\xC3\xA9\nModule: x\n\n"
            "Please Wait .\n");
}

TEST(CrashUi, ScriptedAnswersAndLog) {
  w32::testing::ScriptCrashUI ui({"Send Report", "Continue", "Retry", "nonsense"}, "typed");
  EXPECT_TRUE(plat::crash_ui::ShowCrashBox("m", "r", true));
  std::string userText;
  EXPECT_TRUE(plat::crash_ui::ShowDetailsBox("q", userText));
  EXPECT_EQ(userText, "typed");
  EXPECT_TRUE(plat::crash_ui::ShowRetryBox());
  // An answer no button has presses the last button; so does a script that ran out.
  EXPECT_FALSE(plat::crash_ui::ShowRetryBox());
  EXPECT_FALSE(plat::crash_ui::ShowCrashBox("m", "r", true));
  // Without the offer, "Send Report" is not there to press.
  w32::testing::ScriptCrashUI inner({"Send Report"});
  EXPECT_FALSE(plat::crash_ui::ShowCrashBox("m", "r", false));
  ASSERT_EQ(inner.boxes.size(), 1u);
  EXPECT_EQ(inner.boxes[0].buttons, std::vector<std::string>{"Close Now"});
  EXPECT_EQ(inner.boxes[0].text, "m\r\n\r\nr");
  ASSERT_EQ(ui.boxes.size(), 5u);
  EXPECT_EQ(ui.boxes[0].buttons, (std::vector<std::string>{"Send Report", "Close Now"}));
  EXPECT_EQ(ui.boxes[1].title, "Error Details");
  EXPECT_EQ(ui.boxes[2].buttons, (std::vector<std::string>{"Retry", "Cancel"}));
}
