// Cursors, message boxes, the clipboard, web addresses and the version module.

#include <gtest/gtest.h>

#include <cstring>

#include "platform/src/host/CursorMasks.h"
#include "platform/testing/faults.h"
#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"
#include "platform/w32/version.h"
#include "tests/support/platform/host_windows.h"

namespace {

using namespace w32;

// Calls the window layer's cursor, message box, clipboard, shell and module functions as a program
// would, then compares the results with what the session recorded. The mask tests work on plain
// byte arrays and need no session. The tests that touch the desktop build a HostWindows first, and
// the table-driven ones build a new one per case so that recorded boxes and addresses start from
// nothing. Scope objects such as FailMessageBoxDisplay and RemoveModule impose a failure for as
// long as they live, so where they are declared decides which calls fail.
TEST(HostCursors, MaskConversionCoversTheFourPixelKinds) {
  // One 16-pixel row (Windows pads to 16 bits): the first four pixels are AND/XOR
  // 0/0 black, 0/1 white, 1/0 transparent, 1/1 inverted; the rest transparent.
  const std::uint8_t andMask[2] = {0b00111111, 0xFF};
  const std::uint8_t xorMask[2] = {0b01010000, 0x00};
  const host::SdlCursorMasks out = host::ConvertCursorMasks(andMask, xorMask, 16, 1);
  ASSERT_EQ(out.mask.size(), 2u);
  // SDL: black = mask 1 data 1, white = mask 1 data 0, transparent = 0/0, inverted = 0/1.
  EXPECT_EQ(out.mask[0] & 0xF0, 0b11000000);
  // The expected data bits are the complement of AND exclusive-or XOR: 0011 ^ 0101 is 0110, which
  // gives 1001. The mask bits are the plain complement of AND: 0011 gives 1100.
  EXPECT_EQ(out.data[0] & 0xF0, 0b10010000);
  EXPECT_EQ(out.mask[1], 0x00);
  EXPECT_EQ(out.data[1], 0x00);
}

TEST(HostCursors, WindowsRowsArePaddedTo16Bits) {
  // 8 pixels wide: Windows rows take 2 bytes, SDL rows 1.
  const std::uint8_t andMask[4] = {0x0F, 0xAA, 0xF0, 0xAA};
  // The second byte of each row is padding, filled with 0xAA and 0x55 so that reading it by
  // mistake shows. Row two must come from byte 2, where ~0xF0 is 0x0F; taking it from byte 1 would
  // give 0x55.
  const std::uint8_t xorMask[4] = {0x00, 0x55, 0x00, 0x55};
  const host::SdlCursorMasks out = host::ConvertCursorMasks(andMask, xorMask, 8, 2);
  ASSERT_EQ(out.mask.size(), 2u);
  EXPECT_EQ(out.mask[0], 0xF0);
  EXPECT_EQ(out.mask[1], 0x0F);
  // A missing mask gives an empty result, which callers can test for.
  EXPECT_TRUE(host::ConvertCursorMasks(nullptr, xorMask, 8, 2).mask.empty());
}

TEST(HostCursors, SystemCursorsCustomCursorsAndTheCounter) {
  wexo_test::HostWindows windows;
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  // Loading the same system cursor twice gives the same handle, so handles can be compared to tell
  // which cursor is set.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
  EXPECT_NE(LoadCursorA(nullptr, IDC_NO), arrow);
  // With no module given, only system cursors can be found: an unknown number and a resource name
  // both give null.
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, "MYCURSOR"), nullptr);

  SetCursor(LoadCursorA(nullptr, IDC_NO));
  EXPECT_EQ(windows.Session().CursorId(), 32648);
  EXPECT_TRUE(windows.Session().CursorVisible());

  // 32 pixels at one bit each are 4 bytes a row, and 32 rows make 128 bytes. AND all ones with XOR
  // all zeros is a wholly transparent cursor.
  std::uint8_t andMask[128], xorMask[128];
  std::memset(andMask, 0xFF, sizeof andMask);
  std::memset(xorMask, 0, sizeof xorMask);
  HCURSOR hand = CreateCursor(nullptr, 11, 4, 32, 32, andMask, xorMask);
  ASSERT_NE(hand, nullptr);
  // SetCursor returns the cursor it replaces, here still the one set above.
  EXPECT_EQ(SetCursor(hand), LoadCursorA(nullptr, IDC_NO));
  // A cursor made from masks has no system number, so the session reports -1.
  EXPECT_EQ(windows.Session().CursorId(), -1);

  SetCursor(nullptr);  // hides
  EXPECT_FALSE(windows.Session().CursorVisible());
  SetCursor(arrow);
  EXPECT_TRUE(windows.Session().CursorVisible());
  // The display counter starts at 0 and the cursor shows only while it is 0 or more. Two hides
  // take it to -2, so the first show, reaching -1, is not yet enough. This is separate from the
  // null cursor above, which hides without touching the counter.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_FALSE(windows.Session().CursorVisible());
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_FALSE(windows.Session().CursorVisible());
  EXPECT_EQ(ShowCursor(TRUE), 0);
  EXPECT_TRUE(windows.Session().CursorVisible());

  // The arrow is current again by now, so the custom cursor is not in use when it is destroyed.
  // The second call finds the handle gone and fails.
  EXPECT_TRUE(DestroyCursor(hand));
  EXPECT_FALSE(DestroyCursor(hand));
  EXPECT_EQ(CreateCursor(nullptr, 0, 0, 0, 32, andMask, xorMask), nullptr);
}

