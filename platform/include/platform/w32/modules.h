#pragma once
// Libraries loaded by name. Every library the framework loads is an in-process module of the
// platform layer, registered in a table; nothing is loaded from the disk. A name matches a
// module without regard to ASCII letter case, after a leading ".\" and any folders are dropped
// (".\\SHELL32.DLL" and "shell32.dll" name the same module).

#include "platform/w32/types.h"

namespace w32 {

struct HWND__;
using HWND = HWND__*;

// Loads a module: the first load makes its handle valid, each further load counts one more
// reference. An unknown (or removed) module gives null with ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryA(LPCSTR fileName);

// An export by name (exact, case-sensitive). An unknown export gives null with
// ERROR_PROC_NOT_FOUND; a module that is not loaded gives null with ERROR_MOD_NOT_FOUND.
// Look-ups by ordinal are not supported and give ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// Drops one reference; the last one unloads the module, and its handle is no longer valid.
// A handle that is not loaded gives FALSE with ERROR_MOD_NOT_FOUND.
BOOL FreeLibrary(HMODULE module);

// ---- "shell32.dll" ---------------------------------------------------------------------------

// Folder ids of SHGetFolderPathA (public documentation): only the common application-data
// folder is known; it is the user's XDG data folder ($XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share). The flag bits (0xFF00) of the id are ignored.
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_FLAG_MASK = 0xFF00;

// The export "SHGetFolderPathA" of "shell32.dll": writes the folder, without a trailing
// separator, into `path` (room for 260 bytes) and returns 0 (S_OK). Another folder id, or a
// folder that cannot be found or does not fit, gives E_FAIL (0x80004005) and an empty text.
using SHGetFolderPathAFunction = HRESULT (*)(HWND owner, int folder, HANDLE token, DWORD flags,
                                             LPSTR path);

}  // namespace w32
