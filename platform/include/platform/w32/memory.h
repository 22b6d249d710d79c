#pragma once
// Queries and protection of the process's address space, over the kernel's list of mappings
// (/proc/self/maps). A region is one mapping, or the gap between two; mappings that belong to
// a loaded program or shared object (its loadable segments, their zero-filled tails included)
// are MEM_IMAGE, other file mappings MEM_MAPPED, anonymous ones MEM_PRIVATE. Values from the
// public documentation.

#include "platform/w32/files.h"
#include "platform/w32/types.h"

namespace w32 {

// PAGE_READONLY and PAGE_READWRITE are in files.h.
constexpr DWORD PAGE_NOACCESS = 0x01;
constexpr DWORD PAGE_WRITECOPY = 0x08;
constexpr DWORD PAGE_EXECUTE = 0x10;
constexpr DWORD PAGE_EXECUTE_READ = 0x20;
constexpr DWORD PAGE_EXECUTE_READWRITE = 0x40;
constexpr DWORD PAGE_EXECUTE_WRITECOPY = 0x80;

constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_RESERVE = 0x2000;
constexpr DWORD MEM_FREE = 0x10000;
constexpr DWORD MEM_PRIVATE = 0x20000;
constexpr DWORD MEM_MAPPED = 0x40000;
constexpr DWORD MEM_IMAGE = 0x1000000;

struct MEMORY_BASIC_INFORMATION {
  LPVOID BaseAddress;
  LPVOID AllocationBase;
  DWORD AllocationProtect;
  SIZE_T RegionSize;
  DWORD State;
  DWORD Protect;
  DWORD Type;
};

// The region holding `address`: BaseAddress is the address rounded down to its page, RegionSize
// runs from there to the region's end. A gap is MEM_FREE with PAGE_NOACCESS and type 0. Returns
// the size of the record written, or 0 (ERROR_INVALID_PARAMETER) past the top of the user
// address space, for a null buffer or a length below the record's size.
SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* buffer, SIZE_T length);

// Changes the protection of every page touching [address, address + size) and gives the
// previous protection of the first page. An unknown protection value gives FALSE with
// ERROR_INVALID_PARAMETER; pages that are not mapped give FALSE with ERROR_INVALID_ADDRESS.
BOOL VirtualProtect(LPVOID address, SIZE_T size, DWORD newProtect, DWORD* oldProtect);

}  // namespace w32
