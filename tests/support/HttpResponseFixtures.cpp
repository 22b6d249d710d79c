/*
 * A table of raw server replies, each with the way the connection ends and the result code and
 * content a reader must report. Where the server hangs after a complete body, the reader has to
 * find the end from the framing, since no close will come.
 */
#include "tests/support/HttpResponseFixtures.h"

namespace wexo_test {

std::vector<HttpResponseCase> HttpResponseCases() {
  using End = LoopbackReply::End;
  // Ends with the blank line, so that a case appends its chunk size lines directly.
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  // A failure can still carry content: a close inside a chunk gives 6 with "hel" kept, but a reset
  // gives 6 with none. The last case sends 71,680 letters without a line end and then hangs, so
  // only a limit on the line can finish it.
  return {
      {"length", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", End::Hang, 0, "abc"},
      {"chunked", chunked + "5\r\nhello\r\n0\r\n\r\n", End::Hang, 0, "hello"},
      {"two chunks", chunked + "2\r\nhe\r\n3\r\nllo\r\n0\r\n\r\n", End::Hang, 0, "hello"},
      {"other encoding reads chunks",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n3\r\nabc\r\n0\r\n\r\n", End::Hang, 0,
       "abc"},
      {"identity reads to the close",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\n\r\n3\r\nabc", End::Close, 0,
       "3\r\nabc"},
      {"header names keep their case", "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nabcd",
       End::Close, 0, "abcd"},
      {"chunk size not hex", chunked + "3\r\nabc\r\nzz\r\n", End::Hang, 0, "abc"},
      {"chunk size negative", chunked + "3\r\nabc\r\nFFFFFFFF\r\nxyz", End::Hang, 0, "abc"},
      {"404", "HTTP/1.1 404 Not Found\r\n\r\nbody", End::Hang, 3, ""},
      {"500", "HTTP/1.1 500 Server Error\r\nContent-Length: 2\r\n\r\nno", End::Hang, 4, ""},
      {"short status line", "HTTP/1.1 20\r\n\r\n", End::Hang, 4, ""},
      {"no status line", "just a body", End::Close, 0, ""},
      {"body to the close", "HTTP/1.0 200 OK\r\n\r\nall of it", End::Close, 0, "all of it"},
      {"close before the length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc",
       End::Close, 6, "abc"},
      {"close inside a chunk", chunked + "5\r\nhel", End::Close, 6, "hel"},
      {"close before the last chunk", chunked + "5\r\nhello\r\n", End::Close, 6, "hello"},
      {"reset", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nab", End::Reset, 6, ""},
      {"nothing at all", "", End::Close, 6, ""},
      {"header line over the limit", "HTTP/1.1 200 OK\r\nX: " + std::string(70 * 1024, 'a'),
       End::Hang, 6, ""},
  };
}

}  // namespace wexo_test
