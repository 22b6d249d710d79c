/*
 * Lets a test script what the application's collaborators answer and then check which calls
 * reached them, in order. The TestApp constructor builds the widget manager, demo link and sound
 * manager and installs them in the base application, keeping plain pointers to the first two for
 * the test. Store and load answers are taken from the front of queues the test fills, and an empty
 * queue answers false. Playbacks write into their manager's log, so the calls of several sounds
 * stay in one sequence.
 */
#include "tests/support/app/AppTestKit.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/w32/kernel.h"
#include "platform/w32/user.h"
#include "platform/w32/winmm.h"

namespace wexo_test {

bool RecordingWidgetManager::UpdateAllWidgets() {
  // Counted and logged before the hook, so calls made inside onUpdate come after their "Update"
  // entry. The result is read after the hook, which can therefore still change it for this pass.
  ++updates;
  calls.push_back("Update");
  if (onUpdate) onUpdate();
  return dirtyAfterUpdate;
}

bool RecordingWidgetManager::RenderDirtyWidgets() {
  calls.push_back("Render");
  if (onRender) onRender();
  return renders;
}

void RecordingWidgetManager::SetScreenImage(Wexo::Image* image) {
  calls.push_back(image != nullptr ? "SetScreenImage" : "SetScreenImage null");
  StandInWidgetManager::SetScreenImage(image);
}

void RecordingWidgetManager::SetMouseMapping(const Wexo::Rect& presentationRect,
                                             const Wexo::Rect& drawRect) {
  // Mixes the size of one rectangle with the origin of the other: a 640x480 presentation and a
  // drawing area starting at 80,0 give "SetMouseMapping 640x480 at 80,0".
  calls.push_back("SetMouseMapping " + std::to_string(presentationRect.mWidth) + "x" +
                  std::to_string(presentationRect.mHeight) + " at " +
                  std::to_string(drawRect.mX) + "," + std::to_string(drawRect.mY));
}

void RecordingWidgetManager::MouseMove(int x, int y) {
  calls.push_back("MouseMove " + std::to_string(x) + "," + std::to_string(y));
  StandInWidgetManager::MouseMove(x, y);
}

// Only logs; unlike MouseMove, the press is not passed on to the base class.
void RecordingWidgetManager::MouseDown(int x, int y, int code) {
  calls.push_back("MouseDown " + std::to_string(x) + "," + std::to_string(y) + " " +
                  std::to_string(code));
}

void RecordingWidgetManager::MouseUp(int x, int y, int code) {
  calls.push_back("MouseUp " + std::to_string(x) + "," + std::to_string(y) + " " +
                  std::to_string(code));
}

int RecordingWidgetManager::Count(const std::string& call) const {
  int count = 0;
  // Compares whole entries, so "MouseMove" does not count "MouseMove 3,4".
  for (const std::string& c : calls) count += c == call ? 1 : 0;
  return count;
}

bool FakeDemo::ReadDemoFile(const std::string& path, std::string& errorText) {
  if (readSucceeds) return true;
  errorText = "Unable to read demo file: " + path;
  return false;
}

void FakeDemo::PlayDemoInput(Wexo::WexoAppBase& app) {
  ++inputPlays;
  // Fires once: with dueAt at 5, the call made at update 5 resets it to -1, and RecordDueAt(5) is
  // false from then on.
  if (dueAt == app.updateCount) dueAt = -1;
}

bool FakeDemo::ReplayStore() {
  if (storeAnswers.empty()) return false;
  bool answer = storeAnswers.front();
  storeAnswers.pop_front();
  return answer;
}

void FakeDemo::RecordLoad(bool found, std::uint32_t type, const std::uint8_t* data,
                          std::uint32_t size) {
  Load load;
  load.found = found;
  load.type = type;
  // Null data leaves the bytes empty, whatever `size` says, and the load is still recorded.
  if (data != nullptr) load.bytes.assign(data, data + size);
  loads.push_back(load);
}

bool FakeDemo::ReplayLoad(std::uint32_t& type, std::vector<std::uint8_t>& bytes,
                          std::uint32_t& size, std::uint32_t capacity) {
  if (loadAnswers.empty()) return false;
  Load load = loadAnswers.front();
  loadAnswers.pop_front();
  // A scripted miss uses up its answer and leaves the outputs untouched.
  if (!load.found) return false;
  type = load.type;
  size = static_cast<std::uint32_t>(load.bytes.size());
  // The full length is reported even when it does not fit: a 10-byte load with capacity 4 returns
  // true with size 10 and leaves `bytes` as it was.
  if (size <= capacity) bytes = load.bytes;
  return true;
}

TestApp::TestApp() {
  auto widgets = std::make_unique<RecordingWidgetManager>();
  // Taken before the move, which empties the unique_ptr.
  recorder = widgets.get();
  SetWidgetManager(std::move(widgets));
  auto demoLink = std::make_unique<FakeDemo>();
  fake = demoLink.get();
  SetDemoLink(std::move(demoLink));
  // sound() casts this pointer back to RecordingSoundManager, so a test that installs another type
  // must not call it.
  soundManager = new RecordingSoundManager();
}

std::vector<w32::UINT> TestApp::Queued() const {
  std::vector<w32::UINT> messages;
  for (const w32::MSG& message : messageQueue_) messages.push_back(message.message);
  return messages;
}

void TestApp::OnNotifyMessage(w32::WPARAM wParam, w32::LPARAM lParam) {
  notifications.push_back(static_cast<int>(wParam));
  WexoAppBase::OnNotifyMessage(wParam, lParam);
}

bool TestApp::DrawDirtyWidgets() {
  bool presented = WexoAppBase::DrawDirtyWidgets();
  // Both lists grow together and only for presented frames, so equal indexes describe the same
  // frame.
  if (presented) {
    framesAfter.push_back(updateCount);
    frameTimes.push_back(w32::timeGetTime());
  }
  return presented;
}

void AttachMainWindow(Wexo::WexoAppBase& app) {
  w32::WNDCLASSA windowClass = {};
  windowClass.style = w32::CS_DBLCLKS;
  windowClass.lpfnWndProc = &Wexo::WindowProc;
  windowClass.lpszClassName = "MainWindow";
  w32::RegisterClassA(&windowClass);
  app.mainWindow = w32::CreateWindowExA(0, "MainWindow", "test", w32::WS_POPUP, 10, 10, 640, 480,
                                        nullptr, nullptr, nullptr, nullptr);
  // Set once the window exists, so messages sent during its creation reach WindowProc before the
  // application pointer is stored.
  w32::SetWindowLongPtrA(app.mainWindow, w32::GWLP_USERDATA,
                         reinterpret_cast<w32::LONG_PTR>(&app));
}

void RecordingSoundInstance::Dispose() {
  ++disposes;
  playing = false;
  log_->push_back("Dispose");
}

void RecordingSoundInstance::SetVolume(double value) {
  volume = value;
  char text[32];
  // %g drops trailing zeros: 0.5 logs "SetVolume 0.5" and 1.0 logs "SetVolume 1". It keeps six
  // significant digits, while `volume` holds the exact value.
  std::snprintf(text, sizeof text, "SetVolume %g", value);
  log_->push_back(text);
}

void RecordingSoundInstance::SetPan(int value) {
  pan = value;
  log_->push_back("SetPan " + std::to_string(value));
}

bool RecordingSoundInstance::Play(bool loop, bool release) {
  playing = true;
  looping = loop;
  autoRelease = release;
  log_->push_back(std::string("Play ") + (loop ? "1" : "0") + " " + (release ? "1" : "0"));
  return true;
}

Wexo::SoundInstance* RecordingSoundManager::NewPlayback(int id) {
  if (!givePlaybacks) return nullptr;
  playbackLog.push_back("New " + std::to_string(id));
  // Held by unique_ptr so the returned pointer stays valid when the vector grows. The instance
  // logs through a pointer into this manager and must not be used after it is gone.
  playbacks.push_back(std::make_unique<RecordingSoundInstance>(id, &playbackLog));
  return playbacks.back().get();
}

}  // namespace wexo_test
