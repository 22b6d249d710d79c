// Files, directories and searches.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/src/files/FileFaults.h"
#include "platform/src/files/FileObjects.h"
#include "platform/src/files/NameMatch.h"
#include "platform/src/files/Resolver.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"

namespace plat::detail {

// Runs when the last shared_ptr to the object goes. A call that has looked its handle up holds
// one, so the descriptor cannot be closed, and its number reused, while that call runs.
FileObject::~FileObject() { ::close(fd_); }

// 100 ns steps between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000;

// Example: 1.5 s after 1970-01-01 gives 10000000 + 5000000 + 116444736000000000 =
// 116444736015000000, which is then split into its low and high 32 bits.
w32::FILETIME ToFileTime(const timespec& time) {
  std::int64_t value = 0;
  std::int64_t scaled;
  // Times before 1601 or past the FILETIME range are pinned to its ends.
  if (__builtin_mul_overflow(static_cast<std::int64_t>(time.tv_sec), std::int64_t{10000000},
                             &scaled) ||
      __builtin_add_overflow(scaled, time.tv_nsec / 100 + kUnixEpochInFileTime, &value)) {
    // After an overflow `value` holds nothing usable, so the sign of the seconds picks the end.
    // The upper end is the largest value that FileTimeToSystemTime still accepts.
    value = time.tv_sec < 0 ? 0 : std::numeric_limits<std::int64_t>::max();
  }
  // A time before 1601 need not overflow: -11644473601 s comes to -10000000 here. Without this
  // line the unsigned cast would turn it into a date far in the future.
  if (value < 0) value = 0;
  const auto bits = static_cast<std::uint64_t>(value);
  return w32::FILETIME{static_cast<w32::DWORD>(bits), static_cast<w32::DWORD>(bits >> 32)};
}

}  // namespace plat::detail

