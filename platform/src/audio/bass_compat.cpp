// The in-process "bass.dll": streams (wave, Ogg, MP3 files) and tracker modules played on the
// shared mixer. Meanings of its values, where the callers leave them open:
//   - flag 4 loops; 0x200 and 0x8000 have no effect;
//   - BASS_ChannelIsActive: 0 stopped, 1 playing, 3 paused;
//   - channel volume 0-100 is a linear amplitude; frequency -1 and pan -101 leave them as they
//     are (pan is otherwise accepted and not applied: music is not panned);
//   - config 0 (buffer length) is accepted; 5 and 6 are the global stream and module volumes
//     0-100, BASS_SetGlobalVolumes sets them on the same scale (its sample volume is unused);
//   - a module position 0xFFFFFFFF800000nn selects order nn, a stream position is a byte
//     offset into the decoded PCM;
//   - module attribute 0 amplifies, 50 being unity.
// Exports that the music back end only looks up exist and fail.

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/bass_api.h"
#include "platform/src/audio/AudioModules.h"
#include "platform/src/audio/AudioState.h"
#include "platform/src/audio/Decoders.h"
#include "platform/src/host/audio_device.h"
#include "platform/testing/faults_audio.h"

namespace plat::audio {
namespace {

using namespace bass;

// Implements a table of playable channels behind an export list. LoadModule and StreamCreateFile
// read a file, open a decoder and hand it to AddChannel, which attaches it to a mixer voice and
// returns a numeric handle. Later calls look the handle up under one state lock and forward play,
// stop, gain and seek requests to the mixer. Results travel twice: as the return value and as a
// per-thread error code that ErrorGetCode reads. BassModule binds the functions to export names
// for two interface variants, and the testing functions at the end read the same state.
struct Channel {
  std::unique_ptr<MusicStream> stream;
  Voice voice;
  bool module = false;
  bool paused = false;
  int volume = 100;
  int amplify = 50;
  std::uint32_t rate = kOutputRate;
};

// Channels are held by unique_ptr, so a voice and its stream keep their addresses while map
// entries come and go. Handles start above zero, which leaves 0 free as the failure result of the
// load functions.
struct BassState {
  std::mutex lock;
  std::map<DWORD, std::unique_ptr<Channel>> channels;
  DWORD nextHandle = 0x10001;
  int streamVolume = 100;
  int musicVolume = 100;
  bool initialized = false;
};

BassState& State() {
  static BassState state;
  return state;
}

// One code per thread, so a failure on one thread does not overwrite what another is about to read
// through ErrorGetCode.
thread_local int lastError = BASS_OK;

template <class T>
T Fail(int code, T result) {
  lastError = code;
  return result;
}
BOOL Ok() {
  lastError = BASS_OK;
  return w32::TRUE;
}

// Caller holds the state lock.
Channel* Find(DWORD handle) {
  // The returned pointer is good only while the lock is held, because another thread may free the
  // channel as soon as it is released.
  auto& channels = State().channels;
  auto it = channels.find(handle);
  return it == channels.end() ? nullptr : it->second.get();
}

// Multiplies the channel volume by the global volume of its kind, and for modules by the
// amplification. Volume 80 under a global 50 gives 0.4; a module amplified at 100 doubles that to
// 0.8. Caller holds the state lock, since the global volumes are read here.
void ApplyGain(Channel& c) {
  const BassState& s = State();
  double gain = c.volume / 100.0 * (c.module ? s.musicVolume : s.streamVolume) / 100.0;
  if (c.module) gain *= c.amplify / 50.0;
  Mixer::Instance().SetLinearGain(c.voice, gain, gain);
}

void FreeChannelLocked(DWORD handle) {
  auto& channels = State().channels;
  auto it = channels.find(handle);
  if (it == channels.end()) return;
  // The mixer has to let go of the voice before the erase destroys it together with the stream it
  // plays.
  Mixer::Instance().Detach(it->second->voice);
  channels.erase(it);
  --LiveMusicCount();
}

// Takes ownership of an opened stream and returns its new handle. The stream must not be null, as
// its rate is read at once.
DWORD AddChannel(std::unique_ptr<MusicStream> stream, bool module, DWORD flags) {
  auto c = std::make_unique<Channel>();
  c->module = module;
  c->rate = stream->Rate();
  stream->loop = (flags & BASS_SAMPLE_LOOP) != 0;
  c->stream = std::move(stream);
  Mixer& mixer = Mixer::Instance();
  mixer.SetStream(c->voice, c->stream.get());
  mixer.SetRate(c->voice, c->rate);
  BassState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Gain is computed and the channel inserted under one hold of the lock. A global volume change
  // therefore either comes earlier and is read here, or comes later and finds the channel in the
  // map.
  ApplyGain(*c);
  const DWORD handle = s.nextHandle++;
  s.channels.emplace(handle, std::move(c));
  ++LiveMusicCount();
  lastError = BASS_OK;
  return handle;
}

BOOL Init(int, DWORD, DWORD, HWND) {
  if (!plat::host::EnsureAudioOutput()) return Fail(BASS_ERROR_DEVICE, w32::FALSE);
  State().initialized = true;
  return Ok();
}
BOOL InitNew(int device, DWORD freq, DWORD flags, HWND window, const void*) {
  return Init(device, freq, flags, window);
}

// Frees the channels and puts the global volumes back to 100. The handle counter is not reset, so
// handles from before the call do not come to name new channels.
BOOL FreeAll() {
  BassState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  while (!s.channels.empty()) FreeChannelLocked(s.channels.begin()->first);
  s.streamVolume = 100;
  s.musicVolume = 100;
  s.initialized = false;
  return Ok();
}

BOOL StopOutput() {
  BassState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  for (auto& [handle, c] : s.channels) Mixer::Instance().Stop(c->voice);
  return Ok();
}

BOOL StartOutput() { return Ok(); }

BOOL SetGlobalVolumes(int music, int, int stream) {
  BassState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Both values are checked before either is stored, so a refused call changes nothing. A negative
  // value leaves that volume as it is.
  if (music > 100 || stream > 100) return Fail(BASS_ERROR_ILLPARAM, w32::FALSE);
  if (music >= 0) s.musicVolume = music;
  if (stream >= 0) s.streamVolume = stream;
  for (auto& [handle, c] : s.channels) ApplyGain(*c);
  return Ok();
}

DWORD SetConfig(DWORD option, DWORD value) {
  BassState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  switch (option) {
    case BASS_CONFIG_BUFFER:
      return Ok();
    case BASS_CONFIG_GVOL_STREAM:
    case BASS_CONFIG_GVOL_MUSIC:
      if (value > 100) return Fail(BASS_ERROR_ILLPARAM, w32::FALSE);
      (option == BASS_CONFIG_GVOL_STREAM ? s.streamVolume : s.musicVolume) =
          static_cast<int>(value);
      // Gains are worked out when they are applied, so channels that already exist need a new pass
      // to hear the changed global volume.
      for (auto& [handle, c] : s.channels) ApplyGain(*c);
      return Ok();
    default:
      return Fail(BASS_ERROR_ILLPARAM, w32::FALSE);
  }
}

BOOL ChannelStop(DWORD handle) {
  std::lock_guard<std::mutex> guard(State().lock);
  Channel* c = Find(handle);
  if (!c) return Fail(BASS_ERROR_HANDLE, w32::FALSE);
  Mixer::Instance().Stop(c->voice);
  // Without this, ChannelIsActive would go on reporting a stopped channel as paused, since it
  // tests the flag first.
  c->paused = false;
  return Ok();
}

BOOL ChannelPlay(DWORD handle, BOOL restart) {
  std::lock_guard<std::mutex> guard(State().lock);
  Channel* c = Find(handle);
  if (!c) return Fail(BASS_ERROR_HANDLE, w32::FALSE);
  Mixer& mixer = Mixer::Instance();
  if (restart) {
    // The seek goes through Reposition because the mixer holds this stream too and may be drawing
    // from it.
    mixer.Reposition(c->voice, [&] { c->stream->SeekFrame(0); });
  }
  c->paused = false;
  // False leaves looping to the stream's own loop flag, which AddChannel and ChannelSetFlags set.
  mixer.Play(c->voice, false);
  return Ok();
}

BOOL ChannelPause(DWORD handle) {
  std::lock_guard<std::mutex> guard(State().lock);
  Channel* c = Find(handle);
  if (!c) return Fail(BASS_ERROR_HANDLE, w32::FALSE);
  // A channel that is not playing cannot be paused, which also keeps the paused flag from being
  // set on one that was never started.
  if (!Mixer::Instance().IsPlaying(c->voice)) return Fail(BASS_ERROR_NOTAVAIL, w32::FALSE);
  Mixer::Instance().Stop(c->voice);
  c->paused = true;
  return Ok();
}

BOOL ChannelSetAttributes(DWORD handle, int freq, int volume, int pan) {
  std::lock_guard<std::mutex> guard(State().lock);
  Channel* c = Find(handle);
  if (!c) return Fail(BASS_ERROR_HANDLE, w32::FALSE);
  // Everything is validated before anything is applied, so a bad pan also blocks the frequency and
  // volume of the same call. Volume accepts -1 or 0 to 100; frequency accepts -1, 0 or 100 to
  // 100000.
  if (volume > 100 || (volume < 0 && volume != -1) || pan < -101 || pan > 100 ||
      (freq != -1 && freq != 0 && (freq < 100 || freq > 100000))) {
    return Fail(BASS_ERROR_ILLPARAM, w32::FALSE);
  }
  // Zero goes back to the stream's own rate, while -1 falls through both branches and keeps the
  // current one.
  if (freq == 0) {
    Mixer::Instance().SetRate(c->voice, c->stream->Rate());
  } else if (freq > 0) {
    Mixer::Instance().SetRate(c->voice, static_cast<std::uint32_t>(freq));
  }
  if (volume >= 0) {
    c->volume = volume;
    ApplyGain(*c);
  }
  return Ok();
}

BOOL ChannelSetPosition(DWORD handle, QWORD position) {
  std::lock_guard<std::mutex> guard(State().lock);
  Channel* c = Find(handle);
  if (!c) return Fail(BASS_ERROR_HANDLE, w32::FALSE);
  bool ok = false;
  if (c->module) {
    // 0xFFFFFFFF800000nn: an order; a plain 0 restarts.
    if ((position >> 31) == 0x1FFFFFFFFull) {
      const int order = static_cast<int>(position & 0xFFFF);
      Mixer::Instance().Reposition(c->voice, [&] { ok = c->stream->SeekOrder(order); });
    } else if (position == 0) {
      Mixer::Instance().Reposition(c->voice, [&] { ok = c->stream->SeekFrame(0); });
    }
  } else {
    // Division rounds down to a whole frame: with 4-byte frames, byte 10 seeks to frame 2.
    const std::uint64_t frame = position / c->stream->FrameBytes();
    Mixer::Instance().Reposition(c->voice, [&] { ok = c->stream->SeekFrame(frame); });
  }
  return ok ? Ok() : Fail(BASS_ERROR_POSITION, w32::FALSE);
}

BOOL ChannelSetFlags(DWORD handle, DWORD flags) {
  std::lock_guard<std::mutex> guard(State().lock);
  Channel* c = Find(handle);
  if (!c) return Fail(BASS_ERROR_HANDLE, w32::FALSE);
  // The loop bit is replaced, not added, so flags without it turn looping off.
  Mixer::Instance().Locked([&] { c->stream->loop = (flags & BASS_SAMPLE_LOOP) != 0; });
  return Ok();
}

DWORD ChannelIsActive(DWORD handle) {
  std::lock_guard<std::mutex> guard(State().lock);
  Channel* c = Find(handle);
  // An unknown handle gives the same value as a stopped channel; the error code tells the two
  // apart.
  if (!c) return Fail(BASS_ERROR_HANDLE, BASS_ACTIVE_STOPPED);
  lastError = BASS_OK;
  if (c->paused) return BASS_ACTIVE_PAUSED;
  return Mixer::Instance().IsPlaying(c->voice) ? BASS_ACTIVE_PLAYING : BASS_ACTIVE_STOPPED;
}

HMUSIC LoadModule(BOOL memory, const void* file, DWORD flags) {
  // Loading from memory is refused; when the memory flag is clear, the pointer is taken as a file
  // name.
  if (memory || !file) return Fail(BASS_ERROR_NOTAVAIL, HMUSIC{0});
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(static_cast<const char*>(file), bytes)) {
    return Fail(BASS_ERROR_FILEOPEN, HMUSIC{0});
  }
  auto stream = OpenModuleStream(bytes);
  if (!stream) return Fail(BASS_ERROR_FILEFORM, HMUSIC{0});
  return AddChannel(std::move(stream), true, flags);
}

// The older and newer load calls differ in the width of the third parameter and in a trailing one.
// Each needs its own signature to match its callers, and both end in LoadModule.
HMUSIC MusicLoadOld(BOOL memory, const void* file, DWORD, DWORD, DWORD flags) {
  return LoadModule(memory, file, flags);
}
HMUSIC MusicLoad(BOOL memory, const void* file, QWORD, DWORD, DWORD flags, DWORD) {
  return LoadModule(memory, file, flags);
}

BOOL FreeHandle(DWORD handle, bool module) {
  std::lock_guard<std::mutex> guard(State().lock);
  Channel* c = Find(handle);
  // The kind must match as well, so MusicFree cannot release a stream nor StreamFree a module.
  if (!c || c->module != module) return Fail(BASS_ERROR_HANDLE, w32::FALSE);
  FreeChannelLocked(handle);
  return Ok();
}
BOOL MusicFree(HMUSIC handle) { return FreeHandle(handle, true); }
BOOL StreamFree(HSTREAM handle) { return FreeHandle(handle, false); }

DWORD MusicSetAttribute(HMUSIC handle, DWORD attribute, DWORD value) {
  std::lock_guard<std::mutex> guard(State().lock);
  Channel* c = Find(handle);
  // Failure is all bits set, because 0 is a valid previous amplification.
  if (!c || !c->module) return Fail(BASS_ERROR_HANDLE, ~DWORD{0});
  if (attribute != BASS_MUSIC_ATTRIB_AMPLIFY || value > 100) {
    return Fail(BASS_ERROR_ILLPARAM, ~DWORD{0});
  }
  const DWORD previous = static_cast<DWORD>(c->amplify);
  c->amplify = static_cast<int>(value);
  ApplyGain(*c);
  lastError = BASS_OK;
  return previous;
}

HSTREAM StreamCreateFile(BOOL memory, const void* file, QWORD, QWORD, DWORD flags) {
  if (memory || !file) return Fail(BASS_ERROR_NOTAVAIL, HSTREAM{0});
  std::vector<std::uint8_t> bytes;
  if (!ReadWholeFile(static_cast<const char*>(file), bytes)) {
    return Fail(BASS_ERROR_FILEOPEN, HSTREAM{0});
  }
  // The first four bytes choose the decoder, not the file name. Data without a known tag is tried
  // as MP3, and the length checks keep memcmp inside short files.
  SoundKind kind = SoundKind::Mp3;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) kind = SoundKind::Wave;
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) kind = SoundKind::Ogg;
  auto stream = OpenSoundStream(std::move(bytes), kind);
  if (!stream) return Fail(BASS_ERROR_FILEFORM, HSTREAM{0});
  return AddChannel(std::move(stream), false, flags);
}

