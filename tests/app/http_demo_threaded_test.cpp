// The process transfer on the application's own demo recorder: a recorded run writes its
// results into the demo stream, and a replay of that file sees them at the same updates
// without opening a socket.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/DemoRecorder.h"
#include "app/HTTPTransfer.h"
#include "platform/testing/faults.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/app/AppTestKit.h"

namespace {

using wexo_test::LoopbackReply;
using wexo_test::LoopbackServer;

struct UploadTo {
  explicit UploadTo(const std::string& address) { Wexo::SetUploadAddress(address); }
  ~UploadTo() { Wexo::SetUploadAddress(""); }
};

using wexo_test::RecorderApp;

const std::string kRequest = "GET /x HTTP/1.1\r\nHost: here\r\n\r\n";

}  // namespace

TEST(HttpDemo, ApplicationRecorderRecordsAndReplaysTheProcessTransfer) {
  wexo_test::AppSandbox sandbox;
  Wexo::HTTPTransfer& transfer = Wexo::ProcessHTTPTransfer();
  std::vector<std::pair<int, int>> seen;  // (update, result) wherever the result changed
  std::int32_t recordedId = 0;
  std::vector<std::uint8_t> file;
  {
    RecorderApp recording;
    ASSERT_EQ(transfer.GetDemoLink(), recording.recorder);
    // The answer waits until the first poll has seen the transfer in progress.
    LoopbackServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
                            LoopbackReply::End::Hang, 0, 65536, true, true}});
    UploadTo address("127.0.0.1:" + std::to_string(server.Port()));
    recording.app->recording = true;
    transfer.SendRequest(kRequest);
    recordedId = transfer.transferId;
    // Update 1 sees the transfer in progress; update 2 polls until the answer is in, so the
    // records stand one update apart however long the answer takes (a longer gap would put a
    // filler record between them, which only the application's loop replays).
    recording.app->updateCount = 1;
    ASSERT_EQ(transfer.GetResult(), Wexo::kHTTPInProgress);
    seen.emplace_back(1, Wexo::kHTTPInProgress);
    server.Release();
    recording.app->updateCount = 2;
    int last = Wexo::kHTTPInProgress;
    for (int poll = 0; poll < 10000 && last == Wexo::kHTTPInProgress; ++poll) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      last = transfer.GetResult();
    }
    ASSERT_EQ(last, Wexo::kHTTPCompleted);
    seen.emplace_back(2, last);
    file = recording.recorder->BuildDemoFile();
    transfer.Reset();
  }
  // The recorder is gone: the transfer no longer points at it.
  EXPECT_EQ(transfer.GetDemoLink(), nullptr);

  RecorderApp player;
  player.app->playingDemo = true;
  std::string error;
  ASSERT_TRUE(player.recorder->ParseDemoFile(file.data(), file.size(), error)) << error;
  w32::testing::CountSockets sockets;
  UploadTo address("127.0.0.1:9");
  transfer.SendRequest(kRequest);
  // A fresh process counts its ids from the same start; here the counter has moved on.
  transfer.transferId = recordedId;
  std::vector<std::pair<int, int>> replayed;
  int last = Wexo::kHTTPIdle;
  for (int update = 1; update <= seen.back().first + 5; ++update) {
    player.app->updateCount = update;
    if (update == seen.back().first) {
      // A due record of another transfer is left whole for that transfer.
      transfer.transferId = recordedId + 1;
      EXPECT_EQ(transfer.GetResult(), Wexo::kHTTPInProgress);
      transfer.transferId = recordedId;
    }
    const int result = transfer.GetResult();
    if (result != last) replayed.emplace_back(update, result);
    last = result;
  }
  EXPECT_EQ(replayed, seen);
  EXPECT_EQ(transfer.GetContent(), "hello");
  EXPECT_EQ(sockets.Created(), 0);
  EXPECT_TRUE(player.recorder->StreamEnded());
  transfer.Reset();
}
