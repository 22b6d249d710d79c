// JPEG 2000 decoding through the optional library "j2k-codec.dll", loaded at start-up and
// looked up on the first decode.

#include <climits>
#include <cstdio>
#include <mutex>

#include "platform/j2k/j2k_codec.h"
#include "platform/w32/modules.h"
#include "formats/ImageLib.h"
#include "formats/ImageLibInternal.h"
#include "formats/PakFile.h"

namespace ImageLib {
namespace {

// A library reporting a lower version is freed and treated as absent.
constexpr unsigned kRequiredVersion = 0x120000;

struct J2kFunctions {
  j2k::J2kGetVersionFunction getVersion = nullptr;
  j2k::J2kOpenCustomFunction openCustom = nullptr;
  j2k::J2kOpenFileFunction openFile = nullptr;
  j2k::J2kCloseFunction close = nullptr;
  j2k::J2kGetInfoFunction getInfo = nullptr;
  j2k::J2kGetResolutionDimensionsFunction getResolutionDimensions = nullptr;
  j2k::J2kDecodeFunction decode = nullptr;
  j2k::J2kGetLastErrorFunction getLastError = nullptr;
  j2k::J2kGetErrorStrFunction getErrorStr = nullptr;
};

// The library state; the first-use look-up and the freeing run under the one lock, as images
// are decoded on the main and the loading thread.
struct J2kLibrary {
  std::mutex lock;
  w32::HMODULE module = nullptr;
  // Cleared by the first look-up, so later decodes reuse the stored functions.
  bool lookupPending = true;
  J2kFunctions functions;
};

// The local static is built on the first call, under the language's own guard against two threads
// doing so at once.
J2kLibrary& Library() {
  static J2kLibrary library;
  return library;
}

template <class F>
bool Lookup(w32::HMODULE module, const char* name, F& function) {
  // The pointer is stored even when null; the result lets a chain of look-ups stop at the first
  // missing name.
  function = reinterpret_cast<F>(w32::GetProcAddress(module, name));
  return function != nullptr;
}

// The caller must hold the lock. Clearing the module makes a second call harmless and tells the
// decoder that the library is gone.
void FreeLocked(J2kLibrary& library) {
  if (library.module != nullptr) {
    w32::FreeLibrary(library.module);
    library.module = nullptr;
  }
}

// The functions to decode with, looking them up on the first call; false when the library is
// not there or not usable (it is then freed).
bool UsableFunctions(J2kFunctions* out) {
  J2kLibrary& library = Library();
  std::lock_guard guard(library.lock);
  if (library.module == nullptr) return false;
  if (library.lookupPending) {
    library.lookupPending = false;
    J2kFunctions& f = library.functions;
    const w32::HMODULE m = library.module;
    // The names carry the stdcall decoration, where the number is the size of the arguments in
    // bytes: J2K_Decode takes five of 4 bytes, hence @20.
    const bool found = Lookup(m, "_J2K_getVersion@0", f.getVersion) &&
                       Lookup(m, "_J2K_OpenCustom@8", f.openCustom) &&
                       Lookup(m, "_J2K_OpenFile@4", f.openFile) &&
                       Lookup(m, "_J2K_Close@4", f.close) &&
                       Lookup(m, "_J2K_GetInfo@16", f.getInfo) &&
                       Lookup(m, "_J2K_GetResolutionDimensions@16", f.getResolutionDimensions) &&
                       Lookup(m, "_J2K_Decode@20", f.decode) &&
                       Lookup(m, "_J2K_getLastError@0", f.getLastError) &&
                       Lookup(m, "_J2K_getErrorStr@4", f.getErrorStr);
    // The order matters: getVersion may be called only once every look-up has succeeded.
    if (!found || f.getVersion() < kRequiredVersion) {
      FreeLocked(library);
      return false;
    }
  }
  *out = library.functions;
  // The caller has its own copy of the pointers and calls them after the lock is released.
  return true;
}

int J2kSeekCallback(void* user, int offset) {
  return Wexo::PakFileSeek(static_cast<Wexo::PakFileHandle*>(user), offset, SEEK_SET);
}

int J2kReadCallback(void* buffer, int size, void* user) {
  // With an element size of 1 the result is a count of bytes.
  return Wexo::PakFileRead(buffer, 1, size, static_cast<Wexo::PakFileHandle*>(user));
}

// Does nothing because DecodeJ2k closes the file itself; closing it here too would release the
// handle twice.
void J2kCloseCallback(void*) {}

}  // namespace

void LoadJ2kCodec() {
  J2kLibrary& library = Library();
  std::lock_guard guard(library.lock);
  // A missing library leaves the module null, and DecodeJ2k then returns null. A repeated call
  // does not load it again.
  if (library.module == nullptr) library.module = w32::LoadLibraryA("j2k-codec.dll");
}

void FreeJ2kCodec() {
  J2kLibrary& library = Library();
  std::lock_guard guard(library.lock);
  FreeLocked(library);
}

void ResetJ2kCodecLookupForTesting() {
  J2kLibrary& library = Library();
  std::lock_guard guard(library.lock);
  // The module stays loaded; the next decode looks up the functions and checks the version afresh.
  library.lookupPending = true;
  library.functions = J2kFunctions{};
}

Image* DecodeJ2k(const std::string& path) {
  {
    // Without the library the file is not even opened. The block ends the lock before
    // UsableFunctions takes it again, as a std::mutex must not be locked twice by one thread.
    J2kLibrary& library = Library();
    std::lock_guard guard(library.lock);
    if (library.module == nullptr) return nullptr;
  }
  Wexo::PakFileHandle* file = Wexo::PakFileOpen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  J2kFunctions f;
  if (!UsableFunctions(&f)) {
    Wexo::PakFileClose(file);
    return nullptr;
  }
  static const j2k::J2kStreamCallbacks callbacks{J2kSeekCallback, J2kReadCallback,
                                                 J2kCloseCallback};
  j2k::J2kHandle handle = f.openCustom(file, &callbacks);
  std::uint32_t* bits = nullptr;
  int width = 0;
  int height = 0;
  bool ok = false;
  if (handle != nullptr) {
    int components = 0;
    // The size for resolution level 0 replaces the one from getInfo, to match "rl=0" in the decode
    // call. The byte size is passed as an int, so it is worked out in 64 bits first: 23170 x 23170
    // pixels still fit, 23171 x 23171 do not.
    if (f.getInfo(handle, &width, &height, &components) == 0 &&
        f.getResolutionDimensions(handle, 0, &width, &height) == 0 &&
        detail::FitsImageLimits(width, height) && std::int64_t{width} * height * 4 <= INT_MAX) {
      // No zero fill is needed, since a buffer whose decode fails is deleted and never returned.
      bits = detail::AllocatePixels(width, height, detail::Fill::Uninitialised);
      ok = bits != nullptr &&
           f.decode(handle, bits, "bpp=4,rl=0", width * height * 4, width * 4) == 0;
    }
    // The codec handle goes before the file, because its callbacks read from that file.
    f.close(handle);
  }
  Wexo::PakFileClose(file);
  if (!ok) {
    delete[] bits;
    return nullptr;
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Makes every pixel opaque: 0x00123456 becomes 0xFF123456.
  for (std::size_t i = 0; i < count; ++i) bits[i] |= 0xFF000000u;
  return detail::WrapPixels(width, height, bits);
}

}  // namespace ImageLib
