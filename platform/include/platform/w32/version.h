#pragma once
// File version information ("version.dll"). Only the program's product version is known: any
// existing file, and any module of this layer by the name GetModuleFileNameA gives it
// ("ddraw.dll", "dsound.dll" ...), answers the project's version as its "ProductVersion" (under
// the code pages 040904B0 and 040904E4); the layer has no other version resources.

#include "platform/w32/types.h"

namespace w32 {

// The size of the version block of an existing file; 0 with ERROR_FILE_NOT_FOUND otherwise.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, DWORD* handle);
// Copies the block (at most `size` bytes; a smaller size fails with ERROR_INSUFFICIENT_BUFFER).
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD size, LPVOID data);
// Finds "\StringFileInfo\<code page>\ProductVersion" in a block: a pointer into the block and
// the text's length in characters with its terminator. Anything else gives FALSE.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);

using GetFileVersionInfoSizeAFunction = DWORD (*)(LPCSTR, DWORD*);
using GetFileVersionInfoAFunction = BOOL (*)(LPCSTR, DWORD, DWORD, LPVOID);
using VerQueryValueAFunction = BOOL (*)(LPCVOID, LPCSTR, LPVOID*, UINT*);

}  // namespace w32
