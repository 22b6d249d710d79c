#pragma once
// A temporary folder that is the current directory for the length of one test.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/ScratchFolder.h"

namespace files_test {

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("wexo-files");
    root_ = folder_->Path();
  }
  void TearDown() override { folder_.reset(); }

  // Writes `bytes` to `path` (relative to the folder), creating its directories.
  static void Put(const std::filesystem::path& path, const std::string& bytes) {
    Wexo::testing::WriteFileBytes(path, bytes);
  }

  static std::string Get(const std::filesystem::path& path) {
    return Wexo::testing::ReadFileText(path);
  }

  std::filesystem::path root_;

 private:
  std::optional<Wexo::testing::ScratchFolder> folder_;
};

}  // namespace files_test
