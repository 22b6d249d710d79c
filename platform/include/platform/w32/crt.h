#pragma once
// The run-time library's file and directory calls, routed through the layer's path resolver.
// Code outside the platform layer calls these, never the C library's own.
//
// Text mode (a mode without 'b') differs from binary only when reading: a carriage return
// directly before a line feed is dropped, also when the pair straddles two reads; a lone carriage
// return stays and 0x1A is an ordinary byte. Positions (ftell, fseek) count the translated bytes.
// Writes are never translated: text files get plain line feeds.

#include <cstddef>
#include <cstdio>
#include <string>

struct stat;

namespace plat {

// Modes: "r", "w", "a" with optional '+' and 'b' or 't' ("rb", "rt", "wb", "w+b", "a+" ...).
// Null on failure, with errno set; EINVAL for a mode outside that set.
std::FILE* fopen(const char* path, const char* mode);

// Each returns 0 on success and -1 with errno set on failure, as the run-time library does.
int mkdir(const char* path);
int rmdir(const char* path);
int chdir(const char* path);
int remove(const char* path);
int rename(const char* from, const char* to);
// Gives the file `from` the second name `to` (a hard link; a symbolic link is linked itself, not
// followed). EEXIST when `to` names something already; EPERM, ENOTSUP or EXDEV where the file
// system or the kind of file has no second names.
int link(const char* from, const char* to);

// Flushes the stream and returns once the system has put the file's bytes on the disk, so that
// a rename after it cannot reach the disk before the data. 0, or -1 with errno set (EBADF for a
// stream that reads through the text-mode translation: it has no descriptor of its own).
int fsync(std::FILE* file);
// Returns once the folder's list of names is on the disk: after a rename into the folder, the
// new name survives a power loss. 0, or -1 with errno set.
int fsyncdir(const char* path);

// The path as it names a file on this system, for messages: each component that exists as the
// disk spells it ("DATA\\MAPS\\x.map" gives "data/maps/x.map" where those are the names), the
// others as given, '/' between them. A path the resolver refuses comes back with its '\\' turned
// into '/'.
std::string DiskPath(const char* path);

// Copies the current directory into buffer (size bytes with the terminator); null with errno
// ERANGE when it does not fit, EINVAL for a null buffer or size 0.
char* getcwd(char* buffer, std::size_t size);

// What the path names, symbolic links followed (so a folder reached through a link can be told
// apart from one already seen by its device and inode). 0, or -1 with errno set: ENOENT for a
// dangling link, ELOOP for a cycle of links.
int stat(const char* path, struct ::stat* info);
// What the path's last component is itself: a symbolic link is not followed. 0, or -1 with
// errno set.
int lstat(const char* path, struct ::stat* info);
// What an open stream's file is now, whatever became of its name since it was opened. 0, or -1
// with errno set (EBADF for a stream that reads through the text-mode translation).
int fstat(std::FILE* file, struct ::stat* info);

}  // namespace plat
