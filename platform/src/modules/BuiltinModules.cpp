#include "platform/src/modules/ModuleTable.h"

#include "platform/src/misc/J2kCodec.h"

namespace w32::detail {

std::vector<ModuleDefinition> BuiltinModules() {
  std::vector<ModuleDefinition> modules;
  modules.push_back(Shell32Module());
  modules.push_back(J2kCodecModule());
  return modules;
}

}  // namespace w32::detail
