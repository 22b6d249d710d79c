// HTTP transfer: the worker's connection, the response reader, and demo record and replay.

#include "app/HTTPTransfer.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/w32/crt_kernel.h"
#include "platform/w32/kernel.h"
#include "platform/w32/winsock.h"
#include "base/StringUtils.h"

namespace Wexo {
namespace {

// Atomic because transfers may be created on different threads. Demo records are matched by these
// ids, so a replay must draw them in the same order as the recording did.
std::atomic<std::int32_t> gNextTransferId{1};

std::int32_t NewTransferId() { return gNextTransferId.fetch_add(1); }

std::mutex gUploadLock;
std::string gUploadAddress;

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

}  // namespace

void SetUploadAddress(const std::string& address) {
  std::lock_guard<std::mutex> lock(gUploadLock);
  gUploadAddress = address;
}

std::string GetUploadAddress() {
  // Returns a copy made under the lock, so a later change of the address cannot disturb the
  // caller.
  std::lock_guard<std::mutex> lock(gUploadLock);
  return gUploadAddress;
}

void SplitUploadAddress(const std::string& url, std::string& scheme, std::string& host,
                        std::int32_t& port, std::string& path) {
  std::string rest = url;
  scheme.clear();
  port = 80;
  const std::size_t slashes = url.find("//");
  if (slashes != std::string::npos) {
    // With "http:" in front, the slashes are at index 5 and the scheme is the first 4 characters,
    // "http". An address that starts with the slashes gets an empty scheme.
    scheme = url.substr(0, slashes == 0 ? 0 : slashes - 1);
    rest = url.substr(slashes + 2);
  }
  const std::size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    host = rest.substr(0, slash);
    path = rest.substr(slash);
  } else {
    host = rest;
    path = "/";
  }
  const std::size_t colon = host.find(':');
  if (colon != std::string::npos) {
    // The port is read before the host is cut at the colon, since the cut removes its digits too.
    port = std::atoi(host.c_str() + colon + 1);
    host.erase(colon);
  }
}

// ---- Response reader ---------------------------------------------------------------------------

void HTTPResponseReader::Finish(int result) {
  // Clears the unread input but keeps the body gathered so far. Positions in the buffer are void
  // after this call, so callers leave their loop at once.
  result_ = result;
  state_ = State::Done;
  pending_.clear();
  consumed_ = 0;
}

// False means either that the line is still incomplete or that the reader has just finished with
// an error; Feed tells them apart by the state. A line end split over two pieces is found once its
// second byte arrives.
bool HTTPResponseReader::TakeLine(std::string& line) {
  const std::size_t end = pending_.find("\r\n", consumed_);
  if (end == std::string::npos) {
    // A line that never ends would grow without bound.
    if (pending_.size() - consumed_ > kMaxLine) Finish(kHTTPSocketFailed);
    return false;
  }
  if (end - consumed_ > kMaxLine) {
    Finish(kHTTPSocketFailed);
    return false;
  }
  line.assign(pending_, consumed_, end - consumed_);
  consumed_ = end + 2;
  return true;
}

bool HTTPResponseReader::Append(const char* bytes, std::size_t size) {
  // Checked before the bytes are added, so the body cannot pass the limit even for a moment.
  if (content_.size() + size > kMaxContent) {
    Finish(kHTTPSocketFailed);
    return false;
  }
  content_.append(bytes, size);
  return true;
}

void HTTPResponseReader::HeaderLine(const std::string& line) {
  if (line.compare(0, 7, "HTTP/1.") == 0) {
    // A line too short for a whole status compares what there is of it.
    const std::string status = line.size() > 9 ? line.substr(9, 3) : std::string();
    if (status == "404") {
      Finish(kHTTPNotFound);
    } else if (status != "200") {
      Finish(kHTTPBadStatus);
    }
    return;
  }
  if (StartsWith(line, "Transfer-Encoding: ")) {
    // The value begins at index 19, right after the header name, colon and space.
    if (line.compare(19, std::string::npos, "identity") != 0) chunked_ = true;
    return;
  }
  if (StartsWith(line, "Content-Length: ")) {
    contentLength_ = std::atoi(line.c_str() + 16);
    return;
  }
  if (line.empty()) {
    // The empty line ends the headers and picks how the body is read. Chunking wins over a length,
    // and without a positive length the body runs until the peer closes.
    state_ = chunked_ ? State::ChunkSize : (contentLength_ > 0 ? State::Length : State::ToClose);
    remaining_ = contentLength_ > 0 ? static_cast<std::uint32_t>(contentLength_) : 0;
  }
}

