/*
 * Turns what the user types or picks in the two playback dialogs into an update number, stored in
 * the application's `jumpTargetUpdate`. Typed text is read as seconds before the end of the
 * recording and converted with the update period, while a picked marker already carries its
 * update. Accepted text is kept in the registry and offered again the next time the dialog opens.
 * Both dialogs leave the target alone unless an entry was chosen, and both re-synchronise the
 * timing afterwards whatever the result.
 */
#include "app/DevTools.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <vector>

#include "app/DemoRecorder.h"
#include "app/WexoAppBase.h"
#include "platform/services/dev_dialogs.h"
#include "platform/w32/registry.h"

namespace Wexo {
namespace {

constexpr std::size_t kJumpTextLimit = 500;
constexpr std::uint32_t kStoredTextLimit = 1000;
const char kJumpTimeValue[] = "DemoJumpTime";

std::int64_t SaturatingMulAdd(std::int64_t value, std::int64_t factor, std::int64_t add) {
  std::int64_t product = 0;
  if (__builtin_mul_overflow(value, factor, &product)) {
    // An overflowing product cannot be zero, so differing signs mean it went below the lower
    // limit. `add` is then ignored, being too small to matter at the limit.
    return (value < 0) != (factor < 0) ? INT64_MIN : INT64_MAX;
  }
  std::int64_t sum = 0;
  // A sum overflows only in the direction of `add`, so its sign alone picks the limit.
  if (__builtin_add_overflow(product, add, &sum)) return add < 0 ? INT64_MIN : INT64_MAX;
  return sum;
}

// atoi's reading of one number: spaces, a sign, digits; saturated instead of overflowing.
std::int64_t ReadNumber(const std::string& text, std::size_t begin, std::size_t end) {
  std::size_t i = begin;
  while (i < end && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::int64_t value = 0;
  for (; i < end && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    const int digit = text[i] - '0';
    // Negative numbers are built downwards, so INT64_MIN can be reached although its magnitude has
    // no positive counterpart: "-12" goes 0, -1, -12. Without digits the value stays 0.
    value = SaturatingMulAdd(value, 10, negative ? -digit : digit);
  }
  return value;
}

std::string JumpTimeKey(const WexoAppBase& app) { return "SOFTWARE\\" + app.registryKey; }

// The text is the user's own note for the dialog: read and written in the registry directly,
// also during playback, and never part of a demo.
std::string LoadJumpText(const WexoAppBase& app) {
  w32::HKEY key = nullptr;
  if (w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, JumpTimeKey(app).c_str(), 0, w32::KEY_READ,
                         &key) != 0) {
    return std::string();
  }
  std::vector<std::uint8_t> bytes(kStoredTextLimit);
  w32::DWORD type = 0;
  w32::DWORD size = kStoredTextLimit;
  std::string text;
  if (w32::RegQueryValueExA(key, kJumpTimeValue, nullptr, &type, bytes.data(), &size) == 0 &&
      type == w32::REG_SZ) {
    // Keeps the reported size within the buffer before the bytes are copied from it.
    if (size > kStoredTextLimit) size = kStoredTextLimit;
    text.assign(reinterpret_cast<const char*>(bytes.data()), size);
    // StoreJumpText saves the terminator with the text, so the value is cut at its first zero; a
    // value without one is taken whole.
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
  }
  w32::RegCloseKey(key);
  return text;
}

void StoreJumpText(const WexoAppBase& app, const std::string& text) {
  w32::HKEY key = nullptr;
  w32::DWORD disposition = 0;
  char keyClass[] = "Key";
  if (w32::RegCreateKeyExA(w32::HKEY_CURRENT_USER, JumpTimeKey(app).c_str(), 0, keyClass,
                           w32::REG_OPTION_NON_VOLATILE, w32::KEY_ALL_ACCESS, nullptr, &key,
                           &disposition) != 0) {
    return;
  }
  w32::RegSetValueExA(key, kJumpTimeValue, 0, w32::REG_SZ,
                      reinterpret_cast<const std::uint8_t*>(text.c_str()),
                      static_cast<w32::DWORD>(text.size() + 1));
  w32::RegCloseKey(key);
}

}  // namespace

// Folds one part per pass: "2:05" gives 0 x 60 + 2 = 2, then 2 x 60 + 5 = 125. An empty part
// counts as 0, so "1:" is 60, and parts above 59 are accepted.
std::int64_t ParseJumpSeconds(const std::string& text) {
  std::int64_t seconds = 0;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t colon = text.find(':', begin);
    const std::size_t end = colon == std::string::npos ? text.size() : colon;
    seconds = SaturatingMulAdd(seconds, 60, ReadNumber(text, begin, end));
    if (colon == std::string::npos) return seconds;
    begin = colon + 1;
  }
}

