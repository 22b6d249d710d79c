// The sound mixer and the Ogg sound decoder, each beside a reference doing the same work:
// - BM_Mix32Voices: 32 playing voices (16-bit mono 22050 Hz pitch-shifted, 16-bit stereo
//   44100 Hz, 8-bit mono 11025 Hz; mixed volumes and pans; half looping) rendering one second
//   of output per iteration. core_fraction = CPU seconds per second of output (aim: < 0.02).
//   BM_SdlMixAudio32 is the floor of plain summing: SDL_MixAudioFormat of 32 ready 16-bit
//   stereo streams into the same frames.
// - BM_DecodeOggFile: a 10-second 44.1 kHz stereo file decoded into a sound slot through the
//   pack-layer callbacks and a locked buffer; BM_TremorOvRead is Tremor's own loop on stdio
//   (ov_read 4096 bytes at a time into a buffer allocated once). Aim: within 1.1x.
// - BM_PlatformDecodeOgg: the same file read and decoded whole by the platform's decoder (the
//   music library stand-ins' sample load). Aim: within 1.1x of BM_DecodeOggFile.

#include <benchmark/benchmark.h>
#include <SDL.h>
#include <tremor/ivorbiscodec.h>
#include <tremor/ivorbisfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dx/dsound.h"
#include "platform/src/audio/Decoders.h"
#include "platform/testing/faults_audio.h"
#include "sound/DSoundManager.h"

