// The HTTP transfer against a scripted loopback server: URL split, response framing and its
// failures, request bytes, abort and reset, and demo record and replay.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/HTTPTransfer.h"
#include "platform/testing/faults.h"
#include "tests/support/HttpResponseFixtures.h"
#include "tests/support/LoopbackServer.h"

using Wexo::HTTPResponseReader;
using Wexo::HTTPTransfer;
using wexo_test::LoopbackReply;
using wexo_test::LoopbackServer;

namespace {

using End = LoopbackReply::End;

// Polls until the result is final; gives up (returning 2) after a generous bound.
int WaitForResult(HTTPTransfer& transfer) {
  // 2000 polls 5 ms apart give at least ten seconds before giving up.
  for (int i = 0; i < 2000; ++i) {
    const int result = transfer.GetResult();
    if (result != Wexo::kHTTPInProgress) return result;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // After the bound the result is whatever this last poll says, so a transfer that hangs shows up
  // as a failed comparison and not as a test that never ends.
  return transfer.GetResult();
}

// The upload address is shared by the whole process. Clearing it at the end of the scope keeps one
// test's server from being used by the next.
struct UploadTo {
  explicit UploadTo(const std::string& address) { Wexo::SetUploadAddress(address); }
  ~UploadTo() { Wexo::SetUploadAddress(""); }
};

// The address has neither scheme nor path, a form the splitting test below covers.
std::string Local(int port) { return "127.0.0.1:" + std::to_string(port); }

// The transfer sends these bytes as they stand, so the request line and headers do not depend on
// the upload address, and the server must receive exactly this text.
const std::string kRequest = "GET /x HTTP/1.1\r\nHost: here\r\n\r\n";

}  // namespace

// Parts left out get defaults: an empty scheme, port 80 and the path "/". A colon with no digits
// after it is not the same as no colon: "h.test:" gives port 0, "h.test" gives 80.
TEST(HttpTransfer, SplitsTheUploadAddress) {
  struct Case {
    const char* url;
    const char* scheme;
    const char* host;
    int port;
    const char* path;
  } cases[] = {
      {"http://up.example.test:8080/r/x.php", "http", "up.example.test", 8080, "/r/x.php"},
      {"up.example.test", "", "up.example.test", 80, "/"},
      {"h.test/a", "", "h.test", 80, "/a"},
      {"h.test:", "", "h.test", 0, "/"},
      {"//h.test:81", "", "h.test", 81, "/"},
  };
  for (const Case& c : cases) {
    UploadTo address(c.url);
    HTTPTransfer transfer;
    // Prepare splits the address without sending anything, yet the transfer already reports itself
    // in progress afterwards.
    transfer.Prepare();
    EXPECT_EQ(transfer.scheme, c.scheme) << c.url;
    EXPECT_EQ(transfer.host, c.host) << c.url;
    EXPECT_EQ(transfer.port, c.port) << c.url;
    EXPECT_EQ(transfer.path, c.path) << c.url;
    EXPECT_EQ(transfer.GetResult(), Wexo::kHTTPInProgress);
  }
}

using ResponseCase = wexo_test::HttpResponseCase;

std::vector<ResponseCase> ResponseCases() { return wexo_test::HttpResponseCases(); }

TEST(HttpTransfer, ResponsesFromTheServer) {
  for (const ResponseCase& c : ResponseCases()) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh server with a single scripted answer, so a second connection could
    // not be mistaken for part of the first.
    LoopbackServer server({{c.bytes, c.end}});
    UploadTo address(Local(server.Port()));
    HTTPTransfer transfer;
    transfer.SendRequest(kRequest);
    EXPECT_EQ(WaitForResult(transfer), c.result);
    // A reset may cut off what came before it; the other cases keep every byte.
    if (c.end != End::Reset) {
      EXPECT_EQ(transfer.GetContent(), c.content);
    }
    // The server is stopped before its list of requests is read, so the list no longer changes.
    server.Stop();
    // Exactly one request is expected even where the response is broken, so a failure must not
    // lead to a silent retry. The assertion also guards the index below.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], kRequest);
  }
}

