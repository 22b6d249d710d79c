#pragma once
// Test controls of the smaller stand-in libraries: the version the JPEG 2000 library reports,
// and how many streams it let OpenJPEG read the header of.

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

// Streams the JPEG 2000 library has handed to OpenJPEG's header reader so far; one refused on
// its size marker never reaches it.
long long J2kHeadersRead();

}  // namespace w32::testing
