#pragma once
// Test controls of the sockets: a stand-in name resolver (so no test waits on DNS) and a count
// of the sockets created.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace w32::testing {

// Replaces gethostbyname's resolver while the object lives. The function gets the name and
// gives an IPv4 address in host byte order, or nothing for "not found".
class ReplaceResolver {
 public:
  using Resolver = std::function<std::optional<std::uint32_t>(const std::string& name)>;
  explicit ReplaceResolver(Resolver resolver);
  ~ReplaceResolver();
  ReplaceResolver(const ReplaceResolver&) = delete;
  ReplaceResolver& operator=(const ReplaceResolver&) = delete;

 private:
  Resolver previous_;
};

// Counts the sockets that socket() created while the object lives (all threads).
class CountSockets {
 public:
  CountSockets();
  ~CountSockets();
  CountSockets(const CountSockets&) = delete;
  CountSockets& operator=(const CountSockets&) = delete;

  int Created() const;

 private:
  long long start_;
};

}  // namespace w32::testing