TEST(HostMessageBoxes, AnswerFromTheScriptElseTheFirstButton) {
  struct Case {
    UINT type;
    int unscripted;
  };
  // The icon flags are mixed in to show that only the button part of the type decides the default
  // answer.
  const Case cases[] = {{MB_OK | MB_ICONERROR, IDOK},
                        {MB_OKCANCEL, IDOK},
                        {MB_YESNO | MB_ICONQUESTION, IDYES},
                        {MB_RETRYCANCEL | MB_ICONWARNING, IDRETRY}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    wexo_test::HostWindows windows;
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.unscripted);
    // The scripted answer is returned as it stands, even for MB_OK, which has no such button.
    windows.Session().ScriptAnswers({IDNO});
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), IDNO);
    const auto boxes = windows.Session().Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].type, c.type);
    EXPECT_EQ(boxes[1].answer, IDNO);
  }
}

TEST(HostMessageBoxes, TextReachesTheDesktopAsUtf8) {
  wexo_test::HostWindows windows;
  ::testing::internal::CaptureStderr();
  // The text is read as Windows-1252: 0xE9 is U+00E9, C3 A9 in UTF-8, and 0x80 is the euro sign,
  // E2 82 AC. The null caption becomes "Error".
  MessageBoxA(nullptr, "Caf\xE9 \x80", nullptr, MB_OK);
  MessageBoxW(nullptr, L"\u00e9t\u00e9 \u4e2d", L"Wide", MB_OK);
  const std::string err = ::testing::internal::GetCapturedStderr();
  const auto boxes = windows.Session().Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].textUtf8, "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(boxes[0].captionUtf8, "Error");
  EXPECT_EQ(boxes[1].textUtf8, "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD");
  // The text is written to stderr even when the box was shown, with the caption in front.
  EXPECT_NE(err.find("Error: Caf\xC3\xA9"), std::string::npos);
}

TEST(HostMessageBoxes, WithoutADesktopTheTextGoesToStderrAndTheFirstButtonAnswers) {
  const std::pair<UINT, int> cases[] = {
      {MB_OK, IDOK}, {MB_OKCANCEL, IDOK}, {MB_YESNO, IDYES}, {MB_RETRYCANCEL, IDRETRY}};
  for (auto [type, answer] : cases) {
    SCOPED_TRACE(type);
    wexo_test::HostWindows windows;
    // In force until the end of this round, and gone before the session it acts on.
    w32::testing::FailMessageBoxDisplay noDesktop;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Failed to initialize", "FATAL ERROR", type), answer);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "FATAL ERROR: Failed to initialize\n");
    // A box that could not be displayed is not recorded, although the caller still gets an answer.
    EXPECT_TRUE(windows.Session().Boxes().empty());
  }
}

