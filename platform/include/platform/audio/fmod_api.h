#pragma once
// Function types of the "fmod.dll" exports (looked up by their decorated names) that the sound
// manager, the sound decoder and the fmod music back end call. The stream exports are only
// looked up and share one placeholder type.

#include "platform/w32/types.h"

namespace w32 {
struct HWND__;
using HWND = HWND__*;
}  // namespace w32

namespace fmodlib {

struct FSOUND_SAMPLE;
struct FMUSIC_MODULE;
using FBOOL = signed char;
using HWND = w32::HWND;

// Sample modes.
constexpr unsigned FSOUND_LOOP_OFF = 0x01;
constexpr unsigned FSOUND_LOOP_NORMAL = 0x02;
constexpr unsigned FSOUND_8BITS = 0x08;
constexpr unsigned FSOUND_16BITS = 0x10;
constexpr unsigned FSOUND_MONO = 0x20;
constexpr unsigned FSOUND_STEREO = 0x40;

constexpr int FSOUND_FREE = -1;
constexpr int kChannels = 64;

using SetBufferSizeFunction = FBOOL (*)(int milliseconds);
using SetHWNDFunction = FBOOL (*)(HWND window);
using InitFunction = FBOOL (*)(int mixRate, int maxChannels, unsigned flags);
using CloseFunction = void (*)();
using SampleLoadFunction = FSOUND_SAMPLE* (*)(int index, const char* name, unsigned mode,
                                               int memoryLength);
using SampleAllocFunction = FSOUND_SAMPLE* (*)(int index, int length, unsigned mode,
                                                int frequency, int volume, int pan,
                                                int priority);
using SampleFreeFunction = void (*)(FSOUND_SAMPLE* sample);
using SampleLockFunction = FBOOL (*)(FSOUND_SAMPLE* sample, int offset, int length,
                                     void** part1, void** part2, unsigned* length1,
                                     unsigned* length2);
using SampleUnlockFunction = FBOOL (*)(FSOUND_SAMPLE* sample, void* part1, void* part2,
                                       unsigned length1, unsigned length2);
using SampleSetLoopPointsFunction = FBOOL (*)(FSOUND_SAMPLE* sample, int start, int count);
using SampleGetLengthFunction = unsigned (*)(FSOUND_SAMPLE* sample);
using SampleGetDefaultsFunction = FBOOL (*)(FSOUND_SAMPLE* sample, int* frequency, int* volume,
                                            int* pan, int* priority);
using SampleGetModeFunction = unsigned (*)(FSOUND_SAMPLE* sample);
using PlaySoundFunction = int (*)(int channel, FSOUND_SAMPLE* sample);
using ChannelFunction = FBOOL (*)(int channel);  // StopSound, IsPlaying
using ChannelSetFunction = FBOOL (*)(int channel, int value);  // SetVolume, SetPaused, SetLoopMode
using MusicLoadSongFunction = FMUSIC_MODULE* (*)(const char* name);
using MusicFunction = FBOOL (*)(FMUSIC_MODULE* module);  // PlaySong, StopSong, IsPlaying
using MusicSetFunction = FBOOL (*)(FMUSIC_MODULE* module, int value);
// SetLooping, SetOrder, SetPaused, SetMasterVolume
using UnusedFunction = int (*)();  // the stream exports

}  // namespace fmodlib
