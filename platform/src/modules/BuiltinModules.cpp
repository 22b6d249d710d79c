/*
 * Builds the list that the ModuleTable constructor registers one by one. Order matters only
 * between names that fold alike, where LoadLibraryA picks the one registered last.
 */
#include "platform/src/modules/ModuleTable.h"

#include "platform/src/user/UserModules.h"

#include "platform/src/misc/J2kCodec.h"

#include "platform/src/audio/AudioModules.h"

namespace w32::detail {

std::vector<ModuleDefinition> BuiltinModules() {
  std::vector<ModuleDefinition> modules;
  modules.push_back(Shell32Module());
  modules.push_back(plat::audio::DSoundModule());
  modules.push_back(plat::audio::BassModule());
  modules.push_back(plat::audio::FmodModule());
  modules.push_back(J2kCodecModule());
  modules.push_back(User32Module());
  modules.push_back(DDrawModule());
  modules.push_back(VersionModule());
  return modules;
}

}  // namespace w32::detail