int ErrorGetCode() { return lastError; }

DWORD GetVersion() { return 0x02030000; }

DWORD Unavailable() { return Fail(BASS_ERROR_NOTAVAIL, DWORD{0}); }

// The cast drops the signature, so the compiler cannot notice a function registered under the
// wrong export name.
template <class F>
w32::FARPROC Proc(F f) {
  return reinterpret_cast<w32::FARPROC>(f);
}

}  // namespace

// Builds the export table. The older interface gets its own BASS_Init and BASS_MusicLoad
// signatures and lacks the config, length, prebuffer and plugin names.
w32::detail::ModuleDefinition BassModule(bool olderInterface) {
  w32::detail::ModuleDefinition m;
  m.name = "bass.dll";
  auto add = [&](const char* name, w32::FARPROC proc) { m.exports.push_back({name, proc}); };
  const w32::FARPROC unavailable = Proc(&Unavailable);
  add("BASS_GetVersion", Proc(&GetVersion));
  add("BASS_Init", olderInterface ? Proc(&Init) : Proc(&InitNew));
  add("BASS_Free", Proc(&FreeAll));
  add("BASS_Stop", Proc(&StopOutput));
  add("BASS_Start", Proc(&StartOutput));
  add("BASS_SetGlobalVolumes", Proc(&SetGlobalVolumes));
  add("BASS_SetVolume", unavailable);
  add("BASS_GetVolume", unavailable);
  add("BASS_GetInfo", unavailable);
  if (!olderInterface) {
    add("BASS_SetConfig", Proc(&SetConfig));
    add("BASS_GetConfig", unavailable);
  }
  add("BASS_ChannelStop", Proc(&ChannelStop));
  add("BASS_ChannelPlay", Proc(&ChannelPlay));
  add("BASS_ChannelPause", Proc(&ChannelPause));
  add("BASS_ChannelSetAttributes", Proc(&ChannelSetAttributes));
  add("BASS_ChannelGetAttributes", unavailable);
  add("BASS_ChannelSetPosition", Proc(&ChannelSetPosition));
  add("BASS_ChannelGetPosition", unavailable);
  add("BASS_ChannelSetFlags", Proc(&ChannelSetFlags));
  add("BASS_ChannelIsActive", Proc(&ChannelIsActive));
  add("BASS_ChannelSlideAttributes", unavailable);
  add("BASS_ChannelIsSliding", unavailable);
  add("BASS_ChannelGetLevel", unavailable);
  add("BASS_ChannelSetFX", unavailable);
  add("BASS_ChannelRemoveFX", unavailable);
  if (!olderInterface) {
    add("BASS_ChannelGetLength", unavailable);
  }
  add("BASS_ChannelGetData", unavailable);
  if (!olderInterface) {
    add("BASS_ChannelPreBuf", unavailable);
  }
  add("BASS_ChannelSetSync", unavailable);
  add("BASS_ChannelRemoveSync", unavailable);
  add("BASS_MusicLoad", olderInterface ? Proc(&MusicLoadOld) : Proc(&MusicLoad));
  add("BASS_MusicFree", Proc(&MusicFree));
  add("BASS_StreamCreateFile", Proc(&StreamCreateFile));
  add("BASS_StreamFree", Proc(&StreamFree));
  add("BASS_FXSetParameters", unavailable);
  add("BASS_FXGetParameters", unavailable);
  add("BASS_MusicGetAttribute", unavailable);
  add("BASS_MusicSetAttribute", Proc(&MusicSetAttribute));
  add("BASS_MusicGetOrders", unavailable);
  add("BASS_MusicGetOrderPosition", unavailable);
  if (!olderInterface) {
    add("BASS_PluginLoad", unavailable);
  }
  add("BASS_SampleLoad", unavailable);
  add("BASS_SampleFree", unavailable);
  add("BASS_SampleSetInfo", unavailable);
  add("BASS_SampleGetInfo", unavailable);
  add("BASS_SampleGetChannel", unavailable);
  add("BASS_SampleStop", unavailable);
  add("BASS_ErrorGetCode", Proc(&ErrorGetCode));
  return m;
}

}  // namespace plat::audio

namespace plat::testing {

// Returns a default view for an unknown handle. Stream fields are read inside the mixer's Locked,
// entered while the state lock is held; other code should keep that order.
BassChannelView BassChannel(w32::DWORD handle) {
  using namespace plat::audio;
  std::lock_guard<std::mutex> guard(State().lock);
  BassChannelView view;
  Channel* c = Find(handle);
  if (!c) return view;
  view.exists = true;
  view.module = c->module;
  view.volume = c->volume;
  view.amplify = c->amplify;
  Mixer::Instance().Locked([&] {
    view.loop = c->stream->loop;
    // The order is asked for only when the channel was opened as a module.
    if (c->module) view.order = ModuleOrderOf(*c->stream);
  });
  return view;
}

int BassStreamVolume() {
  std::lock_guard<std::mutex> guard(plat::audio::State().lock);
  return plat::audio::State().streamVolume;
}

int BassMusicVolume() {
  std::lock_guard<std::mutex> guard(plat::audio::State().lock);
  return plat::audio::State().musicVolume;
}

}  // namespace plat::testing
