// The settings store's rewrites under file faults. The input is an optional starting file (any
// bytes, damaged or not) and a short run of value changes, each through the store's public calls
// with a fault of the file layer on one step of the rewrite (the synced temporary file, the
// second name or the copy that keeps a damaged file aside, the rename), and now and then a new
// run of the program. After every change:
//   - the store in memory and the file on the disk hold the same values: a change that was
//     refused left both as they were, one that was taken is in both;
//   - a fault on a step every rewrite takes refuses the change, and none lets it through;
//   - the folder holds the file and the files it held before, as they were, and nothing else
//     but, after the first rewrite of a damaged file, that file's bytes kept whole beside it
//     under the one name the store keeps a damaged file as (which a newer damaged file takes
//     over from an older one).
// A fault is a trap.
//
// Input: byte 0 bit 0 set: a starting file, the bytes from 1 up to the first NUL. Then three
// bytes a change: what to do and its fault, which value, its content. A change to a key that
// is not there yet creates the key instead.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "platform/src/registry/StoreFormat.h"
#include "platform/testing/faults.h"
#include "platform/w32/registry.h"

namespace {

namespace fs = std::filesystem;
using plat::testing::FailFileStep;
using plat::testing::FileStep;

const std::string kRoot = "HKEY_CURRENT_USER\\SOFTWARE\\Wexo";
constexpr const char* kKeys[] = {"SOFTWARE\\Wexo", "SOFTWARE\\Wexo\\Sub"};
constexpr const char* kPaths[] = {"", "sub"};  // below the root, lower case
constexpr const char* kNames[] = {"A", "b", "Music", "music", "Name", "x y", "\xe9t\xe9", ""};
constexpr std::size_t kMaxChanges = 12;
// Where the store keeps a damaged file aside.
const std::string kAside = "registry.txt.bad";

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

struct Value {
  w32::DWORD type = 0;
  std::vector<std::uint8_t> data;
  bool operator==(const Value&) const = default;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file of the folder by name, with its bytes.
std::map<std::string, std::string> FolderFiles(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    files[entry.path().filename().string()] = ReadFile(entry.path());
  }
  return files;
}

std::optional<Value> InMemory(w32::HKEY key, const char* name) {
  Value value;
  w32::DWORD size = 0;
  if (w32::RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size) != w32::ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.data.resize(size);
  Check(w32::RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size) == w32::ERROR_SUCCESS);
  value.data.resize(size);
  return value;
}

std::optional<Value> OnDisk(const w32::registry::Store& store, const char* path, const char* name) {
  const auto key = store.keys.find(path);
  if (key == store.keys.end()) return std::nullopt;
  const auto found = key->second.values.find(w32::registry::Lower(name));
  if (found == key->second.values.end()) return std::nullopt;
  return Value{found->second.type, found->second.data};
}

// The store as a run of the program sees it: read anew from the folder, the keys it holds
// opened (creating one is a change of its own, which rewrites the file).
struct Run {
  explicit Run(const std::string& config) : folder(std::make_unique<w32::testing::RegistryFolder>(config)) {
    for (std::size_t i = 0; i < std::size(kKeys); ++i) {
      if (w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, kKeys[i], 0, w32::KEY_ALL_ACCESS, &keys[i]) != w32::ERROR_SUCCESS) {
        keys[i] = nullptr;
      }
    }
  }
  std::unique_ptr<w32::testing::RegistryFolder> folder;
  w32::HKEY keys[std::size(kKeys)] = {};
};

