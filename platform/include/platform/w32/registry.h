#pragma once
// The registry of the current user, reduced to what the program keeps there: keys under
// HKEY_CURRENT_USER\SOFTWARE\<K> live in the text file "<K>/registry.txt" of the user's XDG
// config folder ($XDG_CONFIG_HOME when absolute, else $HOME/.config). Other keys are not stored:
// opening one gives ERROR_FILE_NOT_FOUND, creating one ERROR_ACCESS_DENIED.
//
// Key and value names are matched without regard to ASCII letter case and keep the spelling
// they were created with. Values are REG_DWORD, REG_SZ or REG_BINARY. A file is read at the
// first use of its <K>; every change is written through at once by rewriting the whole file
// (temporary file, fsync, rename), so the file is always whole. A change that cannot be written
// leaves file and memory as they were and gives ERROR_ACCESS_DENIED. Calls may come from any
// thread.

#include <string>

#include "platform/w32/types.h"

namespace w32 {

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LSTATUS = LONG;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002});
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(std::uintptr_t{0x80000003});

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr LONG ERROR_MORE_DATA = 234;

// Key names may not hold control bytes or ']' (ERROR_INVALID_PARAMETER): the file could not
// keep them.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                        REGSAM access, LPVOID security, PHKEY result, DWORD* disposition);
LSTATUS RegCloseKey(HKEY key);
// A value equal to the stored one rewrites nothing. Types other than REG_DWORD (4 bytes),
// REG_SZ and REG_BINARY, and a value whose line in the file would pass 64 KiB, are refused with
// ERROR_INVALID_PARAMETER.
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                       DWORD size);
// `size` holds the buffer's capacity on entry and the value's size on return. A null `data`
// asks for the size only; a buffer too small gives ERROR_MORE_DATA with the size needed.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data,
                         DWORD* size);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);

}  // namespace w32

namespace plat {

// For a message to the user: the file that keeps the key `subKey` of HKEY_CURRENT_USER
// ("SOFTWARE\\<K>...") and why its last change could not be written. False when the last
// change was written or none was tried.
bool RegistryWriteFailure(const std::string& subKey, std::string& file, std::string& reason);

// While one lives, a change (RegCreateKeyExA of a new key, RegSetValueExA, RegDeleteValueA) to a
// store that can be written is kept in memory and answers as written; when the last one ends,
// each store so changed is written once, whole, where each change would have written it (every
// write is synced). A store that cannot be written then is told by RegistryWriteFailure, as
// after any change. For a save of many values at once.
class RegistryBatch {
 public:
  RegistryBatch();
  ~RegistryBatch();
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;
};

}  // namespace plat
