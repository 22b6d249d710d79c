// Seeds of the registry file target: settings files like those the tests write and read.

#include "tests/support/seeds/Seeds.h"

// Doubled backslashes reach the file as escapes spelled out in characters, so \\xe9 is four
// characters there and not one byte.
WEXO_SEEDS(registry_file) {
  sink.Add("values",
           "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo]\n"
           "\"Blob\"=hex:00,11,22,33,44,55,66,77,88,99,aa,bb,cc,dd,ee,ff\n"
           "\"MusicVolume\"=dword:0000002a\n"
           "\"Name\"=sz:\"say \\\"hi\\\" \\\\ caf\\xe9\\x01\"\n"
           "\n"
           "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo\\Test3D]\n"
           "\"RuntimeError\"=dword:ffffffff\n");
  // PreferredX is a string while PreferredY is a number, 0x384 or 900. The Muted value fffffffd
  // reads as -3 when signed.
  sink.Add("settings",
           "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo]\n"
           "\"CustomCursors\"=dword:00000000\n"
           "\"InProgress\"=dword:00000001\n"
           "\"Is3D\"=dword:00000001\n"
           "\"Muted\"=dword:fffffffd\n"
           "\"PreferredX\"=sz:\"12\"\n"
           "\"PreferredY\"=dword:00000384\n"
           "\"ScreenMode\"=dword:00000002\n"
           "\"SfxVolume\"=dword:000000fa\n"
           "\"WaitForVSync\"=dword:00000000\n");
  // Good lines stand among the bad ones: "A" is set to 1 and later to 2 under a lower-case section
  // name, and the last line has no line break.
  sink.Add("bad_lines",
           "garbage\n\"Early\"=dword:1\n[HKEY_CURRENT_USER\\SOFTWARE\\Other]\n\"F\"=dword:1\n"
           "[hkey_current_user\\software\\wexo]\r\n\"A\"=dword:1\r\n\"B\"=dword:xyz\n"
           "\"C\"=qword:1\n\"D\"=sz:\"bad \\q\"\n\"E\"=sz:\"open\n\"G\"=hex:01,,02\n"
           "\"A\"=dword:2\n\"I\"=hex:\n[HKEY_CURRENT_USER\\SOFTWARE\\Wexo\\]\n"
           "[HKEY_CURRENT_USER\\SOFTWARE\\Wexo\\Sub]\n\"L\"=dword:3");
}