// With 6000 updates of 10 ms and 10 seconds, `back` is 11 and `updates` 1100, so the target is
// 4900. The result is limited to int, not to the recording: a time longer than the recording gives
// a negative target.
int JumpTargetForSeconds(int totalUpdates, std::int64_t seconds, int periodMs) {
  if (periodMs <= 0) periodMs = 1;
  const std::int64_t back = SaturatingMulAdd(seconds, 1, 1);
  const std::int64_t updates = SaturatingMulAdd(back, 1000, 0) / periodMs;
  std::int64_t target = 0;
  if (__builtin_sub_overflow(std::int64_t{totalUpdates}, updates, &target)) {
    target = updates < 0 ? INT64_MAX : INT64_MIN;
  }
  if (target < INT_MIN) return INT_MIN;
  if (target > INT_MAX) return INT_MAX;
  return static_cast<int>(target);
}

// Part seconds are dropped and hours do not wrap at 24: 3725999 ms is "01:02:05".
std::string FormatDemoTime(std::int64_t milliseconds) {
  if (milliseconds < 0) milliseconds = 0;
  const std::int64_t seconds = milliseconds / 1000;
  char text[64];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld",
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return text;
}

int ShowDemoJumpDialog(WexoAppBase& app, DemoRecorder& recorder) {
  std::string text;
  const int result = plat::DevDialogs::PromptText(app.mainWindow, "Jump To Time",
                                                  LoadJumpText(app), kJumpTextLimit, &text);
  if (result == plat::DevDialogs::kChosen) {
    StoreJumpText(app, text);
    app.jumpTargetUpdate =
        JumpTargetForSeconds(recorder.demoTotalUpdates, ParseJumpSeconds(text), app.frameTime);
  }
  app.ResyncTiming();
  return result;
}

std::vector<plat::DevListEntry> DemoMarkerEntries(const WexoAppBase& app, const DemoRecorder& recorder) {
  std::vector<plat::DevListEntry> entries;
  for (const DemoMarker& marker : recorder.demoMarkers) {
    // A marker at the current update is left out as well, not just those already passed.
    if (marker.update <= app.updateCount) continue;
    const std::int64_t left =
        (std::int64_t{recorder.demoTotalUpdates} - marker.update) * app.frameTime;
    entries.push_back({marker.name + " (" + FormatDemoTime(left) + ")", marker.update});
  }
  return entries;
}

int ShowDemoMarkerList(WexoAppBase& app, DemoRecorder& recorder) {
  const std::vector<plat::DevListEntry> entries = DemoMarkerEntries(app, recorder);
  int chosen = 0;
  const int result = plat::DevDialogs::PickFromList(app.mainWindow, "Marker List", entries, &chosen);
  // `chosen` holds the entry's update, not its list position. The comparison keeps its initial 0,
  // or an update already reached, from becoming the target.
  if (result == plat::DevDialogs::kChosen && chosen > app.updateCount) {
    app.jumpTargetUpdate = chosen;
  }
  app.ResyncTiming();
  return result;
}

}  // namespace Wexo
