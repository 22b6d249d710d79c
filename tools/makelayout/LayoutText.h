#pragma once
// The text form of a layout file, read into a LayoutWriter and written from a file's bytes.
//
//   # comment
//   section <name>
//     node <name> <type> <subtype>
//       <key> = <value>
//       node <name> <type> <subtype>
//   image
//     <key> = <value>
//   text
//     <key> = <value>
//
// Two spaces per level. A value is the rest of the line, or a double-quoted string with \",
// \\, \n, \t and \xHH; names and keys may be quoted the same way. Bytes are kept as they are.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/makelayout/LayoutWriter.h"

namespace Wexo {

// False on the first error, with "line N: ..." in error; the writer is then incomplete.
bool ParseLayoutText(const std::string& text, LayoutWriter& writer, std::string* error);

// The text form of a layout file's bytes, read through the layout reader's record walker. Table
// fillers are left out; a cut record ends its section or table, and a section without a readable
// root node is named in a comment, so that the text always reads back.
std::string DumpLayoutText(const std::uint8_t* data, std::size_t size);

}  // namespace Wexo