namespace {

constexpr std::size_t kFrames = 44100;

std::string FixturePath(const char* name) {
  char exe[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return name;
  return (std::filesystem::path(std::string(exe, std::size_t(n))).parent_path() / "fixtures" /
          "ogg" / name)
      .string();
}

w32::IDirectSoundBuffer* MakeVoice(w32::IDirectSound* ds, int kind, int index) {
  const w32::WORD channels = kind == 1 ? 2 : 1;
  const w32::WORD bits = kind == 2 ? 8 : 16;
  const w32::DWORD rate = kind == 0 ? 22050 : kind == 1 ? 44100 : 11025;
  const w32::DWORD frames = rate * 3;
  w32::WAVEFORMATEX f{w32::WAVE_FORMAT_PCM, channels, rate, 0,
                      static_cast<w32::WORD>(channels * bits / 8), bits, 0};
  f.nAvgBytesPerSec = f.nBlockAlign * rate;
  w32::DSBUFFERDESC d{w32::DSBUFFERDESC1_SIZE, 0x80EA, frames * f.nBlockAlign, 0, &f};
  w32::IDirectSoundBuffer* b = nullptr;
  if (ds->CreateSoundBuffer(&d, &b, nullptr) != w32::DS_OK) return nullptr;
  void* p = nullptr;
  w32::DWORD size = 0;
  b->Lock(0, d.dwBufferBytes, &p, &size, nullptr, nullptr, 0);
  auto* bytes = static_cast<std::uint8_t*>(p);
  for (w32::DWORD i = 0; i < frames * channels; ++i) {
    const double s = std::sin(i * 0.01 * (index + 1));
    if (bits == 8) {
      bytes[i] = static_cast<std::uint8_t>(128 + s * 100);
    } else {
      const auto v = static_cast<std::int16_t>(s * 9000);
      std::memcpy(bytes + 2 * i, &v, 2);
    }
  }
  b->Unlock(p, size, nullptr, 0);
  if (kind == 0) b->SetFrequency(26000 + index * 100);
  b->SetVolume(-(index % 8) * 150);
  b->SetPan((index % 5) * 1500 - 3000);
  return b;
}

void BM_Mix32Voices(benchmark::State& state) {
  plat::testing::ResetAudio();
  w32::IDirectSound* ds = nullptr;
  w32::DirectSoundCreate(nullptr, &ds, nullptr);
  ds->SetCooperativeLevel(reinterpret_cast<w32::HWND>(std::uintptr_t{1}), w32::DSSCL_NORMAL);
  std::vector<w32::IDirectSoundBuffer*> voices;
  for (int i = 0; i < 32; ++i) voices.push_back(MakeVoice(ds, i % 3, i));
  for (std::size_t i = 0; i < voices.size(); ++i) {
    voices[i]->Play(0, 0, i % 2 ? w32::DSBPLAY_LOOPING : 0);
  }
  std::vector<std::int16_t> out(kFrames * 2);
  for (auto _ : state) {
    // One-shots last three seconds: start them again so all 32 play through every second.
    for (std::size_t i = 0; i < voices.size(); i += 2) {
      voices[i]->SetCurrentPosition(0);
      voices[i]->Play(0, 0, 0);
    }
    plat::testing::RenderAudio(out.data(), kFrames);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["core_fraction"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  for (auto* v : voices) v->Release();
  ds->Release();
  plat::testing::ResetAudio();
}
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMillisecond);

void BM_SdlMixAudio32(benchmark::State& state) {
  std::vector<std::vector<std::int16_t>> streams(32, std::vector<std::int16_t>(kFrames * 2));
  for (std::size_t s = 0; s < streams.size(); ++s) {
    for (std::size_t i = 0; i < streams[s].size(); ++i) {
      streams[s][i] = static_cast<std::int16_t>(std::sin(i * 0.01 * (s + 1)) * 900);
    }
  }
  std::vector<std::int16_t> out(kFrames * 2);
  for (auto _ : state) {
    std::fill(out.begin(), out.end(), 0);
    for (const auto& s : streams) {
      SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out.data()),
                         reinterpret_cast<const Uint8*>(s.data()), AUDIO_S16LSB,
                         static_cast<Uint32>(out.size() * 2), SDL_MIX_MAXVOLUME);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["core_fraction"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SdlMixAudio32)->Unit(benchmark::kMillisecond);

void BM_DecodeOggFile(benchmark::State& state) {
  const std::string path = FixturePath("bench_10s.ogg");
  Wexo::DSoundManager manager(reinterpret_cast<w32::HWND>(std::uintptr_t{1}), false);
  for (auto _ : state) {
    if (!manager.DecodeOggFile(1, path)) {
      state.SkipWithError("no Ogg fixture (build the ogg_fixtures target)");
      break;
    }
    benchmark::DoNotOptimize(manager.DecodedSize(1));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * manager.DecodedSize(1));
}
BENCHMARK(BM_DecodeOggFile)->Unit(benchmark::kMillisecond);

void BM_PlatformDecodeOgg(benchmark::State& state) {
  const std::string path = FixturePath("bench_10s.ogg");
  std::size_t decoded = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> file;
    plat::audio::DecodedSound sound;
    if (!plat::audio::ReadWholeFile(path.c_str(), file) || !plat::audio::DecodeOgg(file, sound)) {
      state.SkipWithError("no Ogg fixture (build the ogg_fixtures target)");
      break;
    }
    decoded = sound.data->bytes.size();
    benchmark::DoNotOptimize(sound.data->bytes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * decoded));
}
BENCHMARK(BM_PlatformDecodeOgg)->Unit(benchmark::kMillisecond);

std::size_t StdioRead(void* out, std::size_t size, std::size_t count, void* file) {
  return std::fread(out, size, count, static_cast<std::FILE*>(file));
}
int StdioSeek(void* file, ogg_int64_t offset, int whence) {
  return std::fseek(static_cast<std::FILE*>(file), static_cast<long>(offset), whence);
}
int StdioClose(void* file) { return std::fclose(static_cast<std::FILE*>(file)); }
long StdioTell(void* file) { return std::ftell(static_cast<std::FILE*>(file)); }

void BM_TremorOvRead(benchmark::State& state) {
  const std::string path = FixturePath("bench_10s.ogg");
  std::vector<char> buffer(4096);
  std::size_t total = 0;
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    OggVorbis_File ogg;
    const ov_callbacks callbacks{&StdioRead, &StdioSeek, &StdioClose, &StdioTell};
    if (!file || ov_open_callbacks(file, &ogg, nullptr, 0, callbacks) < 0) {
      if (file) std::fclose(file);
      state.SkipWithError("no Ogg fixture (build the ogg_fixtures target)");
      break;
    }
    total = 0;
    for (;;) {
      int section = 0;
      const long n = ov_read(&ogg, buffer.data(), static_cast<int>(buffer.size()), &section);
      if (n <= 0) break;
      total += static_cast<std::size_t>(n);
    }
    ov_clear(&ogg);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * total));
}
BENCHMARK(BM_TremorOvRead)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
