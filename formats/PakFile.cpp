/*
 * Gives readers one set of file calls over two back ends. Each call asks FindPakInterface afresh
 * and hands its arguments on unchanged when it returns an interface; otherwise it works on the
 * stdio file inside the handle. The choice is not stored in the handle, so a handle must be used
 * and closed under the same back end that opened it. On the stdio side a null handle gives the
 * call's failure value.
 */
#include "formats/PakFile.h"

#include <cstdio>

#include "platform/w32/crt.h"

namespace Wexo {

PakFileHandle* PakFileOpen(const char* name, const char* mode) {
  if (PakInterfaceBase* pak = FindPakInterface()) return pak->OpenFile(name, mode);
  if (name == nullptr || mode == nullptr) return nullptr;
  std::FILE* file = plat::fopen(name, mode);
  if (file == nullptr) return nullptr;
  // The handle owns the stdio file; PakFileClose releases both.
  return new PakFileHandle{nullptr, 0, file};
}

int PakFileClose(PakFileHandle* handle) {
  if (PakInterfaceBase* pak = FindPakInterface()) return pak->CloseFile(handle);
  if (handle == nullptr) return EOF;
  if (handle->file != nullptr) std::fclose(handle->file);
  delete handle;
  return 0;
}

int PakFileSeek(PakFileHandle* handle, long offset, int origin) {
  if (PakInterfaceBase* pak = FindPakInterface()) return pak->Seek(handle, offset, origin);
  return handle != nullptr && handle->file != nullptr ? std::fseek(handle->file, offset, origin)
                                                      : -1;
}

int PakFileTell(PakFileHandle* handle) {
  if (PakInterfaceBase* pak = FindPakInterface()) return pak->Tell(handle);
  return handle != nullptr && handle->file != nullptr ? static_cast<int>(std::ftell(handle->file))
                                                      : -1;
}

int PakFileRead(void* buffer, int elementSize, int count, PakFileHandle* handle) {
  if (PakInterfaceBase* pak = FindPakInterface()) {
    return pak->Read(buffer, elementSize, count, handle);
  }
  // Negative sizes must be stopped before the casts, which would turn them into huge unsigned
  // ones. The result counts whole elements: 8 bytes left with an element size of 3 give 2.
  if (handle == nullptr || handle->file == nullptr || elementSize <= 0 || count <= 0) return 0;
  return static_cast<int>(std::fread(buffer, static_cast<std::size_t>(elementSize),
                                     static_cast<std::size_t>(count), handle->file));
}

int PakFileGetChar(PakFileHandle* handle) {
  if (PakInterfaceBase* pak = FindPakInterface()) return pak->GetChar(handle);
  return handle != nullptr && handle->file != nullptr ? std::fgetc(handle->file) : EOF;
}

int PakFileUngetChar(int ch, PakFileHandle* handle) {
  if (PakInterfaceBase* pak = FindPakInterface()) return pak->UngetChar(ch, handle);
  return handle != nullptr && handle->file != nullptr ? std::ungetc(ch, handle->file) : EOF;
}

int PakFileAtEnd(PakFileHandle* handle) {
  if (PakInterfaceBase* pak = FindPakInterface()) return pak->AtEnd(handle);
  // Becomes true only after a read has run into the end, not on reaching the last byte.
  return handle != nullptr && handle->file != nullptr ? std::feof(handle->file) : 1;
}

}  // namespace Wexo
