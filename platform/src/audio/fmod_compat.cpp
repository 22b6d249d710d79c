// The in-process "fmod.dll": sound samples (wave, Ogg and MP3 files decoded whole) played on 64
// channels, and tracker modules, all on the shared mixer. Meanings of its values, where the
// callers leave them open:
//   - sample modes: 0x20 mono (else stereo), 0x08 8-bit (else 16-bit), 2 loops;
//   - FSOUND_SetVolume and FMUSIC_SetMasterVolume take 0-100 as full scale;
//   - FSOUND_SetLoopMode: 1 off, 2 normal; FMUSIC_SetLooping: 1 no loop, 2 loop;
//   - FSOUND_Sample_SetLoopPoints (sample, start, count) loops frames start .. start + count - 1,
//     so a joined song plays its intro once and then repeats its loop part;
//   - FSOUND_PlaySound takes channels 0-63;
//   - FSOUND_Close frees every sample, module and channel.
// The stream exports are only looked up: they exist and fail.

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "platform/audio/fmod_api.h"
#include "platform/src/audio/AudioModules.h"
#include "platform/src/audio/AudioState.h"
#include "platform/testing/faults_audio.h"
#include "platform/src/audio/Decoders.h"
#include "platform/src/host/audio_device.h"

namespace fmodlib {

// Plays whole decoded samples on a fixed array of channels, and tracker modules on a voice of
// their own. Callers hold raw pointers to samples and modules; the sets in FmodState own these
// objects and decide whether a pointer is still valid. A sample carries its defaults and loop
// points, which PlaySound copies to the channel's voice, so they have to be set before playing.
// Freeing a sample first clears the channels that use it. One lock guards the state, and helpers
// such as Known and ChannelAt expect it to be held.
struct FSOUND_SAMPLE {
  std::shared_ptr<plat::audio::PcmData> data;
  int frequency = 44100;
  unsigned mode = 0;
  std::size_t loopStart = 0;
  std::size_t loopEnd = 0;  // exclusive; 0 = the whole sample
};

// Owned by the modules set once MusicLoadSong has returned it. The voice plays the stream, so it
// must be detached before either is destroyed.
struct FMUSIC_MODULE {
  std::unique_ptr<plat::audio::MusicStream> stream;
  plat::audio::Voice voice;
  bool paused = false;
  int volume = 100;
};

}  // namespace fmodlib

