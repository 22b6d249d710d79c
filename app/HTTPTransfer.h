#pragma once
// One HTTP request, prepared whole by its caller, sent on a worker thread. The caller polls the
// result code and may abort. Results are recorded in demos and replayed from them, so a replayed
// run never touches the network.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Wexo {

// Result codes of a transfer.
enum HTTPResult : int {
  kHTTPCompleted = 0,
  kHTTPIdle = 1,
  kHTTPInProgress = 2,
  kHTTPNotFound = 3,
  kHTTPBadStatus = 4,
  kHTTPAborted = 5,
  kHTTPSocketFailed = 6,
  kHTTPHostNotFound = 7,
  kHTTPConnectFailed = 8,
  kHTTPSendFailed = 9,
};

// The process-wide address crash reports go to; empty (the default) means none is sent.
void SetUploadAddress(const std::string& address);
std::string GetUploadAddress();

// Splits an address: the scheme before "//" (without the character just before it), the host,
// the port after a ":" (atoi; 80 when none) and the path from the first "/" ("/" when none).
void SplitUploadAddress(const std::string& url, std::string& scheme, std::string& host,
                        std::int32_t& port, std::string& path);

// The demo stream as the transfer sees it: its result record (kind 17). Recording writes a
// record at the current update; playback hands over the pending record when it is due, is of
// this kind and carries this transfer id, and otherwise leaves it for a later reader.
class HTTPDemoLink {
 public:
  virtual ~HTTPDemoLink() = default;
  virtual bool Recording() = 0;
  virtual bool PlayingBack() = 0;
  virtual void WriteHTTPResult(std::uint32_t transferId, int result,
                               const std::string& content) = 0;
  virtual bool ReplayHTTPResult(std::uint32_t transferId, int& result, std::string& content) = 0;
};

// The response as a stream of byte pieces: status line, headers, then a body read by
// Content-Length, by chunks, or to the close. Memory stays bounded whatever the peer sends.
class HTTPResponseReader {
 public:
  static constexpr std::size_t kMaxLine = 64 * 1024;
  static constexpr std::size_t kMaxContent = 16 * 1024 * 1024;

  // Takes the next piece. True once the response has its outcome (then `Result` holds it).
  bool Feed(const char* bytes, std::size_t size);
  // The peer closed: decides the outcome of a response still open.
  void Closed();

  bool Finished() const { return state_ == State::Done; }
  int Result() const { return result_; }
  const std::string& Content() const { return content_; }
  std::string TakeContent() { return std::move(content_); }

 private:
  enum class State { Headers, ChunkSize, ChunkData, ChunkEnd, Length, ToClose, Done };
  void Finish(int result);
  bool TakeLine(std::string& line);
  bool Append(const char* bytes, std::size_t size);
  void HeaderLine(const std::string& line);

  State state_ = State::Headers;
  std::string pending_;
  std::size_t consumed_ = 0;
  std::string content_;
  bool chunked_ = false;
  int contentLength_ = 0;
  std::uint32_t remaining_ = 0;
  std::size_t received_ = 0;
  int result_ = kHTTPInProgress;
};

class HTTPTransfer {
 public:
  HTTPTransfer();
  virtual ~HTTPTransfer();
  HTTPTransfer(const HTTPTransfer&) = delete;
  HTTPTransfer& operator=(const HTTPTransfer&) = delete;

  // Sends `request` (request line, headers, empty line and body, as they go on the wire) to the
  // upload address.
  void SendRequest(const std::string& request);
  void Prepare();
  void Start();
  void Abort();
  void Reset();
  void WaitFinished();
  int GetResult();
  // The result the demo saw: the one recorded or replayed.
  int RecordOrReplayResult();

  // The response body; read it once GetResult gave a final code.
  const std::string& GetContent() const { return content; }

  // Set from the thread that polls the transfer; the worker never reads it.
  void SetDemoLink(HTTPDemoLink* link) { demo_ = link; }
  HTTPDemoLink* GetDemoLink() const { return demo_; }

  std::int32_t transferId = 0;
  std::string scheme;
  std::string host;
  std::int32_t port = 80;
  std::string path;
  std::string url;

 private:
  static void ThreadStart(void* self);
  void Run();
  bool WaitSocket(bool forWriting);
  void SetResult(int code);
  void SplitUrl();
  bool PlayingBack() const { return demo_ != nullptr && demo_->PlayingBack(); }

  std::uintptr_t socket_ = 0;  // written by the worker only
  std::string request_;
  std::string spare1_;
  std::string spare2_;
  std::string content;         // written by the worker only, read once the result is final
  std::atomic<bool> busy_{false};
  std::atomic<bool> threadStarted_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> aborted_{false};
  std::atomic<int> result_{kHTTPIdle};
  int workerResult_ = kHTTPInProgress;  // the worker's own until it publishes it
  int lastRecordedResult_ = kHTTPIdle;
  HTTPDemoLink* demo_ = nullptr;
};

// The transfer of the process (the crash reporter's). The application's demo recorder links
// itself to it for as long as it lives.
HTTPTransfer& ProcessHTTPTransfer();

}  // namespace Wexo
