#pragma once
// The start's check of the layout file: every part of it read to its end, so that damage anywhere
// in it is told once, by file and part, before the game shows a screen that lost its objects.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Wexo {

// What is wrong with a whole layout file's bytes, in words that follow the file's name ("is cut
// short: ...", "is damaged: its section \"dlgOptions\" ..."); empty when nothing is.
//
// The header, the directory and both tables lie inside the file and the directory names at
// least one section. A part (the directory, a table, a section) that reaches past the file's end
// is told as cut short only where a cut of the file's tail could have left it: it starts after
// the header and after every part still whole, inside the file (the directory and the tables may
// also start past the end when the directory is lost, its sections with it), and it ends within
// the largest file LayoutFileFault reads; otherwise as damage of the header's words or of the
// section's directory entry. Each section and each table is read to
// its end: its records fill it exactly; each node is of a kind the factory builds (type 0 only
// for a section's root) and no deeper than kLayoutMaxDepth; names end within their field and
// hold no control bytes; keys are not empty and hold printable ASCII only; keys and values fit
// kLayoutMaxPropertyText; a node's keys are keys its kind reads (LayoutKindReadsKey); and a
// value whose key names its kind by a prefix before a capital ("_int", "_i", "_color": a whole
// number; "_float": a number; "_key", "_str": text without control bytes) holds one. Bytes the
// messages quote (names, keys) outside printable ASCII are written as \xNN. Nothing is
// allocated unless a fault is told.
std::string CheckLayoutFileBytes(const std::uint8_t* data, std::size_t size);

// As CheckLayoutFileBytes for the file at `path`, read from the disk, which may also be missing
// ("is missing"), empty, unreadable or no file at all ("is a folder, not a file").
std::string LayoutFileFault(const std::string& path);

}  // namespace Wexo
