// The module table and the "shell32.dll" folder look-up.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/faults.h"
#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"

namespace {

using w32::testing::ModuleReferenceCount;

// Loads, queries and frees modules by name, then calls the folder function found in shell32.dll.
// LoadLibraryA gives a handle and adds a reference, GetProcAddress works on that handle, and
// FreeLibrary drops the reference; when the last one goes, the handle stops working. The module
// table is shared by the tests, so they free the references they take on the real shell32.dll, and
// the counts they expect start from zero. Scoped objects remove or add modules and exports, or set
// environment variables, and undo it when they go.
TEST(Modules, NamesMatchWithoutCaseAndFolders) {
  for (const char* name : {".\\SHELL32.DLL", "shell32.dll", "Shell32.Dll", "C:\\Windows\\System32\\shell32.dll",
                           "some/folder/SHELL32.dll", ".\\.\\shell32.DLL"}) {
    const w32::HMODULE module = w32::LoadLibraryA(name);
    EXPECT_NE(module, nullptr) << name;
    EXPECT_TRUE(w32::FreeLibrary(module)) << name;
  }
  // The whole last path part must match: a missing extension is not filled in, a trailing space or
  // a leading x counts, and a name ending in a backslash has an empty last part.
  for (const char* name : {"shell32", "shell32.dll ", "shfolder.dll", "shell32.dl", "", "\\",
                           "xshell32.dll", "shell32.dll\\"}) {
    w32::SetLastError(0);
    EXPECT_EQ(w32::LoadLibraryA(name), nullptr) << name;
    EXPECT_EQ(w32::GetLastError(), w32::ERROR_MOD_NOT_FOUND) << name;
  }
  EXPECT_EQ(w32::LoadLibraryA(nullptr), nullptr);
  // Each load that succeeded was freed and a failed one adds no reference, so the count is back at
  // zero.
  EXPECT_EQ(ModuleReferenceCount("shell32.dll"), 0);
}

TEST(Modules, ReferencesAreCounted) {
  const w32::HMODULE first = w32::LoadLibraryA("shell32.dll");
  const w32::HMODULE second = w32::LoadLibraryA(".\\SHELL32.DLL");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(ModuleReferenceCount("SHELL32.DLL"), 2);

  EXPECT_TRUE(w32::FreeLibrary(first));
  EXPECT_EQ(ModuleReferenceCount("shell32.dll"), 1);
  EXPECT_NE(w32::GetProcAddress(second, "SHGetFolderPathA"), nullptr);

  // The last reference unloads: the handle no longer answers.
  EXPECT_TRUE(w32::FreeLibrary(second));
  EXPECT_EQ(ModuleReferenceCount("shell32.dll"), 0);
  w32::SetLastError(0);
  EXPECT_EQ(w32::GetProcAddress(second, "SHGetFolderPathA"), nullptr);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_MOD_NOT_FOUND);
  EXPECT_FALSE(w32::FreeLibrary(second));
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_MOD_NOT_FOUND);
  EXPECT_FALSE(w32::FreeLibrary(nullptr));
  EXPECT_EQ(ModuleReferenceCount("shell32.dll"), 0);
}

TEST(Modules, ExportsAreLookedUpByExactName) {
  const w32::HMODULE module = w32::LoadLibraryA("shell32.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(w32::GetProcAddress(module, "SHGetFolderPathA"), nullptr);
  for (const char* name : {"shgetfolderpatha", "SHGetFolderPathW", "SHGetFolderPath", ""}) {
    w32::SetLastError(0);
    EXPECT_EQ(w32::GetProcAddress(module, name), nullptr) << name;
    EXPECT_EQ(w32::GetLastError(), w32::ERROR_PROC_NOT_FOUND) << name;
  }
  // An ordinal is a small number in place of the text; it must not be read as a pointer.
  EXPECT_EQ(w32::GetProcAddress(module, reinterpret_cast<w32::LPCSTR>(std::uintptr_t{12})), nullptr);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_PROC_NOT_FOUND);
  EXPECT_EQ(w32::GetProcAddress(module, nullptr), nullptr);
  EXPECT_EQ(w32::GetProcAddress(nullptr, "SHGetFolderPathA"), nullptr);
  EXPECT_EQ(w32::GetLastError(), w32::ERROR_MOD_NOT_FOUND);
  w32::FreeLibrary(module);
}

TEST(Modules, RemovedModuleAndExportReachTheMissingPaths) {
  const w32::HMODULE loaded = w32::LoadLibraryA("shell32.dll");
  {
    w32::testing::RemoveModule removed(".\\Shell32.dll");
    w32::SetLastError(0);
    EXPECT_EQ(w32::LoadLibraryA("shell32.dll"), nullptr);
    EXPECT_EQ(w32::GetLastError(), w32::ERROR_MOD_NOT_FOUND);
    // A handle loaded before stays usable.
    EXPECT_NE(w32::GetProcAddress(loaded, "SHGetFolderPathA"), nullptr);
  }
  {
    w32::testing::RemoveExport removed("SHELL32.DLL", "SHGetFolderPathA");
    EXPECT_EQ(w32::GetProcAddress(loaded, "SHGetFolderPathA"), nullptr);
    EXPECT_EQ(w32::GetLastError(), w32::ERROR_PROC_NOT_FOUND);
    {
      // Removing the same export twice and ending the inner removal must not bring it back while
      // the outer one lives.
      w32::testing::RemoveExport again("shell32.dll", "SHGetFolderPathA");
    }
    EXPECT_EQ(w32::GetProcAddress(loaded, "SHGetFolderPathA"), nullptr);
  }
  EXPECT_NE(w32::GetProcAddress(loaded, "SHGetFolderPathA"), nullptr);
  EXPECT_NE(w32::LoadLibraryA("shell32.dll"), nullptr);
  EXPECT_EQ(ModuleReferenceCount("shell32.dll"), 2);
  // The second load raised the count to 2 on the same module and its handle was not kept, so
  // loaded is freed twice.
  w32::FreeLibrary(loaded);
  w32::FreeLibrary(loaded);
}

