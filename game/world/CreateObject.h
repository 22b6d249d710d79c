#pragma once
// The level-object factory: a new, default-constructed object of the class of a type id.
//
// One fixed table holds every type id the game defines, each with a maker. The classes of the
// level world are in the table from the start; every other id makes a placeholder (a plain
// cDynamic that keeps its prototype's type id and draws its image) until the folder of its
// class registers the real maker. Registration is explicit, never a static initialiser, which
// the linker would drop from a static library.

#include <cstdint>
#include <new>
#include <vector>

namespace Wexo {

class cInstance;

// A new object or null when memory runs out; never throws.
using ObjectMaker = cInstance* (*)();

// The maker of a class: its default construction, null when memory runs out.
template <typename T>
cInstance* MakeObject() {
  return new (std::nothrow) T();
}

// Null when memory runs out. Ids outside the table give a plain cDynamic.
cInstance* CreateObject(std::int16_t type);

// Makes `maker` build the id from now on. False, with nothing changed, for an id outside the
// table (200, the scenery id, among them) or a null maker.
bool RegisterObjectMaker(std::int16_t type, ObjectMaker maker);
// The maker of a table id; null for an id outside the table.
ObjectMaker FindObjectMaker(std::int16_t type);
// The table's ids, ascending.
std::vector<std::int16_t> FactoryTypeIds();
// The ids still made by a placeholder, ascending.
std::vector<std::int16_t> PlaceholderTypeIds();

}  // namespace Wexo