bool HTTPResponseReader::Feed(const char* bytes, std::size_t size) {
  if (state_ == State::Done) return true;
  received_ += size;
  pending_.append(bytes, size);
  // Each round handles one unit of the current state: a line, a run of body bytes or a chunk's
  // end. The loop leaves when the state needs more bytes than are buffered, so the pieces may be
  // cut anywhere.
  for (;;) {
    const std::size_t available = pending_.size() - consumed_;
    std::string line;
    if (state_ == State::Headers) {
      if (!TakeLine(line)) break;
      HeaderLine(line);
    } else if (state_ == State::ChunkSize) {
      if (!TakeLine(line)) break;
      int size = 0;
      // A size that does not parse, or parses negative, ends the body as it stands.
      if (!ParseInt("0x" + TrimWhitespace(line), size) || size <= 0) {
        Finish(kHTTPCompleted);
        break;
      }
      remaining_ = static_cast<std::uint32_t>(size);
      state_ = State::ChunkData;
    } else if (state_ == State::ChunkData || state_ == State::Length) {
      if (available == 0) break;
      // A length of 300 arriving as 256 and then 100 bytes takes 256, leaving 44, and then only 44
      // of the second piece.
      const std::size_t take = available < remaining_ ? available : remaining_;
      if (!Append(pending_.data() + consumed_, take)) break;
      consumed_ += take;
      remaining_ -= static_cast<std::uint32_t>(take);
      if (remaining_ == 0) {
        if (state_ == State::Length) {
          Finish(kHTTPCompleted);
          break;
        }
        state_ = State::ChunkEnd;
      }
    } else if (state_ == State::ChunkEnd) {
      // The line end after a chunk's data is skipped by count; its two bytes may come in different
      // pieces.
      if (available < 2) break;
      consumed_ += 2;
      state_ = State::ChunkSize;
    } else if (state_ == State::ToClose) {
      if (available == 0) break;
      if (!Append(pending_.data() + consumed_, available)) break;
      consumed_ += available;
    } else {
      break;
    }
    if (state_ == State::Done) break;
  }
  if (state_ == State::Done) return true;
  // Keep only what is still unread.
  if (consumed_ > 0) {
    // Trimmed once per call instead of after every line, which saves moving the rest of the buffer
    // each time.
    pending_.erase(0, consumed_);
    consumed_ = 0;
  }
  return false;
}

void HTTPResponseReader::Closed() {
  if (state_ == State::Done) return;
  switch (state_) {
    case State::Headers:
      // A peer that sent a body without a status line is judged by its body; one that sent
      // nothing at all failed.
      Finish(received_ == 0 ? kHTTPSocketFailed : kHTTPCompleted);
      break;
    case State::ToClose:
      Finish(kHTTPCompleted);
      break;
    default:
      // The body stopped short of its length or of its last chunk.
      Finish(kHTTPSocketFailed);
      break;
  }
}

// ---- Transfer ------------------------------------------------------------------------------------

HTTPTransfer::HTTPTransfer() : transferId(NewTransferId()) {}

HTTPTransfer::~HTTPTransfer() {
  // Waits on the thread flag, not the busy flag, because clearing it is the worker's last access
  // to this object. Returning earlier would let the worker write to freed memory.
  Abort();
  while (threadStarted_.load(std::memory_order_acquire)) w32::Sleep(20);
}

void HTTPTransfer::SendRequest(const std::string& request) {
  spare1_.clear();
  spare2_.clear();
  Prepare();
  // Stored after Prepare, whose reset empties the request.
  request_ = request;
  Start();
}

void HTTPTransfer::Prepare() {
  Reset();
  // This is the second id drawn per call, after the one in Reset. The first transfer of a process
  // has id 1 when built and 3 once prepared. Dropping either draw would shift the ids and break
  // the match with recorded demos.
  transferId = NewTransferId();
  url = GetUploadAddress();
  content.clear();
  stop_ = false;
  aborted_ = false;
  result_.store(kHTTPInProgress, std::memory_order_release);
  port = 80;
  SplitUrl();
}

void HTTPTransfer::SplitUrl() { SplitUploadAddress(url, scheme, host, port, path); }

