// The Reg* calls over one store per application key, each kept in memory and written through
// to its file by atomic rewrite.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/src/registry/StoreFormat.h"
#include "platform/testing/faults_host.h"
#include "platform/w32/crt.h"
#include "platform/w32/crt_process.h"
#include "platform/w32/kernel.h"
#include "platform/w32/registry.h"

namespace w32::registry {
namespace {

struct StoreFile {
  std::string folder;  // the <K> folder; empty when no config folder is known
  std::string file;
  bool usable = true;  // false: the file could not be read; every change fails
  std::string failure;  // why the last rewrite failed; empty after one that succeeded
  bool damaged = false;  // the file holds lines a rewrite would drop: it is kept aside first
  Store store;
  // What the file holds while a batch's changes wait for its end: a failed write there leaves
  // the store as written, as a failed change outside a batch does.
  Store written;
};

struct OpenKey {
  std::string store;  // lower-case <K>
  std::string path;   // below the root, lower case
};

struct Registry {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<StoreFile>> stores;  // by lower-case <K>
  std::map<std::uintptr_t, OpenKey> handles;
  std::uintptr_t nextHandle = 0x50010;
  std::string folderOverride;
  bool hasOverride = false;
  int failWrites = 0;
  int writes = 0;
  int batches = 0;  // RegistryBatch objects alive
  std::vector<std::string> pending;  // the stores a batch changed, by lower-case <K>
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

std::string ConfigHome(const Registry& r) {
  if (r.hasOverride) return r.folderOverride;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::string();
  std::string folder = home;
  if (folder.back() != '/') folder += '/';
  return folder + ".config";
}

// A <K> that cannot leave the config folder.
std::string SafeFolderName(const std::string& name) {
  std::string safe = name;
  for (char& c : safe) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || b < 0x20 || b == 0x7F) c = '_';
  }
  if (safe == "." || safe == "..") safe.assign(safe.size(), '_');
  return safe;
}

// The folder of <K> below `home`: an existing one spelled in another case is used as it is.
std::string FolderFor(const std::string& home, const std::string& safe) {
  DIR* dir = opendir(home.c_str());
  if (dir) {
    const std::string wanted = Lower(safe);
    while (dirent* entry = readdir(dir)) {
      if (Lower(entry->d_name) == wanted) {
        std::string found = home + "/" + entry->d_name;
        closedir(dir);
        return found;
      }
    }
    closedir(dir);
  }
  return home + "/" + safe;
}

// Far beyond what the program keeps there: a longer file is damage, read no further.
constexpr std::size_t kLargestStore = 16 * 1024 * 1024;

enum class ReadAnswer { kRead, kMissing, kUnreadable, kDamaged };

// Reads the store's file, no more than kLargestStore bytes of it. kDamaged for what is not a
// regular file (a folder, a pipe, never waited on) or is longer than that: the file there cannot
// be taken as it stands, and whatever was read of it goes into `text`.
ReadAnswer ReadWhole(const std::string& path, std::string& text) {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t length = 0;
  bool longer = false;
  if (!plat::ReadFileHead(path.c_str(), kLargestStore, data, length, &longer)) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadAnswer::kMissing;
    return errno == EISDIR || errno == ESPIPE || errno == ENODEV ? ReadAnswer::kDamaged : ReadAnswer::kUnreadable;
  }
  text.assign(reinterpret_cast<const char*>(data.get()), length);
  return longer ? ReadAnswer::kDamaged : ReadAnswer::kRead;
}

StoreFile& StoreFor(Registry& r, const std::string& key) {
  const std::string lower = Lower(SafeFolderName(key));
  auto it = r.stores.find(lower);
  if (it != r.stores.end()) return *it->second;
  auto file = std::make_unique<StoreFile>();
  const std::string root = "HKEY_CURRENT_USER\\SOFTWARE\\" + key;
  const std::string home = ConfigHome(r);
  if (home.empty()) {
    file->usable = false;
    file->store.root = root;
  } else {
    file->folder = FolderFor(home, SafeFolderName(key));
    file->file = file->folder + "/registry.txt";
    std::string text;
    // A run killed while rewriting left its temporary files beside the file.
    plat::RemoveStaleTemporaryFiles(file->file);
    const ReadAnswer answer = ReadWhole(file->file, text);
    if (answer == ReadAnswer::kRead || answer == ReadAnswer::kDamaged) {
      file->store = ParseStore(text, root, &file->damaged);
      if (answer == ReadAnswer::kDamaged) file->damaged = true;
    } else {
      file->usable = answer == ReadAnswer::kMissing;
      file->store.root = root;
    }
  }
  StoreFile& made = *file;
  r.stores[lower] = std::move(file);
  return made;
}

