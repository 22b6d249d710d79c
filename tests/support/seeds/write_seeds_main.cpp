// Writes the seed corpus of every fuzz target below the folder given on the command line.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/seeds/Seeds.h"

namespace wexo_seeds {
namespace {

std::vector<std::pair<std::string, SeedWriter>>& Writers() {
  static std::vector<std::pair<std::string, SeedWriter>> writers;
  return writers;
}

class FolderSink : public SeedSink {
 public:
  explicit FolderSink(std::filesystem::path folder) : folder_(std::move(folder)) {}
  using SeedSink::Add;
  void Add(std::string_view name, const std::vector<std::uint8_t>& bytes) override {
    std::filesystem::create_directories(folder_);
    std::ofstream out(folder_ / std::string(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) failed_ = true;
  }
  bool failed() const { return failed_; }

 private:
  std::filesystem::path folder_;
  bool failed_ = false;
};

}  // namespace

SeedRegistration::SeedRegistration(const char* target, SeedWriter writer) {
  Writers().emplace_back(target, writer);
}

}  // namespace wexo_seeds

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_seeds OUTDIR\n");
    return 2;
  }
  bool ok = true;
  for (const auto& [target, writer] : wexo_seeds::Writers()) {
    wexo_seeds::FolderSink sink(std::filesystem::path(argv[1]) / target);
    writer(sink);
    ok = ok && !sink.failed();
  }
  return ok ? 0 : 1;
}
