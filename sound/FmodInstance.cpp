/*
 * Binds fmod.dll at run time and shares the one bound instance under a reference count. The
 * constructor fills the function pointers and notes the first export it cannot find;
 * AcquireFmodInstance then either publishes the instance or ends the process. Every acquire needs
 * a matching release, and the last release unloads the library. FmodInstance hands out the pointer
 * without counting, so its result holds good only while someone else keeps a reference.
 */
#include "sound/FmodInstance.h"

#include "platform/w32/kernel.h"
#include "platform/w32/modules.h"
#include "platform/w32/user.h"
#include "base/StringUtils.h"

namespace Wexo {
namespace {

FMOD_INSTANCE* gFmodInstance = nullptr;
w32::LONG gFmodReferences = 0;

// Does nothing once a name is missing, so missing keeps the first failure through the calls that
// follow. F is deduced from the field, which gives the cast the field's own function type.
template <class F>
void Look(w32::HMODULE module, F& field, const char* name, const char*& missing) {
  if (missing) return;
  field = reinterpret_cast<F>(w32::GetProcAddress(module, name));
  if (!field) missing = name;
}

}  // namespace

void FailMissingLibrary(const char* text) {
  w32::MessageBoxA(nullptr, text, "Error", w32::MB_ICONERROR);
  // Exit code 1: the game cannot run without its sound library, and 0 would report success.
  w32::ExitProcess(1);
}

// Reports failure through its fields: module is null if the library did not load, and
// missingExport is set if a lookup failed. Both must be checked before a function pointer is
// called.
FMOD_INSTANCE::FMOD_INSTANCE() {
  module = w32::LoadLibraryA("fmod.dll");
  if (!module) return;
  const char*& missing = missingExport;
  // These are 32-bit stdcall names: an underscore, the name, and the bytes of arguments after the
  // @, so @4 means one 32-bit argument and @12 three. A changed signature needs a changed number.
  Look(module, FSOUND_SetBufferSize, "_FSOUND_SetBufferSize@4", missing);
  Look(module, FSOUND_SetHWND, "_FSOUND_SetHWND@4", missing);
  Look(module, FSOUND_Init, "_FSOUND_Init@12", missing);
  Look(module, FSOUND_Close, "_FSOUND_Close@0", missing);
  Look(module, FSOUND_Sample_Load, "_FSOUND_Sample_Load@16", missing);
  Look(module, FSOUND_Sample_Alloc, "_FSOUND_Sample_Alloc@28", missing);
  Look(module, FSOUND_Sample_Free, "_FSOUND_Sample_Free@4", missing);
  Look(module, FSOUND_Sample_Lock, "_FSOUND_Sample_Lock@28", missing);
  Look(module, FSOUND_Sample_Unlock, "_FSOUND_Sample_Unlock@20", missing);
  Look(module, FSOUND_Sample_SetLoopPoints, "_FSOUND_Sample_SetLoopPoints@12", missing);
  Look(module, FSOUND_Sample_GetLength, "_FSOUND_Sample_GetLength@4", missing);
  Look(module, FSOUND_Sample_GetDefaults, "_FSOUND_Sample_GetDefaults@20", missing);
  Look(module, FSOUND_Sample_GetMode, "_FSOUND_Sample_GetMode@4", missing);
  Look(module, FSOUND_PlaySound, "_FSOUND_PlaySound@8", missing);
  Look(module, FSOUND_StopSound, "_FSOUND_StopSound@4", missing);
  Look(module, FSOUND_SetVolume, "_FSOUND_SetVolume@8", missing);
  Look(module, FSOUND_SetPaused, "_FSOUND_SetPaused@8", missing);
  Look(module, FSOUND_SetLoopMode, "_FSOUND_SetLoopMode@8", missing);
  Look(module, FSOUND_IsPlaying, "_FSOUND_IsPlaying@4", missing);
  Look(module, FSOUND_Stream_OpenFile, "_FSOUND_Stream_OpenFile@12", missing);
  Look(module, FSOUND_Stream_Close, "_FSOUND_Stream_Close@4", missing);
  Look(module, FSOUND_Stream_Play, "_FSOUND_Stream_Play@8", missing);
  Look(module, FMUSIC_LoadSong, "_FMUSIC_LoadSong@4", missing);
  Look(module, FMUSIC_PlaySong, "_FMUSIC_PlaySong@4", missing);
  Look(module, FMUSIC_StopSong, "_FMUSIC_StopSong@4", missing);
  Look(module, FMUSIC_SetLooping, "_FMUSIC_SetLooping@8", missing);
  Look(module, FMUSIC_SetOrder, "_FMUSIC_SetOrder@8", missing);
  Look(module, FMUSIC_SetPaused, "_FMUSIC_SetPaused@8", missing);
  Look(module, FMUSIC_SetMasterVolume, "_FMUSIC_SetMasterVolume@8", missing);
  Look(module, FMUSIC_IsPlaying, "_FMUSIC_IsPlaying@4", missing);
}

FMOD_INSTANCE::~FMOD_INSTANCE() {
  if (module) w32::FreeLibrary(module);
}

FMOD_INSTANCE* AcquireFmodInstance() {
  w32::InterlockedIncrement(&gFmodReferences);
  if (!gFmodInstance) {
    auto* instance = new FMOD_INSTANCE;
    if (!instance->module || instance->missingExport) {
      // Leave nothing behind: a test's exit hook returns here by an exception.
      const std::string text =
          !instance->module
              ? std::string("Can't find fmod.dll.")
              : FormatString("\"%s\" function not found in fmod.dll", instance->missingExport);
      // The message is built before this delete because it reads the instance's fields.
      delete instance;
      gFmodReferences = 0;
      FailMissingLibrary(text.c_str());
    }
    gFmodInstance = instance;
  }
  return gFmodInstance;
}

void ReleaseFmodInstance() {
  if (!gFmodInstance) return;
  // With two holders the first release takes the count from 2 to 1 and keeps the library; the
  // second reaches 0 and frees it.
  if (w32::InterlockedDecrement(&gFmodReferences) <= 0) {
    delete gFmodInstance;
    gFmodInstance = nullptr;
    gFmodReferences = 0;
  }
}

FMOD_INSTANCE* FmodInstance() { return gFmodInstance; }

}  // namespace Wexo
