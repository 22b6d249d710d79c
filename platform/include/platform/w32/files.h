#pragma once
// Files, directories, searches and file mappings.
//
// Every path handed to these functions goes through the layer's path resolver: '\\' and '/' both
// separate, each component is matched without regard to case (an exact match first), and names
// that do not exist yet keep the spelling given. Drive-letter paths ("C:\\...") name no file.
// Constant values are those of the public Win32 documentation.

#include "platform/w32/types.h"

namespace w32 {

constexpr DWORD MAX_PATH = 260;

// Access rights, share modes and creation dispositions of CreateFileA. Share modes are accepted
// and ignored: nothing on this system locks a file against another opener.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// File attributes, as reported by the searches and accepted (and ignored) by CreateFileA.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;

// Move methods of SetFilePointer.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

// Page protections of CreateFileMappingA and access rights of MapViewOfFile.
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD FILE_MAP_WRITE = 0x0002;
constexpr DWORD FILE_MAP_READ = 0x0004;
constexpr DWORD FILE_MAP_ALL_ACCESS = 0x000F001Fu;

// Further system error codes of this area.
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_FILE_INVALID = 1006;

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Asynchronous I/O is not offered; the structure exists so that calls keep their shape and must
// be passed as null.
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};

// ---- Files -------------------------------------------------------------------------------------

// Opens or creates a file. A directory cannot be opened (ERROR_ACCESS_DENIED). OPEN_ALWAYS and
// CREATE_ALWAYS on an existing file succeed with the last error ERROR_ALREADY_EXISTS. Failure
// gives INVALID_HANDLE_VALUE. The handle is closed with CloseHandle (kernel.h).
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// Reads up to `toRead` bytes; at the end of the file it succeeds with 0 bytes read.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, DWORD* written,
               LPOVERLAPPED overlapped);

// Moves the file position. With `distanceHigh` the distance is the signed 64-bit value
// (*distanceHigh << 32 | distance) and *distanceHigh receives the high half of the new position;
// without it the distance is the signed 32-bit `distance`. A position before the start gives
// INVALID_SET_FILE_POINTER with ERROR_NEGATIVE_SEEK.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod);

// The low 32 bits of the size; the high 32 bits go to *sizeHigh when given.
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);

// Times as FILETIME: 100 ns steps since 1601-01-01 UTC. Linux keeps no creation time that every
// file system reports, so the creation time is the last-write time. Any pointer may be null.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);

// Breaks a FILETIME into its calendar fields, in UTC (no time-zone conversion). Values with the
// top bit set fail with ERROR_INVALID_PARAMETER.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);

// Deletes a file (not a directory: ERROR_ACCESS_DENIED). A symbolic link is removed itself, never
// its target.
BOOL DeleteFileA(LPCSTR fileName);

BOOL SetCurrentDirectoryA(LPCSTR pathName);

// Copies the current directory into `buffer`; returns its length without the terminator, or,
// when `bufferLength` is too small (or buffer is null), the size needed including it.
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);

// The system folder: the program's own folder, which the layer only reads (a driver named
// without a folder is looked for there). Written without a trailing separator; returns its
// length without the terminator, or, when `size` is too small (or buffer is null), the size
// needed including it. Failure gives 0.
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);

// ---- Searches ----------------------------------------------------------------------------------

// Searches the directory of `fileName` for names matching its last component: '*' matches any
// run of characters, '?' one character, case is ignored, and a pattern ending in ".*" also
// matches names without an extension (so "*.*" matches every name). "." and ".." are reported
// first, then the other names in byte order. A symbolic link is reported as
// FILE_ATTRIBUTE_REPARSE_POINT, never as a directory. No match gives INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND (ERROR_PATH_NOT_FOUND when the directory does not exist).
HANDLE FindFirstFileA(LPCSTR fileName, WIN32_FIND_DATAA* findData);

// The next match; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFileA(HANDLE findFile, WIN32_FIND_DATAA* findData);
BOOL FindClose(HANDLE findFile);

// ---- File mappings -----------------------------------------------------------------------------

// Two kinds of mapping exist:
// - of a file: read-only (PAGE_READONLY) over the whole file, which must not be empty
//   (ERROR_FILE_INVALID); a maximum size above the file's size fails with ERROR_NOT_ENOUGH_MEMORY.
// - with INVALID_HANDLE_VALUE as the file: a zeroed block of memory of the size requested, local
//   to the process. A named block exists once per name: a later create of the same name returns
//   a new handle to the same block (of its first size) with the last error ERROR_ALREADY_EXISTS.
//   The block lives while a handle or a view of it remains.
// Failure gives a null handle.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR name);

// The address of the mapping's bytes from the offset on; `bytesToMap` 0 means up to the end.
// A view stays valid after its mapping handle is closed, until UnmapViewOfFile. Write access to
// a file mapping fails with ERROR_ACCESS_DENIED.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh,
                     DWORD fileOffsetLow, SIZE_T bytesToMap);

// An address that is not a view gives FALSE with ERROR_INVALID_ADDRESS.
BOOL UnmapViewOfFile(LPCVOID baseAddress);

}  // namespace w32
