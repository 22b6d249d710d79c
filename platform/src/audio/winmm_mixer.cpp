// Mixer device 0: one destination ("Speakers") with one wave-out source line whose volume
// control is the application gain of the platform's audio mixer.

#include "platform/w32/winmm_mixer.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/src/audio/Mixer.h"

namespace w32 {
namespace {

// Answers the Windows mixer calls from constants and a set of open handles, so a caller can walk
// from device to line to volume control and then read or write the gain. The line and control ids
// handed out by the queries are the ones later calls compare against. Handles carry no settings:
// the gain lives in the shared Mixer instance, so a change through one handle shows through the
// others and through device id 0. The query and volume calls check pointers first, then the
// object, then the query kind.
constexpr DWORD kWaveLineId = 0x00010000;
constexpr DWORD kVolumeControlId = 1;

std::mutex handleLock;
// The reference is used after this returns, so callers must already hold handleLock.
std::set<std::uintptr_t>& OpenHandles() {
  static std::set<std::uintptr_t> handles;
  return handles;
}
// Guarded by handleLock. Counting up from a nonzero start keeps a handle distinct from device id 0
// and from handles closed earlier: the first two opens give 0x4D00 and 0x4D01.
std::uintptr_t nextHandle = 0x4D00;

// Takes handleLock itself, and the mutex is not recursive, so calling this with the lock held
// would deadlock.
bool IsOpen(HMIXEROBJ object) {
  std::lock_guard<std::mutex> guard(handleLock);
  return OpenHandles().count(reinterpret_cast<std::uintptr_t>(object)) != 0;
}

// The object is either device id 0 or an open handle, as the flags say.
bool ValidObject(HMIXEROBJ object, DWORD flags) {
  if (flags & MIXER_OBJECTF_HMIXER) {
    return IsOpen(object);
  }
  return reinterpret_cast<std::uintptr_t>(object) == 0;
}

void CopyName(CHAR* out, std::size_t size, const char* text) {
  // Copying at most size - 1 bytes leaves the last zero in place, so a name that is too long is
  // cut but still terminated.
  std::memset(out, 0, size);
  std::strncpy(out, text, size - 1);
}

}  // namespace

UINT mixerGetNumDevs() { return 1; }

MMRESULT mixerOpen(HMIXER* mixer, UINT deviceId, DWORD_PTR, DWORD_PTR, DWORD) {
  if (!mixer) return MMSYSERR_INVALPARAM;
  if (deviceId != 0) return MMSYSERR_BADDEVICEID;
  std::lock_guard<std::mutex> guard(handleLock);
  const std::uintptr_t h = nextHandle++;
  OpenHandles().insert(h);
  *mixer = reinterpret_cast<HMIXER>(h);
  return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER mixer) {
  std::lock_guard<std::mutex> guard(handleLock);
  // erase returns the number removed, so closing the same handle twice gives MMSYSERR_INVALHANDLE
  // the second time.
  return OpenHandles().erase(reinterpret_cast<std::uintptr_t>(mixer)) ? MMSYSERR_NOERROR
                                                                      : MMSYSERR_INVALHANDLE;
}

MMRESULT mixerGetDevCapsA(UINT_PTR deviceId, MIXERCAPSA* caps, UINT) {
  if (!caps) return MMSYSERR_INVALPARAM;
  // No flags arrive here to tell an id from a handle, so the value decides: 0 is the device, and
  // anything else must be an open handle.
  if (deviceId != 0 && !IsOpen(reinterpret_cast<HMIXEROBJ>(deviceId))) {
    return MMSYSERR_BADDEVICEID;
  }
  caps->wMid = 1;
  caps->wPid = 1;
  caps->vDriverVersion = 0x0100;
  CopyName(caps->szPname, sizeof caps->szPname, "Software Mixer");
  caps->fdwSupport = 0;
  caps->cDestinations = 1;
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ mixer, MIXERLINEA* line, DWORD flags) {
  if (!line) return MMSYSERR_INVALPARAM;
  if (!ValidObject(mixer, flags)) return MMSYSERR_INVALHANDLE;
  const DWORD query = flags & MIXER_GETLINEINFOF_QUERYMASK;
  bool found = false;
  // The structure is both question and answer: the field chosen by the query must be read here,
  // before the code below overwrites it.
  switch (query) {
    case MIXER_GETLINEINFOF_COMPONENTTYPE:
      found = line->dwComponentType == MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
      break;
    case MIXER_GETLINEINFOF_LINEID:
      found = line->dwLineID == kWaveLineId;
      break;
    case MIXER_GETLINEINFOF_SOURCE:
      found = line->dwDestination == 0 && line->dwSource == 0;
      break;
    default:
      return MMSYSERR_INVALFLAG;
  }
  if (!found) return MIXERR_INVALLINE;
  line->dwDestination = 0;
  line->dwSource = 0;
  line->dwLineID = kWaveLineId;
  line->fdwLine = 1;  // active
  line->dwUser = 0;
  line->dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
  line->cChannels = 1;
  line->cConnections = 0;
  line->cControls = 1;
  CopyName(line->szShortName, sizeof line->szShortName, "Wave");
  CopyName(line->szName, sizeof line->szName, "Wave");
  std::memset(&line->Target, 0, sizeof line->Target);
  return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ mixer, MIXERLINECONTROLSA* controls, DWORD flags) {
  if (!controls || !controls->pamxctrl || controls->cControls < 1) return MMSYSERR_INVALPARAM;
  if (!ValidObject(mixer, flags)) return MMSYSERR_INVALHANDLE;
  const DWORD query = flags & MIXER_GETLINECONTROLSF_QUERYMASK;
  bool found = false;
  switch (query) {
    case MIXER_GETLINECONTROLSF_ONEBYTYPE:
      if (controls->dwLineID != kWaveLineId) return MIXERR_INVALLINE;
      found = controls->dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME;
      break;
    // The control id is enough here, so dwLineID is not looked at.
    case MIXER_GETLINECONTROLSF_ONEBYID:
      found = controls->dwControlID == kVolumeControlId;
      break;
    case MIXER_GETLINECONTROLSF_ALL:
      if (controls->dwLineID != kWaveLineId) return MIXERR_INVALLINE;
      found = true;
      break;
    default:
      return MMSYSERR_INVALFLAG;
  }
  if (!found) return MIXERR_INVALCONTROL;
  MIXERCONTROLA& c = *controls->pamxctrl;
  std::memset(&c, 0, sizeof c);
  c.cbStruct = controls->cbmxctrl;
  c.dwControlID = kVolumeControlId;
  c.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
  c.fdwControl = 1;  // uniform: one value for every channel
  CopyName(c.szShortName, sizeof c.szShortName, "Volume");
  CopyName(c.szName, sizeof c.szName, "Wave Volume");
  c.Bounds.dwMinimum = 0;
  c.Bounds.dwMaximum = 65535;
  // Counts both ends of the range: 0 to 65535 is 65536 values.
  c.Metrics.cSteps = 65536;
  return MMSYSERR_NOERROR;
}

namespace {

MMRESULT CheckDetails(HMIXEROBJ mixer, const MIXERCONTROLDETAILS* details, DWORD flags) {
  if (!details || !details->paDetails) return MMSYSERR_INVALPARAM;
  if (!ValidObject(mixer, flags)) return MMSYSERR_INVALHANDLE;
  if ((flags & MIXER_GETCONTROLDETAILSF_QUERYMASK) != MIXER_GETCONTROLDETAILSF_VALUE) {
    return MMSYSERR_INVALFLAG;
  }
  if (details->dwControlID != kVolumeControlId) return MIXERR_INVALCONTROL;
  // Each channel's entry must hold the 4-byte value that the callers copy.
  if (details->cChannels < 1 || details->cbDetails < 4) return MMSYSERR_INVALPARAM;
  return MMSYSERR_NOERROR;
}

}  // namespace

MMRESULT mixerGetControlDetailsA(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags) {
  const MMRESULT check = CheckDetails(mixer, details, flags);
  if (check != MMSYSERR_NOERROR) return check;
  const DWORD value = plat::audio::Mixer::Instance().MasterGain();
  auto* bytes = static_cast<unsigned char*>(details->paDetails);
  // cbDetails is the stride: with 2 channels and cbDetails 8, the value lands at bytes 0 and 8.
  // Widening the index first keeps the product from wrapping at 32 bits.
  for (DWORD i = 0; i < details->cChannels; ++i) {
    std::memcpy(bytes + std::size_t{i} * details->cbDetails, &value, 4);
  }
  return MMSYSERR_NOERROR;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ mixer, MIXERCONTROLDETAILS* details, DWORD flags) {
  const MMRESULT check = CheckDetails(mixer, details, flags);
  if (check != MMSYSERR_NOERROR) return check;
  DWORD value = 0;
  // Only the first channel's entry is read, as the control is uniform. A value of 70000 is stored
  // as 65535.
  std::memcpy(&value, details->paDetails, 4);
  plat::audio::Mixer::Instance().SetMasterGain(value > 65535 ? 65535 : value);
  return MMSYSERR_NOERROR;
}

}  // namespace w32