bool MakeFolders(const std::string& path) {
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    partial = path.substr(0, pos);
    if (partial.empty()) continue;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) errno = ENOTDIR;
  return S_ISDIR(st.st_mode);
}

std::string ErrorText(int error) { return std::generic_category().message(error); }

// Replaces the file with the store's text: whole or not at all. A failure leaves its reason in
// the store.
bool Rewrite(Registry& r, StoreFile& file, const Store& store) {
  file.failure.clear();
  if (file.folder.empty()) {
    file.failure = "HOME is not set";
    return false;
  }
  if (!file.usable) {
    file.failure = "the file there could not be read";
    return false;
  }
  if (!MakeFolders(file.folder)) {
    file.failure = ErrorText(errno);
    return false;
  }
  plat::AtomicFile out(file.file);
  // A damaged file holds what this program could not read; it is kept, never overwritten, and
  // it keeps its own name until the new file takes it.
  if (file.damaged) out.KeepDamagedAside();
  const std::string text = SerializeStore(store);
  if (r.failWrites > 0) {
    file.failure = ErrorText(EIO);
    return false;
  }
  const bool committed = out.Write(text.data(), text.size()) && out.Commit();
  if (!committed) out.Discard();
  if (out.KeptAside()) {
    std::fprintf(stderr, "%s\n", out.KeptAsideNote().c_str());
    std::fflush(stderr);
  }
  if (!committed) {
    file.failure = ErrorText(out.Error() != 0 ? out.Error() : EIO);
    return false;
  }
  file.damaged = false;
  ++r.writes;
  return true;
}

// Makes `changed` the store's content: written now, or, inside a batch, when the batch ends (a
// store that cannot be written fails now, as outside one). False when the write failed.
bool Change(Registry& r, const std::string& key, StoreFile& file, Store changed) {
  if (r.batches > 0 && !file.folder.empty() && file.usable) {
    if (std::find(r.pending.begin(), r.pending.end(), key) == r.pending.end()) {
      r.pending.push_back(key);
      file.written = file.store;
    }
    file.store = std::move(changed);
    return true;
  }
  if (!Rewrite(r, file, changed)) return false;
  file.store = std::move(changed);
  return true;
}

// Splits a key path into components, dropping empty ones; false for a name the file cannot
// hold.
bool Components(const char* text, std::vector<std::string>& out) {
  if (!text) return true;
  std::string part;
  for (const char* p = text;; ++p) {
    const char c = *p;
    if (c == '\\' || c == '\0') {
      if (!part.empty()) out.push_back(part);
      part.clear();
      if (c == '\0') break;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20 || c == ']') return false;
    part += c;
  }
  return true;
}

std::string Join(const std::vector<std::string>& parts, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < parts.size(); ++i) {
    if (!out.empty()) out += '\\';
    out += parts[i];
  }
  return out;
}

bool KeyExists(const Store& store, const std::string& lowerPath) {
  if (lowerPath.empty()) return !store.keys.empty();
  for (const auto& [path, key] : store.keys) {
    if (path == lowerPath ||
        (path.size() > lowerPath.size() && path.compare(0, lowerPath.size(), lowerPath) == 0 &&
         path[lowerPath.size()] == '\\')) {
      return true;
    }
  }
  return false;
}

enum class Resolve { kStored, kNotStored, kBadHandle, kBadName };

// Resolves (key, subKey) to <K> and the path below it, as spelled.
Resolve ResolvePath(Registry& r, HKEY key, LPCSTR subKey, std::string& store,
                    std::string& path) {
  std::vector<std::string> parts;
  if (key == HKEY_CURRENT_USER) {
  } else if (key == HKEY_CLASSES_ROOT || key == HKEY_LOCAL_MACHINE || key == HKEY_USERS) {
    return Resolve::kNotStored;
  } else {
    auto it = r.handles.find(reinterpret_cast<std::uintptr_t>(key));
    if (it == r.handles.end()) return Resolve::kBadHandle;
    StoreFile& file = StoreFor(r, it->second.store);
    parts.push_back("SOFTWARE");
    parts.push_back(file.store.root.substr(std::strlen("HKEY_CURRENT_USER\\SOFTWARE\\")));
    const auto keyIt = file.store.keys.find(it->second.path);
    const std::string spelled =
        keyIt != file.store.keys.end() ? keyIt->second.path : it->second.path;
    if (!Components(spelled.c_str(), parts)) return Resolve::kBadName;
  }
  if (!Components(subKey, parts)) return Resolve::kBadName;
  if (parts.size() < 2 || Lower(parts[0]) != "software") return Resolve::kNotStored;
  store = parts[1];
  path = Join(parts, 2);
  return Resolve::kStored;
}

