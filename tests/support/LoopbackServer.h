#pragma once
// A scripted HTTP-ish server on 127.0.0.1 for socket tests. It serves a fixed list of
// connections, one reply each, records the bytes each connection sent, and stops by itself when
// the list is done or its deadline passes. Nothing here reaches any other address.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wexo_test {

struct LoopbackReply {
  enum class End { Close, Reset, Hang };
  std::string bytes;          // sent once the request is in
  End end = End::Close;       // after sending: close, reset (RST), or keep open until Stop
  int readDelayMs = 0;        // pause between reads of the request (a slowly reading server)
  std::size_t readChunk = 65536;
  bool readRequest = true;    // false: answer at once without reading
  bool heldUntilRelease = false;  // the reply waits for Release (the client sees no answer yet)
};

class LoopbackServer {
 public:
  // Each accepted connection takes the next reply; after the last one no more are accepted.
  explicit LoopbackServer(std::vector<LoopbackReply> replies, int deadlineMs = 20000);
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int Port() const { return port_; }
  // Ends serving: connections not yet accepted are dropped, held ones closed.
  void Stop();
  // Lets replies marked heldUntilRelease go out.
  void Release() { released_ = true; }
  // The request bytes received per connection (call after Stop for the complete picture).
  std::vector<std::string> Requests();

 private:
  void Serve();

  std::vector<LoopbackReply> replies_;
  int deadlineMs_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<bool> released_{false};
  std::mutex lock_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 on which nothing listens (bound, then closed).
int ClosedLoopbackPort();

}  // namespace wexo_test