namespace plat::audio {
namespace {

using namespace fmodlib;

// The sample pointer is borrowed: StopChannelsOf clears it when the sample is freed. A null sample
// means that nothing is assigned.
struct FmodChannel {
  Voice voice;
  FSOUND_SAMPLE* sample = nullptr;
  int loopMode = 0;
  int volume = 100;
  bool paused = false;
};

struct FmodState {
  std::mutex lock;
  std::set<FSOUND_SAMPLE*> samples;
  std::set<FMUSIC_MODULE*> modules;
  std::array<FmodChannel, kChannels> channels;
};

FmodState& State() {
  static FmodState state;
  return state;
}

// Upper limit for the memory SampleAlloc will reserve for one sample.
constexpr std::size_t kMaxSampleBytes = 0x0FFFFFFF;

// Builds the mode from the data as it really is, so SampleGetMode reports what was decoded instead
// of what the caller asked for.
unsigned ModeOf(const PcmData& data, unsigned loopBits) {
  return (data.channels == 1 ? FSOUND_MONO : FSOUND_STEREO) |
         (data.bits == 8 ? FSOUND_8BITS : FSOUND_16BITS) | loopBits;
}

// Caller holds the lock.
void StopChannelsOf(FSOUND_SAMPLE* sample) {
  for (FmodChannel& c : State().channels) {
    if (c.sample == sample) {
      Mixer::Instance().Detach(c.voice);
      // Drops the voice's hold on the sample data after it has left the mixer.
      Mixer::Instance().SetData(c.voice, nullptr);
      c.sample = nullptr;
      c.paused = false;
    }
  }
}

void FreeSampleLocked(FSOUND_SAMPLE* sample) {
  // The erase doubles as the validity check: a null, unknown or already freed pointer is not found
  // and is never dereferenced.
  if (State().samples.erase(sample) == 0) return;
  StopChannelsOf(sample);
  delete sample;
  --LiveMusicCount();
}

void FreeModuleLocked(FMUSIC_MODULE* module) {
  if (State().modules.erase(module) == 0) return;
  // Deleting the module destroys voice and stream, so the mixer must have let go of the voice
  // first.
  Mixer::Instance().Detach(module->voice);
  delete module;
  --LiveMusicCount();
}

FSOUND_SAMPLE* AddSample(std::unique_ptr<FSOUND_SAMPLE> sample) {
  std::lock_guard<std::mutex> guard(State().lock);
  // From here the set owns the object, and FreeSampleLocked is what deletes it.
  FSOUND_SAMPLE* s = sample.release();
  State().samples.insert(s);
  ++LiveMusicCount();
  return s;
}

// Looks up the pointer value without reading through it, so a stale pointer can be passed. Caller
// holds the lock.
bool Known(FSOUND_SAMPLE* sample) { return sample && State().samples.count(sample) != 0; }
bool Known(FMUSIC_MODULE* module) { return module && State().modules.count(module) != 0; }

FmodChannel* ChannelAt(int channel) {
  // Negative numbers are refused as well, so a caller cannot ask for a channel to be picked for
  // it.
  if (channel < 0 || channel >= kChannels) return nullptr;
  return &State().channels[static_cast<std::size_t>(channel)];
}

FBOOL SetBufferSize(int milliseconds) { return milliseconds >= 0; }
FBOOL SetHWND(HWND) { return 1; }
// The arguments are ignored; success depends on the audio output alone.
FBOOL Init(int, int, unsigned) { return plat::host::EnsureAudioOutput() ? 1 : 0; }

void Close() {
  std::lock_guard<std::mutex> guard(State().lock);
  while (!State().modules.empty()) FreeModuleLocked(*State().modules.begin());
  while (!State().samples.empty()) FreeSampleLocked(*State().samples.begin());
  // Freeing the samples has cleared the channels that used them, but not volume and loop mode,
  // which go back to their defaults here.
  for (FmodChannel& c : State().channels) {
    Mixer::Instance().Detach(c.voice);
    Mixer::Instance().SetData(c.voice, nullptr);
    c.sample = nullptr;
    c.loopMode = 0;
    c.volume = 100;
    c.paused = false;
  }
}

// Reads and decodes before AddSample takes the lock, so a slow file does not hold up other calls.
FSOUND_SAMPLE* SampleLoad(int, const char* name, unsigned mode, int) {
  std::vector<std::uint8_t> bytes;
  if (!name || !ReadWholeFile(name, bytes)) return nullptr;
  DecodedSound sound;
  if (!DecodeSound(bytes, sound)) return nullptr;
  auto sample = std::make_unique<FSOUND_SAMPLE>();
  sample->data = std::move(sound.data);
  sample->frequency = static_cast<int>(sound.rate);
  // Of the caller's mode only the loop bit is kept; channel count and sample size come from the
  // decoded data.
  sample->mode = ModeOf(*sample->data, mode & FSOUND_LOOP_NORMAL);
  return AddSample(std::move(sample));
}

FSOUND_SAMPLE* SampleAlloc(int, int length, unsigned mode, int frequency, int, int, int) {
  if (length <= 0 || frequency < static_cast<int>(kMinRate) ||
      frequency > static_cast<int>(kMaxRate)) {
    return nullptr;
  }
  auto sample = std::make_unique<FSOUND_SAMPLE>();
  auto data = std::make_shared<PcmData>();
  data->channels = (mode & FSOUND_MONO) ? 1 : 2;
  data->bits = (mode & FSOUND_8BITS) ? 8 : 16;
  // Length counts frames: 1000 frames of 16-bit stereo take 4000 bytes. The product is formed in
  // 64 bits, so a huge length is caught by the limit below instead of wrapping to a small size.
  const std::uint64_t bytes = std::uint64_t(length) * data->FrameBytes();
  if (bytes > kMaxSampleBytes) return nullptr;
  // Starts as silence, which is 0x80 for unsigned 8-bit samples and 0 for 16-bit ones.
  data->bytes.assign(static_cast<std::size_t>(bytes), data->bits == 8 ? 0x80 : 0);
  sample->data = std::move(data);
  sample->frequency = frequency;
  sample->mode = ModeOf(*sample->data, mode & FSOUND_LOOP_NORMAL);
  return AddSample(std::move(sample));
}

void SampleFree(FSOUND_SAMPLE* sample) {
  std::lock_guard<std::mutex> guard(State().lock);
  FreeSampleLocked(sample);
}

FBOOL SampleLock(FSOUND_SAMPLE* sample, int offset, int length, void** part1, void** part2,
                 unsigned* length1, unsigned* length2) {
  std::lock_guard<std::mutex> guard(State().lock);
  // Offset and length are in bytes here, while SampleAlloc and the loop points count frames.
  if (!Known(sample) || !part1 || !length1 || offset < 0 || length <= 0) return 0;
  auto& bytes = sample->data->bytes;
  if (static_cast<std::size_t>(offset) >= bytes.size()) return 0;
  *part1 = bytes.data() + offset;
  *length1 = static_cast<unsigned>(
      std::min<std::size_t>(static_cast<std::size_t>(length), bytes.size() - offset));
  if (part2) *part2 = nullptr;
  if (length2) *length2 = 0;
  return 1;
}

FBOOL SampleUnlock(FSOUND_SAMPLE* sample, void*, void*, unsigned, unsigned) {
  std::lock_guard<std::mutex> guard(State().lock);
  return Known(sample) ? 1 : 0;
}

FBOOL SampleSetLoopPoints(FSOUND_SAMPLE* sample, int start, int count) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Known(sample) || start < 0 || count <= 0) return 0;
  // Start 100 and count 50 give an end of 150, with frame 149 the last one played. Both are
  // widened before the addition, so the sum cannot overflow an int.
  const std::size_t end = std::size_t(start) + std::size_t(count);
  if (end > sample->data->Frames()) return 0;
  // Stored on the sample alone. A channel that is already playing keeps its old region until the
  // next PlaySound.
  sample->loopStart = static_cast<std::size_t>(start);
  sample->loopEnd = end;
  return 1;
}

