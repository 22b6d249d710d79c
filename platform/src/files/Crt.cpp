// The run-time library's file calls over the path resolver, with text-mode reading.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "platform/src/files/DiskSync.h"
#include "platform/src/files/FileFaults.h"
#include "platform/src/files/Resolver.h"
#include "platform/w32/crt.h"

namespace plat {
namespace {

// errno for an error of the path itself.
int ErrnoFromPathError(w32::DWORD error) {
  return error == w32::ERROR_FILENAME_EXCED_RANGE ? ENAMETOOLONG : ENOENT;
}

bool Resolve(const char* path, detail::ResolvedPath& out) {
  if (const w32::DWORD error = detail::ResolvePath(path, out); error != w32::ERROR_SUCCESS) {
    errno = ErrnoFromPathError(error);
    return false;
  }
  return true;
}

// A text-mode stream over a descriptor. Reads drop the carriage return of each CR LF pair and
// count positions in the bytes that remain; writes pass through unchanged. The pair is seen
// also when the CR is the last byte of one read: the next byte is peeked at without moving.
class TextStream {
 public:
  TextStream(int fd, bool append) : fd_(fd), append_(append) {}

  static ssize_t Read(void* cookie, char* buffer, std::size_t size) {
    return static_cast<TextStream*>(cookie)->DoRead(buffer, size);
  }
  static ssize_t Write(void* cookie, const char* buffer, std::size_t size) {
    return static_cast<TextStream*>(cookie)->DoWrite(buffer, size);
  }
  static int Seek(void* cookie, off64_t* position, int whence) {
    return static_cast<TextStream*>(cookie)->DoSeek(position, whence);
  }
  static int Close(void* cookie) {
    auto* stream = static_cast<TextStream*>(cookie);
    const int result = ::close(stream->fd_);
    delete stream;
    return result;
  }

 private:
  static constexpr std::int64_t kUnknown = -1;
  static constexpr std::int64_t kNoLimit = INT64_MAX;

  struct Place {
    std::int64_t raw;
    std::int64_t text;
  };

  // Reads at `offset` without moving anything; 0 at the end, -1 on error.
  ssize_t ReadAt(char* buffer, std::size_t size, std::int64_t offset) const {
    for (;;) {
      const ssize_t n = ::pread(fd_, buffer, size, offset);
      if (n >= 0 || errno != EINTR) return n;
    }
  }

  // Whether the byte at `offset` is a line feed.
  bool LineFeedAt(std::int64_t offset) const {
    char next;
    return ReadAt(&next, 1, offset) == 1 && next == '\n';
  }

  ssize_t DoRead(char* buffer, std::size_t size) {
    for (;;) {
      const ssize_t n = ReadAt(buffer, size, raw_);
      if (n <= 0) return n;
      std::size_t kept = 0;
      for (ssize_t i = 0; i < n; ++i) {
        if (buffer[i] == '\r') {
          const bool pair = i + 1 < n ? buffer[i + 1] == '\n' : LineFeedAt(raw_ + n);
          if (pair) continue;
        }
        buffer[kept++] = buffer[i];
      }
      raw_ += n;
      if (text_ != kUnknown) text_ += static_cast<std::int64_t>(kept);
      // A read of a single dropped CR must not look like the end of the file.
      if (kept > 0) return static_cast<ssize_t>(kept);
    }
  }

