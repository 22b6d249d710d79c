// System parameters the screen-saver checks read, and the system sound call.

#include <gtest/gtest.h>

#include "platform/testing/faults.h"
#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"
#include "platform/w32/user.h"

namespace {

using namespace w32;

// Checks what SystemParametersInfoA answers for the screen saver's active, timeout and running
// values under a NullHostSession, first with nothing scripted and then with a ScriptScreenSaver in
// scope. Ask funnels the reads through one int buffer and hands back the call's result with the
// value. A script counts for as long as its object lives, so the braces in the tests decide which
// answer is in force. The remaining tests cover refused requests, the lookups a screen saver would
// make for a password check or input clock, and PlaySoundA.
struct Answer {
  BOOL ok = FALSE;
  int value = -99;
};

// BOOL and int answers share one shape: both are 32-bit.
Answer Ask(UINT action) {
  // The start value lies outside the expected answers, so a call that succeeds without writing the
  // buffer shows up as -99 rather than passing for FALSE or 0.
  int value = -99;
  const BOOL ok = SystemParametersInfoA(action, 0, &value, 0);
  return Answer{ok, value};
}

TEST(SystemParameters, ScreenSaverIsOffUnlessScripted) {
  w32::testing::NullHostSession session;
  struct Case {
    const char* name;
    UINT action;
    int value;
  };
  {
    SCOPED_TRACE("defaults");
    const Case cases[] = {{"active", SPI_GETSCREENSAVEACTIVE, FALSE},
                          {"timeout", SPI_GETSCREENSAVETIMEOUT, 0},
                          {"running", SPI_GETSCREENSAVERRUNNING, FALSE}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const Answer a = Ask(c.action);
      EXPECT_EQ(a.ok, TRUE);
      EXPECT_EQ(a.value, c.value);
    }
  }
  {
    w32::testing::ScriptScreenSaver saver(true, 600, true);
    SCOPED_TRACE("scripted");
    const Case cases[] = {{"active", SPI_GETSCREENSAVEACTIVE, TRUE},
                          {"timeout", SPI_GETSCREENSAVETIMEOUT, 600},
                          {"running", SPI_GETSCREENSAVERRUNNING, TRUE}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const Answer a = Ask(c.action);
      EXPECT_EQ(a.ok, TRUE);
      EXPECT_EQ(a.value, c.value);
    }
    {
      // Scripts nest: the inner timeout of 2 hides the outer 600 until this block ends.
      w32::testing::ScriptScreenSaver inner(true, 2);
      EXPECT_EQ(Ask(SPI_GETSCREENSAVETIMEOUT).value, 2);
    }
    EXPECT_EQ(Ask(SPI_GETSCREENSAVETIMEOUT).value, 600) << "the outer script comes back";
  }
  EXPECT_EQ(Ask(SPI_GETSCREENSAVEACTIVE).value, FALSE);
  EXPECT_EQ(Ask(SPI_GETSCREENSAVETIMEOUT).value, 0);
}

TEST(SystemParameters, RunningFlagIsStoredAndOldValueReturned) {
  w32::testing::NullHostSession session;
  w32::testing::ScriptScreenSaver saver(false, 0, false);
  // -1 is neither TRUE nor FALSE, so the check below proves that the previous flag was really
  // written.
  BOOL old = -1;
  EXPECT_EQ(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 1, &old, 0), TRUE);
  EXPECT_EQ(old, FALSE);
  EXPECT_EQ(Ask(SPI_GETSCREENSAVERRUNNING).value, TRUE);
  // The old value is optional when setting: a null buffer is accepted here, while the reading
  // actions refuse one.
  EXPECT_EQ(SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0), TRUE);
  EXPECT_EQ(Ask(SPI_GETSCREENSAVERRUNNING).value, FALSE);
}

TEST(SystemParameters, BadRequestsFail) {
  w32::testing::NullHostSession session;
  const UINT needsBuffer[] = {SPI_GETSCREENSAVEACTIVE, SPI_GETSCREENSAVETIMEOUT,
                              SPI_GETSCREENSAVERRUNNING, SPI_GETWORKAREA};
  for (UINT action : needsBuffer) {
    SCOPED_TRACE(action);
    // Cleared in each round so that the error code checked below cannot be left over from the
    // previous action.
    SetLastError(0);
    EXPECT_EQ(SystemParametersInfoA(action, 0, nullptr, 0), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  int value = 7;
  EXPECT_EQ(SystemParametersInfoA(0x1234, 0, &value, 0), FALSE);
  EXPECT_EQ(value, 7);

  // The work area is still answered.
  session.SetDesktop(RECT{0, 0, 800, 600}, RECT{0, 0, 800, 560});
  // The work area ends at 560 and the desktop at 600, so the bottom edge tells which rectangle was
  // returned.
  RECT work{};
  ASSERT_EQ(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0), TRUE);
  EXPECT_EQ(work.bottom, 560);
}

// What the screen-saver mode looks for to ask for a password and to read the idle time is
// absent, so the idle time comes from the program's own input and no password is asked.
TEST(SystemParameters, NoPasswordCheckAndNoInputClock) {
  HMODULE user32 = LoadLibraryA("user32.dll");
  ASSERT_NE(user32, nullptr);
  EXPECT_EQ(GetProcAddress(user32, "GetLastInputInfo"), nullptr);
  FreeLibrary(user32);
  EXPECT_EQ(LoadLibraryA("PASSWORD.CPL"), nullptr);
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = OSVERSIONINFOA_SIZE;
  ASSERT_EQ(GetVersionExA(&version), TRUE);
  EXPECT_EQ(version.dwPlatformId, VER_PLATFORM_WIN32_NT);
}

TEST(SystemSounds, PlaySoundPlaysNothing) {
  EXPECT_EQ(PlaySoundA("SystemAsterisk", nullptr, 0), FALSE);
  EXPECT_EQ(PlaySoundA(nullptr, nullptr, 0), FALSE);
}

}  // namespace
