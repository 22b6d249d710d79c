// Command line, numbered demo files, volumes, sound effects, localized strings, clipboard.

#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/WexoAppBase.h"
#include "platform/services/crash_capture.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "base/FileUtils.h"
#include "base/StringUtils.h"
#include "sound/MusicInterface.h"
#include "sound/SoundManager.h"

namespace Wexo {
namespace {

// Decimal with an optional '-'; values beyond int are clamped. False for anything else.
bool ParseClampedInt(const std::string& text, int& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  // Both an empty text and a lone "-" end here, so at least one digit is needed.
  if (i == text.size()) return false;
  long long magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    // The magnitude stops growing once it is past INT_MAX + 1, so a long run of digits cannot
    // overflow it, while the characters left are still checked. "99999999999" stops at 9999999999
    // and comes out as INT_MAX.
    if (magnitude <= static_cast<long long>(INT_MAX) + 1) magnitude = magnitude * 10 + (text[i] - '0');
  }
  if (negative) {
    value = magnitude > static_cast<long long>(INT_MAX) + 1 ? INT_MIN : static_cast<int>(-magnitude);
  } else {
    value = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
  }
  return true;
}

// The number of a file named base + "%d.dmo", or false when the name reads otherwise or the
// number does not fit an int.
bool DemoNumber(const std::string& name, const std::string& base, int& number) {
  static const char kSuffix[] = ".dmo";
  const std::size_t suffixLength = sizeof(kSuffix) - 1;
  // At least one character must stand between base and suffix; digits[0] below relies on it.
  if (name.size() <= base.size() + suffixLength) return false;
  if (name.compare(0, base.size(), base) != 0) return false;
  if (name.compare(name.size() - suffixLength, suffixLength, kSuffix) != 0) return false;
  std::string digits = name.substr(base.size(), name.size() - base.size() - suffixLength);
  long long value = 0;
  std::size_t i = digits[0] == '-' ? 1 : 0;
  if (i == digits.size()) return false;
  for (; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') return false;
    value = value * 10 + (digits[i] - '0');
    // The bound is one above INT_MAX because "-2147483648" still fits an int; the check after the
    // sign is applied turns away the positive 2147483648.
    if (value > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (digits[0] == '-') value = -value;
  if (value > INT_MAX || value < INT_MIN) return false;
  number = static_cast<int>(value);
  return true;
}

}  // namespace

bool WexoAppBase::IsRelativePath(const std::string& path) {
  // A path from the root ("/home/...", "\\share\...") is where the user asked for it.
  if (!path.empty() && (path[0] == '/' || path[0] == '\\')) return false;
  // An empty or one-character path has no room for a drive letter and counts as relative.
  if (path.size() < 2) return true;
  return path[1] != ':' && (path.size() < 3 || path[2] != '\\');
}

// Skips the program's own name and hands the rest to ParseCommandLine. A quoted name may hold
// blanks, so the search for the separating blank starts behind its closing quote. With an unclosed
// quote or no blank, no option is applied, yet commandLineGiven is still set.
void WexoAppBase::ParseProcessCommandLine() {
  const char* raw = w32::GetCommandLineA();
  std::string line = raw != nullptr ? raw : "";
  std::size_t position = 0;
  bool parse = true;
  if (!line.empty() && line[0] == '"') {
    std::size_t close = line.find('"', 1);
    if (close == std::string::npos) {
      parse = false;
    } else {
      position = close + 1;
    }
  }
  if (parse) {
    std::size_t blank = line.find(' ', position);
    if (blank != std::string::npos) ParseCommandLine(line.substr(blank + 1));
  }
  commandLineGiven = true;
}

// Splits the text in one pass, applying each option as soon as it ends: at a blank outside quotes,
// at a closing quote or at the end of the text. In -demofile="my run.dmo" -play, the '=' switches
// from name to value, the quotes keep the blank in the value, and the closing quote applies the
// option.
void WexoAppBase::ParseCommandLine(const std::string& text) {
  std::string name;
  std::string value;
  bool quoted = false;
  bool inValue = false;
  auto finish = [&]() {
    // A blank after a closing quote calls this again with nothing collected; the empty name makes
    // that call do nothing.
    if (!name.empty()) ApplyCommandLineOption(name, value);
    name.clear();
    value.clear();
    inValue = false;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      quoted = !quoted;
      if (!quoted) finish();
    } else if (c == ' ' && !quoted) {
      finish();
    } else if (c == '=') {
      inValue = true;
    } else if (inValue) {
      value += c;
    } else {
      name += c;
    }
    if (i + 1 == text.size()) finish();
  }
}

// Options take effect in the order given, and the playing and recording ones clear each other's
// flag, so the last one wins. A name that is not known shows an error and exits with code 2.
void WexoAppBase::ApplyCommandLineOption(const std::string& name, const std::string& value) {
  int number = 0;
  if (name == "-play") {
    playingDemo = true;
    recording = false;
  } else if (name == "-recnum") {
    // A missing, unreadable or non-positive count falls back to 5 files.
    int keep = ParseClampedInt(value, number) && number > 0 ? number : 5;
    // The oldest file goes before the new one is named. With files 3 to 7 and a count of 5, number
    // 3 is deleted and the recording becomes number 8.
    long long last = FindNumberedDemoFile(demoBaseName, keep, true);
    demoFileName = demoBaseName + std::to_string(last + 1) + ".dmo";
    if (IsRelativePath(demoFileName)) demoFileName = GetDataFolder() + demoFileName;
    recording = true;
    playingDemo = false;
  } else if (name == "-playnum") {
    int k = ParseClampedInt(value, number) ? number : 0;
    // The option counts back from the newest, starting at 1: with 8 as the largest number, 1 or no
    // value picks 8, and 3 gives k = 2 and picks 6.
    k = k > 0 ? k - 1 : 0;
    long long last = FindNumberedDemoFile(demoBaseName, k, false);
    demoFileName = demoBaseName + std::to_string(last - k) + ".dmo";
    if (IsRelativePath(demoFileName)) demoFileName = GetDataFolder() + demoFileName;
    playingDemo = true;
    recording = false;
  } else if (name == "-record") {
    recording = true;
    playingDemo = false;
  } else if (name == "-demofile") {
    demoFileName = IsRelativePath(value) ? GetDataFolder() + value : value;
  } else if (name == "-crash") {
    // A real access violation, so that the crash reporter sees what a player's crash gives.
    w32::crash::FaultNow();
  } else if (name == "-screensaver") {
    screenSaverMode = true;
  } else if (name == "-changedir") {
    programFolder = value;
  } else {
    ShowFatalError(GetString("INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: ") +
                   name);
    ExitNow(2);
  }
}

// Returns the largest number in use, or 0 without numbered files, so that a first recording gets
// number 1. With deleteOldest, it removes at most one file per call, the one with the smallest
// number, once there are at least count of them.
int WexoAppBase::FindNumberedDemoFile(const std::string& base, int count, bool deleteOldest) {
  const std::string folder = GetDataFolder();
  std::vector<int> numbers;
  w32::WIN32_FIND_DATAA found;
  w32::HANDLE search = w32::FindFirstFileA((folder + base + "*.dmo").c_str(), &found);
  if (search != w32::INVALID_HANDLE_VALUE) {
    do {
      int number = 0;
      // The wildcard also matches names with other text before ".dmo"; only those that read as a
      // number count.
      if (DemoNumber(found.cFileName, base, number)) numbers.push_back(number);
    } while (w32::FindNextFileA(search, &found));
    w32::FindClose(search);
  }
  if (numbers.empty()) return 0;
  int smallest = numbers[0];
  int largest = numbers[0];
  for (int n : numbers) {
    if (n < smallest) smallest = n;
    if (n > largest) largest = n;
  }
  if (deleteOldest && static_cast<long long>(numbers.size()) >= count) {
    w32::DeleteFileA((folder + base + std::to_string(smallest) + ".dmo").c_str());
  }
  return largest;
}

void WexoAppBase::PlaySoundEffect(int id, int pan) {
  if (soundManager == nullptr) return;
  SoundInstance* playback = soundManager->NewPlayback(id);
  if (playback == nullptr) return;
  // The pan is set before Play, so the sound does not start at another position.
  playback->SetPan(pan);
  playback->Play(false, true);
}

void WexoAppBase::PlaySoundEffect(int id) {
  if (soundManager == nullptr) return;
  SoundInstance* playback = soundManager->NewPlayback(id);
  if (playback != nullptr) playback->Play(false, true);
}

double WexoAppBase::GetMixerVolume() {
  return soundManager != nullptr ? soundManager->GetMixerVolume() : 0;
}

void WexoAppBase::SetMixerVolume(double volume) {
  if (soundManager != nullptr) soundManager->SetMixerVolume(volume);
  sfxVolume = volume;
}

// The wanted volume is kept even while muted; only what reaches the music is 0. Unmute relies on
// this to bring the old volume back.
void WexoAppBase::SetMusicVolume(double volume) {
  musicVolume = volume;
  if (music != nullptr) music->SetMusicVolume(muteCount > 0 ? 0 : volume);
}

void WexoAppBase::SetSfxVolume(double volume) {
  sfxVolume = volume;
  if (soundManager != nullptr) soundManager->SetMasterVolume(muteCount > 0 ? 0 : volume);
}

// Mutes nest: sound returns when muteCount is back at 0. Automatic ones are counted a second time
// in autoMuteCount, so that SaveRegistrySettings can leave them out of the stored "Muted" value.
void WexoAppBase::Mute(bool automatic) {
  ++muteCount;
  if (automatic) ++autoMuteCount;
  // Setting the stored volumes again lets the setters choose between 0 and the volume by the new
  // count.
  SetMusicVolume(musicVolume);
  SetSfxVolume(sfxVolume);
}

// Each call should pass the same flag as the Mute it undoes. After one user mute and one automatic
// mute the counts are 2 and 1; an automatic unmute leaves 1 and 0, still silent. At 0 the counts
// stay as they are.
void WexoAppBase::Unmute(bool automatic) {
  if (muteCount > 0) {
    --muteCount;
    if (automatic) --autoMuteCount;
  }
  SetMusicVolume(musicVolume);
  SetSfxVolume(sfxVolume);
}

std::string WexoAppBase::GetString(const std::string& id, const std::string& defaultText) {
  auto found = strings_.find(id);
  return found != strings_.end() ? WideToNarrow(found->second) : defaultText;
}

void WexoAppBase::SetString(const std::string& id, const std::wstring& text) {
  strings_[id] = text;
}

void WexoAppBase::CopyToClipboard(const std::string& text) {
  // The playback test comes first, so a demo neither opens nor changes the clipboard.
  if (playingDemo || !w32::OpenClipboard(mainWindow)) return;
  // Emptying drops the formats of the earlier content and makes this window the owner before new
  // data is set.
  w32::EmptyClipboard();
  auto offer = [](w32::UINT format, const void* bytes, std::size_t size) {
    // SetClipboardData needs a moveable block, which has to be locked for the copy and unlocked
    // before it is handed over.
    w32::HGLOBAL block = w32::GlobalAlloc(w32::GMEM_MOVEABLE, size);
    if (block == nullptr) return;
    void* target = w32::GlobalLock(block);
    if (target == nullptr) {
      w32::GlobalFree(block);
      return;
    }
    std::memcpy(target, bytes, size);
    w32::GlobalUnlock(block);
    // Taken, the block is the clipboard's; refused, it is still ours.
    if (w32::SetClipboardData(format, block) == nullptr) w32::GlobalFree(block);
  };
  // One block per format: a block handed over twice would be freed twice.
  offer(w32::CF_TEXT, text.c_str(), text.size() + 1);
  std::wstring wide = NarrowToWide(text);
  // The size is in bytes and includes the terminating zero: "ab" takes 3 * sizeof(wchar_t).
  offer(w32::CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  w32::CloseClipboard();
}

}  // namespace Wexo
