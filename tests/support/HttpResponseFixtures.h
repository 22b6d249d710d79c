#pragma once
// Scripted HTTP responses with the outcome a reader must reach: for the loopback tests of the
// transfer and as fuzz seeds of the response reader.

#include <string>
#include <vector>

#include "tests/support/LoopbackServer.h"

namespace wexo_test {

struct HttpResponseCase {
  const char* what;
  std::string bytes;
  LoopbackReply::End end;  // what the server does after sending
  int result;
  std::string content;
};

std::vector<HttpResponseCase> HttpResponseCases();

}  // namespace wexo_test
