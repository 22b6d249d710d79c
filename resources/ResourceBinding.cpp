/*
 * Expands the font and sound name lists into globals, a table of their addresses and a table of
 * their names, all indexed by resource id. Binding walks the names in sorted order, asks the
 * manager for each and writes the result through the address table, with the id deciding the
 * pointer type.
 */
#include "resources/ResourceBinding.h"

#include <map>

#include "resources/ResourceManager.h"

namespace Wexo {

#define WEXO_DEFINE_BOUND_FONT(name) Font* name = nullptr;
#define WEXO_DEFINE_BOUND_SOUND(name) int name = 0;
// Fonts come before sounds here and in both tables; a different order in one would make the
// binding casts write the wrong type.
WEXO_BOUND_FONTS(WEXO_DEFINE_BOUND_FONT)
WEXO_BOUND_SOUNDS(WEXO_DEFINE_BOUND_SOUND)
#undef WEXO_DEFINE_BOUND_FONT
#undef WEXO_DEFINE_BOUND_SOUND

#define WEXO_BOUND_ADDRESS(name) static_cast<void*>(&name),
void* const ResourceBindingTable[kResourceIdCount] = {
    WEXO_BOUND_FONTS(WEXO_BOUND_ADDRESS) WEXO_BOUND_SOUNDS(WEXO_BOUND_ADDRESS)};
#undef WEXO_BOUND_ADDRESS

namespace {

#define WEXO_BOUND_NAME(name) #name,
const char* const kResourceNames[kResourceIdCount] = {
    WEXO_BOUND_FONTS(WEXO_BOUND_NAME) WEXO_BOUND_SOUNDS(WEXO_BOUND_NAME)};
#undef WEXO_BOUND_NAME

// Name to id, in byte order of the names. Built once, on first use, by whichever thread comes
// first: the loading thread looks names up while the main thread may too.
const std::map<std::string, int>& NameTable() {
  static const std::map<std::string, int> table = [] {
    std::map<std::string, int> names;
    for (int id = 0; id < kResourceIdCount; ++id) names.emplace(kResourceNames[id], id);
    return names;
  }();
  return table;
}

}  // namespace

const char* ResourceIdName(int id) {
  // kUnknownResourceId is 143 and fails this test, so it gives the empty text.
  if (id < 0 || id >= kResourceIdCount) return "";
  return kResourceNames[id];
}

int GetResourceIdByName(const std::string& name) {
  const auto& table = NameTable();
  auto it = table.find(name);
  return it == table.end() ? kUnknownResourceId : it->second;
}

bool BindLoadingResources(ResourceManager& manager) {
  try {
    for (const auto& [name, id] : NameTable()) {
      // Ids 0-7 are the Font* globals, which makes this cast valid.
      if (id < kResourceFontCount)
        *static_cast<Font**>(ResourceBindingTable[id]) = manager.RequireFont(name);
    }
  } catch (const ResourceManagerException&) {
    return false;
  }
  return true;
}

bool BindGameResources(ResourceManager& manager) {
  try {
    for (const auto& [name, id] : NameTable()) {
      // The remaining ids, from 8 up, point to int globals.
      if (id >= kResourceFontCount)
        *static_cast<int*>(ResourceBindingTable[id]) = manager.RequireSound(name);
    }
  } catch (const ResourceManagerException&) {
    return false;
  }
  return true;
}

}  // namespace Wexo
