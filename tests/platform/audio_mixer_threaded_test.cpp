// The mixer shared between threads as the program shares it: the device callback renders while
// the main thread plays and stops buffers and the loading thread creates and fills new ones.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/dx/dsound.h"
#include "platform/testing/faults_audio.h"

using namespace w32;

namespace {

// Returns null when the buffer can't be created. If only the lock fails, the buffer is still
// returned, unfilled. The caller must release what it gets.
IDirectSoundBuffer* MakeBuffer(IDirectSound* ds, std::int16_t value, DWORD frames) {
  // Mono 16-bit PCM: 2 bytes a frame, so 22050 frames a second make 44100 bytes, and a buffer
  // takes frames * 2 bytes.
  WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  DSBUFFERDESC d{DSBUFFERDESC1_SIZE, 0x80EA, frames * 2, 0, &f};
  IDirectSoundBuffer* b = nullptr;
  if (ds->CreateSoundBuffer(&d, &b, nullptr) != DS_OK) return nullptr;
  void* p = nullptr;
  DWORD n = 0;
  if (b->Lock(0, frames * 2, &p, &n, nullptr, nullptr, 0) == DS_OK) {
    std::vector<std::int16_t> samples(frames, value);
    std::memcpy(p, samples.data(), n);
    b->Unlock(p, n, nullptr, 0);
  }
  return b;
}

TEST(MixerThreaded, RenderPlayAndFillAtOnce) {
  plat::testing::ResetAudio();
  IDirectSound* ds = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
  ASSERT_EQ(ds->SetCooperativeLevel(reinterpret_cast<HWND>(std::uintptr_t{1}), DSSCL_NORMAL),
            DS_OK);
  std::vector<IDirectSoundBuffer*> slots;
  for (int i = 0; i < 8; ++i) slots.push_back(MakeBuffer(ds, static_cast<std::int16_t>(i * 100), 500));

  std::atomic<bool> done{false};
  std::thread renderer([&] {
    std::vector<std::int16_t> out(512 * 2);
    while (!done) plat::testing::RenderAudio(out.data(), 512);
  });
  std::thread loader([&] {
    for (int i = 0; i < 200; ++i) {
      IDirectSoundBuffer* b = MakeBuffer(ds, 1234, 300 + i);
      // A failed ASSERT here returns from the lambda, so it ends the loader thread and not the
      // test body.
      ASSERT_NE(b, nullptr);
      b->Release();
    }
  });
  for (int round = 0; round < 300; ++round) {
    IDirectSoundBuffer* source = slots[round % slots.size()];
    IDirectSoundBuffer* dup = nullptr;
    ASSERT_EQ(ds->DuplicateSoundBuffer(source, &dup), DS_OK);
    dup->SetVolume(-(round % 20) * 100);
    dup->SetPan((round % 5) * 1000 - 2000);
    // Round 6 loops at volume -600 and pan -1000. Being even, it is released below while it still
    // plays, which the mixer must survive in the middle of a render.
    dup->Play(0, 0, round % 3 == 0 ? DSBPLAY_LOOPING : 0);
    DWORD status = 0;
    dup->GetStatus(&status);
    if (round % 2) dup->Stop();
    dup->Release();
  }
  // The loader is joined first, so that rendering goes on under all its creations. Without the
  // flag set next, the renderer would never leave its loop.
  loader.join();
  done = true;
  renderer.join();
  for (auto* b : slots) b->Release();
  ds->Release();
  EXPECT_EQ(plat::testing::LiveSoundBuffers(), 0u);
}

}  // namespace