void HTTPTransfer::Start() {
  busy_ = true;
  // A replayed run takes its results from the demo.
  if (PlayingBack()) return;
  // Set before the thread exists: a quick worker could otherwise clear the flag first and have it
  // set again behind it, and the destructor would wait forever.
  threadStarted_ = true;
  workerResult_ = kHTTPInProgress;
  // A return of -1 means no thread was started, so the flags a worker would have cleared are put
  // back here.
  if (w32::_beginthread(&HTTPTransfer::ThreadStart, 0, this) == ~std::uintptr_t{0}) {
    threadStarted_ = false;
    busy_ = false;
    stop_ = true;
    result_.store(kHTTPSocketFailed, std::memory_order_release);
  }
}

void HTTPTransfer::Abort() {
  // Set before the stop flag, so a worker that sees the stop also finds the abort and reports it.
  // The call itself does not wait for the worker.
  aborted_ = true;
  stop_ = true;
}

void HTTPTransfer::Reset() {
  // The worker uses the fields cleared below, so it is stopped and waited for first.
  if (threadStarted_.load(std::memory_order_acquire)) {
    Abort();
    WaitFinished();
  }
  transferId = NewTransferId();
  result_.store(kHTTPIdle, std::memory_order_release);
  lastRecordedResult_ = kHTTPIdle;
  content.clear();
  url.clear();
  request_.clear();
  path.clear();
  stop_ = false;
  aborted_ = false;
}

void HTTPTransfer::WaitFinished() {
  while (busy_.load(std::memory_order_acquire)) {
    // Polled on each round so that result changes during the wait reach the demo as well.
    RecordOrReplayResult();
    // During playback no worker runs: the wait ends with the replayed outcome.
    if (!threadStarted_.load(std::memory_order_acquire)) break;
    w32::Sleep(20);
  }
}

// The caller gets the result that was recorded: a second read could see the worker finish
// after the record was written, and the demo would replay the outcome an update late.
int HTTPTransfer::GetResult() { return RecordOrReplayResult(); }

int HTTPTransfer::RecordOrReplayResult() {
  // Pairs with the release store at the end of Run: whoever reads a final code here also sees the
  // finished content.
  const int result = result_.load(std::memory_order_acquire);
  if (demo_ == nullptr) return result;
  if (demo_->Recording()) {
    // Only changes are written, so repeated polling adds no records. While the transfer is in
    // progress the content belongs to the worker, and an empty text is recorded in its place.
    if (result != lastRecordedResult_) {
      static const std::string kNothing;
      demo_->WriteHTTPResult(static_cast<std::uint32_t>(transferId), result,
                             result == kHTTPInProgress ? kNothing : content);
      lastRecordedResult_ = result;
    }
  } else if (demo_->PlayingBack()) {
    int replayedResult = 0;
    std::string replayed;
    // Until the matching record is due, the stored result is returned unchanged.
    if (demo_->ReplayHTTPResult(static_cast<std::uint32_t>(transferId), replayedResult,
                                replayed)) {
      content = std::move(replayed);
      result_.store(replayedResult, std::memory_order_release);
      lastRecordedResult_ = replayedResult;
      return replayedResult;
    }
  }
  return result;
}

void HTTPTransfer::SetResult(int code) {
  // The worker's outcome is published with the content at the end of its run, so that the
  // caller never sees a final code while the content is still being written.
  workerResult_ = code;
  // Stopping makes Run skip its remaining phases and go straight to its cleanup.
  stop_ = true;
}

void HTTPTransfer::ThreadStart(void* self) { static_cast<HTTPTransfer*>(self)->Run(); }

// Returns true when the socket is ready but also when a stop was requested, so callers check the
// stop flag again before using the socket.
bool HTTPTransfer::WaitSocket(bool forWriting) {
  const w32::SOCKET s = socket_;
  while (!stop_.load()) {
    w32::fd_set ready;
    w32::fd_set failed;
    w32::FD_ZERO(&ready);
    w32::FD_ZERO(&failed);
    w32::FD_SET(s, &ready);
    w32::FD_SET(s, &failed);
    // A tenth of a second per round bounds how long a stop request goes unnoticed. The sets are
    // rebuilt every round because select overwrites them.
    w32::timeval timeout{0, 100000};
    const int count = w32::select(0, forWriting ? nullptr : &ready, forWriting ? &ready : nullptr,
                                  &failed, &timeout);
    if (count == w32::SOCKET_ERROR || w32::FD_ISSET(s, &failed)) {
      SetResult(kHTTPSocketFailed);
      return false;
    }
    if (count > 0) return true;
  }
  return true;
}