  ssize_t DoWrite(const char* buffer, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = append_ ? ::write(fd_, buffer + done, size - done)
                                : ::pwrite(fd_, buffer + done, size - done, raw_ + done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (append_) {
      const off_t end = ::lseek(fd_, 0, SEEK_CUR);
      if (end >= 0) raw_ = end;
    } else {
      raw_ += static_cast<std::int64_t>(done);
    }
    // The bytes written may pair with their neighbours: count again when a position is asked.
    text_ = kUnknown;
    return static_cast<ssize_t>(done);
  }

  // Walks the raw bytes from `from` until `rawLimit` is reached, the text position reaches
  // `textTarget`, or the file ends. Fails (false) on a read error.
  bool Walk(Place& place, std::int64_t rawLimit, std::int64_t textTarget) const {
    char chunk[4096];
    while (place.raw < rawLimit && place.text < textTarget) {
      const ssize_t n = ReadAt(chunk, sizeof chunk, place.raw);
      if (n < 0) return false;
      if (n == 0) return true;
      for (ssize_t i = 0; i < n && place.raw < rawLimit; ++i) {
        if (chunk[i] == '\r' &&
            (i + 1 < n ? chunk[i + 1] == '\n' : LineFeedAt(place.raw + 1))) {
          ++place.raw;
          continue;
        }
        if (place.text == textTarget) return true;
        ++place.raw;
        ++place.text;
      }
    }
    return true;
  }

  std::int64_t TextPosition() {
    if (text_ == kUnknown) {
      Place place{0, 0};
      if (!Walk(place, raw_, kNoLimit)) return -1;
      // Past the end of the file the raw and text positions move together.
      text_ = place.text + (raw_ - place.raw);
    }
    return text_;
  }

  int DoSeek(off64_t* position, int whence) {
    std::int64_t target;
    switch (whence) {
      case SEEK_SET:
        target = *position;
        break;
      case SEEK_CUR: {
        const std::int64_t current = TextPosition();
        if (current < 0 || __builtin_add_overflow(current, *position, &target)) return -1;
        break;
      }
      case SEEK_END: {
        Place end{0, 0};
        if (!Walk(end, kNoLimit, kNoLimit) ||
            __builtin_add_overflow(end.text, *position, &target)) {
          return -1;
        }
        break;
      }
      default:
        errno = EINVAL;
        return -1;
    }
    if (target < 0) {
      errno = EINVAL;
      return -1;
    }
    Place place{0, 0};
    if (text_ != kUnknown && text_ <= target) place = Place{raw_, text_};
    if (!Walk(place, kNoLimit, target)) return -1;
    raw_ = place.raw + (target - place.text);
    text_ = target;
    *position = target;
    return 0;
  }

  int fd_;
  bool append_;
  std::int64_t raw_ = 0;
  std::int64_t text_ = 0;
};

// The stream of a file made under a write fault: every write fails as on a full disk. The
// cookie is the descriptor.
std::FILE* OpenFullDisk(const char* path, int flags, const char* stdioMode) {
  const int fd = ::open(path, flags | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  cookie_io_functions_t functions{};
  functions.write = [](void*, const char*, std::size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  functions.close = [](void* cookie) {
    return ::close(static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)));
  };
  std::FILE* file =
      ::fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), stdioMode, functions);
  if (file == nullptr) ::close(fd);
  return file;
}

// The path a descriptor was opened with, as the system sees it now; empty when unknown.
std::string PathOfDescriptor(int fd) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char target[4096];
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
  return n > 0 && static_cast<std::size_t>(n) < sizeof target
             ? std::string(target, static_cast<std::size_t>(n))
             : std::string();
}

