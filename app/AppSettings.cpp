// The application's settings under the current user's "SOFTWARE\<registryKey>", with demo
// recording and playback of every read and write.

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/WexoAppBase.h"
#include "base/PathUtils.h"
#include "platform/w32/registry.h"
#include "sound/Truncate.h"

namespace Wexo {
namespace {

// "Sub\\Name" names the value "Name" of the subkey "Sub" of the application key.
void SplitSettingName(const std::string& registryKey, const std::string& name, std::string& key,
                      std::string& value) {
  key = "SOFTWARE\\" + registryKey;
  // The last backslash divides key from value, so "A\\B\\C" is the value "C" in the subkey "A\\B".
  std::size_t slash = name.rfind('\\');
  if (slash == std::string::npos) {
    value = name;
  } else {
    key += '\\';
    key.append(name, 0, slash);
    value = name.substr(slash + 1);
  }
}

}  // namespace

// Stores one value and returns whether it was written. During playback nothing is written: the
// demo supplies the result, or true once the user has closed the program. Otherwise the key is
// opened, or created when it cannot be opened, and the result is recorded.
bool WexoAppBase::StoreSetting(const std::string& name, std::uint32_t type,
                               const std::uint8_t* data, std::uint32_t size) {
  // Without a registry key the demo is not touched either, so such calls leave no record.
  if (registryKey.empty()) return false;
  if (playingDemo) return closedByUser ? true : demo->ReplayStore();

  std::string key;
  std::string value;
  SplitSettingName(registryKey, name, key, value);
  w32::HKEY handle = nullptr;
  if (w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, key.c_str(), 0, w32::KEY_WRITE, &handle) != 0) {
    char keyClass[] = "Key";
    w32::DWORD disposition = 0;
    if (w32::RegCreateKeyExA(w32::HKEY_CURRENT_USER, key.c_str(), 0, keyClass,
                             w32::REG_OPTION_NON_VOLATILE, w32::KEY_ALL_ACCESS, nullptr, &handle,
                             &disposition) != 0) {
      ReportUnsavedSettings();
      // A failed attempt is recorded too: playback asks for one result per call and would fall out
      // of step if one were missing.
      if (recording) demo->RecordStore(false);
      return false;
    }
  }
  // The write's own result counts: a value that did not reach the file is no success.
  bool written = w32::RegSetValueExA(handle, value.c_str(), 0, type, data, size) == 0;
  w32::RegCloseKey(handle);
  if (!written) ReportUnsavedSettings();
  if (recording) demo->RecordStore(written);
  return written;
}

void WexoAppBase::ReportUnsavedSettings() {
  std::string file;
  std::string reason;
  // This comes before the flag is set, so a call with no failure to tell does not use up the one
  // message.
  if (!plat::RegistryWriteFailure("SOFTWARE\\" + registryKey, file, reason)) return;
  // The program runs on with the settings in memory: one line tells the user, not every value.
  if (unsavedSettingsReported_.exchange(true)) return;
  std::fprintf(stderr, "cannot save the settings to %s: %s\n", SlashedPath(file).c_str(), reason.c_str());
  std::fflush(stderr);
}

bool WexoAppBase::StoreSettingString(const std::string& name, const std::string& text) {
  // The terminating zero is counted in the stored size, as REG_SZ data expects.
  return StoreSetting(name, w32::REG_SZ, reinterpret_cast<const std::uint8_t*>(text.c_str()),
                      static_cast<std::uint32_t>(text.size() + 1));
}

bool WexoAppBase::StoreSettingInt(const std::string& name, int value) {
  // The bytes go out lowest first whatever the machine's order: -2 is stored as FE FF FF FF.
  auto bits = static_cast<std::uint32_t>(value);
  std::uint8_t bytes[4] = {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
                           static_cast<std::uint8_t>(bits >> 16),
                           static_cast<std::uint8_t>(bits >> 24)};
  return StoreSetting(name, w32::REG_DWORD, bytes, 4);
}

bool WexoAppBase::StoreSettingBool(const std::string& name, bool flag) {
  return StoreSettingInt(name, flag ? 1 : 0);
}

// On entry size is the room in data; on success it is the number of bytes found. ReplayLoad is
// given no name, so playback depends on settings being loaded in the same order as in the
// recording.
bool WexoAppBase::LoadSetting(const std::string& name, std::uint32_t& type, std::uint8_t* data,
                              std::uint32_t& size) {
  if (registryKey.empty()) return false;
  if (playingDemo) {
    if (closedByUser) return false;
    std::uint32_t recordedType = 0;
    std::uint32_t recordedSize = 0;
    std::vector<std::uint8_t> bytes;
    if (!demo->ReplayLoad(recordedType, bytes, recordedSize, size)) return false;
    type = recordedType;
    // A recorded value too big for the buffer fails without touching data, and size then tells how
    // much it needs.
    if (recordedSize > size || bytes.size() != recordedSize) {
      size = recordedSize;
      return false;
    }
    if (recordedSize > 0) std::memcpy(data, bytes.data(), recordedSize);
    size = recordedSize;
    return true;
  }

  std::string key;
  std::string value;
  SplitSettingName(registryKey, name, key, value);
  w32::HKEY handle = nullptr;
  if (w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, key.c_str(), 0, w32::KEY_READ, &handle) == 0) {
    w32::DWORD foundType = 0;
    // The query works on local copies, so a failed one leaves the caller's type and size
    // unchanged.
    w32::DWORD foundSize = size;
    bool found = w32::RegQueryValueExA(handle, value.c_str(), nullptr, &foundType, data,
                                       &foundSize) == 0;
    w32::RegCloseKey(handle);
    if (found) {
      type = foundType;
      size = foundSize;
      if (recording) demo->RecordLoad(true, type, data, size);
      return true;
    }
  }
  // A missing key and a missing value both end here and are recorded alike, as a failed load.
  if (recording) demo->RecordLoad(false, 0, nullptr, 0);
  return false;
}