// Makes a movable block holding the text and its terminating zero, and returns it unlocked. The
// caller owns it until SetClipboardData accepts it; after that the clipboard frees it.
HGLOBAL TextBlock(const char* text) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
  char* p = static_cast<char*>(GlobalLock(block));
  std::memcpy(p, text, std::strlen(text) + 1);
  GlobalUnlock(block);
  return block;
}

TEST(HostClipboard, TextReachesTheDesktopAndBlocksAreFreedOnce) {
  wexo_test::HostWindows windows;
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // already open
  EXPECT_TRUE(EmptyClipboard());
  HGLOBAL block = TextBlock("x");
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), block);
  // The same block handed for a second format is still freed only once.
  EXPECT_EQ(SetClipboardData(CF_OEMTEXT, block), block);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_EQ(windows.Session().ClipboardUtf8(), "x");
  // The clipboard owns the block: the program may not free it.
  EXPECT_EQ(GlobalFree(block), block);
  // GlobalFree returns null on success and the handle itself on failure, so getting the block back
  // above means the call was refused.
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();  // frees the old block
  // A handle that can no longer be locked shows that emptying the clipboard released the block.
  EXPECT_EQ(GlobalLock(block), nullptr);
  HGLOBAL accented = TextBlock("caf\xE9");
  SetClipboardData(CF_TEXT, accented);
  CloseClipboard();
  EXPECT_EQ(windows.Session().ClipboardUtf8(), "caf\xC3\xA9");
}

TEST(HostClipboard, FailuresLeaveEverythingAlone) {
  wexo_test::HostWindows windows;
  HGLOBAL block = TextBlock("y");
  // The refused call does not take the block over, so the program still owns it and can free it
  // below.
  EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);  // not open
  {
    w32::testing::FailOpenClipboard fail;
    EXPECT_FALSE(OpenClipboard(nullptr));
  }
  EXPECT_EQ(windows.Session().ClipboardUtf8(), "");
  EXPECT_EQ(GlobalFree(block), nullptr);
  EXPECT_EQ(GlobalFree(block), block);  // a second free is refused, not done
  // Unlocking or measuring a freed handle reports failure instead of touching the old memory.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GlobalSize(block), 0u);
}

