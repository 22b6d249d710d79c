#pragma once
// Fault injection and test controls of the platform layer. Every hook is a scoped (RAII) object:
// the fault or setting lasts as long as the object. Each area keeps its hooks in its own header
// (faults_<area>.h), gathered here.

#if __has_include("platform/testing/faults_kernel.h")
#include "platform/testing/faults_kernel.h"
#endif
#if __has_include("platform/testing/faults_files.h")
#include "platform/testing/faults_files.h"
#endif
#if __has_include("platform/testing/faults_audio.h")
#include "platform/testing/faults_audio.h"
#endif
#if __has_include("platform/testing/faults_display.h")
#include "platform/testing/faults_display.h"
#endif
#if __has_include("platform/testing/faults_misc.h")
#include "platform/testing/faults_misc.h"
#endif
#if __has_include("platform/testing/faults_host.h")
#include "platform/testing/faults_host.h"
#endif
#if __has_include("platform/testing/faults_gdi.h")
#include "platform/testing/faults_gdi.h"
#endif
#if __has_include("platform/testing/faults_net.h")
#include "platform/testing/faults_net.h"
#endif
#if __has_include("platform/testing/faults_d3d.h")
#include "platform/testing/faults_d3d.h"
#endif
#if __has_include("platform/testing/faults_ui.h")
#include "platform/testing/faults_ui.h"
#endif
#if __has_include("platform/testing/faults_crash.h")
#include "platform/testing/faults_crash.h"
#endif