// The values in memory against those in the file.
void CheckSameValues(const Run& run, const fs::path& file) {
  const w32::registry::Store disk = w32::registry::ParseStore(ReadFile(file), kRoot);
  for (std::size_t k = 0; k < std::size(kKeys); ++k) {
    for (const char* name : kNames) Check(InMemory(run.keys[k], name) == OnDisk(disk, kPaths[k], name));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string config = wexo_fuzz::FuzzFolder() + "/config";
  const fs::path folder = fs::path(config) / "Wexo";
  const fs::path file = folder / "registry.txt";
  const std::string asidePath = (folder / kAside).string();
  std::error_code ignored;
  fs::remove_all(config, ignored);
  fs::create_directories(folder);
  std::size_t at = 1;
  while (at < size && data[at] != 0) ++at;
  if ((data[0] & 1) != 0) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data + 1),
                                                static_cast<std::streamsize>(at - 1));
  }
  ++at;

  auto run = std::make_unique<Run>(config);
  CheckSameValues(*run, file);
  for (std::size_t change = 0; change < kMaxChanges && at + 3 <= size; ++change, at += 3) {
    const std::uint8_t how = data[at];
    const std::uint8_t which = data[at + 1];
    const std::uint8_t content = data[at + 2];
    if ((how & 0x80) != 0) {
      run.reset();
      run = std::make_unique<Run>(config);
      CheckSameValues(*run, file);
    }
    const std::size_t k = (which >> 3) % std::size(kKeys);
    const char* name = kNames[which % std::size(kNames)];
    w32::HKEY& key = run->keys[k];
    // A key made by a key below it is there without a change of its own.
    if (key == nullptr && w32::RegOpenKeyExA(w32::HKEY_CURRENT_USER, kKeys[k], 0, w32::KEY_ALL_ACCESS, &key) !=
                              w32::ERROR_SUCCESS) {
      key = nullptr;
    }
    const bool create = key == nullptr;

    Value wanted;
    const bool remove = (how & 0x40) != 0;
    if ((how & 0x20) != 0) {
      wanted.type = w32::REG_SZ;
      wanted.data.assign(content % 9, content);
      wanted.data.push_back(0);
    } else {
      wanted.type = w32::REG_DWORD;
      wanted.data = {content, static_cast<std::uint8_t>(content ^ 0x5A), 0, static_cast<std::uint8_t>(content >> 4)};
    }
    const std::optional<Value> before = InMemory(key, name);
    // A change that leaves the values as they are writes nothing.
    const bool rewrites = create || (remove ? before.has_value() : before != wanted);
    const std::map<std::string, std::string> filesBefore = FolderFiles(folder);
    const auto old = filesBefore.find("registry.txt");
    bool damaged = false;
    if (old != filesBefore.end()) w32::registry::ParseStore(old->second, kRoot, &damaged);

    // Faults on the steps of the rewrite. A rewrite always syncs its temporary file and renames
    // it; it makes a second name, or a copy, only of a damaged file.
    const int fault = how & 0x07;
    std::optional<FailFileStep> first;
    std::optional<FailFileStep> copy;
    bool refused = false;
    switch (fault) {
      case 1:
        first.emplace(file.string(), FileStep::kSync);
        refused = true;
        break;
      case 2:
        first.emplace(file.string(), FileStep::kRename);
        refused = true;
        break;
      case 3:
        first.emplace(file.string(), FileStep::kLink);
        break;
      case 4:
        // The copy made in place of a second name cannot be synced (its temporary file is named
        // after the aside name, so the fault reaches it).
        first.emplace(file.string(), FileStep::kLink);
        copy.emplace(asidePath, FileStep::kSync);
        refused = damaged;
        break;
      case 5:
        first.emplace(file.string(), FileStep::kWrite);
        break;
      case 6:
        first.emplace(file.string(), FileStep::kCreate);
        break;
      default:
        break;
    }
    const w32::LSTATUS status =
        create   ? w32::RegCreateKeyExA(w32::HKEY_CURRENT_USER, kKeys[k], 0, nullptr, 0, w32::KEY_ALL_ACCESS,
                                        nullptr, &key, nullptr)
        : remove ? w32::RegDeleteValueA(key, name)
                 : w32::RegSetValueExA(key, name, 0, wanted.type, wanted.data.data(),
                                       static_cast<w32::DWORD>(wanted.data.size()));
    first.reset();
    copy.reset();
    const bool taken = status == w32::ERROR_SUCCESS;
    if (!create && remove && !before) Check(status == w32::ERROR_FILE_NOT_FOUND);
    if (!rewrites && !remove) Check(taken);
    if (rewrites && refused) Check(!taken);
    if (rewrites && fault == 0) Check(taken);
    if (create) {
      Check(taken == (key != nullptr));
    } else {
      const std::optional<Value> after = InMemory(key, name);
      Check(taken ? after == (remove ? std::nullopt : std::optional<Value>(wanted)) : after == before);
    }
    CheckSameValues(*run, file);

    // The folder: nothing lost, nothing left over. The aside name may come to hold the damaged
    // file also when the change was refused after it was kept (the older copy it replaced is the
    // one the store no longer needs).
    const std::map<std::string, std::string> filesAfter = FolderFiles(folder);
    for (const auto& [name, bytes] : filesAfter) {
      if (name == "registry.txt" && taken && rewrites) continue;
      if (name == kAside && damaged && bytes == old->second) continue;
      const auto was = filesBefore.find(name);
      Check(was != filesBefore.end() && was->second == bytes);
    }
    for (const auto& [name, bytes] : filesBefore) Check(filesAfter.count(name) == 1);
    if (taken && rewrites && damaged) {
      const auto kept = filesAfter.find(kAside);
      Check(kept != filesAfter.end() && kept->second == old->second);
    }
  }
  // A new run reads what the last one left.
  std::map<std::string, std::optional<Value>> last;
  for (std::size_t k = 0; k < std::size(kKeys); ++k) {
    for (const char* name : kNames) last[std::string(kPaths[k]) + "/" + name] = InMemory(run->keys[k], name);
  }
  run.reset();
  run = std::make_unique<Run>(config);
  for (std::size_t k = 0; k < std::size(kKeys); ++k) {
    for (const char* name : kNames) Check(last[std::string(kPaths[k]) + "/" + name] == InMemory(run->keys[k], name));
  }
  return 0;
}