unsigned SampleGetLength(FSOUND_SAMPLE* sample) {
  std::lock_guard<std::mutex> guard(State().lock);
  return Known(sample) ? static_cast<unsigned>(sample->data->Frames()) : 0;
}

FBOOL SampleGetDefaults(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan,
                        int* priority) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Known(sample)) return 0;
  // Each output may be null and is then skipped. Only the frequency depends on the sample; the
  // rest are constants.
  if (frequency) *frequency = sample->frequency;
  if (volume) *volume = 255;
  if (pan) *pan = 128;
  if (priority) *priority = 0;
  return 1;
}

unsigned SampleGetMode(FSOUND_SAMPLE* sample) {
  std::lock_guard<std::mutex> guard(State().lock);
  return Known(sample) ? sample->mode : 0;
}

void ApplyChannel(FmodChannel& c) {
  const double gain = std::clamp(c.volume, 0, 100) / 100.0;
  Mixer::Instance().SetLinearGain(c.voice, gain, gain);
}

// Starts a sample on the given channel and returns that channel, or -1 for a bad channel or an
// unknown sample.
int PlaySound(int channel, FSOUND_SAMPLE* sample) {
  std::lock_guard<std::mutex> guard(State().lock);
  FmodChannel* c = ChannelAt(channel);
  if (!c || !Known(sample)) return -1;
  Mixer& mixer = Mixer::Instance();
  // Takes the voice out of the mixer before its data, rate and region are swapped, so the previous
  // sound is not played with the new settings.
  mixer.Detach(c->voice);
  c->sample = sample;
  c->paused = false;
  // Each start resets the volume to full, so a caller has to use SetVolume after PlaySound, not
  // before.
  c->volume = 100;
  // The loop mode also comes from the sample again, replacing an earlier SetLoopMode.
  c->loopMode = (sample->mode & FSOUND_LOOP_NORMAL) ? 2 : 1;
  mixer.SetData(c->voice, sample->data);
  mixer.SetRate(c->voice, static_cast<std::uint32_t>(sample->frequency));
  mixer.SetLoopRegion(c->voice, sample->loopStart, sample->loopEnd);
  ApplyChannel(*c);
  mixer.Play(c->voice, c->loopMode == 2);
  return channel;
}

FBOOL StopSound(int channel) {
  std::lock_guard<std::mutex> guard(State().lock);
  FmodChannel* c = ChannelAt(channel);
  if (!c) return 0;
  Mixer::Instance().Stop(c->voice);
  // Rewinds, unlike SetPaused. The sample stays assigned to the channel.
  Mixer::Instance().SetPosition(c->voice, 0);
  c->paused = false;
  return 1;
}

FBOOL SetVolume(int channel, int volume) {
  std::lock_guard<std::mutex> guard(State().lock);
  FmodChannel* c = ChannelAt(channel);
  if (!c) return 0;
  c->volume = std::clamp(volume, 0, 100);
  ApplyChannel(*c);
  return 1;
}

