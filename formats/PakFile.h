#pragma once
// The file functions every reader of the framework calls: they forward to the published pack
// layer, or work on stdio themselves while nothing is published. One set with the full argument
// lists; each caller passes the arguments its format fixes (XML: mode "r"; images: "rb" ...).

#include "formats/PakInterface.h"

namespace Wexo {

PakFileHandle* PakFileOpen(const char* name, const char* mode);
int PakFileClose(PakFileHandle* handle);
int PakFileSeek(PakFileHandle* handle, long offset, int origin);
int PakFileTell(PakFileHandle* handle);
int PakFileRead(void* buffer, int elementSize, int count, PakFileHandle* handle);
int PakFileGetChar(PakFileHandle* handle);
int PakFileUngetChar(int ch, PakFileHandle* handle);
int PakFileAtEnd(PakFileHandle* handle);

}  // namespace Wexo
