#pragma once
// The table of in-process modules behind LoadLibraryA. Modules are registered explicitly: the
// table is filled from BuiltinModules() on first use, because static initialisers in static
// libraries are dropped by the linker when nothing else references their object file.

#include <string>
#include <vector>

#include "platform/w32/types.h"

namespace w32::detail {

struct ModuleExport {
  std::string name;
  FARPROC proc;
};

struct ModuleDefinition {
  std::string name;
  std::vector<ModuleExport> exports;
};

// Every module the layer provides. A new stand-in library adds its definition here
// (BuiltinModules.cpp).
std::vector<ModuleDefinition> BuiltinModules();

// The modules defined by this folder.
ModuleDefinition Shell32Module();

// The registered name of a loaded module; false for a handle that is not loaded.
bool ModuleNameOf(HMODULE module, std::string* name);

// True when `fileName` is, without a folder, the name of a module this layer provides: the
// file name GetModuleFileNameA gives such a module.
bool IsProvidedModuleFile(const std::string& fileName);

// Adds a module over any of the same name (tests); RemoveAddedModule takes it away again,
// unloading it when it is still loaded.
void AddModuleDefinition(ModuleDefinition definition);
void RemoveAddedModule(const std::string& name);

}  // namespace w32::detail
