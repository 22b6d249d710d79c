// "shell32.dll": the folder look-up the data folder of the application comes from.

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/src/modules/ModuleTable.h"
#include "platform/w32/modules.h"

namespace w32::detail {
namespace {

constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr std::size_t kMaxPath = 260;

// The XDG data home: $XDG_DATA_HOME when it is absolute (the XDG rules ignore a relative one),
// else $HOME/.local/share. Empty when neither is known.
std::string DataHome() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome != nullptr && dataHome[0] == '/') return dataHome;
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] == '\0') return std::string();
  std::string folder = home;
  if (folder.back() != '/') folder += '/';
  return folder + ".local/share";
}

HRESULT GetFolderPath(HWND, int folder, HANDLE, DWORD, LPSTR path) {
  if (path == nullptr) return kFail;
  path[0] = '\0';
  if ((folder & ~CSIDL_FLAG_MASK) != CSIDL_COMMON_APPDATA) return kFail;
  std::string result = DataHome();
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  if (result.empty() || result.size() >= kMaxPath) return kFail;
  std::memcpy(path, result.c_str(), result.size() + 1);
  return kOk;
}

}  // namespace

ModuleDefinition Shell32Module() {
  SHGetFolderPathAFunction folderPath = GetFolderPath;
  return ModuleDefinition{"shell32.dll",
                          {{"SHGetFolderPathA", reinterpret_cast<FARPROC>(folderPath)}}};
}

}  // namespace w32::detail
