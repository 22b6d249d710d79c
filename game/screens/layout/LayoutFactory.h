#pragma once
// The layout object factory (one table by type and subtype), the common property parser and
// the look-ups over objects and lists.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/screens/layout/sObject.h"

namespace Wexo {

struct sSprite;

using LayoutSpriteConstructor = sSprite* (*)();

// The sprite kinds of type 3, subtypes 2 to 15, are the effect sprites. Until their module
// registers them, each subtype yields an inert sprite that keeps its type and subtype and
// draws and updates nothing. Other subtypes are ignored.
void RegisterLayoutSpriteKind(int subtype, LayoutSpriteConstructor constructor);

// One row of the factory's table: the nodes of that type and subtype become that kind.
constexpr int kAnyLayoutSubtype = -1;
struct LayoutKind {
  int type;
  // kAnyLayoutSubtype: every subtype of the type without a row of its own.
  int subtype;
  const char* name;
  // The property keys the kind's own readers take, besides the rectangle every object takes
  // ("_intX", "_intY", "_intWidth", "_intHeight") and, for every sprite (type 3), the sprite's
  // image and drawing keys.
  std::span<const std::string_view> keys;
};
// Every row, in the order the factory matches them.
std::span<const LayoutKind> LayoutKinds();
// The index of the row a node of that type and subtype is made by, or -1 for none.
int FindLayoutKind(std::uint32_t type, std::uint32_t subtype);
// The row that stands for a section's root of type 0, the application's description, which the
// section loader reads itself.
constexpr int kLayoutApplicationRow = -2;
// Whether the objects of that row (or kLayoutApplicationRow) read the key: any other key on
// such a node is one no reader of the game takes, a damaged key. Allocates nothing.
bool LayoutKindReadsKey(int row, std::string_view key);
// Every key the row reads, in no particular order.
std::vector<std::string_view> LayoutKindKeys(int row);

// A new object for the node's type and subtype, or null for type 0, an unknown type or an
// allocation failure.
sObject* CreateLayoutObject(const LayoutNodeHeader& node);

// Sets the common fields from the object's property list; runs before LoadProperties.
void ParseObjectProperties(sObject* object);

// Reads "_intX", "_intY", "_intWidth" and "_intHeight" into the rectangle; false for any other
// key.
bool ParseLayoutRectangle(sObject* object, const LayoutProperty& property);

// The value of the first property with that key, or "".
std::string GetObjectProperty(const std::string& key, const sObject* object);

// The first object of the list with exactly that name, or null.
sObject* FindObject(const std::string& name, const LayoutObjectList& list);

}  // namespace Wexo