int FakeAnswer() { return 42; }

TEST(Modules, AddedModuleStandsInForALibrary) {
  w32::HMODULE fake = nullptr;
  {
    w32::testing::AddModule added("fake-codec.dll",
                                  {{"_Fake_getVersion@0", reinterpret_cast<w32::FARPROC>(FakeAnswer)}});
    fake = w32::LoadLibraryA(".\\Fake-Codec.DLL");
    ASSERT_NE(fake, nullptr);
    // The cast back to FakeAnswer's real type is needed before the call; FARPROC is just the form
    // in which the table takes it.
    auto proc = reinterpret_cast<int (*)()>(w32::GetProcAddress(fake, "_Fake_getVersion@0"));
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc(), 42);
  }
  // Gone with the object, its handle too.
  EXPECT_EQ(w32::LoadLibraryA("fake-codec.dll"), nullptr);
  EXPECT_EQ(w32::GetProcAddress(fake, "_Fake_getVersion@0"), nullptr);

  // Over a registered module it hides the real one until it goes.
  const w32::HMODULE real = w32::LoadLibraryA("shell32.dll");
  {
    w32::testing::AddModule added("shell32.dll", {});
    const w32::HMODULE over = w32::LoadLibraryA("shell32.dll");
    EXPECT_NE(over, real);
    EXPECT_EQ(w32::GetProcAddress(over, "SHGetFolderPathA"), nullptr);
  }
  EXPECT_NE(w32::GetProcAddress(real, "SHGetFolderPathA"), nullptr);
  w32::FreeLibrary(real);
}

// Sets or clears an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string, since setenv or unsetenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // No value in old_ means the variable was not set; one set to empty text is held as an empty
    // string and set again as such.
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Kept as a plain pointer, so the text must outlive the object; the callers pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Shell32, CommonAppDataIsTheXdgDataHome) {
  const w32::HMODULE module = w32::LoadLibraryA("shell32.dll");
  ASSERT_NE(module, nullptr);
  auto folderPath =
      reinterpret_cast<w32::SHGetFolderPathAFunction>(w32::GetProcAddress(module, "SHGetFolderPathA"));
  ASSERT_NE(folderPath, nullptr);
  constexpr w32::HRESULT kFail = static_cast<w32::HRESULT>(0x80004005u);
  // 260 characters, one too many for a 260-byte path with its terminator; cut to 259 it fits
  // exactly.
  const std::string tooLong = "/" + std::string(259, 'd');

  struct Case {
    std::optional<std::string> dataHome;
    std::optional<std::string> home;
    int folder;
    w32::HRESULT result;
    std::string path;
  };
  // A data home that is relative or empty counts as unset, and HOME plus /.local/share is used; a
  // trailing slash is dropped from either variable.
  const std::vector<Case> cases = {
      {"/xdg/data", "/home/u", 35, 0, "/xdg/data"},
      {"/xdg/data/", "/home/u", 35, 0, "/xdg/data"},
      {"/xdg/data", "/home/u", 35 | 0x8000, 0, "/xdg/data"},  // create flag ignored
      {"relative/data", "/home/u", 35, 0, "/home/u/.local/share"},
      {"", "/home/u/", 35, 0, "/home/u/.local/share"},
      {std::nullopt, "/home/u", 35, 0, "/home/u/.local/share"},
      {std::nullopt, std::nullopt, 35, kFail, ""},
      {std::nullopt, "", 35, kFail, ""},
      {"/xdg/data", "/home/u", 26, kFail, ""},  // the user's application data: not known
      {"/xdg/data", "/home/u", 0x1C, kFail, ""},
      {tooLong, "/home/u", 35, kFail, ""},
      {tooLong.substr(0, 259), "/home/u", 35, 0, tooLong.substr(0, 259)},
  };
  for (const Case& c : cases) {
    ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
    ScopedEnv home("HOME", c.home);
    char path[260 + 8];
    // Filled with x so that the terminator must come from the call, also on failure, where an
    // empty path is expected; the x at index 260 shows that nothing was written just past the 260
    // bytes.
    std::fill(std::begin(path), std::end(path), 'x');
    EXPECT_EQ(folderPath(nullptr, c.folder, nullptr, 0, path), c.result)
        << c.dataHome.value_or("(unset)") << " " << c.folder;
    EXPECT_EQ(std::string(path), c.path) << c.dataHome.value_or("(unset)");
    EXPECT_EQ(path[260], 'x');
  }
  EXPECT_EQ(folderPath(nullptr, 35, nullptr, 0, nullptr), kFail);
  w32::FreeLibrary(module);
}

}  // namespace
