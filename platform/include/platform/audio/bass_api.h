#pragma once
// Function types of the "bass.dll" exports the music back end calls, in both generations of the
// library's interface. Exports that are only looked up share one placeholder type.

#include "platform/w32/types.h"

namespace w32 {
struct HWND__;
using HWND = HWND__*;
}  // namespace w32

namespace bass {

using DWORD = w32::DWORD;
using QWORD = std::uint64_t;
using BOOL = w32::BOOL;
using HWND = w32::HWND;
using HMUSIC = DWORD;
using HSTREAM = DWORD;

// Channel flags.
constexpr DWORD BASS_SAMPLE_LOOP = 4;
constexpr DWORD BASS_MUSIC_RAMP = 0x200;
constexpr DWORD BASS_MUSIC_SURROUND = 0x8000;  // no effect here

// BASS_ChannelIsActive answers.
constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

// BASS_SetConfig options.
constexpr DWORD BASS_CONFIG_BUFFER = 0;
constexpr DWORD BASS_CONFIG_GVOL_STREAM = 5;
constexpr DWORD BASS_CONFIG_GVOL_MUSIC = 6;

// BASS_MusicSetAttribute attribute: amplification, 50 = unity.
constexpr DWORD BASS_MUSIC_ATTRIB_AMPLIFY = 0;

// BASS_ErrorGetCode answers.
constexpr int BASS_OK = 0;
constexpr int BASS_ERROR_FILEOPEN = 2;
constexpr int BASS_ERROR_HANDLE = 5;
constexpr int BASS_ERROR_POSITION = 7;
constexpr int BASS_ERROR_ILLPARAM = 20;
constexpr int BASS_ERROR_NOTAVAIL = 37;
constexpr int BASS_ERROR_FILEFORM = 41;
constexpr int BASS_ERROR_DEVICE = 23;

using BASS_InitOldFunction = BOOL (*)(int device, DWORD freq, DWORD flags, HWND window);
using BASS_InitFunction = BOOL (*)(int device, DWORD freq, DWORD flags, HWND window,
                                   const void* deviceId);
using BASS_VoidFunction = BOOL (*)();  // BASS_Free, BASS_Stop, BASS_Start
using BASS_SetGlobalVolumesFunction = BOOL (*)(int music, int sample, int stream);
using BASS_SetConfigFunction = DWORD (*)(DWORD option, DWORD value);
using BASS_ChannelFunction = BOOL (*)(DWORD handle);  // Stop, Pause
using BASS_ChannelPlayFunction = BOOL (*)(DWORD handle, BOOL restart);
using BASS_ChannelSetAttributesFunction = BOOL (*)(DWORD handle, int freq, int volume, int pan);
using BASS_ChannelSetPositionFunction = BOOL (*)(DWORD handle, QWORD position);
using BASS_ChannelSetFlagsFunction = BOOL (*)(DWORD handle, DWORD flags);
using BASS_ChannelIsActiveFunction = DWORD (*)(DWORD handle);
using BASS_MusicLoadOldFunction = HMUSIC (*)(BOOL memory, const void* file, DWORD offset,
                                             DWORD length, DWORD flags);
using BASS_MusicLoadFunction = HMUSIC (*)(BOOL memory, const void* file, QWORD offset,
                                          DWORD length, DWORD flags, DWORD freq);
using BASS_MusicFreeFunction = BOOL (*)(HMUSIC handle);
using BASS_MusicSetAttributeFunction = DWORD (*)(HMUSIC handle, DWORD attribute, DWORD value);
using BASS_StreamCreateFileFunction = HSTREAM (*)(BOOL memory, const void* file, QWORD offset,
                                                  QWORD length, DWORD flags);
using BASS_StreamFreeFunction = BOOL (*)(HSTREAM handle);
// Exports that are looked up and never called.
using BASS_UnusedFunction = DWORD (*)();

}  // namespace bass