// Opening a pipe only to read waits for a writer, maybe for ever: every open to read goes through
// here and never waits; what it gives reads as empty or fails rather than wait (a regular file is
// not affected).
int OpenToRead(const std::string& resolvedPath) {
  return ::open(resolvedPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

// True for a regular file; otherwise false with errno telling what lies there instead: a folder
// (EISDIR), a pipe or a socket, which have no length to read by (ESPIPE), or a device (ENODEV).
bool IsRegularFile(const struct ::stat& info) {
  if (S_ISREG(info.st_mode)) return true;
  errno = S_ISDIR(info.st_mode) ? EISDIR : (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) ? ESPIPE : ENODEV;
  return false;
}

struct Mode {
  int flags = 0;
  bool binary = false;
  bool readable = false;
  bool creates = false;
  char stdioMode[4] = {};  // "r", "w" or "a", then '+' when given, then 'e' (close on exec)
};

bool ParseMode(const char* text, Mode& mode) {
  if (text == nullptr) return false;
  bool plus = false;
  bool sawB = false;
  bool sawT = false;
  for (const char* c = text + (text[0] != '\0' ? 1 : 0); *c != '\0'; ++c) {
    if (*c == '+' && !plus) plus = true;
    else if (*c == 'b' && !sawB && !sawT) sawB = true;
    else if (*c == 't' && !sawB && !sawT) sawT = true;
    else return false;
  }
  mode.binary = sawB;
  mode.stdioMode[0] = text[0];
  mode.stdioMode[1] = plus ? '+' : 'e';
  mode.stdioMode[2] = plus ? 'e' : '\0';
  switch (text[0]) {
    case 'r':
      mode.flags = plus ? O_RDWR : O_RDONLY;
      mode.readable = true;
      break;
    case 'w':
      mode.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      mode.readable = plus;
      mode.creates = true;
      break;
    case 'a':
      mode.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      mode.readable = plus;
      mode.creates = true;
      break;
    default:
      return false;
  }
  return true;
}

}  // namespace

std::FILE* fopen(const char* path, const char* modeText) {
  Mode mode;
  if (!ParseMode(modeText, mode)) {
    errno = EINVAL;
    return nullptr;
  }
  detail::ResolvedPath resolved;
  if (!Resolve(path, resolved)) return nullptr;
  if (w32::DWORD error; detail::CreateFileFault(resolved, error)) {
    errno = detail::ErrnoFromError(error);
    return nullptr;
  }
  if (mode.creates && detail::FileStepFault(testing::FileStep::kCreate, resolved.path)) {
    errno = EACCES;
    return nullptr;
  }
  if (mode.creates && detail::FileStepFault(testing::FileStep::kWrite, resolved.path)) {
    std::FILE* file = OpenFullDisk(resolved.path.c_str(), mode.flags, mode.stdioMode);
    if (file != nullptr) detail::InvalidateParentOf(resolved.path);
    return file;
  }
  const bool readOnly = mode.flags == O_RDONLY;
  if (readOnly && mode.binary) {
    const int fd = OpenToRead(resolved.path);
    if (fd < 0) return nullptr;
    std::FILE* file = ::fdopen(fd, mode.stdioMode);
    if (file == nullptr) {
      const int error = errno;
      ::close(fd);
      errno = error;
    }
    return file;
  }
  if (mode.binary || !mode.readable) {
    // The C library opens the resolved path itself: one system call, like any plain open.
    std::FILE* file = ::fopen(resolved.path.c_str(), mode.stdioMode);
    if (file != nullptr && mode.creates) detail::InvalidateParentOf(resolved.path);
    return file;
  }
  const int fd = readOnly ? OpenToRead(resolved.path) : ::open(resolved.path.c_str(), mode.flags | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  if (mode.creates) detail::InvalidateParentOf(resolved.path);
  auto* stream = new TextStream(fd, (mode.flags & O_APPEND) != 0);
  const cookie_io_functions_t functions{TextStream::Read, TextStream::Write, TextStream::Seek,
                                        TextStream::Close};
  std::FILE* file = ::fopencookie(stream, mode.stdioMode, functions);
  if (file == nullptr) {
    const int error = errno;
    TextStream::Close(stream);
    errno = error;
  }
  return file;
}

bool ReadFileHead(const char* path, std::size_t most, std::unique_ptr<std::uint8_t[]>& data,
                  std::size_t& length, bool* longer) {
  if (path == nullptr) {
    errno = ENOENT;
    return false;
  }
  detail::ResolvedPath resolved;
  if (!Resolve(path, resolved)) return false;
  // The kind of file is asked before the open, and asked again of what was opened, in case the
  // name was given to something else meanwhile.
  struct ::stat info {};
  if (::stat(resolved.path.c_str(), &info) != 0 || !IsRegularFile(info)) return false;
  if (w32::DWORD error; detail::CreateFileFault(resolved, error)) {
    errno = detail::ErrnoFromError(error);
    return false;
  }
  const int fd = OpenToRead(resolved.path);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() {
      const int error = errno;  // the answer's errno, not the close's
      ::close(fd);
      errno = error;
    }
  } closer{fd};
  if (::fstat(fd, &info) != 0 || !IsRegularFile(info)) return false;
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (info.st_size < 0 || (longer == nullptr && size > most)) {
    errno = EFBIG;
    return false;
  }
  const bool cut = size > most;
  const std::size_t wanted = cut ? most : static_cast<std::size_t>(size);
  std::unique_ptr<std::uint8_t[]> bytes;
  if (wanted > 0) {
    bytes.reset(new (std::nothrow) std::uint8_t[wanted]);
    if (!bytes) {
      errno = ENOMEM;
      return false;
    }
  }
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t n = ::read(fd, bytes.get() + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;  // the file shrank since its size was taken
    got += static_cast<std::size_t>(n);
  }
  if (got == 0) bytes.reset();
  data = std::move(bytes);
  length = got;
  if (longer != nullptr) *longer = cut;
  return true;
}

int mkdir(const char* path) {
  detail::ResolvedPath resolved;
  if (!Resolve(path, resolved)) return -1;
  if (::mkdir(resolved.path.c_str(), 0777) != 0) return -1;
  detail::InvalidateParentOf(resolved.path);
  return 0;
}

int rmdir(const char* path) {
  detail::ResolvedPath resolved;
  if (!Resolve(path, resolved)) return -1;
  if (::rmdir(resolved.path.c_str()) != 0) return -1;
  detail::InvalidateParentOf(resolved.path);
  return 0;
}

int chdir(const char* path) {
  detail::ResolvedPath resolved;
  if (!Resolve(path, resolved)) return -1;
  return ::chdir(resolved.path.c_str());
}

int remove(const char* path) {
  detail::ResolvedPath resolved;
  if (!Resolve(path, resolved)) return -1;
  struct stat st;
  const bool directory = ::lstat(resolved.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if ((directory ? ::rmdir(resolved.path.c_str()) : ::unlink(resolved.path.c_str())) != 0) {
    return -1;
  }
  detail::InvalidateParentOf(resolved.path);
  return 0;
}

int rename(const char* from, const char* to) {
  detail::ResolvedPath source;
  detail::ResolvedPath target;
  if (!Resolve(from, source) || !Resolve(to, target)) return -1;
  if (detail::FileStepFault(testing::FileStep::kRename, source.path, target.path)) {
    errno = EACCES;
    return -1;
  }
  if (::rename(source.path.c_str(), target.path.c_str()) != 0) return -1;
  detail::InvalidateParentOf(source.path);
  detail::InvalidateParentOf(target.path);
  return 0;
}

int link(const char* from, const char* to) {
  detail::ResolvedPath source;
  detail::ResolvedPath target;
  if (!Resolve(from, source) || !Resolve(to, target)) return -1;
  if (detail::FileStepFault(testing::FileStep::kLink, source.path, target.path)) {
    errno = EPERM;
    return -1;
  }
  if (::link(source.path.c_str(), target.path.c_str()) != 0) return -1;
  detail::InvalidateParentOf(target.path);
  return 0;
}

int copylink(const char* from, const char* to) {
  detail::ResolvedPath source;
  detail::ResolvedPath target;
  if (!Resolve(from, source) || !Resolve(to, target)) return -1;
  if (detail::FileStepFault(testing::FileStep::kCreate, target.path)) {
    errno = EACCES;
    return -1;
  }
  std::string leadsTo(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(source.path.c_str(), leadsTo.data(), leadsTo.size());
    if (n < 0) return -1;
    if (static_cast<std::size_t>(n) < leadsTo.size()) {
      leadsTo.resize(static_cast<std::size_t>(n));
      break;
    }
    leadsTo.resize(leadsTo.size() * 2);
  }
  if (::symlink(leadsTo.c_str(), target.path.c_str()) != 0) return -1;
  detail::InvalidateParentOf(target.path);
  return 0;
}

int stat(const char* path, struct ::stat* info) {
  detail::ResolvedPath resolved;
  if (!Resolve(path, resolved)) return -1;
  return ::stat(resolved.path.c_str(), info);
}

std::string DiskPath(const char* path) {
  detail::ResolvedPath resolved;
  if (path != nullptr && detail::ResolvePath(path, resolved) == w32::ERROR_SUCCESS) return resolved.path;
  std::string text = path != nullptr ? path : "";
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

int lstat(const char* path, struct ::stat* info) {
  detail::ResolvedPath resolved;
  if (!Resolve(path, resolved)) return -1;
  return ::lstat(resolved.path.c_str(), info);
}

int fstat(std::FILE* file, struct ::stat* info) {
  const int fd = file != nullptr ? ::fileno(file) : -1;
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  return ::fstat(fd, info);
}

int fsync(std::FILE* file) {
  if (file == nullptr) {
    errno = EINVAL;
    return -1;
  }
  if (std::fflush(file) != 0) return -1;
  const int fd = ::fileno(file);
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  if (detail::FileStepFault(testing::FileStep::kSync, PathOfDescriptor(fd))) {
    errno = EIO;
    return -1;
  }
  return ::fsync(fd);
}

int fsyncdir(const char* path) {
  detail::ResolvedPath resolved;
  if (!Resolve(path, resolved)) return -1;
  return detail::SyncFolder(resolved.path);
}

char* getcwd(char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) {
    errno = EINVAL;
    return nullptr;
  }
  return ::getcwd(buffer, size);
}

namespace detail {

int SyncFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  const int result = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  errno = error;
  return result;
}

}  // namespace detail

}  // namespace plat