TEST(HttpTransfer, ReaderGivesTheSameOutcomeForAnyPieces) {
  for (const ResponseCase& c : ResponseCases()) {
    // The reader is driven here only by bytes and by a close, and a connection reset is neither.
    if (c.end == End::Reset) continue;
    SCOPED_TRACE(c.what);
    HTTPResponseReader whole;
    // Feed returns true once the response is complete. Closed is called only if it is not and the
    // server would have closed, since the end of the connection can itself decide the outcome.
    if (!whole.Feed(c.bytes.data(), c.bytes.size()) && c.end == End::Close) whole.Closed();
    // The step keeps the number of cuts near 40 at most, whatever the length: 200 bytes give a
    // step of 6 and 34 cuts. The first cut is 0, so an empty piece is tried too.
    for (std::size_t cut = 0; cut <= c.bytes.size(); cut += 1 + c.bytes.size() / 40) {
      HTTPResponseReader pieces;
      bool done = pieces.Feed(c.bytes.data(), cut);
      // The rest goes in seven bytes at a time, which splits lines and numbers at changing places.
      // Feeding stops once the reader is done, as a caller would stop reading.
      for (std::size_t at = cut; !done && at < c.bytes.size(); at += 7) {
        const std::size_t size = std::min<std::size_t>(7, c.bytes.size() - at);
        done = pieces.Feed(c.bytes.data() + at, size);
      }
      if (!done && c.end == End::Close) pieces.Closed();
      EXPECT_EQ(pieces.Finished(), whole.Finished()) << cut;
      EXPECT_EQ(pieces.Result(), whole.Result()) << cut;
      EXPECT_EQ(pieces.Content(), whole.Content()) << cut;
    }
  }
  // Content beyond the bound ends the response instead of growing.
  HTTPResponseReader huge;
  // Without a Content-Length the body has no stated end, so only the reader's own bound can stop
  // it.
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  huge.Feed(head.data(), head.size());
  const std::string block(1 << 20, 'z');
  bool done = false;
  // Up to 20 MiB are offered; the reader has to call a halt before they run out. The outcome is a
  // failure, not a shortened success.
  for (int i = 0; i < 20 && !done; ++i) done = huge.Feed(block.data(), block.size());
  EXPECT_TRUE(done);
  EXPECT_EQ(huge.Result(), Wexo::kHTTPSocketFailed);
  EXPECT_LE(huge.Content().size(), HTTPResponseReader::kMaxContent);
}

TEST(HttpTransfer, ConnectionFailures) {
  {
    // Nothing listens on this port, so the connection is refused and the test needs no server.
    UploadTo address(Local(wexo_test::ClosedLoopbackPort()));
    HTTPTransfer transfer;
    transfer.SendRequest(kRequest);
    EXPECT_EQ(WaitForResult(transfer), Wexo::kHTTPConnectFailed);
  }
  {
    // The replaced resolver finds no name at all, so the result does not depend on the name
    // service of the machine running the test.
    w32::testing::ReplaceResolver resolver(
        [](const std::string&) -> std::optional<std::uint32_t> { return std::nullopt; });
    UploadTo address("http://nowhere.example.test/r");
    HTTPTransfer transfer;
    transfer.SendRequest(kRequest);
    EXPECT_EQ(WaitForResult(transfer), Wexo::kHTTPHostNotFound);
  }
  {
    // A resolved name connects to what the resolver gave.
    LoopbackServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", End::Hang}});
    w32::testing::ReplaceResolver resolver(
        [](const std::string& name) -> std::optional<std::uint32_t> {
          if (name == "up.example.test") return 0x7F000001u;
          return std::nullopt;
        });
    // The resolver supplies only the address; the port still comes from the upload address.
    UploadTo address("http://up.example.test:" + std::to_string(server.Port()) + "/r");
    HTTPTransfer transfer;
    transfer.SendRequest(kRequest);
    // The server keeps the connection open after answering, so completion has to come from the
    // Content-Length of 2 and not from a close.
    EXPECT_EQ(WaitForResult(transfer), Wexo::kHTTPCompleted);
    EXPECT_EQ(transfer.GetContent(), "ok");
  }
}

