#pragma once
// Test controls of the smaller stand-in libraries: the version the JPEG 2000 library reports.

namespace w32::testing {

// Makes "j2k-codec.dll" report `version` from its version export while the object lives.
class OverrideJ2kVersion {
 public:
  explicit OverrideJ2kVersion(unsigned version);
  ~OverrideJ2kVersion();
  OverrideJ2kVersion(const OverrideJ2kVersion&) = delete;
  OverrideJ2kVersion& operator=(const OverrideJ2kVersion&) = delete;

 private:
  long long previous_;
};

}  // namespace w32::testing