TEST(HostShell, OnlyWebAndMailAddressesOpen) {
  struct Case {
    const char* operation;
    const char* file;
    std::uintptr_t result;
  };
  // ShellExecute signals success with a value above 32. Scheme and operation are compared without
  // regard to case, a null operation counts as open, and a bare "http:" with nothing behind it is
  // refused.
  const Case cases[] = {
      {"open", "http://example.org/", 33},
      {"open", "HTTPS://example.org/a?b=c", 33},
      {"open", "mailto:someone@example.org", 33},
      {nullptr, "https://example.org/", 33},
      {"OPEN", "https://example.org/", 33},
      {"open", "ftp://example.org/", 31},
      {"open", "file:///etc/passwd", 31},
      {"open", "javascript:alert(1)", 31},
      {"open", "/bin/sh", 31},
      {"open", "http:", 31},
      {"print", "https://example.org/", 31},
      {"open", nullptr, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(null)");
    wexo_test::HostWindows windows;
    const auto result =
        reinterpret_cast<std::uintptr_t>(ShellExecuteA(nullptr, c.operation, c.file, nullptr,
                                                       nullptr, SW_SHOWNORMAL));
    EXPECT_EQ(result, c.result);
    // A refused address must also leave no trace in the session, not merely return an error value.
    EXPECT_EQ(windows.Session().OpenedUrls().size(), c.result == 33 ? 1u : 0u);
  }
}

TEST(HostModules, VersionModuleAnswersTheProductVersion) {
  HMODULE version = LoadLibraryA("version.dll");
  ASSERT_NE(version, nullptr);
  auto size = reinterpret_cast<GetFileVersionInfoSizeAFunction>(
      GetProcAddress(version, "GetFileVersionInfoSizeA"));
  auto info = reinterpret_cast<GetFileVersionInfoAFunction>(
      GetProcAddress(version, "GetFileVersionInfoA"));
  auto query = reinterpret_cast<VerQueryValueAFunction>(GetProcAddress(version, "VerQueryValueA"));
  ASSERT_TRUE(size && info && query);
  char program[512];
  ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
  DWORD handle = 0;
  const DWORD bytes = size(program, &handle);
  ASSERT_GT(bytes, 0u);
  std::vector<unsigned char> block(bytes);
  // A buffer even one byte shorter than the announced size is refused.
  EXPECT_FALSE(info(program, 0, bytes - 1, block.data()));
  ASSERT_TRUE(info(program, 0, bytes, block.data()));
  LPVOID text = nullptr;
  UINT length = 0;
  // The two paths differ only in the code page part of the language key, and both must lead to the
  // same version text.
  for (const char* path : {"\\StringFileInfo\\040904B0\\ProductVersion",
                           "\\StringFileInfo\\040904E4\\ProductVersion"}) {
    ASSERT_TRUE(query(block.data(), path, &text, &length));
    EXPECT_STREQ(static_cast<const char*>(text), WEXO_PRODUCT_VERSION);
    // The reported length counts the terminating zero.
    EXPECT_EQ(length, std::strlen(WEXO_PRODUCT_VERSION) + 1);
  }
  EXPECT_FALSE(query(block.data(), "\\StringFileInfo\\040904B0\\FileDescription", &text, &length));
  EXPECT_FALSE(query(block.data(), "\\", &text, &length));
  EXPECT_EQ(size("/no/such/file", &handle), 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // The layer's own modules, by the file name GetModuleFileNameA gives them, carry the version
  // too; a missing file of the same name in some folder does not.
  HMODULE ddraw = LoadLibraryA("ddraw.dll");
  ASSERT_NE(ddraw, nullptr);
  char ddrawFile[64];
  ASSERT_GT(GetModuleFileNameA(ddraw, ddrawFile, sizeof ddrawFile), 0u);
  // The queries below go by the copied file name, so the module handle is no longer needed.
  FreeLibrary(ddraw);
  for (const char* file : {static_cast<const char*>(ddrawFile), "DSOUND.DLL"}) {
    // The size matches the program's own, so the block allocated earlier can be used again.
    // DSOUND.DLL is not loaded by this test, and its upper case must not matter.
    ASSERT_EQ(size(file, &handle), bytes) << file;
    ASSERT_TRUE(info(file, 0, bytes, block.data()));
    ASSERT_TRUE(query(block.data(), "\\StringFileInfo\\040904B0\\ProductVersion", &text,
                      &length));
    EXPECT_STREQ(static_cast<const char*>(text), WEXO_PRODUCT_VERSION);
  }
  EXPECT_EQ(size("/no/such/ddraw.dll", &handle), 0u);
  EXPECT_EQ(size("nosuch.dll", &handle), 0u);
  // A block that was not filled by the info call must be recognised and refused.
  const unsigned char junk[16] = {};
  EXPECT_FALSE(query(junk, "\\StringFileInfo\\040904B0\\ProductVersion", &text, &length));
  FreeLibrary(version);
}

TEST(HostModules, WindowModulesAreRegistered) {
  HMODULE ddraw = LoadLibraryA("ddraw.dll");
  EXPECT_NE(ddraw, nullptr);
  HMODULE user32 = LoadLibraryA("USER32.DLL");
  ASSERT_NE(user32, nullptr);
  // The idle check must find no last-input query and fall back.
  EXPECT_EQ(GetProcAddress(user32, "GetLastInputInfo"), nullptr);
  FreeLibrary(user32);
  FreeLibrary(ddraw);
  // While this object lives, loading the module fails as if it did not exist; the handles taken
  // above are released first.
  w32::testing::RemoveModule removed("ddraw.dll");
  EXPECT_EQ(LoadLibraryA("ddraw.dll"), nullptr);
}

}  // namespace
