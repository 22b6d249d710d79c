// Test controls of the audio layer.

#include "platform/testing/faults_audio.h"

#include "platform/src/audio/AudioModules.h"
#include "platform/src/audio/AudioState.h"
#include "platform/src/audio/Mixer.h"

namespace plat::testing {

// Gives tests control of the audio layer: they pull rendered output from the shared mixer, read
// the counts of live objects and switch faults on for the lifetime of a guard object. The guards
// write flags shared by the whole process, so two of the same kind must not overlap, as the first
// to end clears the flag for both.
void RenderAudio(std::int16_t* out, std::size_t frames) {
  audio::Mixer::Instance().Render(out, frames);
}

std::vector<std::int16_t> RenderAudio(std::size_t frames) {
  // Two values per frame for stereo, so 480 frames give 960 values.
  std::vector<std::int16_t> out(frames * 2);
  audio::Mixer::Instance().Render(out.data(), frames);
  return out;
}

void ResetAudio() { audio::Mixer::Instance().Reset(); }

std::size_t LiveSoundBuffers() { return audio::LiveBufferCount().load(); }
// One counter serves BASS channels as well as FMOD samples and modules.
std::size_t LiveMusicHandles() { return audio::LiveMusicCount().load(); }

namespace DS {

RemoveCreate::RemoveCreate() : removed_("dsound.dll", "DirectSoundCreate") {}
FailCreate::FailCreate() { audio::AudioFaults().failCreate = true; }
FailCreate::~FailCreate() { audio::AudioFaults().failCreate = false; }
RefusePriority::RefusePriority() { audio::AudioFaults().refusePriority = true; }
RefusePriority::~RefusePriority() { audio::AudioFaults().refusePriority = false; }
FailPrimary::FailPrimary() { audio::AudioFaults().failPrimary = true; }
FailPrimary::~FailPrimary() { audio::AudioFaults().failPrimary = false; }
FailCreateBuffer::FailCreateBuffer() { audio::AudioFaults().failCreateBuffer = true; }
FailCreateBuffer::~FailCreateBuffer() { audio::AudioFaults().failCreateBuffer = false; }
FailLock::FailLock() { audio::AudioFaults().failLock = true; }
FailLock::~FailLock() { audio::AudioFaults().failLock = false; }
// Takes the exact error to return; passing 0 would leave the fault off.
FailDuplicate::FailDuplicate(w32::HRESULT result) { audio::AudioFaults().failDuplicate = result; }
FailDuplicate::~FailDuplicate() { audio::AudioFaults().failDuplicate = 0; }

}  // namespace DS

// Registers the older BASS export table while the object lives.
BassOlderInterface::BassOlderInterface() {
  w32::detail::AddModuleDefinition(audio::BassModule(true));
}
BassOlderInterface::~BassOlderInterface() { w32::detail::RemoveAddedModule("bass.dll"); }

}  // namespace plat::testing