bool WexoAppBase::LoadSettingInt(const std::string& name, int& value) {
  std::uint8_t bytes[4] = {};
  std::uint32_t type = 0;
  std::uint32_t size = 4;
  // A value of another type or size counts as missing. The caller's variable is then left alone,
  // which is how defaults survive in LoadRegistrySettings.
  if (!LoadSetting(name, type, bytes, size) || type != w32::REG_DWORD || size != 4) return false;
  // Each byte is widened to unsigned before its shift, so the top byte does not shift into a sign
  // bit.
  value = static_cast<int>(static_cast<std::uint32_t>(bytes[0]) |
                           (static_cast<std::uint32_t>(bytes[1]) << 8) |
                           (static_cast<std::uint32_t>(bytes[2]) << 16) |
                           (static_cast<std::uint32_t>(bytes[3]) << 24));
  return true;
}

bool WexoAppBase::LoadSettingBool(const std::string& name, bool& flag) {
  int value = 0;
  if (!LoadSettingInt(name, value)) return false;
  flag = value != 0;
  return true;
}

void WexoAppBase::EraseSetting(const std::string& name) {
  // A playback leaves the settings as they are, erasures included.
  if (registryKey.empty() || playingDemo) return;
  std::string key;
  std::string value;
  SplitSettingName(registryKey, name, key, value);
  w32::HKEY handle = nullptr;
  // The key is only opened, not created: without it there is nothing to erase.
  if (w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, key.c_str(), 0, w32::KEY_WRITE, &handle) != 0) {
    return;
  }
  w32::RegDeleteValueA(handle, value.c_str());
  w32::RegCloseKey(handle);
}

void WexoAppBase::LoadRegistrySettings() {
  settingsLoaded = true;
  // The string table may replace the key, so this has to come before the first load.
  if (strings_.count("RegistryKey") != 0) registryKey = GetString("RegistryKey", registryKey);
  if (registryKey.empty()) return;

  int value = 0;
  // Volumes are stored as whole percents: 85 becomes 0.85.
  if (LoadSettingInt("MusicVolume", value)) musicVolume = value / 100.0;
  if (LoadSettingInt("SfxVolume", value)) sfxVolume = value / 100.0;
  // A negative count could never be unmuted back to 0.
  if (LoadSettingInt("Muted", value)) muteCount = value < 0 ? 0 : value;
  if (LoadSettingInt("ScreenMode", value)) windowed = windowedChoice = value == 0;
  if (LoadSettingInt("PreferredX", value)) preferredX = value;
  if (LoadSettingInt("PreferredY", value)) preferredY = value;
  if (LoadSettingInt("CustomCursors", value)) SetOwnCursorsEnabled(value != 0);
  bool flag = false;
  if (LoadSettingBool("WaitForVSync", flag)) waitForVSync = flag;
  // Read before the line below sets it to 1. SaveRegistrySettings writes 0, so a run that ended
  // without saving leaves the 1 for the next start to find.
  if (LoadSettingInt("InProgress", value)) lastRunEndedCleanly = value == 0;
  if (!screenSaverMode) StoreSettingInt("InProgress", 1);
}

void WexoAppBase::SaveRegistrySettings() {
  {
    // One synced write of the settings file for them all, not one each.
    plat::RegistryBatch batch;
    StoreSettingInt("MusicVolume", VolumePercent(musicVolume));
    StoreSettingInt("SfxVolume", VolumePercent(sfxVolume));
    // Only mutes that are not automatic are kept, and as a flag: counts of 2 and 1 store 1, counts
    // of 1 and 1 store 0.
    StoreSettingInt("Muted", muteCount - autoMuteCount > 0 ? 1 : 0);
    // The stored value is windowedChoice, not the current windowed state; loading sets both from
    // it.
    StoreSettingInt("ScreenMode", windowedChoice ? 0 : 1);
    StoreSettingInt("PreferredX", preferredX);
    StoreSettingInt("PreferredY", preferredY);
    StoreSettingInt("CustomCursors", customCursors ? 1 : 0);
    StoreSettingInt("InProgress", 0);
    StoreSettingBool("WaitForVSync", waitForVSync);
  }
  // The write at the batch's end is the one that may fail.
  if (!registryKey.empty() && !playingDemo) ReportUnsavedSettings();
}

void WexoAppBase::RecordOrReplayString(std::string& text) {
  // The text is passed by reference so that a playback can put the recorded one in its place; in a
  // normal run the demo is not touched.
  if (recording || playingDemo) demo->RecordOrReplayString(text);
}

void WexoAppBase::RecordOrReplayBool(bool& flag) {
  if (recording || playingDemo) demo->RecordOrReplayBool(flag);
}

}  // namespace Wexo
