/*
 * Answers version queries without reading any resource from the named file: an existing regular
 * file or a provided module yields the program's own version. A caller asks for the size, has a
 * buffer of at least that size filled, then passes it to VerQueryValueA. That call returns a
 * pointer into the block, so the buffer must outlive the text. The module tables at the end
 * publish these functions, and MessageBoxA, by name.
 */
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/src/user/UserModules.h"
#include "platform/w32/kernel.h"
#include "platform/w32/user.h"
#include "platform/w32/version.h"

namespace w32 {
namespace {

// The block: a magic word, its size, then the version text with its terminator.
constexpr char kMagic[4] = {'W', 'X', 'V', 'I'};
constexpr DWORD kHeader = 8;

std::string Version() { return WEXO_PRODUCT_VERSION; }

// A five-character version such as "1.2.3" needs 8 + 5 + 1 = 14 bytes.
DWORD BlockSize() { return kHeader + static_cast<DWORD>(Version().size()) + 1; }

// An existing file, or a module of this layer: those are built with the program and carry its
// version, so a report can say which layer it ran on.
bool Exists(LPCSTR fileName) {
  struct stat st {};
  if (fileName == nullptr || *fileName == '\0') return false;
  return (stat(fileName, &st) == 0 && S_ISREG(st.st_mode)) ||
         detail::IsProvidedModuleFile(fileName);
}

bool SameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  // True only when both strings ended together; a mere prefix stops the loop with one side
  // unfinished.
  return *a == *b;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, DWORD* handle) {
  if (handle) *handle = 0;
  if (!Exists(fileName)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return BlockSize();
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD size, LPVOID data) {
  if (!data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!Exists(fileName)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  const DWORD needed = BlockSize();
  if (size < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* out = static_cast<unsigned char*>(data);
  std::memcpy(out, kMagic, 4);
  // Lowest byte first: 14 is stored as 14, 0, 0, 0, and VerQueryValueA rebuilds it in the same
  // order.
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<unsigned char>(needed >> (8 * i));
  const std::string version = Version();
  std::memcpy(out + kHeader, version.c_str(), version.size() + 1);
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
  if (!block || !subBlock || !buffer || !length) return FALSE;
  const auto* in = static_cast<const unsigned char*>(block);
  if (std::memcmp(in, kMagic, 4) != 0) return FALSE;
  if (!SameNoCase(subBlock, "\\StringFileInfo\\040904B0\\ProductVersion") &&
      !SameNoCase(subBlock, "\\StringFileInfo\\040904E4\\ProductVersion")) {
    return FALSE;
  }
  DWORD size = 0;
  for (int i = 0; i < 4; ++i) size |= static_cast<DWORD>(in[4 + i]) << (8 * i);
  // The text needs at least its terminator; a size of 8 would make the index below wrap around.
  if (size <= kHeader) return FALSE;
  auto* text = const_cast<unsigned char*>(in + kHeader);
  // For size 14 the terminator sits at index 5, and the reported length of 6 counts it.
  if (text[size - kHeader - 1] != 0) return FALSE;
  *buffer = text;
  *length = size - kHeader;
  return TRUE;
}

}  // namespace w32

namespace w32::detail {

ModuleDefinition VersionModule() {
  // The typed variables let the compiler check each signature before the cast to FARPROC discards
  // it.
  GetFileVersionInfoSizeAFunction size = GetFileVersionInfoSizeA;
  GetFileVersionInfoAFunction info = GetFileVersionInfoA;
  VerQueryValueAFunction query = VerQueryValueA;
  return ModuleDefinition{"version.dll",
                          {{"GetFileVersionInfoSizeA", reinterpret_cast<FARPROC>(size)},
                           {"GetFileVersionInfoA", reinterpret_cast<FARPROC>(info)},
                           {"VerQueryValueA", reinterpret_cast<FARPROC>(query)}}};
}

ModuleDefinition User32Module() {
  using MessageBoxAFunction = int (*)(HWND, LPCSTR, LPCSTR, UINT);
  MessageBoxAFunction box = MessageBoxA;
  return ModuleDefinition{"user32.dll", {{"MessageBoxA", reinterpret_cast<FARPROC>(box)}}};
}

}  // namespace w32::detail
