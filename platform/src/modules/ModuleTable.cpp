// LoadLibraryA, GetProcAddress and FreeLibrary over the registered in-process modules.

#include "platform/src/modules/ModuleTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/testing/faults_kernel.h"
#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"

namespace w32::detail {
namespace {

struct Module {
  std::string name;
  std::map<std::string, FARPROC> exports;
  std::uintptr_t handle = 0;
  // Counts LoadLibraryA calls not yet matched by FreeLibrary; the module is in `loaded` exactly
  // while this is above zero.
  int references = 0;
};

struct ModuleTable {
  std::mutex lock;
  // Per folded name, the modules registered under it; the last one is the one that loads.
  std::map<std::string, std::vector<std::unique_ptr<Module>>> byName;
  // Handle to module, for loaded modules only. The raw pointers stay valid when a vector in byName
  // grows, because the modules are held through unique_ptr.
  std::map<std::uintptr_t, Module*> loaded;
  // Multisets, so that two overlapping removals of the same name each hold their own entry and
  // ending one leaves the other in force.
  std::multiset<std::string> removedModules;
  std::multiset<std::pair<std::string, std::string>> removedExports;
  // Module handles stand apart from the kernel handles and from each other, like image bases.
  std::uintptr_t nextHandle = 0x10000000;

  ModuleTable() {
    for (ModuleDefinition& definition : BuiltinModules()) Add(std::move(definition));
  }

  // Takes no lock itself: the constructor runs before the table is shared, and AddModuleDefinition
  // already holds the lock. An export name listed twice keeps its last proc.
  void Add(ModuleDefinition definition) {
    auto module = std::make_unique<Module>();
    module->name = std::move(definition.name);
    for (ModuleExport& entry : definition.exports) module->exports[entry.name] = entry.proc;
    module->handle = nextHandle;
    // Handles are never reused: the first module gets 0x10000000, the next 0x10010000, and a
    // module taken away does not give its value back.
    nextHandle += 0x10000;
    byName[FoldName(module->name)].push_back(std::move(module));
  }

  Module* Loaded(HMODULE handle) {
    auto it = loaded.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == loaded.end() ? nullptr : it->second;
  }

  // The module key of a library name: the part after the last folder separator (which also
  // drops a leading ".\"), in lower case.
  static std::string FoldName(const std::string& fileName) {
    // For example, ".\Foo.DLL" gives "foo.dll". Only A to Z are lowered, so the key does not
    // depend on the locale.
    const std::size_t slash = fileName.find_last_of("\\/");
    std::string key = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
  }
};

ModuleTable& Table() {
  // Never destroyed: a library object of another thread may free its module during exit.
  static ModuleTable& table = *new ModuleTable;
  return table;
}

}  // namespace

// Gives the name as registered, not folded; on false, `*name` is left untouched.
bool ModuleNameOf(HMODULE handle, std::string* name) {
  ModuleTable& table = Table();
  std::lock_guard guard(table.lock);
  Module* module = table.Loaded(handle);
  if (module == nullptr) return false;
  *name = module->name;
  return true;
}

bool IsProvidedModuleFile(const std::string& fileName) {
  // FoldName would strip the folder and let a full path match, so names with a separator are
  // turned away first.
  if (fileName.find_first_of("\\/") != std::string::npos) return false;
  ModuleTable& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.byName.find(ModuleTable::FoldName(fileName));
  return it != table.byName.end() && !it->second.empty();
}

void AddModuleDefinition(ModuleDefinition definition) {
  ModuleTable& table = Table();
  std::lock_guard guard(table.lock);
  table.Add(std::move(definition));
}

void RemoveAddedModule(const std::string& name) {
  ModuleTable& table = Table();
  std::lock_guard guard(table.lock);
  auto it = table.byName.find(ModuleTable::FoldName(name));
  if (it == table.byName.end() || it->second.empty()) return;
  // Must come before pop_back, which destroys the module and would leave a dangling pointer in
  // `loaded`. Outstanding references are ignored, so a later FreeLibrary on this handle fails with
  // ERROR_MOD_NOT_FOUND.
  table.loaded.erase(it->second.back()->handle);
  it->second.pop_back();
}

}  // namespace w32::detail