FBOOL SetPaused(int channel, int paused) {
  std::lock_guard<std::mutex> guard(State().lock);
  FmodChannel* c = ChannelAt(channel);
  if (!c || !c->sample) return 0;
  // The flag is set only if something was playing, so releasing the pause on an idle channel does
  // not start it. Repeated calls change nothing and still return 1.
  if (paused && !c->paused && Mixer::Instance().IsPlaying(c->voice)) {
    Mixer::Instance().Stop(c->voice);
    c->paused = true;
  } else if (!paused && c->paused) {
    // Play takes the loop choice anew, so a SetLoopMode made during the pause is respected.
    Mixer::Instance().Play(c->voice, c->loopMode == 2);
    c->paused = false;
  }
  return 1;
}

FBOOL SetLoopMode(int channel, int mode) {
  std::lock_guard<std::mutex> guard(State().lock);
  FmodChannel* c = ChannelAt(channel);
  if (!c || (mode != 1 && mode != 2)) return 0;
  c->loopMode = mode;
  Mixer::Instance().SetLooping(c->voice, mode == 2);
  return 1;
}

FBOOL IsPlaying(int channel) {
  std::lock_guard<std::mutex> guard(State().lock);
  FmodChannel* c = ChannelAt(channel);
  if (!c || !c->sample) return 0;
  // A paused channel counts as playing, though its voice is stopped.
  return (c->paused || Mixer::Instance().IsPlaying(c->voice)) ? 1 : 0;
}

// Returns 0 for the stream exports, which a caller sees as a null handle or a failure.
int Unavailable() { return 0; }

FMUSIC_MODULE* MusicLoadSong(const char* name) {
  std::vector<std::uint8_t> bytes;
  if (!name || !ReadWholeFile(name, bytes)) return nullptr;
  auto stream = OpenModuleStream(bytes);
  if (!stream) return nullptr;
  auto* module = new FMUSIC_MODULE;
  module->stream = std::move(stream);
  // The mixer gets a plain pointer; the module keeps ownership of the stream.
  Mixer::Instance().SetStream(module->voice, module->stream.get());
  std::lock_guard<std::mutex> guard(State().lock);
  State().modules.insert(module);
  ++LiveMusicCount();
  return module;
}

void ApplyModule(FMUSIC_MODULE& m) {
  const double gain = std::clamp(m.volume, 0, 100) / 100.0;
  Mixer::Instance().SetLinearGain(m.voice, gain, gain);
}

FBOOL MusicPlaySong(FMUSIC_MODULE* module) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Known(module)) return 0;
  // Starting a song rewinds it, so MusicSetOrder has to come after this call to take effect.
  Mixer::Instance().Reposition(module->voice, [&] { module->stream->SeekFrame(0); });
  module->paused = false;
  ApplyModule(*module);
  // Whether the song repeats is decided by the stream's loop flag, not by this argument.
  Mixer::Instance().Play(module->voice, false);
  return 1;
}

FBOOL MusicStopSong(FMUSIC_MODULE* module) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Known(module)) return 0;
  Mixer::Instance().Stop(module->voice);
  module->paused = false;
  return 1;
}

FBOOL MusicIsPlaying(FMUSIC_MODULE* module) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Known(module)) return 0;
  return (module->paused || Mixer::Instance().IsPlaying(module->voice)) ? 1 : 0;
}

FBOOL MusicSetLooping(FMUSIC_MODULE* module, int looping) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Known(module)) return 0;
  // Any value other than 2 turns looping off. The flag is changed inside Locked because the mixer
  // uses the stream as well.
  Mixer::Instance().Locked([&] { module->stream->loop = looping == 2; });
  return 1;
}

FBOOL MusicSetOrder(FMUSIC_MODULE* module, int order) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Known(module) || order < 0) return 0;
  bool ok = false;
  // The result is read right after the call, so this relies on Reposition running the callback
  // before it returns.
  Mixer::Instance().Reposition(module->voice, [&] { ok = module->stream->SeekOrder(order); });
  return ok ? 1 : 0;
}

FBOOL MusicSetPaused(FMUSIC_MODULE* module, int paused) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Known(module)) return 0;
  // Same rule as for channels: only a playing song becomes paused, and releasing the pause resumes
  // without the rewind that MusicPlaySong does.
  if (paused && !module->paused && Mixer::Instance().IsPlaying(module->voice)) {
    Mixer::Instance().Stop(module->voice);
    module->paused = true;
  } else if (!paused && module->paused) {
    Mixer::Instance().Play(module->voice, false);
    module->paused = false;
  }
  return 1;
}