HKEY NewHandle(Registry& r, const std::string& store, const std::string& lowerPath) {
  const std::uintptr_t value = r.nextHandle;
  r.nextHandle += 4;
  r.handles[value] = OpenKey{Lower(SafeFolderName(store)), lowerPath};
  return reinterpret_cast<HKEY>(value);
}

OpenKey* Opened(Registry& r, HKEY key) {
  auto it = r.handles.find(reinterpret_cast<std::uintptr_t>(key));
  return it == r.handles.end() ? nullptr : &it->second;
}

}  // namespace
}  // namespace w32::registry

namespace w32 {

using registry::Registry;
using registry::TheRegistry;

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  std::string store, path;
  switch (registry::ResolvePath(r, key, subKey, store, path)) {
    case registry::Resolve::kBadHandle: return ERROR_INVALID_HANDLE;
    case registry::Resolve::kBadName: return ERROR_INVALID_PARAMETER;
    case registry::Resolve::kNotStored: return ERROR_FILE_NOT_FOUND;
    case registry::Resolve::kStored: break;
  }
  registry::StoreFile& file = registry::StoreFor(r, store);
  const std::string lower = registry::Lower(path);
  if (!registry::KeyExists(file.store, lower)) return ERROR_FILE_NOT_FOUND;
  *result = registry::NewHandle(r, store, lower);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPVOID,
                        PHKEY result, DWORD* disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  std::string store, path;
  switch (registry::ResolvePath(r, key, subKey, store, path)) {
    case registry::Resolve::kBadHandle: return ERROR_INVALID_HANDLE;
    case registry::Resolve::kBadName: return ERROR_INVALID_PARAMETER;
    case registry::Resolve::kNotStored: return ERROR_ACCESS_DENIED;
    case registry::Resolve::kStored: break;
  }
  registry::StoreFile& file = registry::StoreFor(r, store);
  const std::string lower = registry::Lower(path);
  if (registry::KeyExists(file.store, lower)) {
    if (disposition) *disposition = REG_OPENED_EXISTING_KEY;
  } else {
    registry::Store changed = file.store;
    changed.keys[lower].path = path;
    if (!registry::Change(r, store, file, std::move(changed))) return ERROR_ACCESS_DENIED;
    if (disposition) *disposition = REG_CREATED_NEW_KEY;
  }
  *result = registry::NewHandle(r, store, lower);
  return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY key) {
  if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE || key == HKEY_CLASSES_ROOT ||
      key == HKEY_USERS) {
    return ERROR_SUCCESS;
  }
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.handles.erase(reinterpret_cast<std::uintptr_t>(key)) ? ERROR_SUCCESS
                                                                 : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data,
                       DWORD size) {
  if (type != REG_DWORD && type != REG_SZ && type != REG_BINARY) return ERROR_INVALID_PARAMETER;
  if (type == REG_DWORD && size != 4) return ERROR_INVALID_PARAMETER;
  if (!data && size != 0) return ERROR_INVALID_PARAMETER;
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  registry::OpenKey* open = registry::Opened(r, key);
  if (!open) return ERROR_INVALID_HANDLE;
  registry::StoreFile& file = registry::StoreFor(r, open->store);
  registry::Value value;
  value.name = valueName ? valueName : "";
  value.type = type;
  if (size) value.data.assign(data, data + size);
  if (registry::ValueLine(value).size() > registry::kMaxLine) return ERROR_INVALID_PARAMETER;
  const std::string lowerName = registry::Lower(value.name);
  auto keyIt = file.store.keys.find(open->path);
  if (keyIt != file.store.keys.end()) {
    auto existing = keyIt->second.values.find(lowerName);
    if (existing != keyIt->second.values.end() && existing->second.type == type &&
        existing->second.data == value.data) {
      return ERROR_SUCCESS;
    }
    if (existing != keyIt->second.values.end()) value.name = existing->second.name;
  }
  registry::Store changed = file.store;
  registry::Key& target = changed.keys[open->path];
  if (target.path.empty() && !open->path.empty()) {
    target.path = open->path;  // an implicit parent key gets its own section
  }
  target.values[lowerName] = value;
  return registry::Change(r, open->store, file, std::move(changed)) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data,
                         DWORD* size) {
  if (data && !size) return ERROR_INVALID_PARAMETER;
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  registry::OpenKey* open = registry::Opened(r, key);
  if (!open) return ERROR_INVALID_HANDLE;
  registry::StoreFile& file = registry::StoreFor(r, open->store);
  auto keyIt = file.store.keys.find(open->path);
  if (keyIt == file.store.keys.end()) return ERROR_FILE_NOT_FOUND;
  auto it = keyIt->second.values.find(registry::Lower(valueName ? valueName : ""));
  if (it == keyIt->second.values.end()) return ERROR_FILE_NOT_FOUND;
  const registry::Value& value = it->second;
  const auto needed = static_cast<DWORD>(value.data.size());
  if (type) *type = value.type;
  if (!data) {
    if (size) *size = needed;
    return ERROR_SUCCESS;
  }
  if (*size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (needed) std::memcpy(data, value.data.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  registry::OpenKey* open = registry::Opened(r, key);
  if (!open) return ERROR_INVALID_HANDLE;
  registry::StoreFile& file = registry::StoreFor(r, open->store);
  auto keyIt = file.store.keys.find(open->path);
  const std::string lowerName = registry::Lower(valueName ? valueName : "");
  if (keyIt == file.store.keys.end() || !keyIt->second.values.count(lowerName)) {
    return ERROR_FILE_NOT_FOUND;
  }
  registry::Store changed = file.store;
  changed.keys[open->path].values.erase(lowerName);
  return registry::Change(r, open->store, file, std::move(changed)) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

}  // namespace w32

namespace w32::testing {

RegistryFolder::RegistryFolder(std::string folder) {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  previous_ = r.folderOverride;
  hadPrevious_ = r.hasOverride;
  r.folderOverride = std::move(folder);
  r.hasOverride = true;
  r.stores.clear();
  r.handles.clear();
}

RegistryFolder::~RegistryFolder() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  r.folderOverride = previous_;
  r.hasOverride = hadPrevious_;
  r.stores.clear();
  r.handles.clear();
}

}  // namespace w32::testing

namespace plat {

bool RegistryWriteFailure(const std::string& subKey, std::string& file, std::string& reason) {
  w32::registry::Registry& r = w32::registry::TheRegistry();
  std::lock_guard guard(r.lock);
  std::vector<std::string> parts;
  if (!w32::registry::Components(subKey.c_str(), parts) || parts.size() < 2) return false;
  const std::string safe = w32::registry::SafeFolderName(parts[1]);
  auto it = r.stores.find(w32::registry::Lower(safe));
  if (it == r.stores.end() || it->second->failure.empty()) return false;
  file = it->second->file.empty() ? "~/.config/" + safe + "/registry.txt" : it->second->file;
  reason = it->second->failure;
  return true;
}

RegistryBatch::RegistryBatch() {
  w32::registry::Registry& r = w32::registry::TheRegistry();
  std::lock_guard guard(r.lock);
  ++r.batches;
}

RegistryBatch::~RegistryBatch() {
  w32::registry::Registry& r = w32::registry::TheRegistry();
  std::lock_guard guard(r.lock);
  if (--r.batches > 0) return;
  for (const std::string& key : r.pending) {
    auto it = r.stores.find(key);
    if (it == r.stores.end()) continue;
    w32::registry::StoreFile& file = *it->second;
    if (!w32::registry::Rewrite(r, file, file.store)) file.store = std::move(file.written);
    file.written = {};
  }
  r.pending.clear();
}

}  // namespace plat

namespace w32::testing {

FailRegistryWrite::FailRegistryWrite() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  ++r.failWrites;
}

FailRegistryWrite::~FailRegistryWrite() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  --r.failWrites;
}

int RegistryWriteCount() {
  Registry& r = TheRegistry();
  std::lock_guard guard(r.lock);
  return r.writes;
}

}  // namespace w32::testing