// A reader this slow lets the socket buffers fill up, so the transfer has to carry on correctly
// after a send that takes only part of the data.
TEST(HttpTransfer, LargeRequestReachesASlowReaderWhole) {
  std::string body(1 << 20, '\0');
  // The pattern starts 0, 16, 32, 49 and contains zero bytes, so a lost, repeated or shifted block
  // changes the text, and so does a request cut at a zero.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>((i * 131) >> 3);
  const std::string request = "POST /up HTTP/1.1\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
  LoopbackReply slow{"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone", End::Hang};
  slow.readDelayMs = 1;
  slow.readChunk = 8192;
  LoopbackServer server({slow}, 60000);
  UploadTo address(Local(server.Port()));
  HTTPTransfer transfer;
  transfer.SendRequest(request);
  EXPECT_EQ(WaitForResult(transfer), Wexo::kHTTPCompleted);
  EXPECT_EQ(transfer.GetContent(), "done");
  server.Stop();
  ASSERT_EQ(server.Requests().size(), 1u);
  // Compared inside EXPECT_TRUE so that a failure does not print two texts of a megabyte each.
  EXPECT_TRUE(server.Requests()[0] == request);
}

TEST(HttpTransfer, AbortResetAndDestroyWhileRunning) {
  {
    HTTPTransfer idle;
    idle.Abort();
    EXPECT_EQ(idle.GetResult(), Wexo::kHTTPIdle);
  }
  // One silent reply for each of the three transfers below. No answer arrives and the connection
  // stays open, so none of them can finish by itself.
  LoopbackServer server({{"", End::Hang, 0, 65536, true},
                         {"", End::Hang, 0, 65536, true},
                         {"", End::Hang, 0, 65536, true}});
  UploadTo address(Local(server.Port()));
  {
    HTTPTransfer transfer;
    transfer.SendRequest(kRequest);
    // The pause lets the worker get under way, so that the abort meets a running transfer.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(transfer.GetResult(), Wexo::kHTTPInProgress);
    transfer.Abort();
    // The result is polled for because the worker may take a moment to notice the abort.
    EXPECT_EQ(WaitForResult(transfer), Wexo::kHTTPAborted);
  }
  {
    HTTPTransfer transfer;
    transfer.SendRequest(kRequest);
    const std::int32_t running = transfer.transferId;
    transfer.Reset();
    // Unlike an abort, a reset has taken full effect when it returns: the very next poll reports
    // idle.
    EXPECT_EQ(transfer.GetResult(), Wexo::kHTTPIdle);
    // The new id keeps demo records of the old request from being applied to the next one.
    EXPECT_NE(transfer.transferId, running);
  }
  {
    auto transfer = std::make_unique<HTTPTransfer>();
    transfer->SendRequest(kRequest);
    transfer.reset();  // returns once the worker has stopped
  }
}

namespace {

// A demo stream of transfer records at update counts, standing in for the recorder.
class FakeHTTPDemo : public Wexo::HTTPDemoLink {
 public:
  // The update and the id together decide when a record applies; the result and the content are
  // what it hands over.
  struct Record {
    int update;
    std::uint32_t id;
    int result;
    std::string content;
  };
  bool Recording() override { return recording; }
  bool PlayingBack() override { return playing; }
  void WriteHTTPResult(std::uint32_t id, int result, const std::string& content) override {
    // The record is stamped with the current update, so a test has to set that before it polls the
    // transfer.
    records.push_back({update, id, result, content});
  }
  bool ReplayHTTPResult(std::uint32_t id, int& result, std::string& content) override {
    // Only the record at the front is looked at, and its update has to match exactly. One whose
    // update was skipped would block those behind it, so a replay must step through every update.
    // On a mismatch the outputs stay untouched.
    if (records.empty() || records.front().update != update || records.front().id != id) {
      return false;
    }
    result = records.front().result;
    content = records.front().content;
    records.pop_front();
    return true;
  }
  bool recording = false;
  bool playing = false;
  int update = 0;
  std::deque<Record> records;
};

}  // namespace