FBOOL MusicSetMasterVolume(FMUSIC_MODULE* module, int volume) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!Known(module)) return 0;
  // Out-of-range values are clamped, where the BASS calls refuse them: 150 is stored as 100.
  module->volume = std::clamp(volume, 0, 100);
  ApplyModule(*module);
  return 1;
}

// The cast drops the signature, so the table below must pair each name with a function of the
// right parameters.
template <class F>
w32::FARPROC Proc(F f) {
  return reinterpret_cast<w32::FARPROC>(f);
}

}  // namespace

// The number after @ is the size of the arguments in bytes, as in 32-bit stdcall names:
// Sample_Alloc takes seven 4-byte arguments, hence @28. Changing a parameter list has to keep this
// in step.
w32::detail::ModuleDefinition FmodModule() {
  w32::detail::ModuleDefinition m;
  m.name = "fmod.dll";
  m.exports = {
      {"_FSOUND_SetBufferSize@4", Proc(&SetBufferSize)},
      {"_FSOUND_SetHWND@4", Proc(&SetHWND)},
      {"_FSOUND_Init@12", Proc(&Init)},
      {"_FSOUND_Close@0", Proc(&Close)},
      {"_FSOUND_Sample_Load@16", Proc(&SampleLoad)},
      {"_FSOUND_Sample_Alloc@28", Proc(&SampleAlloc)},
      {"_FSOUND_Sample_Free@4", Proc(&SampleFree)},
      {"_FSOUND_Sample_Lock@28", Proc(&SampleLock)},
      {"_FSOUND_Sample_Unlock@20", Proc(&SampleUnlock)},
      {"_FSOUND_Sample_SetLoopPoints@12", Proc(&SampleSetLoopPoints)},
      {"_FSOUND_Sample_GetLength@4", Proc(&SampleGetLength)},
      {"_FSOUND_Sample_GetDefaults@20", Proc(&SampleGetDefaults)},
      {"_FSOUND_Sample_GetMode@4", Proc(&SampleGetMode)},
      {"_FSOUND_PlaySound@8", Proc(&PlaySound)},
      {"_FSOUND_StopSound@4", Proc(&StopSound)},
      {"_FSOUND_SetVolume@8", Proc(&SetVolume)},
      {"_FSOUND_SetPaused@8", Proc(&SetPaused)},
      {"_FSOUND_SetLoopMode@8", Proc(&SetLoopMode)},
      {"_FSOUND_IsPlaying@4", Proc(&IsPlaying)},
      {"_FSOUND_Stream_OpenFile@12", Proc(&Unavailable)},
      {"_FSOUND_Stream_Close@4", Proc(&Unavailable)},
      {"_FSOUND_Stream_Play@8", Proc(&Unavailable)},
      {"_FMUSIC_LoadSong@4", Proc(&MusicLoadSong)},
      {"_FMUSIC_PlaySong@4", Proc(&MusicPlaySong)},
      {"_FMUSIC_StopSong@4", Proc(&MusicStopSong)},
      {"_FMUSIC_SetLooping@8", Proc(&MusicSetLooping)},
      {"_FMUSIC_SetOrder@8", Proc(&MusicSetOrder)},
      {"_FMUSIC_SetPaused@8", Proc(&MusicSetPaused)},
      {"_FMUSIC_SetMasterVolume@8", Proc(&MusicSetMasterVolume)},
      {"_FMUSIC_IsPlaying@4", Proc(&MusicIsPlaying)},
  };
  return m;
}

}  // namespace plat::audio

namespace plat::testing {

FmodChannelView FmodChannel(int channel) {
  using namespace plat::audio;
  std::lock_guard<std::mutex> guard(State().lock);
  FmodChannelView view;
  // Declared with auto because in this namespace FmodChannel names the function, not the channel
  // type.
  auto* c = ChannelAt(channel);
  // A bad or unassigned channel gives a default view, so values set on a channel before its first
  // sound are not shown.
  if (!c || !c->sample) return view;
  view.sample = c->sample;
  view.playing = c->paused || Mixer::Instance().IsPlaying(c->voice);
  view.loopMode = c->loopMode;
  view.volume = c->volume;
  return view;
}

std::vector<int> FmodModuleVolumes() {
  using namespace plat::audio;
  std::lock_guard<std::mutex> guard(State().lock);
  std::vector<int> out;
  // The set is ordered by pointer, so the volumes do not come in loading order.
  for (auto* m : State().modules) out.push_back(m->volume);
  return out;
}

}  // namespace plat::testing