namespace w32 {

HMODULE LoadLibraryA(LPCSTR fileName) {
  if (fileName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  detail::ModuleTable& table = detail::Table();
  const std::string key = detail::ModuleTable::FoldName(fileName);
  std::lock_guard guard(table.lock);
  auto it = table.byName.find(key);
  // A removed name hides every module registered under it, but only from new loads; handles
  // already given out keep working.
  if (it == table.byName.end() || it->second.empty() || table.removedModules.count(key) != 0) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  detail::Module& module = *it->second.back();
  // Only the first load enters the module in `loaded`; later loads raise the count and return the
  // same handle.
  if (module.references++ == 0) table.loaded[module.handle] = &module;
  return reinterpret_cast<HMODULE>(module.handle);
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR procName) {
  detail::ModuleTable& table = detail::Table();
  std::lock_guard guard(table.lock);
  detail::Module* module = table.Loaded(handle);
  if (module == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Values below 0x10000 are ordinals, not text; no module here exports by ordinal.
  if (reinterpret_cast<std::uintptr_t>(procName) < 0x10000) {
    // A null procName also ends here, before the lookup below would build a string from it.
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  auto entry = module->exports.find(procName);
  // Export names are compared case-sensitively, while the module name is folded because
  // RemoveExport stores it folded.
  if (entry == module->exports.end() ||
      table.removedExports.count({detail::ModuleTable::FoldName(module->name), procName}) != 0) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return entry->second;
}

BOOL FreeLibrary(HMODULE handle) {
  detail::ModuleTable& table = detail::Table();
  std::lock_guard guard(table.lock);
  detail::Module* module = table.Loaded(handle);
  if (module == nullptr) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  // At zero the handle stops resolving, but the module stays in byName, so loading it again
  // returns the same handle.
  if (--module->references == 0) table.loaded.erase(module->handle);
  return TRUE;
}

}  // namespace w32

namespace w32::testing {

RemoveModule::RemoveModule(std::string name) : name_(detail::ModuleTable::FoldName(name)) {
  detail::ModuleTable& table = detail::Table();
  std::lock_guard guard(table.lock);
  table.removedModules.insert(name_);
}

RemoveModule::~RemoveModule() {
  detail::ModuleTable& table = detail::Table();
  std::lock_guard guard(table.lock);
  // Erases through an iterator to drop a single entry; erasing by key would also end other
  // removals of the same name.
  table.removedModules.erase(table.removedModules.find(name_));
}

RemoveExport::RemoveExport(std::string module, std::string exportName)
    : module_(detail::ModuleTable::FoldName(module)), export_(std::move(exportName)) {
  detail::ModuleTable& table = detail::Table();
  std::lock_guard guard(table.lock);
  // The export name is stored as given, so it must match the case that GetProcAddress is asked
  // for.
  table.removedExports.insert({module_, export_});
}

RemoveExport::~RemoveExport() {
  detail::ModuleTable& table = detail::Table();
  std::lock_guard guard(table.lock);
  table.removedExports.erase(table.removedExports.find({module_, export_}));
}

AddModule::AddModule(std::string name, std::initializer_list<FakeExport> exports)
    : name_(std::move(name)) {
  detail::ModuleDefinition definition{name_, {}};
  for (const FakeExport& entry : exports) definition.exports.push_back({entry.name, entry.proc});
  detail::AddModuleDefinition(std::move(definition));
}

// Takes away the last module registered under the name, so overlapping AddModule objects of one
// name must end in reverse order of creation.
AddModule::~AddModule() { detail::RemoveAddedModule(name_); }

int ModuleReferenceCount(const std::string& name) {
  detail::ModuleTable& table = detail::Table();
  std::lock_guard guard(table.lock);
  auto it = table.byName.find(detail::ModuleTable::FoldName(name));
  if (it == table.byName.end() || it->second.empty()) return 0;
  // Counts only the module that would load now: with a fake added over a module loaded twice, this
  // gives 0 until the fake itself is loaded.
  return it->second.back()->references;
}

}  // namespace w32::testing