void HTTPTransfer::Run() {
  w32::WSADATA data;
  // The phases are lookup, connect, send and receive. Each is skipped once the stop flag is set,
  // while the cleanup and publishing at the end run in every case.
  w32::WSAStartup(w32::MAKEWORD(1, 1), &data);
  const w32::SOCKET s = w32::socket(w32::AF_INET, w32::SOCK_STREAM, w32::IPPROTO_TCP);
  if (s == w32::INVALID_SOCKET) {
    SetResult(kHTTPSocketFailed);
  } else {
    socket_ = s;
    w32::ULONG nonBlocking = 1;
    // Non-blocking, so that waiting happens in WaitSocket, where a stop is noticed, and not inside
    // connect, send or recv.
    w32::ioctlsocket(s, w32::FIONBIO, &nonBlocking);
  }

  w32::ULONG address = w32::INADDR_NONE;
  if (!stop_.load()) {
    // A numeric address is tried first and a name lookup only if that fails. The lookup blocks, so
    // an abort during it takes effect after it returns.
    address = w32::inet_addr(host.c_str());
    if (address == w32::INADDR_NONE) {
      if (w32::hostent* entry = w32::gethostbyname(host.c_str())) {
        if (entry->h_addr_list != nullptr && entry->h_addr_list[0] != nullptr) {
          std::memcpy(&address, entry->h_addr_list[0], 4);
        }
      }
    }
    if (address == w32::INADDR_NONE) SetResult(kHTTPHostNotFound);
  }

  if (!stop_.load()) {
    w32::sockaddr_in target{};
    target.sin_family = w32::AF_INET;
    target.sin_port = w32::htons(static_cast<w32::WORD>(port));
    target.sin_addr.s_addr = address;
    const int connected =
        w32::connect(s, reinterpret_cast<const w32::sockaddr*>(&target), sizeof target);
    // A non-blocking connect normally reports that it would block; the socket turns writable once
    // the connection stands.
    if (connected != 0 && w32::WSAGetLastError() != w32::WSAEWOULDBLOCK) {
      SetResult(kHTTPConnectFailed);
    } else if (!WaitSocket(true)) {
      // A refused connect shows as a failed wait: it is the connect that failed.
      SetResult(kHTTPConnectFailed);
    }
  }

  while (!request_.empty() && !stop_.load()) {
    if (!WaitSocket(true) || stop_.load()) break;
    const int sent = w32::send(s, request_.data(), static_cast<int>(request_.size()), 0);
    if (sent < 1) {
      if (sent == w32::SOCKET_ERROR && w32::WSAGetLastError() == w32::WSAEWOULDBLOCK) continue;
      SetResult(kHTTPSendFailed);
      break;
    }
    // A send may take only part: if 600 of 1000 bytes go out, the remaining 400 are sent in the
    // next round.
    request_.erase(0, static_cast<std::size_t>(sent));
  }

  HTTPResponseReader reader;
  char piece[256];
  while (!stop_.load()) {
    if (!WaitSocket(false) || stop_.load()) break;
    const int got = w32::recv(s, piece, sizeof piece, 0);
    if (got == w32::SOCKET_ERROR && w32::WSAGetLastError() == w32::WSAEWOULDBLOCK) continue;
    if (got < 0) {
      SetResult(kHTTPSocketFailed);
      break;
    }
    // Zero bytes mean the peer closed, and the reader then decides whether the response was whole.
    const bool done = got == 0 ? (reader.Closed(), true)
                               : reader.Feed(piece, static_cast<std::size_t>(got));
    if (done) {
      // Success is not stored here; the worker's code stays at in progress, which the end of this
      // method turns into completed.
      if (reader.Result() != kHTTPCompleted) SetResult(reader.Result());
      break;
    }
  }
  // Taken on failure and abort too, so the content may hold a partial body. It must be in place
  // before the result is published.
  content = reader.TakeContent();

  if (s != w32::INVALID_SOCKET) w32::closesocket(s);
  socket_ = 0;
  w32::WSACleanup();
  int outcome = workerResult_;
  // An abort overrides whatever outcome the phases reached.
  if (aborted_.load()) {
    outcome = kHTTPAborted;
  } else if (outcome == kHTTPInProgress) {
    outcome = kHTTPCompleted;
  }
  // The order matters: the result publishes the content, the busy flag then releases waiters, and
  // the thread flag goes last because the destructor may free the object right after it.
  result_.store(outcome, std::memory_order_release);
  busy_.store(false, std::memory_order_release);
  threadStarted_.store(false, std::memory_order_release);
}

HTTPTransfer& ProcessHTTPTransfer() {
  // Built on the first call. Its destructor runs at process exit, where it aborts a running
  // request and waits for the worker.
  static HTTPTransfer transfer;
  return transfer;
}

}  // namespace Wexo
