#pragma once
// The run-time library's file and directory calls, routed through the layer's path resolver.
// Code outside the platform layer calls these, never the C library's own.
//
// Text mode (a mode without 'b') differs from binary only when reading: a carriage return
// directly before a line feed is dropped, also when the pair straddles two reads; a lone carriage
// return stays and 0x1A is an ordinary byte. Positions (ftell, fseek) count the translated bytes.
// Writes are never translated: text files get plain line feeds.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

struct stat;

namespace plat {

// Modes: "r", "w", "a" with optional '+' and 'b' or 't' ("rb", "rt", "wb", "w+b", "a+" ...).
// Null on failure, with errno set; EINVAL for a mode outside that set.
std::FILE* fopen(const char* path, const char* mode);

// Reads the regular file at `path` as raw bytes, no more than its first `most` bytes: the one
// bounded read of the layer, for every file read whole. True when the file was opened and read:
// `length` is then the number of bytes read and `data` holds them (null when none). The length is
// the one the file had when opened: a file that grows meanwhile is read that far, one that shrinks
// as far as it goes. A file longer than `most` is read that far with `*longer` set; when `longer`
// is null it is an error (EFBIG) and nothing is read. The kind of file is asked before the open,
// and the open never waits: a pipe never holds the caller. On false `data` and `length` are
// untouched and errno tells "nothing there" (ENOENT, also for a null path or a missing folder
// above) from "there but unreadable": EISDIR for a folder, ESPIPE for a pipe or a socket, ENODEV
// for a device, EFBIG, ENOMEM, or the open's or the read's own error (EACCES, ELOOP, ENOTDIR,
// ENAMETOOLONG ...).
bool ReadFileHead(const char* path, std::size_t most, std::unique_ptr<std::uint8_t[]>& data,
                  std::size_t& length, bool* longer);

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
// Makes `to` a symbolic link that leads where the symbolic link `from` leads: the link is copied,
// never what it points to. EINVAL when `from` is no symbolic link, EEXIST when `to` names
// something already; a fault on creating `to` fails it with EACCES.
int copylink(const char* from, const char* to);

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
