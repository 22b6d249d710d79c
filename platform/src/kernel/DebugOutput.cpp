// The sink of OutputDebugStringA.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/testing/faults_kernel.h"
#include "platform/w32/kernel.h"

namespace w32::detail {

struct DebugCaptureSink {
  std::mutex lock;
  std::string text;
};

namespace {

using Sink = DebugCaptureSink;

struct DebugOutput {
  std::mutex lock;
  std::shared_ptr<Sink> capture;
};

DebugOutput& Output() {
  static DebugOutput& output = *new DebugOutput;  // never destroyed: threads may print at exit
  return output;
}

// Read at each call, so a child process of a test (or a debugger session) can switch it on.
bool ToStandardError() {
  const char* value = std::getenv("WEXO_DEBUG_OUTPUT");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

std::shared_ptr<Sink> ExchangeCapture(std::shared_ptr<Sink> sink) {
  DebugOutput& output = Output();
  std::lock_guard guard(output.lock);
  output.capture.swap(sink);
  return sink;
}

}  // namespace
}  // namespace w32::detail

namespace w32 {

void OutputDebugStringA(LPCSTR text) {
  if (text == nullptr) return;
  std::shared_ptr<detail::Sink> capture;
  {
    detail::DebugOutput& output = detail::Output();
    std::lock_guard guard(output.lock);
    capture = output.capture;
  }
  if (capture) {
    std::lock_guard guard(capture->lock);
    capture->text += text;
    return;
  }
  if (detail::ToStandardError()) std::fputs(text, stderr);
}

}  // namespace w32

namespace w32::testing {

CaptureDebugOutput::CaptureDebugOutput()
    : sink_(std::make_shared<detail::DebugCaptureSink>()), previous_(detail::ExchangeCapture(sink_)) {}

CaptureDebugOutput::~CaptureDebugOutput() { detail::ExchangeCapture(previous_); }

std::string CaptureDebugOutput::Text() const {
  std::lock_guard guard(sink_->lock);
  return sink_->text;
}

void CaptureDebugOutput::Clear() {
  std::lock_guard guard(sink_->lock);
  sink_->text.clear();
}

}  // namespace w32::testing
