#pragma once
// Seed corpus writers for the fuzz targets. Each seeds/*.cpp file registers a writer:
//
//   WEXO_SEEDS(buffer) { sink.Add("put_bits", bytes); }
//
// and `write_seeds OUTDIR` writes OUTDIR/buffer/put_bits for the target "buffer_fuzz".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexo_seeds {

class SeedSink {
 public:
  virtual ~SeedSink() = default;
  virtual void Add(std::string_view name, const std::vector<std::uint8_t>& bytes) = 0;
  void Add(std::string_view name, std::string_view text) {
    Add(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
};

using SeedWriter = void (*)(SeedSink& sink);

struct SeedRegistration {
  SeedRegistration(const char* target, SeedWriter writer);
};

}  // namespace wexo_seeds

#define WEXO_SEEDS(target)                                                              \
  static void WexoSeeds_##target(::wexo_seeds::SeedSink& sink);                         \
  static const ::wexo_seeds::SeedRegistration wexoSeedRegistration_##target{#target,    \
                                                                            &WexoSeeds_##target}; \
  static void WexoSeeds_##target(::wexo_seeds::SeedSink& sink)
