/*
 * Finds the volume control in three steps, from mixer to wave-out line to that line's control, and
 * keeps the open handle and the control's id. Get and Set then address the control by that id,
 * with a details record built anew for each call. `ok` turns true only after the last step, and
 * both check it first.
 */
#include "sound/WaveOutVolume.h"

namespace Wexo {

using namespace w32;

namespace {

// Record sizes of the 32-bit mixer structures.
constexpr DWORD kMixerLineSize = 168;
constexpr DWORD kLineControlsSize = 24;
constexpr DWORD kControlSize = 148;
constexpr DWORD kDetailsSize = 24;

// The details record of the one-channel volume control, over `value`.
MIXERCONTROLDETAILS OneChannelDetails(DWORD controlId, MIXERCONTROLDETAILS_UNSIGNED* value) {
  MIXERCONTROLDETAILS details{};
  details.cbStruct = kDetailsSize;
  details.dwControlID = controlId;
  details.cChannels = 1;
  details.cbDetails = 4;
  // The record only points at the caller's variable, which must stay alive until the mixer call
  // returns.
  details.paDetails = value;
  return details;
}

}  // namespace

WaveOutVolume::WaveOutVolume() {
  if (mixerOpen(&mixer, 0, 0, 0, 0) != MMSYSERR_NOERROR) {
    mixer = nullptr;
    return;
  }
  MIXERCAPSA caps{};
  mixerGetDevCapsA(reinterpret_cast<UINT_PTR>(mixer), &caps, sizeof caps);
  MIXERLINEA line{};
  line.cbStruct = kMixerLineSize;
  line.dwComponentType = MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT;
  if (mixerGetLineInfoA(mixer, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE) !=
      MMSYSERR_NOERROR) {
    // The mixer stays open with `ok` false; the destructor tests the handle, not `ok`, so it still
    // closes it.
    return;
  }
  MIXERCONTROLA control{};
  MIXERLINECONTROLSA controls{};
  controls.cbStruct = kLineControlsSize;
  controls.dwLineID = line.dwLineID;
  controls.dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
  // `control` has room for one record.
  controls.cControls = 1;
  controls.cbmxctrl = kControlSize;
  controls.pamxctrl = &control;
  if (mixerGetLineControlsA(mixer, &controls,
                            MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
      MMSYSERR_NOERROR) {
    return;
  }
  controlId = control.dwControlID;
  ok = true;
}

WaveOutVolume::~WaveOutVolume() {
  if (mixer) mixerClose(mixer);
}

DWORD WaveOutVolume::Get() {
  // The read's result is not checked, so this 0 is returned when the call writes nothing.
  MIXERCONTROLDETAILS_UNSIGNED value{0};
  if (!ok) return 0;
  MIXERCONTROLDETAILS details = OneChannelDetails(controlId, &value);
  mixerGetControlDetailsA(mixer, &details, MIXER_OBJECTF_HMIXER);
  return value.dwValue;
}

void WaveOutVolume::Set(DWORD v) {
  if (!ok) return;
  MIXERCONTROLDETAILS_UNSIGNED value{v};
  MIXERCONTROLDETAILS details = OneChannelDetails(controlId, &value);
  mixerSetControlDetails(mixer, &details, MIXER_OBJECTF_HMIXER);
}

}  // namespace Wexo
