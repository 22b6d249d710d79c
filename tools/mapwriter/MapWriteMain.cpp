// Command line of the map writer:
//   mapwrite DESCRIPTION OUTPUT.map                  compiles a text description
//   mapwrite --generate SEED OUTPUT.map [OBJECTS [ENEMIES]]
//                                                    writes the generated level and its images
// The map and its ".wrf" are each written whole or not at all; on an error nothing is written.

#include <cstdio>

#include "tools/mapwriter/MapWriteCommand.h"

int main(int argc, char** argv) { return Wexo::RunMapWrite(argc, argv, stderr); }