namespace w32 {
namespace {

using plat::detail::ErrorFromErrno;
using plat::detail::FileObject;
using plat::detail::ResolvedPath;
using plat::detail::ResolvePath;
using plat::detail::ToFileTime;

// Sets the error itself, so callers only return their own failure value. They must keep the
// returned pointer for as long as they use the descriptor.
std::shared_ptr<FileObject> LookupFile(HANDLE handle) {
  auto file = w32::detail::LookupHandleAs<FileObject>(handle);
  if (file == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// For errors on a descriptor that is already open; failures that concern a path go through
// ErrorFromErrno instead.
DWORD IoError(int error) {
  switch (error) {
    case EBADF:
      return ERROR_ACCESS_DENIED;  // the handle was opened without this access
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_ACCESS_DENIED;
  }
}

// Looks at the two generic bits alone. A request with neither of them still opens for reading, as
// open() needs some access mode.
int OpenFlags(DWORD access) {
  const bool read = (access & GENERIC_READ) != 0;
  const bool write = (access & GENERIC_WRITE) != 0;
  if (read && write) return O_RDWR;
  if (write) return O_WRONLY;
  return O_RDONLY;
}

}  // namespace

// The share mode, security, flags and template are ignored, so one open handle never keeps another
// call from opening the same file. Each failure returns INVALID_HANDLE_VALUE, not null, with the
// last error set.
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*security*/, DWORD creationDisposition,
                   DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
  ResolvedPath path;
  if (const DWORD error = ResolvePath(fileName, path); error != ERROR_SUCCESS) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  // Asked before anything is opened, so a forced failure neither creates nor truncates the file.
  if (DWORD error; plat::detail::CreateFileFault(path, error)) {
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  // O_CLOEXEC keeps the descriptor from leaking into a program started by exec.
  const int base = OpenFlags(desiredAccess) | O_CLOEXEC;
  int fd = -1;
  bool existed = true;
  switch (creationDisposition) {
    // O_EXCL makes the kernel refuse an existing name in the same step that creates it, so two
    // callers cannot both succeed.
    case CREATE_NEW:
      fd = ::open(path.path.c_str(), base | O_CREAT | O_EXCL, 0666);
      existed = false;
      break;
    case OPEN_EXISTING:
      fd = ::open(path.path.c_str(), base);
      break;
    case TRUNCATE_EXISTING:
      // O_TRUNC has no defined effect on a descriptor opened for reading only, so the request is
      // refused before the file is touched.
      if ((desiredAccess & GENERIC_WRITE) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      fd = ::open(path.path.c_str(), base | O_TRUNC);
      break;
    case OPEN_ALWAYS:
    case CREATE_ALWAYS: {
      const int truncate = creationDisposition == CREATE_ALWAYS ? O_TRUNC : 0;
      // Open first and create only when that fails, so that the caller learns whether the file
      // was there; a file appearing in between is simply opened on the next round.
      for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        fd = ::open(path.path.c_str(), base | truncate);
        // Only a missing file leads on to creation. Other errors, such as a refused permission,
        // leave the loop with errno intact for the report below.
        if (fd >= 0 || errno != ENOENT) break;
        // O_EXCL proves that this call made the file. EEXIST means that somebody else made it
        // since the first open, and the loop goes round to open that one; eight rounds bound the
        // wait if the name keeps coming and going.
        fd = ::open(path.path.c_str(), base | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) existed = false;
        else if (errno != EEXIST) break;
      }
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno, path));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // open() succeeds on a directory when only reading is asked for, so the kind of file has to be
  // checked afterwards.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // Only a creation adds a name to the parent folder; opening or truncating leaves its list of
  // names as it was.
  if (!existed) plat::detail::InvalidateParentOf(path.path);
  const HANDLE handle = w32::detail::RegisterHandle(std::make_shared<FileObject>(fd));
  // For these two dispositions the last error carries news even on success: a valid handle with
  // ERROR_ALREADY_EXISTS means that the file was there before. It is set after the handle is
  // registered, so nothing in between can overwrite it.
  const bool reportExisting =
      existed && (creationDisposition == OPEN_ALWAYS || creationDisposition == CREATE_ALWAYS);
  SetLastError(reportExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// Repeats read() until the request is filled or the file ends, since one read() may return less.
// TRUE with a count below `toRead` therefore means the end of the file, and at the end itself the
// result is TRUE with 0. After an error the count still tells how much had arrived.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, DWORD* read, LPOVERLAPPED overlapped) {
  if (read != nullptr) *read = 0;
  auto object = LookupFile(file);
  if (object == nullptr) return FALSE;
  if (overlapped != nullptr || (buffer == nullptr && toRead != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  while (done < toRead) {
    const ssize_t n = ::read(object->fd(), static_cast<char*>(buffer) + done, toRead - done);
    // An interrupted call has moved no bytes, so it is repeated with `done` unchanged.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      SetLastError(IoError(errno));
      if (read != nullptr) *read = done;
      return FALSE;
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read != nullptr) *read = done;
  return TRUE;
}

// Writes on until everything is out, as write() may take only a part. On failure `written` holds
// what was already taken, and the file position has moved by that much.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, DWORD* written,
               LPOVERLAPPED overlapped) {
  if (written != nullptr) *written = 0;
  auto object = LookupFile(file);
  if (object == nullptr) return FALSE;
  if (overlapped != nullptr || (buffer == nullptr && toWrite != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD done = 0;
  while (done < toWrite) {
    const ssize_t n =
        ::write(object->fd(), static_cast<const char*>(buffer) + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 for a request that is not empty counts as a full disk; repeating it could loop
    // for ever.
    if (n <= 0) {
      SetLastError(n == 0 ? ERROR_DISK_FULL : IoError(errno));
      if (written != nullptr) *written = done;
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

// Works out the absolute target itself instead of passing the move to lseek, so that a negative
// target can be told from other errors. On failure the position stays where it was.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD moveMethod) {
  auto object = LookupFile(file);
  if (object == nullptr) return INVALID_SET_FILE_POINTER;
  // With a high half the low half is unsigned, without one it is signed: a `distance` of -1 moves
  // back one byte when `distanceHigh` is null, but means 4294967295 when the high half is 0. The
  // casts through 32 unsigned bits stop the low half's sign from spreading into the high half.
  const std::int64_t move =
      distanceHigh != nullptr
          ? static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                                           *distanceHigh))
                                       << 32) |
                                      static_cast<std::uint32_t>(distance))
          : static_cast<std::int64_t>(distance);
  std::int64_t origin;
  switch (moveMethod) {
    case FILE_BEGIN:
      origin = 0;
      break;
    case FILE_CURRENT:
      // Fails with -1 on something that cannot seek, such as a pipe; the `origin < 0` test below
      // catches that.
      origin = ::lseek(object->fd(), 0, SEEK_CUR);
      break;
    case FILE_END: {
      struct stat st;
      origin = ::fstat(object->fd(), &st) == 0 ? st.st_size : -1;
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  std::int64_t target;
  if (origin < 0 || __builtin_add_overflow(origin, move, &target)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // A target past the end is accepted and does not change the size; the file grows only when
  // something is written there.
  if (::lseek(object->fd(), target, SEEK_SET) < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  const auto bits = static_cast<std::uint64_t>(target);
  // The high half is both input and output, and is replaced only once the seek has succeeded.
  if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(bits >> 32);
  SetLastError(ERROR_SUCCESS);  // tells a position whose low half is all ones from a failure
  return static_cast<DWORD>(bits);
}

DWORD GetFileSize(HANDLE file, DWORD* sizeHigh) {
  auto object = LookupFile(file);
  if (object == nullptr) return INVALID_FILE_SIZE;
  struct stat st;
  if (::fstat(object->fd(), &st) != 0) {
    SetLastError(IoError(errno));
    return INVALID_FILE_SIZE;
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);
  if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(size >> 32);
  // A size whose low half is 0xFFFFFFFF looks like INVALID_FILE_SIZE; a last error of
  // ERROR_SUCCESS tells the caller that it is a real size.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite) {
  auto object = LookupFile(file);
  if (object == nullptr) return FALSE;
  struct stat st;
  if (::fstat(object->fd(), &st) != 0) {
    SetLastError(IoError(errno));
    return FALSE;
  }
  // `struct stat` has no creation time, so the time of the last write stands in for it.
  if (creation != nullptr) *creation = ToFileTime(st.st_mtim);
  if (lastAccess != nullptr) *lastAccess = ToFileTime(st.st_atim);
  if (lastWrite != nullptr) *lastWrite = ToFileTime(st.st_mtim);
  return TRUE;
}

// Worked example: 116444736000000000 is 134774 whole days, so z = 719468, era = 4, doe = 135080,
// yoe = 369, doy = 306, mp = 10, which gives day 1, month 1 and year 369 + 1600 + 1 = 1970. The
// weekday is 134775 % 7 = 4, a Thursday.
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
  if (fileTime == nullptr || systemTime == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::uint64_t value =
      (static_cast<std::uint64_t>(fileTime->dwHighDateTime) << 32) | fileTime->dwLowDateTime;
  if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  constexpr std::uint64_t kTicksPerDay = 864000000000ull;
  const std::uint64_t days1601 = value / kTicksPerDay;
  // Whatever is finer than a millisecond is dropped, not rounded, so the time never runs over into
  // the next day.
  const std::uint64_t ms = (value % kTicksPerDay) / 10000;
  // Civil date from a day count (the proleptic Gregorian calendar, eras of 400 years), counted
  // from 0000-03-01 so that the leap day ends each year.
  const std::int64_t z = static_cast<std::int64_t>(days1601) + 584694;  // days since 0000-03-01
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365; the last term keeps the final day of an era in
  // year 399 instead of 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0. Five months from March have 153 days, and that pattern repeats,
  // so month and day come out without a table.
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the year that began the March before, hence the 1.
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  systemTime->wYear = static_cast<WORD>(year);
  systemTime->wMonth = static_cast<WORD>(month);
  systemTime->wDay = static_cast<WORD>(day);
  systemTime->wDayOfWeek = static_cast<WORD>((days1601 + 1) % 7);  // 1601-01-01 was a Monday
  systemTime->wHour = static_cast<WORD>(ms / 3600000);
  systemTime->wMinute = static_cast<WORD>(ms / 60000 % 60);
  systemTime->wSecond = static_cast<WORD>(ms / 1000 % 60);
  systemTime->wMilliseconds = static_cast<WORD>(ms % 1000);
  return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName) {
  ResolvedPath path;
  if (const DWORD error = ResolvePath(fileName, path); error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  struct stat st;
  // lstat does not follow a link, so a symbolic link to a directory passes this test and is itself
  // removed.
  if (::lstat(path.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (::unlink(path.path.c_str()) != 0) {
    SetLastError(ErrorFromErrno(errno, path));
    return FALSE;
  }
  plat::detail::InvalidateParentOf(path.path);
  return TRUE;
}

BOOL SetCurrentDirectoryA(LPCSTR pathName) {
  ResolvedPath path;
  if (const DWORD error = ResolvePath(pathName, path); error != ERROR_SUCCESS) {
    SetLastError(error);
    return FALSE;
  }
  // This reaches the `chdir` defined in CurrentDirectory.cpp, whose count makes resolutions
  // remembered for the old directory stop matching.
  if (::chdir(path.path.c_str()) != 0) {
    SetLastError(errno == ENOTDIR ? ERROR_DIRECTORY : ErrorFromErrno(errno, path));
    return FALSE;
  }
  return TRUE;
}

// The result has two meanings. For "/tmp" a buffer of 5 is filled and 4 is returned, without the
// terminator; a buffer of 4, or a null one, is left alone and 5 is returned, the size needed.
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  const auto length = static_cast<DWORD>(std::strlen(cwd));
  if (buffer == nullptr || bufferLength <= length) return length + 1;
  std::memcpy(buffer, cwd, length + 1);
  return length;
}

}  // namespace w32