TEST(HttpTransfer, DemoRecordsResultsAndReplaysThemWithoutSockets) {
  FakeHTTPDemo demo;
  std::vector<std::pair<int, int>> seen;  // (update, result) where the result changed
  std::int32_t recordedId = 0;
  {
    // The answer waits until the first poll has seen the transfer in progress.
    LoopbackServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", End::Hang,
                            0, 65536, true, true}});
    UploadTo address(Local(server.Port()));
    HTTPTransfer transfer;
    // The link is set before the request is sent, so the whole transfer is recorded. The demo is
    // declared outside this block and outlives the transfer.
    transfer.SetDemoLink(&demo);
    demo.recording = true;
    transfer.SendRequest(kRequest);
    recordedId = transfer.transferId;
    int last = Wexo::kHTTPIdle;
    // Each pass is one update with one poll, much as in a running application. The bound stops the
    // loop if the answer never comes.
    for (demo.update = 1; demo.update < 4000; ++demo.update) {
      const int result = transfer.GetResult();
      if (result != last) seen.emplace_back(demo.update, result);
      last = result;
      // Leaving before the counter moves on keeps the update of the last record equal to the last
      // one seen.
      if (result == Wexo::kHTTPCompleted) break;
      // The server may answer only after a poll has reported the transfer in progress; otherwise
      // that first result might never be recorded.
      server.Release();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(last, Wexo::kHTTPCompleted);
  }
  // Two records come from however many polls there were: a result is written when it changes, not
  // each time it is read.
  ASSERT_EQ(demo.records.size(), 2u);
  EXPECT_EQ(demo.records[0].result, Wexo::kHTTPInProgress);
  EXPECT_EQ(demo.records[0].content, "");
  EXPECT_EQ(demo.records[1].result, Wexo::kHTTPCompleted);
  EXPECT_EQ(demo.records[1].content, "hello");
  EXPECT_EQ(demo.records[0].id, static_cast<std::uint32_t>(recordedId));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(demo.records[0].update, seen[0].first);
  EXPECT_EQ(demo.records[1].update, seen[1].first);

  // Playback: the same ids come from the same sequence of calls, so the records apply. A
  // record of an earlier transfer id waits for that transfer.
  FakeHTTPDemo replay;
  replay.playing = true;
  replay.records = demo.records;
  // The replay has to cover the update at which the recorded run completed, which differs from run
  // to run.
  const int finalUpdate = seen[1].first;
  // Counting starts only now, because the recorded run above did open sockets.
  w32::testing::CountSockets sockets;
  HTTPTransfer transfer;
  transfer.SetDemoLink(&replay);
  UploadTo address("127.0.0.1:9");
  transfer.SendRequest(kRequest);
  // The ids are process-wide: give the replayed records this transfer's id.
  for (auto& record : replay.records) record.id = static_cast<std::uint32_t>(transfer.transferId);
  std::vector<std::pair<int, int>> replayed;
  int last = Wexo::kHTTPIdle;
  // Between records the last result stands: if completion was recorded at update 7, updates 2 to 6
  // still report progress. The five extra updates show that nothing changes after the final
  // record.
  for (replay.update = 1; replay.update <= finalUpdate + 5; ++replay.update) {
    const int result = transfer.GetResult();
    if (result != last) replayed.emplace_back(replay.update, result);
    last = result;
  }
  EXPECT_EQ(replayed, seen);
  EXPECT_EQ(transfer.GetContent(), "hello");
  EXPECT_EQ(sockets.Created(), 0);

  // A record for another transfer stays unread.
  FakeHTTPDemo other;
  other.playing = true;
  other.update = 1;
  HTTPTransfer next;
  next.SetDemoLink(&other);
  next.SendRequest(kRequest);
  // The record is due at this very update and differs only in its id, so the id alone has to keep
  // it from being taken.
  other.records.push_back({1, static_cast<std::uint32_t>(next.transferId + 100), 0, "later"});
  EXPECT_EQ(next.GetResult(), Wexo::kHTTPInProgress);
  // The record is still queued, so the transfer it belongs to could still read it.
  EXPECT_EQ(other.records.size(), 1u);
  EXPECT_EQ(sockets.Created(), 0);
}
